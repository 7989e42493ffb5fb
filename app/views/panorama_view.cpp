/*
 * Turns mouse input into the motion of a virtual camera and draws what it sees. The scroll area
 * reports drags and wheel steps as signals, which the viewer's slots turn into turning speeds and
 * a zoom target without drawing. calcView, run by the timer, advances the camera by one tick,
 * renders it and hands a copy of the picture to the label. The timer lives from showEvent to done,
 * so nothing moves while the dialog is closed.
 */
#include "views/panorama_view.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/user_folder.h"
#include "foundation/application_cursors.h"
#include "foundation/desktop_queries.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/panorama_rendering.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kHalfPi = 1.5707963f;
constexpr float kPi = 3.14159265f;

// The sizes are zeroed first, so without hooks the caller gets 0 x 0 along with the null pointer,
// and calcView skips the drawing.
const uint16_t *MainWindowImage(int *width, int *height)
{
    *width = 0;
    *height = 0;
    return g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(width, height) : nullptr;
}

} // namespace

// ---- The view

panoviewQScrollArea::panoviewQScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
}

void panoviewQScrollArea::mousePressEvent(QMouseEvent *event)
{
    m_PressPos = event->position().toPoint();
    m_iPressScrollX = horizontalScrollBar()->value();
    m_iPressScrollY = verticalScrollBar()->value();
    m_bPressed = true;
    QScrollArea::mousePressEvent(event);
}

void panoviewQScrollArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_bPressed = false;
    QScrollArea::mouseReleaseEvent(event);
}

// The offset is taken from the press point, not from the last move: with the press at x 400 and
// the mouse at x 430, every move there reports -30.
void panoviewQScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    emit cursorDrag(m_PressPos.x() - position.x(), m_PressPos.y() - position.y());
    QScrollArea::mouseMoveEvent(event);
}

void panoviewQScrollArea::wheelEvent(QWheelEvent *event)
{
    // The wheel does not zoom during a left drag, but the event is still accepted, so no parent
    // widget gets it.
    if (!(event->buttons() & Qt::LeftButton))
        emit wheelZoom(event->angleDelta().y());
    event->accept();
}

// ---- The viewer

HDRPanoramaView::HDRPanoramaView(QWidget *parent) : HDRInfoDialog(parent), m_ImageSource(MainWindowImage)
{
    const QRect screen = Helper::GetScreenGeometry();
    const float screenWidth = float(screen.width()), screenHeight = float(screen.height());
    // The renderer's tiles and bands need sizes in multiples of 32.
    float f = 0.9f;
    // Shrinks from 90 % of the screen width until a view half as high as wide is lower than the
    // screen. At 1680 x 1050 the first pass gives 1512 x 756, cut to 1504 x 736, and 736 < 1050
    // ends the loop.
    do {
        m_iViewWidth = int(screenWidth * f) & ~31;
        m_iViewHeight = int(screenWidth * f * 0.5f) & ~31;
        if (float(m_iViewHeight) < screenHeight)
            break;
        f -= 0.05f;
    } while (f > 0.05f);
    // The mask turns any size below 32 into 0, so a tiny or empty screen still gets one block.
    m_iViewWidth = std::max(32, m_iViewWidth);
    m_iViewHeight = std::max(32, m_iViewHeight);

    setWindowTitle(tr("Panorama Viewer"));
    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    m_pScrollArea = new panoviewQScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("panoviewScrollArea"));
    m_pScrollArea->setAlignment(Qt::AlignCenter);
    m_pScrollArea->setCursor(g_CursorDragDirection);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setFixedSize(m_iViewWidth, m_iViewHeight);
    column->addWidget(m_pScrollArea);
    connect(m_pScrollArea, &panoviewQScrollArea::wheelZoom, this, &HDRPanoramaView::wheelZoom);
    connect(m_pScrollArea, &panoviewQScrollArea::cursorDrag, this, &HDRPanoramaView::cursorDrag);

    m_pLabel = new panoviewQLabel(m_pScrollArea);
    m_pLabel->setObjectName(QStringLiteral("panoviewLabel"));
    m_pLabel->setMouseTracking(false);
    m_pLabel->setScaledContents(true);
    m_pLabel->setFixedSize(m_iViewWidth, m_iViewHeight);
    m_pScrollArea->setWidget(m_pLabel);

    const bool large = MP_UI_GetScreenWidth() >= 3840;
    auto *row = new QHBoxLayout();
    column->addLayout(row);
    m_pResetButton = new QPushButton(tr("Panorama Reset"), this);
    m_pResetButton->setObjectName(QStringLiteral("resetButton"));
    m_pResetButton->setFixedSize(large ? QSize(150, 42) : QSize(120, 34));
    m_pResetButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Panoramaview reset")));
    row->addWidget(m_pResetButton);
    connect(m_pResetButton, &QPushButton::clicked, this, &HDRPanoramaView::resetClicked);

    // Connects clicked because setChecked does not emit it: loadSettings can restore the toggles
    // without running the slots, which would write the file again.
    const auto toggle = [&](GUI::CPushButton *&button, const char *name, const char *icon, const QString &tip,
                            void (HDRPanoramaView::*slot)()) {
        button = new GUI::CPushButton(this, false);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setChecked(false);
        button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        button->setFixedSize(large ? QSize(42, 42) : QSize(34, 34));
        button->setToolTip(GUI::ToolTipHtml(tip));
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, slot);
    };
    toggle(m_pVerticalInvertButton, "verticalInvertButton", "MouseInvertVertikal",
           tr("tooltip Panoramaview MouseVertikalInvert"), &HDRPanoramaView::mouseVertikalInvertClicked);
    toggle(m_pHorizontalInvertButton, "horizontalInvertButton", "MouseInvertHorizontal",
           tr("tooltip Panoramaview MouseHorizontalInvert"), &HDRPanoramaView::mouseHorizontalInvertClicked);

    const QSize wide = large ? QSize(120, 42) : QSize(90, 34);
    m_pAutoButton = new QPushButton(tr("Panorama Automatic"), this);
    m_pAutoButton->setObjectName(QStringLiteral("autoButton"));
    m_pAutoButton->setCheckable(true);
    m_pAutoButton->setChecked(false);
    m_pAutoButton->setFixedSize(wide);
    m_pAutoButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Panoramaview automatic")));
    row->addWidget(m_pAutoButton);
    connect(m_pAutoButton, &QPushButton::clicked, this, &HDRPanoramaView::autoClicked);

    m_pExitButton = new QPushButton(tr("Panorama Exit"), this);
    m_pExitButton->setObjectName(QStringLiteral("exitButton"));
    m_pExitButton->setFixedSize(wide);
    m_pExitButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Panoramaview verlassen")));
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(m_pExitButton);
    row->addWidget(m_pExitButton);
    connect(m_pExitButton, &QPushButton::clicked, this, &HDRPanoramaView::exitClicked);

    // Has to follow the creation of the buttons, since StopAutomatic unchecks m_pAutoButton.
    resetClicked();
    m_iTourCounter = 0;
}

HDRPanoramaView::~HDRPanoramaView() = default;

QString HDRPanoramaView::SettingsPath() const
{
    return Helper::UserFilePath(QStringLiteral("panorama.ini"));
}

void HDRPanoramaView::saveSettings() const
{
    GUI::UpdateSettingsFile(SettingsPath(), [&](QSettings &settings) {
        settings.setValue(QStringLiteral("mousevertikalinvert"), m_bVerticalInvert);
        settings.setValue(QStringLiteral("mousehorizontalinvert"), m_bHorizontalInvert);
    });
}

void HDRPanoramaView::loadSettings()
{
    if (!QFile::exists(SettingsPath()))
        return;
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    m_bVerticalInvert = settings.value(QStringLiteral("mousevertikalinvert"), false).toBool();
    m_bHorizontalInvert = settings.value(QStringLiteral("mousehorizontalinvert"), false).toBool();
    m_pVerticalInvertButton->setChecked(m_bVerticalInvert);
    m_pHorizontalInvertButton->setChecked(m_bHorizontalInvert);
}

// With no speed and the zoom at its target, the next tick draws exactly this camera and then
// rests. A running tour is not stopped and replaces yaw and pitch on that tick.
void HDRPanoramaView::SetView(float yaw, float pitch, float zoom)
{
    m_fYaw = yaw;
    m_fPitch = std::clamp(pitch, -kHalfPi, kHalfPi);
    m_fZoom = zoom;
    m_fZoomTarget = zoom;
    m_fYawSpeed = 0.0f;
    m_fPitchSpeed = 0.0f;
    m_bRedraw = true;
}

void HDRPanoramaView::showEvent(QShowEvent *event)
{
    // Forces the calcView call below past its rest test, so the interval comes from a fresh
    // measurement: a 10 ms render gives 10 * 1.5 + 1 = 16 ms.
    m_bRedraw = true;
    calcView();
    m_fTickLength = m_pLabel->m_fLastDuration * 1.5f + 1.0f;
    delete m_pTimer;
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &HDRPanoramaView::calcView);
    m_pTimer->start(int(m_fTickLength));
    loadSettings();
    // The plain dialog's show: the viewer has no info area.
    QDialog::showEvent(event);
}

void HDRPanoramaView::done(int r)
{
    // Stops the ticks of a closed dialog; the null pointer makes the delete in the next showEvent
    // harmless.
    delete m_pTimer;
    m_pTimer = nullptr;
    QDialog::done(r);
}

void HDRPanoramaView::calcView()
{
    const float e = m_fTickLength;
    const double start = MP_GetTimeStamp();
    void *scratch = MP_GetScratchBuffer(uint64_t(m_iViewWidth) * uint64_t(m_iViewHeight) * 4);

    // At rest nothing is drawn, until the next input.
    if (std::fabs(m_fZoom - m_fZoomTarget) < 0.01f && std::fabs(m_fYawSpeed) < 0.0001f &&
        std::fabs(m_fPitchSpeed) < 0.0001f && !m_bRedraw && !m_bAutomatic)
        return;

    m_fYaw += e * m_fYawSpeed / 30.0f;
    m_fPitch += e * m_fPitchSpeed / 30.0f;
    // Reaching a pole also clears the speed, otherwise the rest test would fail until damping had
    // worn it down.
    if (m_fPitch <= -kHalfPi) {
        m_fPitch = -kHalfPi;
        m_fPitchSpeed = 0.0f;
    } else if (m_fPitch >= kHalfPi) {
        m_fPitch = kHalfPi;
        m_fPitchSpeed = 0.0f;
    }

    if (m_bAutomatic) {
        // The angles depend on the counter times the tick length: 15 ms ticks count twice as fast
        // as 30 ms ticks, but each count weighs half, so the pace is the same. The pitch stays
        // within 0.24 radians of the horizon and needs no further clamp.
        m_iTourCounter += 2;
        const float c = float(m_iTourCounter);
        m_fYaw = std::cos(c * 1.3f * 0.000179f * e / 30.0f) * kPi * 0.7721f +
                 std::sin(c * 1.3f * 0.000473f * e / 30.0f) * kPi;
        m_fPitch = std::cos(c * 1.2f * 0.0037f * e / 30.0f) * 0.12f + std::sin(c * 1.2f * 0.0017f * e / 30.0f) * 0.12f;
    } else {
        // A 30 ms tick gives 0.95; a 15 ms tick gives 0.975, and two of them 0.9506, nearly the
        // same decay.
        const float damping = 1.0f - e * 0.05f / 30.0f;
        m_fYawSpeed *= damping;
        m_fPitchSpeed *= damping;
    }
    // Closes a tenth of the gap per 30 ms: 1.3 towards 1.0 goes 1.27, 1.243 and so on. The steps
    // keep shrinking, hence the 0.01 tolerance in the rest test.
    m_fZoom += (m_fZoomTarget - m_fZoom) * 0.1f * e / 30.0f;

    int width = 0, height = 0;
    const uint16_t *image = m_ImageSource ? m_ImageSource(&width, &height) : MainWindowImage(&width, &height);
    if (scratch && image && width > 0 && height > 0) {
        auto *pixels = static_cast<uint32_t *>(scratch);
        MP_UI_RenderPanoramaView(m_fYaw, m_fPitch, m_fZoom, m_iViewWidth, m_iViewHeight, m_iViewWidth, width, height,
                                 image, pixels);
        // A copy: a pixmap made from an image over foreign memory keeps pointing at it,
        // and the scratch buffer moves when any other user asks for more.
        QImage picture =
            QImage(static_cast<uchar *>(scratch), m_iViewWidth, m_iViewHeight, m_iViewWidth * 4, QImage::Format_RGB32)
                .copy();
        CThreadSafePixmap pixmap(&picture);
        if (!pixmap.m_Pixmap.isNull())
            m_pLabel->setPixmap(pixmap.m_Pixmap);
    }
    m_pLabel->m_fLastDuration = float(MP_GetElapsedMs(start));
    m_bRedraw = false;
}

// Starts a short swing, not a still view: the yaw speed of 0.003 needs about 67 steps of 30 ms,
// some two seconds, to decay below the 0.0001 of the rest test.
void HDRPanoramaView::resetClicked()
{
    m_fYaw = -1.57f;
    m_fPitch = 0.0f;
    m_fYawSpeed = 0.003f;
    m_fPitchSpeed = 0.0f;
    m_fZoom = 1.3f;
    m_fZoomTarget = 1.0f;
    m_bRedraw = true;
    StopAutomatic();
}

// Keeps the flag and the button in step; unchecking by code emits no clicked, so autoClicked does
// not run.
void HDRPanoramaView::StopAutomatic()
{
    m_bAutomatic = false;
    m_pAutoButton->setChecked(false);
}

void HDRPanoramaView::mouseVertikalInvertClicked()
{
    m_bVerticalInvert = m_pVerticalInvertButton->isChecked();
    saveSettings();
}

void HDRPanoramaView::mouseHorizontalInvertClicked()
{
    m_bHorizontalInvert = m_pHorizontalInvertButton->isChecked();
    saveSettings();
}

// The tour neither uses nor damps the speeds, so one left from a drag would set the view turning
// again when the tour ends.
void HDRPanoramaView::autoClicked()
{
    if (m_pAutoButton->isChecked()) {
        m_bAutomatic = true;
        m_fZoomTarget = 1.0f;
        m_fYawSpeed = 0.0f;
        m_fPitchSpeed = 0.0f;
    } else {
        m_bAutomatic = false;
    }
}

void HDRPanoramaView::exitClicked()
{
    close();
}

// A notch of 120 multiplies by 1.48, one of -120 by 0.52. The base is the current zoom, not the
// target, so quick notches compound only as far as the easing has come. The clamp also catches the
// negative factor of a delta below -250.
void HDRPanoramaView::wheelZoom(qint32 iDelta)
{
    m_fZoomTarget = std::clamp((float(iDelta) * 0.004f + 1.0f) * m_fZoom, 0.5f, 5.0f);
    StopAutomatic();
}

// Sets speeds, and only when the mouse moves, so a mouse held still lets the turn decay. At zoom
// 1, 150 pixels to the right give -150 / 15000 = -0.01 radians per 30 ms; at zoom 4 the root
// halves that.
void HDRPanoramaView::cursorDrag(qint32 iDeltaX, qint32 iDeltaY)
{
    const float root = std::sqrt(m_fZoom);
    m_fYawSpeed = float(iDeltaX) / (m_bHorizontalInvert ? -15000.0f : 15000.0f) / root;
    m_fPitchSpeed = float(iDeltaY) / (m_bVerticalInvert ? 7500.0f : -7500.0f) / root;
    StopAutomatic();
}
