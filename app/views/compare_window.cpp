// The compare window, its control bar, caption area and bottom bar, and the opening from
// the main window's series. The picture is in compare_window_image.cpp.

#include "views/compare_window.h"

#include "foundation/main_window_hooks.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/desktop_queries.h"
#include "foundation/shortcut_manager.h"
#include "foundation/GUI/tool_tips.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace
{

// Keys of the controls that come in numbered sets.
const char *const kDisplayModeTips[] = {
    QT_TRANSLATE_NOOP("CSuRe_TopControls", "tooltip Super Resolution Compare Window Display Mode0"),
    QT_TRANSLATE_NOOP("CSuRe_TopControls", "tooltip Super Resolution Compare Window Display Mode1"),
    QT_TRANSLATE_NOOP("CSuRe_TopControls", "tooltip Super Resolution Compare Window Display Mode2"),
    QT_TRANSLATE_NOOP("CSuRe_TopControls", "tooltip Super Resolution Compare Window Display Mode3")};
const char *const kZoomModeTips[] = {
    QT_TRANSLATE_NOOP("CSuRe_TopControls", "tooltip Super Resolution Compare Window Zoom Mode0"),
    QT_TRANSLATE_NOOP("CSuRe_TopControls", "tooltip Super Resolution Compare Window Zoom Mode1")};
// Entry i stands for strength i + 2, so the nine entries cover 2 to 10.
const char *const kZoomStrengths[] = {QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 0"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 1"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 2"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 3"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 4"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 5"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 6"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 7"),
                                      QT_TRANSLATE_NOOP("CSuRe_TopControls", "Zoom Strength 8")};

// Modes 2 and 3 form one layout family, 0 and 1 the other; only a change between the families
// needs a new layout.
bool IsSideBySide(int mode)
{
    return mode == 2 || mode == 3;
}

} // namespace

// ---- Control bar

CSuRe_TopControls::CSuRe_TopControls(CSRCompareWindow *window) : GUI::CGlobalSectionFrame(window), m_pWindow(window)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    auto *layout = new QHBoxLayout(this);
    layout->addStretch(1);

    m_pDisplayModeGroup = new QButtonGroup(this);
    m_pDisplayModeGroup->setExclusive(true);
    // Screen order, not numeric order: the mode with the original on the left comes first in each
    // pair. The ids stay the mode numbers, and the gap before 3 separates the families.
    for (const int id : {1, 0, 3, 2}) {
        if (id == 3)
            layout->addSpacing(10);
        auto *button = new GUI::CPushButton(this);
        button->setObjectName(QStringLiteral("display_mode_%1").arg(id));
        button->setIcon(QIcon::fromTheme(QStringLiteral("SRCompare_DisplayType_%1").arg(id)));
        button->setToolTip(GUI::ToolTipHtml(tr(kDisplayModeTips[id])));
        button->setCheckable(true);
        button->setFixedSize(GUI::ScaledSize(50, 1.0f), GUI::ScaledSize(34, 1.0f));
        m_pDisplayModeGroup->addButton(button, id);
        layout->addWidget(button);
    }
    // The handler runs on the press, before the click has checked the button; SyncControls checks
    // it already then, and an exclusive group does not let the release uncheck it.
    connect(m_pDisplayModeGroup, &QButtonGroup::idPressed, this, &CSuRe_TopControls::OnDisplayModeChanged);
    layout->addSpacing(50);
    layout->addSpacing(10);

    const int square = GUI::ScaledSize(34, 1.0f);
    m_pRadarButton = new GUI::CPushButton(this);
    m_pRadarButton->setObjectName(QStringLiteral("radar_button"));
    m_pRadarButton->setIcon(QIcon::fromTheme(QStringLiteral("SRCompare_Radar")));
    m_pRadarButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Super Resolution Compare Window Radar")));
    m_pRadarButton->setCheckable(true);
    m_pRadarButton->setFixedSize(square, square);
    connect(m_pRadarButton, &QPushButton::toggled, this, &CSuRe_TopControls::OnRadarEnabled);
    layout->addWidget(m_pRadarButton);
    layout->addSpacing(10);

    m_pZoomButton = new GUI::CPushButton(this);
    m_pZoomButton->setObjectName(QStringLiteral("zoom_button"));
    m_pZoomButton->setIcon(QIcon::fromTheme(QStringLiteral("SRCompare_Zoom")));
    m_pZoomButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Super Resolution Compare Window Zoom")));
    m_pZoomButton->setCheckable(true);
    m_pZoomButton->setFixedSize(square, square);
    connect(m_pZoomButton, &QPushButton::toggled, this, &CSuRe_TopControls::OnZoomEnabled);
    layout->addWidget(m_pZoomButton);

    m_pZoomStrengthBox = new GUI::CComboBox(this);
    m_pZoomStrengthBox->setObjectName(QStringLiteral("zoom_strength"));
    m_pZoomStrengthBox->setToolTip(GUI::ToolTipHtml(tr("tooltip Super Resolution Compare Window Zoom Strength")));
    m_pZoomStrengthBox->m_bWidthFromHint = true;
    m_pZoomStrengthBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_pZoomStrengthBox->setEnabled(false);
    for (int i = 0; i <= 8; ++i)
        m_pZoomStrengthBox->addItem(tr(kZoomStrengths[i]), i + 2);
    // Connected after the list is filled: the first addItem moves the index from -1 to 0, and
    // OnZoomStrength would then overwrite the strength with 2 and ask the window for a picture
    // that is not yet created.
    connect(m_pZoomStrengthBox, &QComboBox::currentIndexChanged, this, &CSuRe_TopControls::OnZoomStrength);
    layout->addWidget(m_pZoomStrengthBox);

    m_pZoomModeGroup = new QButtonGroup(this);
    m_pZoomModeGroup->setExclusive(true);
    const int small = GUI::ScaledSize(22, 1.0f);
    for (const int id : {0, 1}) {
        auto *button = new GUI::CPushButton(this);
        button->setObjectName(QStringLiteral("zoom_mode_%1").arg(id));
        button->setIcon(QIcon::fromTheme(QStringLiteral("SRCompare_ZoomMode%1").arg(id + 1)));
        button->setToolTip(GUI::ToolTipHtml(tr(kZoomModeTips[id])));
        button->setCheckable(true);
        button->setFixedSize(small, small);
        m_pZoomModeGroup->addButton(button, id);
        layout->addWidget(button);
    }
    connect(m_pZoomModeGroup, &QButtonGroup::idPressed, this, &CSuRe_TopControls::OnZoomModeChanged);
    layout->addStretch(1);
}

// Sets the fields alone; the controls follow at the next SyncControls, which each opening of the
// window runs. Strength 4 is the third entry of the list, and mode 1 puts the original on the
// left.
void CSuRe_TopControls::ResetSettings()
{
    m_iDisplayMode = 1;
    m_iSampling = 0;
    m_iZoomMode = 0;
    m_bRadarOn = true;
    m_iZoomStrength = 4;
    m_bZoomOn = false;
}

void CSuRe_TopControls::OnDisplayModeChanged(int iDisplayMode)
{
    std::printf("CSuRe_TopControls::OnDisplayModeChanged() -> %d\n", iDisplayMode);
    // Has to be worked out before m_iDisplayMode is overwritten. From 1 to 0 stays in the family
    // and redraws the view only; from 1 to 3 crosses over and lays out anew as well.
    const bool crossesFamily = IsSideBySide(iDisplayMode) != IsSideBySide(m_iDisplayMode);
    m_iDisplayMode = iDisplayMode;
    // The captions read m_iDisplayMode from this object, so the field is set before the signal.
    emit SigDisplayModeChanged();
    emit SigUpdate(crossesFamily ? eUPDATE_LAYOUT | eUPDATE_VIEW : eUPDATE_VIEW);
}

void CSuRe_TopControls::OnRadarEnabled(bool bState)
{
    std::printf("CSuRe_TopControls::OnRadarEnabled() -> %d\n", bState ? 1 : 0);
    m_bRadarOn = bState;
    emit SigUpdate(eUPDATE_VIEW);
}

// Reached from a click or from the shortcut, not from SyncControls, which blocks the button's
// signals. The update it sends comes back through SyncControls and switches the strength box and
// the mode buttons along with the zoom.
void CSuRe_TopControls::OnZoomEnabled(bool bState)
{
    std::printf("CSuRe_TopControls::OnZoomEnabled() -> %d\n", bState ? 1 : 0);
    m_bZoomOn = bState;
    // Switched off, the repaint drops the zoom window at once.
    emit SigUpdate(bState ? eUPDATE_ZOOM_RESET | eUPDATE_ZOOM : eUPDATE_REPAINT);
}

void CSuRe_TopControls::OnZoomModeChanged(int iZoomMode)
{
    std::printf("CSuRe_TopControls::OnZoomModeChanged() -> %d\n", iZoomMode);
    if (iZoomMode == 0 || iZoomMode == 1)
        m_iZoomMode = iZoomMode;
}

void CSuRe_TopControls::OnZoomStrength(int iIdx)
{
    std::printf("CSuRe_TopControls::OnZoomStrength() -> %d\n", iIdx);
    bool ok = false;
    const int strength = m_pZoomStrengthBox->itemData(iIdx).toInt(&ok);
    // An index without data, such as -1 for an empty choice, yields 0 here and ends up as the
    // lowest strength, 2.
    m_iZoomStrength = std::clamp(ok ? strength : 0, 2, 10);
    std::printf("CSuRe_TopControls::OnZoomStrength() -> Strength: %d\n", m_iZoomStrength);
    // Without a zoom on screen there is nothing to redraw, and the stored strength serves the next
    // one.
    if (m_pWindow->Picture()->IsZoomShown())
        emit SigUpdate(eUPDATE_ZOOM | eUPDATE_REPAINT);
}

// Copies the settings into the controls, whatever flags arrive. The blockers matter: a setChecked
// that changes the radar or zoom button would fire toggled and send a further update from inside
// this one.
void CSuRe_TopControls::SyncControls(quint32)
{
    // The order of the buttons does not matter: the exclusive group refuses to uncheck its current
    // button and drops it once another is checked.
    for (QAbstractButton *button : m_pDisplayModeGroup->buttons()) {
        const QSignalBlocker blocker(button);
        button->setChecked(m_pDisplayModeGroup->id(button) == m_iDisplayMode);
    }
    {
        const QSignalBlocker blocker(m_pRadarButton);
        // The answer comes from the picture, so UpdateView has to run before this; both callers
        // keep that order.
        m_pRadarButton->setEnabled(m_pWindow->Picture()->IsRadarOffered());
        m_pRadarButton->setChecked(m_bRadarOn);
    }
    {
        const QSignalBlocker blocker(m_pZoomButton);
        m_pZoomButton->setEnabled(true);
        m_pZoomButton->setChecked(m_bZoomOn);
        m_pZoomButton->setVisible(true);
    }
    m_pZoomStrengthBox->setEnabled(m_bZoomOn);
    m_pZoomStrengthBox->SetCurrentIndex(GUI::FindComboBoxIndexByData(m_pZoomStrengthBox, m_iZoomStrength), false);
    // A disabled widget takes no focus, so this has an effect only while the zoom is on; keys then
    // go to the strength list.
    if (!m_pZoomStrengthBox->hasFocus())
        m_pZoomStrengthBox->setFocus();
    for (QAbstractButton *button : m_pZoomModeGroup->buttons()) {
        const QSignalBlocker blocker(button);
        button->setEnabled(m_bZoomOn);
        button->setChecked(m_pZoomModeGroup->id(button) == m_iZoomMode);
        button->setVisible(true);
    }
}

void CSuRe_TopControls::CreateShortcuts(CShortcutManager *manager)
{
    // A null shortcut is simply left unconnected. click() takes the same path as the mouse,
    // through toggled and OnZoomEnabled.
    if (QShortcut *shortcut = manager->CreateShortcut(this, QStringLiteral("toggleZoom")))
        connect(shortcut, &QShortcut::activated, m_pZoomButton, &QPushButton::click);
}

// ---- Captions

CSuRe_InfoAera::CSuRe_InfoAera(CSRCompareWindow *window) : QWidget(window), m_pWindow(window)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    auto *layout = new QHBoxLayout(this);
    const auto makeLabel = [this, layout](const QString &name) {
        // The text is a placeholder until OnSetInfo replaces it, at the latest when the caption
        // area is shown.
        auto *label = new QLabel(QStringLiteral("___EMPTY___"), this);
        label->setObjectName(name);
        label->setFont(QFont(QStringLiteral("Arial"), 20));
        label->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
        label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
        layout->addWidget(label);
        return label;
    };
    m_pLeftLabel = makeLabel(QStringLiteral("left_caption"));
    m_pRightLabel = makeLabel(QStringLiteral("right_caption"));
}

// Runs when the captions are shown and on each change of display mode. A null caption falls back
// to a translated text; a given one is read up to its terminating zero and copied, so the labels
// do not depend on the caller's memory. In modes 0 and 2 the processed image's caption goes left,
// in 1 and 3 right.
void CSuRe_InfoAera::OnSetInfo()
{
    const SSRCompareData &data = m_pWindow->Record();
    const QString processed = data.m_pProcessedCaption ? QString::fromUtf16(data.m_pProcessedCaption)
                                                       : tr("Compare Window Processed Image FAMILY_VELQUIN");
    const QString original = data.m_pOriginalCaption ? QString::fromUtf16(data.m_pOriginalCaption)
                                                     : tr("Compare Window Original Image FAMILY_VELQUIN");
    const int mode = m_pWindow->TopControls()->m_iDisplayMode;
    const bool processedLeft = mode == 0 || mode == 2;
    m_pLeftLabel->setText(processedLeft ? processed : original);
    m_pRightLabel->setText(processedLeft ? original : processed);
}

void CSuRe_InfoAera::showEvent(QShowEvent *event)
{
    QMargins margins = layout()->contentsMargins();
    margins.setBottom(0);
    layout()->setContentsMargins(margins);
    OnSetInfo();
    QWidget::showEvent(event);
}

// ---- Bottom bar

CSuRe_PageControls::CSuRe_PageControls(CSRCompareWindow *window) : QWidget(window)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    auto *layout = new QHBoxLayout(this);
    layout->addStretch(1);
    const auto makeButton = [this, layout](const QString &name, const QString &text, const QString &tip) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setToolTip(GUI::ToolTipHtml(tip));
        // The width is two and a half times the scaled 76, cut to whole pixels: 76 gives 190.
        button->setFixedSize(int(2.5f * float(GUI::ScaledSize(76, 1.0f))), GUI::ScaledSize(34, 1.0f));
        layout->addWidget(button);
        return button;
    };
    m_pDiscardButton = makeButton(QStringLiteral("discard_button"), tr("Compare Window Discard"),
                                  tr("tooltip Compare Window Discard"));
    m_pAcceptButton =
        makeButton(QStringLiteral("accept_button"), tr("Compare Window Accept"), tr("tooltip Compare Window Accept"));
    connect(m_pDiscardButton, &QPushButton::clicked, window, &CSRCompareWindow::OnDiscard);
    connect(m_pAcceptButton, &QPushButton::clicked, window, &CSRCompareWindow::OnAccept);
    // The window closes with accept or with its close button.
    m_pDiscardButton->hide();
}

// ---- Window

CSRCompareWindow::CSRCompareWindow(QWidget *parent) : GUI::CDialog(parent)
{
    // CustomizeWindowHint drops the default decorations, leaving just the title and the close
    // button named here.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QRect screen = Helper::GetScreenGeometry();
    // Taken once, at construction: 85 percent of the screen, so 1920 by 1080 gives 1632 by 918.
    setFixedSize(int(float(screen.width()) * 0.85f), int(float(screen.height()) * 0.85f));

    // The bar and the captions keep the window's pointer and reach the other parts through it, so
    // they can use these only after this constructor has made them all.
    m_pTopControls = new CSuRe_TopControls(this);
    m_pInfoArea = new CSuRe_InfoAera(this);
    m_pImage = new CSuRe_Image(this);
    m_pImage->setObjectName(QStringLiteral("compare_picture"));
    m_pPageControls = new CSuRe_PageControls(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pTopControls, 0);
    layout->addWidget(m_pInfoArea, 0);
    layout->addWidget(m_pImage, 0);
    layout->addWidget(m_pPageControls, 0);

    connect(m_pTopControls, &CSuRe_TopControls::SigUpdate, this, &CSRCompareWindow::OnUpdate);
    connect(m_pTopControls, &CSuRe_TopControls::SigDisplayModeChanged, m_pInfoArea, &CSuRe_InfoAera::OnSetInfo);
}

// Opens the dialog on the caller's record, whose images and texts must stay valid until this
// returns. The record is stored before the dialog is shown, because the captions are filled from
// it during showing. The zoom starts off at each opening; the other settings of the bar carry
// over.
GUI::CDialog::EResult CSRCompareWindow::Show(const SSRCompareData &record)
{
    setWindowTitle(record.m_pTitle ? QString::fromUtf16(record.m_pTitle) : tr("Compare view"));
    m_Data = record;
    m_pTopControls->m_bZoomOn = false;
    m_pImage->Init();
    std::printf("CSRCompareWindow::Show()-> Original: %d / %d    Zoomed: %d / %d\n", m_Data.m_iOriginalWidth,
                m_Data.m_iOriginalHeight, m_Data.m_iProcessedWidth, m_Data.m_iProcessedHeight);
    const EResult result = GUI::CDialog::Show();
    m_pImage->ReleasePictures();
    // The caller's images and texts may go once the window is closed: nothing between two
    // openings may reach them.
    const float startX = m_Data.m_fStartCentreX, startY = m_Data.m_fStartCentreY;
    m_Data = SSRCompareData();
    m_Data.m_fStartCentreX = startX;
    m_Data.m_fStartCentreY = startY;
    return result;
}

void CSRCompareWindow::showEvent(QShowEvent *event)
{
    adjustSize();
    // An opening asks for the layout, the start centre, the backgrounds, the view and the radar
    // together; the zoom flags are absent, as Show has switched the zoom off.
    const quint32 opening = eUPDATE_LAYOUT | eUPDATE_START_CENTRE | eUPDATE_BACKGROUNDS | eUPDATE_VIEW | eUPDATE_RADAR;
    m_pImage->UpdateView(opening);
    m_pTopControls->SyncControls(opening);
    GUI::CDialog::showEvent(event);
}

// The common path for the bar's updates: the picture first, then the controls, which ask the
// picture whether it offers a radar.
void CSRCompareWindow::OnUpdate(quint32 uiUpdateFlags)
{
    m_pImage->UpdateView(uiUpdateFlags);
    m_pTopControls->SyncControls(uiUpdateFlags);
}

void CSRCompareWindow::OnDiscard()
{
    std::printf("CSRCompareWindow::OnDiscard()\n");
    reject();
}

void CSRCompareWindow::OnAccept()
{
    std::printf("CSRCompareWindow::OnAccept()\n");
    accept();
}

void CSRCompareWindow::ResetSettings()
{
    m_pTopControls->ResetSettings();
}

// Without a manager the window still works, just with no shortcuts.
void CSRCompareWindow::CreateShortcuts(CShortcutManager *manager)
{
    if (!manager)
        return;
    manager->SetCategory(QStringLiteral("SRCompareWindow"));
    m_pTopControls->CreateShortcuts(manager);
}

// Returns -1 when there is no window, otherwise the dialog's result as a number.
int OpenSeriesCompareWindow(IMainWindowHooks &hooks, const QString &title)
{
    CSRCompareWindow *window = hooks.SRCompareWindow();
    if (!window)
        return -1;
    SSRCompareData record;
    // Points into the title's own zero-terminated buffer, so title must stay unchanged until Show
    // has copied the text.
    record.m_pTitle = reinterpret_cast<const char16_t *>(title.utf16());
    record.m_pOriginal = hooks.GetSeriesImage(&record.m_iOriginalWidth, &record.m_iOriginalHeight);
    record.m_pProcessed = hooks.GetPostProcessingResult(&record.m_iProcessedWidth, &record.m_iProcessedHeight);
    record.m_fStartCentreX = 0.5f;
    record.m_fStartCentreY = 0.5f;
    return window->Show(record);
}
