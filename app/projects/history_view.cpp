// The history viewer's dialog: its controls, the filtering of the entry lists, the
// navigation and the mouse of the gallery. The gallery picture itself is drawn in
// history_gallery.cpp.

#include "projects/history_view.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/scalar_math.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/application_cursors.h"
#include "foundation/desktop_queries.h"
#include "foundation/dialog_bases.h"
#include "foundation/options_access.h"
#include "foundation/shortcut_manager.h"
#include "foundation/GUI/tool_tips.h"

#include <QDate>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <climits>
#include <cmath>
#include <cstdio>

namespace
{

// Larger than any real difference in days: today's Julian day is about 2.46 million, so even an
// entry with day number 0 passes.
constexpr int kAllDays = 134217727;

struct SDaysBack {
    const char *icon;
    const char *text;
    int days;
};
// The order is the order of the combo box, whose index is used directly to look up the days. The
// constructor selects index 5, "alle", so a row added or moved needs that number checked. The
// texts are only marked for translation here and translated when the box is filled.
constexpr SDaysBack kDaysBack[] = {
    {"HistoryDays_1", QT_TRANSLATE_NOOP("HDRHistoryView", "heute"), 0},
    {"HistoryDays_7", QT_TRANSLATE_NOOP("HDRHistoryView", "1 Woche"), 7},
    {"HistoryDays_30", QT_TRANSLATE_NOOP("HDRHistoryView", "1 Monat"), 30},
    {"HistoryDays_90", QT_TRANSLATE_NOOP("HDRHistoryView", "3 Monate"), 90},
    {"HistoryDays_365", QT_TRANSLATE_NOOP("HDRHistoryView", "1 Jahr"), 365},
    {"HistoryDays_all", QT_TRANSLATE_NOOP("HDRHistoryView", "alle"), kAllDays},
};

} // namespace

// ---- The gallery's mouse

void historyviewQScrollArea::mousePressEvent(QMouseEvent *event)
{
    // The starting point for the first difference that mouseMoveEvent reports while dragging.
    m_LastPosition = event->position().toPoint();
    m_bDragging = true;
    emit mousePressed(m_LastPosition.x(), m_LastPosition.y());
    QScrollArea::mousePressEvent(event);
}

void historyviewQScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    QScrollArea::mouseReleaseEvent(event);
}

// Runs without a pressed button too, because mouse tracking is on; calcView reads the stored
// position to find the thumbnail under the mouse.
void historyviewQScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    m_CurrentPosition = position;
    if (m_bDragging) {
        // Old minus new, so pulling the picture to the left gives a positive value and leads to
        // later entries: from x = 100 to 90 reports 10.
        emit cursorDrag(m_LastPosition.x() - position.x(), m_LastPosition.y() - position.y());
        // Sent after cursorDrag on purpose of order: inside the bar's strip, mousePressed sets the
        // target outright and so replaces the drag's small step.
        emit mousePressed(position.x(), position.y());
    }
    // Updated on each move, so every reported difference covers one move and not the whole drag.
    m_LastPosition = position;
    QScrollArea::mouseMoveEvent(event);
}

void historyviewQScrollArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClick();
    QScrollArea::mouseDoubleClickEvent(event);
}

void historyviewQScrollArea::wheelEvent(QWheelEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        emit wheelZoom(event->angleDelta().y());
    // Accepted without calling the base class, which would otherwise scroll the area.
    event->accept();
}

// ---- The dialog

QSize HDRHistoryView::GallerySize(int screenWidth, int screenHeight)
{
    const float sw = float(screenWidth);
    const float sh = float(screenHeight);
    float f = 0.9f;
    int width = 0, height = 0;
    // Shrinks a 2:1 picture in steps of 5 percent until it is lower than the screen. On 1920 x
    // 1080 the first try, 1728 x 864, fits; on 3440 x 1440 the heights 1548 and about 1462 are
    // refused and about 2752 x 1376 is taken. The limit on f ends the loop in any case.
    do {
        width = int(sw * f);
        height = int(sw * f * 0.5f);
        f -= 0.05f;
    } while (float(height) >= sh && f > 0.05f);
    return QSize(width, height);
}

// Takes over the entry source and builds the controls, but reads no entries yet: the lists are
// filled by showEvent. The picture size is fixed here once, and calcView draws to exactly that
// size.
HDRHistoryView::HDRHistoryView(QWidget *parent, std::unique_ptr<IHistoryEntries> entries)
    : HDRInfoDialog(parent), m_pEntries(std::move(entries))
{
    const QRect screen = Helper::GetScreenGeometry();
    const QSize gallery = GallerySize(screen.width(), screen.height());
    m_iWidth = gallery.width();
    m_iHeight = gallery.height();
    setWindowTitle(tr("History Viewer"));

    const bool large = MP_UI_GetScreenWidth() >= 3840;
    // Picks the second number of each pair on screens at least 3840 wide.
    const auto size = [large](int small, int big) { return large ? big : small; };

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MainLayout()->addLayout(column);

    auto *topRow = new QHBoxLayout();
    column->addLayout(topRow);
    auto *search = new GUI::CLineEdit(GUI::CLineEdit::eClearButton, QStringLiteral("LineeditSearch"), this);
    m_pSearchEdit = search;
    m_pSearchEdit->setObjectName(QStringLiteral("historySearchEdit"));
    m_pSearchEdit->setMaxLength(100);
    m_pSearchEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pSearchEdit->setFixedSize(size(226, 326), size(24, 32));
    m_pSearchEdit->setToolTip(GUI::ToolTipHtml(tr("Tooltip Historyview Suchfilter")));
    connect(m_pSearchEdit, &QLineEdit::textChanged, this, &HDRHistoryView::filterEntryLists);
    topRow->addWidget(m_pSearchEdit, 0, Qt::AlignLeft | Qt::AlignVCenter);

    m_pImageButton = new QPushButton(tr("Bilder"), this);
    m_pImageButton->setObjectName(QStringLiteral("historyImageButton"));
    m_pImageButton->setCheckable(true);
    // Images are the list shown at first, since ImagesShown looks at this button alone.
    m_pImageButton->setChecked(true);
    m_pImageButton->setFixedSize(size(116, 216), size(34, 42));
    m_pImageButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Histoyview ImageButton")));
    // Uses clicked, which setChecked does not emit, so the two button slots can set each other's
    // state without calling one another.
    connect(m_pImageButton, &QPushButton::clicked, this, &HDRHistoryView::imageButtonClicked);
    topRow->addWidget(m_pImageButton, 0, Qt::AlignRight | Qt::AlignVCenter);

    m_pProjectButton = new QPushButton(tr("Projekte"), this);
    m_pProjectButton->setObjectName(QStringLiteral("historyProjectButton"));
    m_pProjectButton->setCheckable(true);
    m_pProjectButton->setFixedSize(size(116, 216), size(34, 42));
    m_pProjectButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Histoyview ProjectButton")));
    connect(m_pProjectButton, &QPushButton::clicked, this, &HDRHistoryView::projectButtonClicked);
    topRow->addWidget(m_pProjectButton, 0, Qt::AlignLeft | Qt::AlignVCenter);

    auto *combo = new GUI::CComboBox(this);
    m_pDaysBackCombo = combo;
    m_pDaysBackCombo->setObjectName(QStringLiteral("historyDaysBackCombo"));
    for (const SDaysBack &choice : kDaysBack)
        m_pDaysBackCombo->addItem(QIcon::fromTheme(QString::fromLatin1(choice.icon)),
                                  QStringLiteral("  ") + tr(choice.text));
    m_pDaysBackCombo->setMaxVisibleItems(20);
    // Set before the signal is connected below, so the choice does not start a filter run during
    // construction.
    m_pDaysBackCombo->setCurrentIndex(5);
    m_pDaysBackCombo->setFixedSize(size(130, 230), size(34, 42));
    combo->WidenForEntries();
    m_pDaysBackCombo->setToolTip(GUI::ToolTipHtml(tr("Tooltip History Daysback")));
    connect(m_pDaysBackCombo, &QComboBox::currentIndexChanged, this, &HDRHistoryView::daysBackIndexChanged);
    topRow->addWidget(m_pDaysBackCombo, 0, Qt::AlignRight | Qt::AlignVCenter);

    m_pGalleryArea = new historyviewQScrollArea(this);
    m_pGalleryArea->setObjectName(QStringLiteral("historyGallery"));
    m_pGalleryArea->setAlignment(Qt::AlignCenter);
    m_pGalleryArea->setCursor(g_CursorOpenHand);
    m_pGalleryArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGalleryArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGalleryArea->setMouseTracking(true);
    // Moves arrive at the viewport, so it needs tracking of its own for hovering to work with no
    // button pressed.
    m_pGalleryArea->viewport()->setMouseTracking(true);
    // No frame, also under the program's style sheet: the whole picture stays in view and
    // mouse positions are picture positions.
    m_pGalleryArea->setFrameShape(QFrame::NoFrame);
    m_pGalleryArea->setStyleSheet(QStringLiteral("QScrollArea { border: none; }"));
    m_pGalleryArea->setFixedSize(m_iWidth, m_iHeight);
    m_pGalleryLabel = new historyviewQLabel(m_pGalleryArea);
    m_pGalleryLabel->setObjectName(QStringLiteral("historyGalleryLabel"));
    m_pGalleryLabel->setScaledContents(true);
    m_pGalleryLabel->setMouseTracking(true);
    m_pGalleryLabel->setFixedSize(m_iWidth, m_iHeight);
    m_pGalleryArea->setWidget(m_pGalleryLabel);
    // The label takes no mouse of its own, so the area sees every move over it.
    m_pGalleryLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_pGalleryArea, &historyviewQScrollArea::doubleClick, this, &HDRHistoryView::doubleClick);
    connect(m_pGalleryArea, &historyviewQScrollArea::wheelZoom, this, &HDRHistoryView::wheelZoom);
    connect(m_pGalleryArea, &historyviewQScrollArea::cursorDrag, this, &HDRHistoryView::cursorDrag);
    connect(m_pGalleryArea, &historyviewQScrollArea::mousePressed, this, &HDRHistoryView::mousePressed);
    column->addWidget(m_pGalleryArea);

    auto *bottomRow = new QHBoxLayout();
    column->addLayout(bottomRow);
    const auto bottomButton = [&](const char *name, const QString &text, const QString &tip, Qt::Alignment align) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(size(106, 206), size(34, 42));
        button->setToolTip(GUI::ToolTipHtml(tip));
        bottomRow->addWidget(button, 0, align | Qt::AlignBottom);
        return button;
    };
    m_pClearButton =
        bottomButton("historyClearButton", tr("History löschen"), tr("tooltip History löschen"), Qt::AlignLeft);
    connect(m_pClearButton, &QPushButton::clicked, this, &HDRHistoryView::clearClicked);
    m_pAutomaticButton =
        bottomButton("historyAutomaticButton", tr("Automatisch"), tr("tooltip History automatisch"), Qt::AlignHCenter);
    // The button has no slot: calcView asks for its state in each frame, and manual navigation by
    // mouse simply unchecks it.
    m_pAutomaticButton->setCheckable(true);
    m_pExitButton =
        bottomButton("historyExitButton", tr("History Exit"), tr("tooltip Historyview verlassen"), Qt::AlignRight);
    connect(m_pExitButton, &QPushButton::clicked, this, &HDRHistoryView::exitClicked);

    clearImageCache();
}

HDRHistoryView::~HDRHistoryView() = default;

// A null manager leaves the dialog without these shortcuts, and a key for which the manager
// returns no shortcut is passed over.
void HDRHistoryView::createShortcuts(CShortcutManager *manager)
{
    if (!manager)
        return;
    manager->SetCategory(QStringLiteral("HistoryViewer"));
    const struct {
        const char *name;
        void (HDRHistoryView::*slot)();
    } keys[] = {
        {"previousPage", &HDRHistoryView::previousPage},
        {"nextPage", &HDRHistoryView::nextPage},
        {"toStart", &HDRHistoryView::toStart},
        {"toEnd", &HDRHistoryView::toEnd},
        {"toPrev", &HDRHistoryView::toPrev},
        {"toNext", &HDRHistoryView::toNext},
    };
    for (const auto &key : keys)
        if (QShortcut *shortcut = manager->CreateShortcut(this, QString::fromLatin1(key.name)))
            connect(shortcut, &QShortcut::activated, this, key.slot);
}

// A negative shown position is a request, not a place: the next filterEntryLists replaces it with
// one just before the newest end of that list.
void HDRHistoryView::markNewEntry(bool isProject)
{
    m_fShown[isProject ? 1 : 0] = -1.0f;
}

bool HDRHistoryView::ImagesShown() const
{
    return m_pImageButton->isChecked();
}

// Index 0 stands for images and 1 for projects in all the paired arrays. The reference lets the
// navigation slots write to the visible list's target; most of them call ClampTargets afterwards.
float &HDRHistoryView::Target()
{
    return m_fTarget[ImagesShown() ? 0 : 1];
}

float HDRHistoryView::TargetPosition() const
{
    return m_fTarget[ImagesShown() ? 0 : 1];
}

float HDRHistoryView::ShownPosition() const
{
    return m_fShown[ImagesShown() ? 0 : 1];
}

float HDRHistoryView::LastIndex() const
{
    return m_fLastIndex[ImagesShown() ? 0 : 1];
}

const QStringList &HDRHistoryView::CurrentList() const
{
    return ImagesShown() ? m_FilteredImages : m_FilteredProjects;
}

// Covers both kinds, so the hidden list is also in range when its button is clicked.
void HDRHistoryView::ClampTargets()
{
    for (int kind = 0; kind < 2; ++kind)
        m_fTarget[kind] = MP_ClampF(m_fTarget[kind], 0.0f, m_fLastIndex[kind]);
}

// Rebuilds both filtered lists from the full ones, then brings the positions back into the new
// ranges. An entry has to pass the age test and have at least one image path containing the search
// text; one without image paths is therefore left out, whatever the search.
void HDRHistoryView::filterEntryLists()
{
    m_FilteredImages.clear();
    m_FilteredProjects.clear();
    const int today = int(QDate::currentDate().toJulianDay());
    const int index = m_pDaysBackCombo->currentIndex();
    const int daysBack = index >= 0 && index < int(std::size(kDaysBack)) ? kDaysBack[index].days : kAllDays;
    const QString search = m_pSearchEdit->text();

    const auto filter = [&](const QStringList &all, QStringList &filtered) {
        for (const QString &entry : all) {
            // With "1 Woche" an entry 7 days old stays and one 8 days old goes. "heute" allows a
            // difference of 0, and a date in the future passes as well.
            if (today - m_pEntries->GetHistoryEntryDayNumber(entry) > daysBack)
                continue;
            const QStringList images = m_pEntries->GetHistoryEntryImagePaths(entry);
            for (const QString &image : images) {
                if (image.contains(search, Qt::CaseInsensitive)) {
                    filtered.append(entry);
                    // One matching image is enough; going on would append the same entry again for
                    // each further match.
                    break;
                }
            }
        }
    };
    filter(m_AllImages, m_FilteredImages);
    filter(m_AllProjects, m_FilteredProjects);

    // The last valid index as a float, and -1 for an empty list.
    m_fLastIndex[0] = float(m_FilteredImages.size() - 1);
    m_fLastIndex[1] = float(m_FilteredProjects.size() - 1);
    for (int kind = 0; kind < 2; ++kind) {
        if (m_fShown[kind] < 0.0f) {
            // Starting a quarter step early lets the gallery glide into place. With 20 entries it
            // starts at 18.75 and moves to 19.
            m_fShown[kind] = m_fLastIndex[kind] - 0.25f;
            m_fTarget[kind] = MP_ClampF(m_fLastIndex[kind], 0.0f, m_fLastIndex[kind]);
        }
        // A narrower filter can leave the old position past the end: 15 becomes 3 when four
        // entries remain.
        m_fShown[kind] = MP_ClampF(m_fShown[kind], 0.0f, m_fLastIndex[kind]);
        m_fTarget[kind] = MP_ClampF(m_fTarget[kind], 0.0f, m_fLastIndex[kind]);
    }
    m_pImageButton->setText(tr("Bilder") + QStringLiteral(" (%1)").arg(m_FilteredImages.size()));
    m_pProjectButton->setText(tr("Projekte") + QStringLiteral(" (%1)").arg(m_FilteredProjects.size()));
}

void HDRHistoryView::imageButtonClicked()
{
    // The click has already toggled the button, so a second click on the active one would switch
    // it off. Setting it again makes the two buttons behave like a pair of which one is always
    // chosen.
    m_pImageButton->setChecked(true);
    m_pProjectButton->setChecked(false);
    ClampTargets();
}

void HDRHistoryView::projectButtonClicked()
{
    m_pProjectButton->setChecked(true);
    m_pImageButton->setChecked(false);
    ClampTargets();
}

void HDRHistoryView::daysBackIndexChanged()
{
    filterEntryLists();
}

void HDRHistoryView::clearClicked()
{
    // Without an options object the question is asked, so missing settings do not lead to a silent
    // deletion.
    if (!g_OptionSwitches || g_OptionSwitches->AlwaysShowSecurityQueries()) {
        HDRMessageBox box(this, QMessageBox::Question, tr("History löschen?"),
                          tr("Wollen Sie alle History Einträge endgültig löschen?"), tr("Ja"), tr("Nein"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        box.SetYesButtonDefault();
        box.exec();
        if (!box.IsYesClicked())
            return;
    }
    m_pEntries->ClearHistory();
    // The cache goes by path, so an old picture would reappear if a new entry got the same file
    // name.
    clearImageCache();
    close();
}

void HDRHistoryView::exitClicked()
{
    close();
}

void HDRHistoryView::previousPage()
{
    // Moves to a whole index about three entries back: 10 goes to 7, and 10.6 goes to 8. Adding a
    // little over a half before cutting works like rounding for a position left between entries by
    // a drag.
    Target() = std::trunc(Target() - 2.51f);
    ClampTargets();
}

void HDRHistoryView::nextPage()
{
    // Forward, cutting alone is enough: both 10 and 10.6 go to 13.
    Target() = std::trunc(Target() + 3.0f);
    ClampTargets();
}

void HDRHistoryView::toStart()
{
    Target() = 0.0f;
}

void HDRHistoryView::toEnd()
{
    Target() = LastIndex();
}

void HDRHistoryView::toPrev()
{
    // From 10 this gives 9, from 10.6 it gives 10, the entry just passed. At 0 the result is cut
    // back to 0.
    Target() = std::trunc(Target() - 0.51f);
    ClampTargets();
}

void HDRHistoryView::toNext()
{
    Target() = std::trunc(Target() + 1.0f);
    ClampTargets();
}

void HDRHistoryView::doubleClick()
{
    // Takes the entry found by the last drawn frame. A double click beside the thumbnails leaves
    // the choice empty and the dialog open.
    m_sChosenEntryPath = m_sHoveredEntryPath;
    if (m_sChosenEntryPath.isEmpty())
        return;
    m_pAutomaticButton->setChecked(false);
    close();
}

void HDRHistoryView::wheelZoom(qint32 /*iDelta*/) {}

void HDRHistoryView::cursorDrag(qint32 iDeltaX, qint32 /*iDeltaY*/)
{
    // Has to be off, or calcView would overwrite the new target in the next frame.
    m_pAutomaticButton->setChecked(false);
    // A drag of 350 pixels moves 1.25 entries. The target may stay between two entries; the arrow
    // slots return it to a whole index.
    Target() = Target() + float(iDeltaX) / 350.0f * 1.25f;
    ClampTargets();
}

void HDRHistoryView::mousePressed(qint32 iPosX, qint32 iPosY)
{
    // The strip comes from the last drawn frame. Before the first one, reloadEntryLists has set
    // its top to INT_MAX, so every press ends here and the division below never sees an empty
    // width.
    if (iPosY < m_iBarY0 || iPosY > m_iBarY1)
        return;
    m_pAutomaticButton->setChecked(false);
    const float fraction = MP_ClampF(float(iPosX - m_iBarX0) / float(m_iBarX1 - m_iBarX0), 0.0f, 1.0f);
    // For a bar from 0 to 1200 and 21 entries, a press at 300 gives 20 * 0.25 = 5.
    Target() = float(CurrentList().size() - 1) * fraction;
}

// Resets what the last showing left behind and reads the entries anew. The lists must be filled
// before filterEntryLists, which works from them and sets the positions.
void HDRHistoryView::reloadEntryLists()
{
    m_sTitle.clear();
    m_fTitleOpacity = 0.0f;
    m_iBarX0 = m_iBarY0 = INT_MAX;
    m_iBarX1 = m_iBarY1 = 0;
    m_sHoveredEntryPath.clear();
    m_sChosenEntryPath.clear();
    m_AllProjects.clear();
    m_AllImages.clear();
    m_pEntries->CreateHistoryLists(&m_AllProjects, &m_AllImages, true, true, true);
    filterEntryLists();
    m_pAutomaticButton->setChecked(false);
    // Just past phase 0, so the automatic run begins close to the last entry and moves towards the
    // first.
    m_fAutoPhase = 0.01f;
    if (MP_UI_GetLogOutput()) {
        std::printf("History Viewer initialized... \n");
        std::printf("Image Entries found: %d\n", int(m_FilteredImages.size()));
        std::printf("Project Entries found: %d\n", int(m_FilteredProjects.size()));
    }
}

void HDRHistoryView::showEvent(QShowEvent *event)
{
    reloadEntryLists();
    // An extra pass before measuring: it loads the thumbnails into the cache, so that reading
    // files does not count in the five timed passes.
    calcView();
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i) {
        calcView();
        sum += m_pGalleryLabel->m_fLastDrawMs;
    }
    // The mean plus half again as reserve, raised below to a fixed step. A mean of 14 ms gives 21
    // and so 33.33; calcView scales its motion by this value, which must match the timer's
    // interval.
    m_fSyncTime = sum / 5.0f * 1.5f;
    const bool log = MP_UI_GetLogOutput();
    if (log)
        std::printf("Synctime %g", double(m_fSyncTime));
    if (m_fSyncTime < 16.0f)
        m_fSyncTime = 16.66f;
    else if (m_fSyncTime < 32.0f)
        m_fSyncTime = 33.33f;
    else if (m_fSyncTime < 49.0f)
        m_fSyncTime = 50.0f;
    else if (m_fSyncTime < 65.0f)
        m_fSyncTime = 66.66f;
    else
        m_fSyncTime = 100.0f;
    if (log)
        std::printf(" to %g\n", double(m_fSyncTime));

    // Covers a show event that arrives while a timer from an earlier one still exists; otherwise
    // two timers would draw.
    delete m_pDrawTimer;
    m_pDrawTimer = new QTimer(this);
    connect(m_pDrawTimer, &QTimer::timeout, this, &HDRHistoryView::calcView);
    m_pDrawTimer->start(int(m_fSyncTime));

    m_pExitButton->setFocus(Qt::OtherFocusReason);
    HDRInfoDialog::showEvent(event);
}

void HDRHistoryView::done(int r)
{
    // Drawing stops with the dialog. Resetting the pointer keeps the delete in the next showEvent
    // from freeing the timer twice.
    delete m_pDrawTimer;
    m_pDrawTimer = nullptr;
    HDRInfoDialog::done(r);
}
