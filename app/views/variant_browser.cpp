// The variant browser's construction, the caller's calls, the show that times the tick,
// and the slots of the buttons, the mouse and the keys. The tick itself is in
// variant_browser_view.cpp.

#include "views/variant_browser.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/application_cursors.h"
#include "foundation/desktop_queries.h"
#include "foundation/shortcut_manager.h"
#include "foundation/GUI/tool_tips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>

namespace
{

// One float per variant carries its state: 100 is fully shown, from 25 to just under 100 is marked
// for removal, between 0.5 and 25 is compressed away but still counted by shownVariantCount, and
// 0.5 is gone.
constexpr float kShown = 100.0f;
constexpr float kGone = 0.5f;
constexpr float kMarkFloor = 25.0f;

// value limited to low..high; when the range is empty the lower bound wins (a grid
// smaller than the view is never wanted).
float ClampLowWins(float value, float low, float high)
{
    // std::clamp must not be called with low above high, which happens here once a margin exceeds
    // one half: a margin of 0.6 gives the range 0.6 to 0.4, and the result is 0.6.
    return std::max(low, std::min(value, high));
}

} // namespace

// ---- The view

algorithmviewQScrollArea::algorithmviewQScrollArea(QWidget *parent) : QScrollArea(parent)
{
    // Positions are view pixels: no frame between the view's edge and the picture.
    setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt reports moves only while a button is held. The viewport needs it as
    // well, since the mouse is over that.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

void algorithmviewQScrollArea::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_PreviousPos = position;
        m_iPressScrollX = horizontalScrollBar()->value();
        m_iPressScrollY = verticalScrollBar()->value();
        // The point where the drag began is kept until the left button is released; m_PreviousPos
        // in contrast follows the mouse.
        if (!m_bDragging) {
            m_bDragging = true;
            m_PressPos = position;
        }
        emit mousePressed(position.x(), position.y());
    } else if (event->button() == Qt::RightButton) {
        m_bRightButtonHeld = true;
    }
    QScrollArea::mousePressEvent(event);
}

void algorithmviewQScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the end point is compared with the press point, on each axis: 4 pixels off both ways is
    // still a click, 5 on one axis is not. A drag that returns to its start therefore counts as a
    // click.
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_bDragging = false;
        // A click that hardly moved picks the reference; a drag does not.
        if (std::abs(position.x() - m_PressPos.x()) < 5 && std::abs(position.y() - m_PressPos.y()) < 5)
            emit mouseReferenceReleased(position.x(), position.y());
    } else if (event->button() == Qt::RightButton) {
        m_bRightButtonHeld = false;
    }
    QScrollArea::mouseReleaseEvent(event);
}

void algorithmviewQScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    m_CurrentPos = event->position().toPoint();
    if (m_bDragging) {
        // Previous minus current: moving 10 pixels to the right sends -10, which cursorDrag
        // subtracts again, so its target grows.
        emit cursorDrag(m_PreviousPos.x() - m_CurrentPos.x(), m_PreviousPos.y() - m_CurrentPos.y());
        emit mousePressed(m_CurrentPos.x(), m_CurrentPos.y());
    }
    m_PreviousPos = m_CurrentPos;
    QScrollArea::mouseMoveEvent(event);
}

void algorithmviewQScrollArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClick();
    QScrollArea::mouseDoubleClickEvent(event);
}

void algorithmviewQScrollArea::wheelEvent(QWheelEvent *event)
{
    // The scroll area's own handling would scroll the picture: the wheel zooms instead.
    if (!(event->buttons() & Qt::LeftButton))
        emit wheelZoom(event->angleDelta().y());
    // Accepted even when a held left button suppressed the zoom, so the event does not travel on
    // to a parent.
    event->accept();
}

algorithmviewQLabel::algorithmviewQLabel(QWidget *parent) : QLabel(parent) {}

void algorithmviewQLabel::paintEvent(QPaintEvent *)
{
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Source mode copies the pixels without blending them with what lies beneath. The picture is
    // stretched to the label's whole area.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(rect(), picture);
}

// ---- The browser

HDRAlgorithmBrowser::HDRAlgorithmBrowser(QWidget *parent) : HDRInfoDialog(parent)
{
    // All places start as gone; setVariantCount turns on those in use.
    m_fStates.fill(kGone);
    m_fGrowth.fill(0.05f);

    const QRect screen = Helper::GetScreenGeometry();
    const float screenWidth = float(screen.width()), screenHeight = float(screen.height());
    // Twice as wide as high, as large as fits the screen's height.
    float f = 0.9f;
    // The width starts at 90% of the screen's and shrinks in steps of 5% until half of it is below
    // the screen height. On 1920 x 1080 the first try fits with 1728 x 864; on 3440 x 1440 the
    // third does, with about 2752 x 1376.
    do {
        m_iViewWidth = int(screenWidth * f);
        m_iViewHeight = int(screenWidth * f * 0.5f);
        if (float(m_iViewHeight) < screenHeight)
            break;
        f -= 0.05f;
    } while (f > 0.05f);
    // At least 1, because cursorDrag divides by both.
    m_iViewWidth = std::max(1, m_iViewWidth);
    m_iViewHeight = std::max(1, m_iViewHeight);

    setWindowTitle(tr("Varianten-Browser"));
    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    m_pScrollArea = new algorithmviewQScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("algorithmviewScrollArea"));
    m_pScrollArea->setAlignment(Qt::AlignCenter);
    m_pScrollArea->setCursor(g_CursorOpenHand);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setFixedSize(m_iViewWidth, m_iViewHeight);
    column->addWidget(m_pScrollArea);
    connect(m_pScrollArea, &algorithmviewQScrollArea::doubleClick, this, &HDRAlgorithmBrowser::doubleClick);
    connect(m_pScrollArea, &algorithmviewQScrollArea::wheelZoom, this, &HDRAlgorithmBrowser::wheelZoom);
    connect(m_pScrollArea, &algorithmviewQScrollArea::cursorDrag, this, &HDRAlgorithmBrowser::cursorDrag);
    connect(m_pScrollArea, &algorithmviewQScrollArea::mousePressed, this, &HDRAlgorithmBrowser::mousePressed);
    connect(m_pScrollArea, &algorithmviewQScrollArea::mouseReferenceReleased, this,
            &HDRAlgorithmBrowser::mouseReferenceReleased);

    m_pLabel = new algorithmviewQLabel(m_pScrollArea);
    m_pLabel->setObjectName(QStringLiteral("algorithmviewLabel"));
    m_pLabel->setScaledContents(true);
    m_pLabel->setFixedSize(m_iViewWidth, m_iViewHeight);
    // The label covers the viewport, so it needs tracking too, or moves over it without a button
    // would not be reported.
    m_pLabel->setMouseTracking(true);
    m_pScrollArea->setWidget(m_pLabel);

    const bool large = MP_UI_GetScreenWidth() >= 3840;
    const QSize buttonSize = large ? QSize(156, 42) : QSize(106, 34);
    auto *row = new QHBoxLayout();
    column->addLayout(row);
    auto *hint = new QLabel(tr("Taste [Entf] zum Entfernen einer Variante"), this);
    row->addWidget(hint, 0, Qt::AlignLeft);
    // The button is taken by reference to the pointer, so the helper fills the member itself.
    const auto addButton = [&](QPushButton *&button, const char *name, const QString &text, const QString &tip,
                               Qt::Alignment alignment, void (HDRAlgorithmBrowser::*slot)()) {
        button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(buttonSize);
        button->setToolTip(GUI::ToolTipHtml(tip));
        row->addWidget(button, 0, alignment);
        connect(button, &QPushButton::clicked, this, slot);
    };
    addButton(m_pCompressButton, "compressButton", tr("Komprimieren"), tr("tooltip VariantenBrowser komprimieren"),
              Qt::AlignRight, &HDRAlgorithmBrowser::compressClicked);
    addButton(m_pResetButton, "resetButton", tr("Zurücksetzen"), tr("tooltip VariantenBrowser zurücksetzen"),
              Qt::AlignLeft, &HDRAlgorithmBrowser::resetClicked);
    addButton(m_pCloseButton, "closeButton", tr("Browser schließen"), tr("tooltip VariantenBrowser schließen"),
              Qt::AlignRight, &HDRAlgorithmBrowser::exitClicked);
    // Nothing is marked yet; UpdateCompressButton enables it later.
    m_pCompressButton->setEnabled(false);
}

HDRAlgorithmBrowser::~HDRAlgorithmBrowser() = default;

void HDRAlgorithmBrowser::setVariant(const uint8_t *data, int index, int width, int height)
{
    if (index < 0 || index >= kMaxVariants)
        return;
    if (!data)
        width = height = 0;
    // Only the pointer is stored, so the caller's data must stay valid as long as the browser uses
    // it. Null data is stored with size 0 x 0.
    m_pVariants[size_t(index)] = data;
    m_iWidths[size_t(index)] = width;
    m_iHeights[size_t(index)] = height;
    m_fGrowth[size_t(index)] = 0.05f;
}

void HDRAlgorithmBrowser::setVariantCount(int n)
{
    // Setting the count also discards all marks and removals: places below it become fully shown,
    // the rest gone.
    m_iVariantCount = std::clamp(n, 0, kMaxVariants);
    for (int j = 0; j < kMaxVariants; ++j)
        m_fStates[size_t(j)] = j < m_iVariantCount ? kShown : kGone;
}

void HDRAlgorithmBrowser::setVariantNames(const QStringList &names)
{
    m_Captions = names;
}

void HDRAlgorithmBrowser::registerShortcuts(CShortcutManager *manager)
{
    if (!manager)
        return;
    manager->SetCategory(QStringLiteral("HDRAlgorithmBrowser"));
    using Slot = void (HDRAlgorithmBrowser::*)();
    const struct {
        const char *action;
        Slot slot;
    } keys[] = {
        {"zoomIn", &HDRAlgorithmBrowser::shortcutZoomIn},     {"zoomOut", &HDRAlgorithmBrowser::shortcutZoomOut},
        {"moveLeft", &HDRAlgorithmBrowser::shortcutMoveLeft}, {"moveRight", &HDRAlgorithmBrowser::shortcutMoveRight},
        {"moveUp", &HDRAlgorithmBrowser::shortcutMoveUp},     {"moveDown", &HDRAlgorithmBrowser::shortcutMoveDown},
        {"toStart", &HDRAlgorithmBrowser::shortcutToStart},   {"toCenter", &HDRAlgorithmBrowser::shortcutToCenter},
        {"select", &HDRAlgorithmBrowser::shortcutSelect},     {"delete", &HDRAlgorithmBrowser::shortcutDelete},
        {"compress", &HDRAlgorithmBrowser::compressClicked},  {"reset", &HDRAlgorithmBrowser::resetClicked},
    };
    // The table and the member array must have equal length, since the loop uses one index for
    // both.
    static_assert(std::size(keys) == std::tuple_size_v<decltype(m_pShortcuts)>);
    for (size_t n = 0; n < std::size(keys); ++n) {
        // Makes a second call possible: the old shortcut is deleted, and its connection with it,
        // before the new one is made.
        delete m_pShortcuts[n];
        m_pShortcuts[n] = manager->CreateShortcut(this, QString::fromLatin1(keys[n].action), 0);
        if (m_pShortcuts[n])
            connect(m_pShortcuts[n], &QShortcut::activated, this, keys[n].slot);
    }
}

void HDRAlgorithmBrowser::chooseVariant(int index)
{
    if (index < 0 || index >= m_iVariantCount)
        return;
    // Set before accept, so the result is in place when the dialog finishes. An index outside the
    // variants in use changes nothing.
    m_iResultVariant = index;
    accept();
}

uint8_t *HDRAlgorithmBrowser::NewVariantPicture(const uint16_t *image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    const size_t values = size_t(width) * size_t(height) * 3;
    // Allocated with malloc, so whoever takes the picture must release it with free. Null is
    // returned for missing input, an empty size or a failed allocation.
    auto *picture = static_cast<uint8_t *>(std::malloc(values));
    if (!picture)
        return nullptr;
    // Keeps the high byte of each 16-bit value: 65535 becomes 255, 0x1234 becomes 0x12, and
    // anything below 256 becomes 0.
    for (size_t i = 0; i < values; ++i)
        picture[i] = uint8_t(image[i] >> 8);
    return picture;
}

void HDRAlgorithmBrowser::closeForReset()
{
    // -2 tells a reset apart from -1, which showEvent sets for no choice.
    m_iResultVariant = -2;
    reject();
}

int HDRAlgorithmBrowser::shownVariantCount() const
{
    // Counts everything above gone, so marked variants and those just compressed are included.
    // shortcutDelete counts more strictly.
    return int(std::count_if(m_fStates.begin(), m_fStates.begin() + m_iVariantCount,
                             [](float state) { return state > kGone; }));
}

float HDRAlgorithmBrowser::VariantState(int index) const
{
    return index >= 0 && index < kMaxVariants ? m_fStates[size_t(index)] : kGone;
}

int HDRAlgorithmBrowser::TimerInterval() const
{
    // 0 before the first show and after done, when there is no timer.
    return m_pTimer ? m_pTimer->interval() : 0;
}

float HDRAlgorithmBrowser::QuantisedTickLength(float ms)
{
    // Each length goes up to the next step, with limits just under the steps themselves: 15 gives
    // 16.66, 18 gives 33.33, and from 65 on it is 100.
    if (ms < 16.0f)
        return 16.66f;
    if (ms < 32.0f)
        return 33.33f;
    if (ms < 49.0f)
        return 50.0f;
    if (ms < 65.0f)
        return 66.66f;
    return 100.0f;
}

bool HDRAlgorithmBrowser::IsMarked(int index) const
{
    // The index is not checked here; callers pass one below m_iVariantCount.
    const float state = m_fStates[size_t(index)];
    return state >= kMarkFloor && state < kShown;
}

void HDRAlgorithmBrowser::showEvent(QShowEvent *event)
{
    m_iHoverIndex = -1;
    // Both start at -1, so a dialog closed without a choice reports none, whatever an earlier show
    // left behind.
    m_iResultVariant = -1;
    m_pScrollArea->m_bRightButtonHeld = false;
    m_fMaxZoom = 2.2f;
    // Target and current value start equal, so the view opens at rest.
    m_fZoomTarget = m_fZoom = 1.0f;
    m_fXTarget = m_fX = 0.5f;
    m_fYTarget = m_fY = 0.5f;

    // The tick's cost on this machine decides the timer: 1.5 times the mean of five
    // ticks, raised to the next of the fixed intervals.
    calcView();
    // The call above is not timed, so one-time work of the first tick stays out of the mean.
    double sum = 0.0;
    for (int n = 0; n < 5; ++n) {
        const double stamp = MP_GetTimeStamp();
        calcView();
        sum += MP_GetElapsedMs(stamp);
    }
    // A mean of 10 ms gives 15 and so 16.66; a mean of 12 ms gives 18 and so 33.33. The length
    // also scales the wheel's zoom step in wheelZoom.
    m_fTickLength = float(sum / 5.0) * 1.5f;
    if (MP_UI_GetLogOutput())
        std::printf("Synctime %f", double(m_fTickLength));
    m_fTickLength = QuantisedTickLength(m_fTickLength);
    if (MP_UI_GetLogOutput()) {
        std::printf(" to %f\n", double(m_fTickLength));
        std::fflush(stdout);
    }

    // A repeated show must not leave two timers calling calcView.
    delete m_pTimer;
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &HDRAlgorithmBrowser::calcView);
    // The timer takes whole milliseconds, so 16.66 runs as 16 and 33.33 as 33.
    m_pTimer->start(int(m_fTickLength));
    // The plain dialog's show: the browser has no info area.
    QDialog::showEvent(event);
}

void HDRAlgorithmBrowser::done(int r)
{
    // accept and reject both come through here, so calcView is no longer called by the timer once
    // the dialog has finished.
    delete m_pTimer;
    m_pTimer = nullptr;
    QDialog::done(r);
}

void HDRAlgorithmBrowser::UpdateCompressButton()
{
    bool marked = false;
    for (int j = 0; j < m_iVariantCount && !marked; ++j)
        marked = IsMarked(j);
    m_pCompressButton->setEnabled(marked);
}

void HDRAlgorithmBrowser::compressClicked()
{
    // The compress shortcut is connected to this slot as well and does not depend on the button,
    // so the state is checked here.
    if (!m_pCompressButton->isEnabled())
        return;
    bool referenceRemoved = false;
    for (int j = 0; j < m_iVariantCount; ++j) {
        if (IsMarked(j)) {
            // 24.999 is just below the marked range: the variant no longer counts as marked, so a
            // second click leaves it alone.
            m_fStates[size_t(j)] = kMarkFloor - 0.001f;
            referenceRemoved = referenceRemoved || j == m_iReferenceVariant;
        }
    }
    // A removed reference passes to the first variant that is fully shown; if there is none, it
    // stays as it was.
    if (referenceRemoved) {
        for (int j = 0; j < m_iVariantCount; ++j) {
            if (m_fStates[size_t(j)] >= kShown) {
                m_iReferenceVariant = j;
                break;
            }
        }
    }
    UpdateCompressButton();
}

void HDRAlgorithmBrowser::resetClicked()
{
    // Brings back marked and compressed variants alike. The reference is not changed.
    for (int j = 0; j < m_iVariantCount; ++j)
        m_fStates[size_t(j)] = kShown;
    shortcutToStart();
    UpdateCompressButton();
}

void HDRAlgorithmBrowser::exitClicked()
{
    close();
}

void HDRAlgorithmBrowser::doubleClick()
{
    shortcutSelect();
}

void HDRAlgorithmBrowser::shortcutSelect()
{
    // With nothing under the mouse the index is -1 and the dialog stays open.
    m_iResultVariant = m_iHoverIndex;
    if (m_iResultVariant >= 0)
        accept();
}

void HDRAlgorithmBrowser::ShiftZoomTarget(float delta)
{
    // The zoom stays between 1 and m_fMaxZoom; only the target moves here, not the current zoom.
    m_fZoomTarget = ClampLowWins(m_fZoomTarget + delta, 1.0f, m_fMaxZoom);
}

void HDRAlgorithmBrowser::wheelZoom(qint32 iDelta)
{
    // A usual wheel notch is 120, so with a 16.66 ms tick it changes the zoom by about 0.2. Longer
    // ticks give larger steps, which makes up for fewer of them.
    ShiftZoomTarget(float(iDelta) * m_fTickLength * 0.0001f);
}

void HDRAlgorithmBrowser::cursorDrag(qint32 iDeltaX, qint32 iDeltaY)
{
    // The drag is turned into a share of the view and divided by the zoom: 100 pixels to the right
    // in a view 1000 wide at zoom 2 move the target by 0.05. The margins limit how far it can go.
    m_fXTarget =
        ClampLowWins(m_fXTarget - float(iDeltaX) / float(m_iViewWidth) / m_fZoom, m_fXMargin, 1.0f - m_fXMargin);
    m_fYTarget =
        ClampLowWins(m_fYTarget - float(iDeltaY) / float(m_iViewHeight) / m_fZoom, m_fYMargin, 1.0f - m_fYMargin);
}

void HDRAlgorithmBrowser::mousePressed(qint32, qint32) {}

void HDRAlgorithmBrowser::mouseReferenceReleased(qint32, qint32)
{
    // The position sent with the click is not used; the hovered variant becomes the reference. A
    // click beside the variants changes nothing.
    if (m_iHoverIndex >= 0)
        m_iReferenceVariant = m_iHoverIndex;
}

void HDRAlgorithmBrowser::shortcutZoomIn()
{
    // With the maximum of 2.2 a step is 0.6, so two presses go from 1 to the full zoom. Above 150
    // variants the step is halved to 0.3.
    ShiftZoomTarget((m_fMaxZoom - 1.0f) * (m_iVariantCount <= 150 ? 0.5f : 0.25f));
}

void HDRAlgorithmBrowser::shortcutZoomOut()
{
    ShiftZoomTarget(-(m_fMaxZoom - 1.0f) * (m_iVariantCount <= 150 ? 0.5f : 0.25f));
}

void HDRAlgorithmBrowser::shortcutMoveLeft()
{
    // Moves by one column: 0.25 with four columns. Left raises the target, as dragging the picture
    // to the right does. The maximum with 1 avoids dividing by zero before there are columns.
    m_fXTarget = ClampLowWins(m_fXTarget + 1.0f / float(std::max(1, m_iColumns)), m_fXMargin, 1.0f - m_fXMargin);
}

void HDRAlgorithmBrowser::shortcutMoveRight()
{
    m_fXTarget = ClampLowWins(m_fXTarget - 1.0f / float(std::max(1, m_iColumns)), m_fXMargin, 1.0f - m_fXMargin);
}

void HDRAlgorithmBrowser::shortcutMoveUp()
{
    m_fYTarget = ClampLowWins(m_fYTarget + 1.0f / float(std::max(1, m_iRows)), m_fYMargin, 1.0f - m_fYMargin);
}

void HDRAlgorithmBrowser::shortcutMoveDown()
{
    m_fYTarget = ClampLowWins(m_fYTarget - 1.0f / float(std::max(1, m_iRows)), m_fYMargin, 1.0f - m_fYMargin);
}

void HDRAlgorithmBrowser::shortcutToStart()
{
    // Only targets are set, as in the move slots.
    m_fZoomTarget = 1.0f;
    shortcutToCenter();
}

void HDRAlgorithmBrowser::shortcutToCenter()
{
    m_fXTarget = 0.5f;
    m_fYTarget = 0.5f;
}

void HDRAlgorithmBrowser::shortcutDelete()
{
    const int j = m_iHoverIndex;
    if (j < 0 || j >= m_iVariantCount)
        return;
    // Marked variants do not count here, so at least one stays fully shown and can take over as
    // reference when compressClicked removes the old one.
    const int shown =
        int(std::count_if(m_fStates.begin(), m_fStates.begin() + m_iVariantCount, [](float s) { return s >= kShown; }));
    float &state = m_fStates[size_t(j)];
    // The last variant still shown stays.
    if (shown <= 1 && state >= kShown)
        return;
    // Works as a switch: a fully shown variant becomes 99.999 and thus marked, while any other
    // state goes back to 100. The exact comparison holds because kShown itself is what gets
    // stored.
    state = state == kShown ? kShown - 0.001f : kShown;
    UpdateCompressButton();
}
