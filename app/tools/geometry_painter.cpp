/*
 * Runs the modal window in which shapes are edited, and carries the edits back to the picker. Show
 * binds a picker and loads its shapes into the label. From then on the label and both bars report
 * through two signals: SigUpdate ends in OnUpdate, which redraws, and SigUpdateGeometry ends in
 * OnUpdateGeometry, which stores the shapes and announces them. PositionPicker is asked again
 * before use because the picker can vanish while the window still remembers it. A timer drives the
 * label's animation while the window is shown, and mouse entry and exit switch the keys on and
 * off.
 */
#include "tools/geometry_painter.h"

#include "core/engine_timer.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/main_window_hooks.h"
#include "foundation/shortcut_manager.h"
#include "tools/geometry_label.h"
#include "tools/geometry_painter_controls.h"
#include "tools/geometry_positions.h"
#include "tools/geometry_shapes.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

CGeometryPainter *g_pGeometryPainter = nullptr;

namespace
{
// Steps of the move keys in view pixels, by OnMoveGeometry index: left, right, up, down
// alone, with Shift, with Control.
constexpr int kGePaMoveSteps[12][2] = {{-1, 0}, {1, 0}, {0, -1},  {0, 1},  {-5, 0},  {5, 0},
                                       {0, -5}, {0, 5}, {-10, 0}, {10, 0}, {0, -10}, {0, 10}};
constexpr int kGePaTimerMs = 100;
} // namespace

CGeometryPainter::CGeometryPainter(QWidget *parent) : GUI::CDialog(parent)
{
    // Set before the children are built, so code that reads the display through the global finds
    // this painter; DisplayMode and DisplayStrength answer with defaults until the bottom bar
    // exists.
    g_pGeometryPainter = this;
    setWindowTitle(tr("Geometry Painter"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1280, 800);
    // Without a screen the fallback gives 1024 x 640. The size has to be fixed before the top bar
    // is built, because that bar derives its slider spacing from the painter's width.
    setFixedSize(int(float(screenSize.width()) * 0.8f), int(float(screenSize.height()) * 0.8f));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kGePaTimerMs);
    connect(m_pTimer, &QTimer::timeout, this, &CGeometryPainter::OnTimer);

    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setObjectName(QStringLiteral("geometryTitleLabel"));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_pTitleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setUnderline(true);
    m_pTitleLabel->setFont(font);
    layout->addWidget(m_pTitleLabel);
    layout->addSpacing(10);

    m_pTopControls = new CGePaTopControls(this);
    layout->addWidget(m_pTopControls);

    m_pLabel = new CGeometryLabel(this);
    m_pLabel->setObjectName(QStringLiteral("geometryLabel"));
    m_pLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    layout->addWidget(m_pLabel, 1);

    m_pBottomControls = new CGePaBottomControls(this);
    layout->addWidget(m_pBottomControls);

    // Connected after the label and both bars exist, since OnUpdate uses all three without null
    // checks.
    connect(m_pLabel, &CGeometryLabel::SigUpdate, this, &CGeometryPainter::OnUpdate);
    connect(m_pTopControls, &CGePaTopControls::SigUpdate, this, &CGeometryPainter::OnUpdate);
    connect(m_pBottomControls, &CGePaBottomControls::SigUpdate, this, &CGeometryPainter::OnUpdate);
    connect(m_pTopControls, &CGePaTopControls::SigUpdateGeometry, this, &CGeometryPainter::OnUpdateGeometry);
    connect(m_pBottomControls, &CGePaBottomControls::SigUpdateGeometry, this, &CGeometryPainter::OnUpdateGeometry);
}

CGeometryPainter::~CGeometryPainter()
{
    // Clears the global only if it still points here, so a painter created later keeps its
    // registration.
    if (g_pGeometryPainter == this)
        g_pGeometryPainter = nullptr;
}

int CGeometryPainter::DisplayMode() const
{
    // The fallbacks here and in DisplayStrength equal the bottom bar's initial values, mode 0 and
    // strength 0.5.
    return m_pBottomControls ? m_pBottomControls->DisplayMode() : 0;
}

float CGeometryPainter::DisplayStrength() const
{
    return m_pBottomControls ? m_pBottomControls->DisplayStrength() : 0.5f;
}

bool CGeometryPainter::Show(IGeometryPositions *picker, const QString &caption)
{
    bool result = false;
    if (picker) {
        m_pPositionPicker = picker;
        // The raw interface pointer cannot tell when its owner dies. This QPointer becomes null
        // then, and PositionPicker uses it to decide whether the raw pointer may be handed out.
        m_pPickerObject = picker->PositionsObject();
        m_pTitleLabel->setText(caption);
        // Loaded before the dialog opens, so the first update in showEvent already has this
        // picker's shapes.
        m_pLabel->LoadFromPicker(picker);
        result = GUI::CDialog::Show() != GUI::CDialog::eCONTROLLED_CLOSED;
    }
    std::printf("CGeometryPainter::Show() -> Return value: %d\n", result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

void CGeometryPainter::InitShortcuts(CShortcutManager *manager)
{
    if (!manager)
        return;
    // The bottom bar creates its keys with the same manager and sets no category itself, so this
    // must come before both groups.
    manager->SetCategory(QStringLiteral("GeometryPainter"));
    const char *actions[4] = {"moveLeft", "moveRight", "moveUp", "moveDown"};
    for (int variant = 0; variant < 3; ++variant)
        for (int position = 0; position < 4; ++position) {
            // Matches the rows of kGePaMoveSteps: variant 1 with position 2 (moveUp) gives 4 * 1 +
            // 2 = 6, the step {0, -5}.
            const int index = 4 * variant + position;
            QShortcut *shortcut = manager->CreateShortcut(this, QLatin1String(actions[position]), variant);
            m_apMoveShortcuts[size_t(index)] = shortcut;
            if (!shortcut)
                continue;
            // Holding a key down moves the shape once, so one press causes one store and one
            // announcement.
            shortcut->setAutoRepeat(false);
            // Keys act only once the mouse entered the window.
            shortcut->blockSignals(true);
            connect(shortcut, &QShortcut::activated, this, [this, index] { OnMoveGeometry(index); });
        }
    m_bShortcutsCreated = true;
    m_pBottomControls->InitShortcuts(manager);
}

bool CGeometryPainter::UpdateIfVisible()
{
    if (!isVisible())
        return false;
    OnUpdate();
    return true;
}

void CGeometryPainter::SetShortcutsBlocked(bool blocked)
{
    if (!m_bShortcutsCreated)
        return;
    for (QShortcut *shortcut : m_apMoveShortcuts)
        if (shortcut)
            shortcut->blockSignals(blocked);
    m_pBottomControls->SetShortcutsBlocked(blocked);
}

void CGeometryPainter::OnUpdate()
{
    m_pLabel->UpdatePreview();
    m_pTopControls->UpdateControls();
    m_pBottomControls->UpdateControls();
    update();
}

// Writes the label's shapes to the picker and announces them. It redraws nothing in this window
// itself.
void CGeometryPainter::OnUpdateGeometry()
{
    std::printf("CGeometryPainter::OnUpdateGeometry\n");
    std::fflush(stdout);
    IGeometryPositions *picker = PositionPicker();
    if (!picker)
        return;
    // The order matters: applyPositions makes the stored values current, so running it after
    // StoreToPicker would overwrite the shapes just written. The announcement comes last so that
    // listeners read the new values.
    picker->applyPositions(true);
    m_pLabel->StoreToPicker(picker);
    picker->emitValueUpdated();
}

void CGeometryPainter::OnReset()
{
    IGeometryPositions *picker = PositionPicker();
    if (!picker)
        return;
    if (!GUI::SecurityQuery(this, tr("Alle Geometrien löschen"), tr("Sollen alle Geometrien wirklich gelöscht werden?"),
                            tr("Ja"), tr("Nein")))
        return;
    // The question ran the event loop: the picker may have gone with its operator.
    picker = PositionPicker();
    if (!picker)
        return;
    // Here the data runs the other way: the picker returns to its stored values and the label
    // takes them over. OnUpdateGeometry then announces the result.
    picker->applyPositions(true);
    m_pLabel->LoadFromPicker(picker);
    OnUpdateGeometry();
}

void CGeometryPainter::OnMoveGeometry(int iIdx)
{
    // An index outside 0..11 gives a zero step, which leaves the shape where it is.
    const QPoint step = iIdx >= 0 && iIdx < 12 ? QPoint(kGePaMoveSteps[iIdx][0], kGePaMoveSteps[iIdx][1]) : QPoint();
    const int selected = m_pLabel->SelectedIndex();
    if (selected >= 0) {
        CGeometry *geometry = m_pLabel->Geometry(selected);
        // A shape being dragged by the mouse is left to the mouse.
        if (geometry->State() == CGeometry::eSTATE_SELECTED)
            geometry->SetCenterPixel(geometry->GetCenterPixel() + step);
    }
    OnUpdateGeometry();
}

void CGeometryPainter::OnFinish()
{
    accept();
}

void CGeometryPainter::OnTimer()
{
    if (!PositionPicker() || !isVisible())
        return;
    // The animation advances by measured time and not by the nominal 100 ms, so late timer events
    // do not slow it down.
    const double elapsed = MP_GetElapsedMs(m_dLastTick);
    m_dLastTick = MP_GetTimeStamp();
    m_pLabel->AdvanceAnimation(float(elapsed));
    repaint();
}

void CGeometryPainter::OnSelectionChanged()
{
    m_pTopControls->SyncSelection();
}

void CGeometryPainter::enterEvent(QEnterEvent *event)
{
    // Set before OnUpdate, so whatever asks IsMouseInside during the refresh sees the new state;
    // leaveEvent keeps the same order.
    m_bMouseInside = true;
    SetShortcutsBlocked(false);
    OnUpdate();
    GUI::CDialog::enterEvent(event);
}

void CGeometryPainter::leaveEvent(QEvent *event)
{
    // A leave event can arrive while the cursor is still over the window, for example when a popup
    // opens. Both values are in screen coordinates, and the frame includes the title bar, so the
    // keys stay active there.
    if (!frameGeometry().contains(QCursor::pos())) {
        m_bMouseInside = false;
        SetShortcutsBlocked(true);
        OnUpdate();
    }
    GUI::CDialog::leaveEvent(event);
}

void CGeometryPainter::showEvent(QShowEvent *event)
{
    int width = 0, height = 0;
    if (g_MainWindowHooks)
        g_MainWindowHooks->GetCurrentImage(&width, &height);
    // The size stays 0 x 0 without the hooks, the same value hideEvent sets. It is given before
    // OnUpdate so the preview is built for the current image.
    m_pLabel->SetImageSize(width, height);
    // Restarts the time measurement, otherwise the first tick would count the whole time the
    // window was hidden.
    m_dLastTick = MP_GetTimeStamp();
    m_pTimer->start(kGePaTimerMs);
    OnUpdate();
    setFocus();
    GUI::CDialog::showEvent(event);
}

void CGeometryPainter::hideEvent(QHideEvent *event)
{
    m_pLabel->SetImageSize(0, 0);
    m_pTimer->stop();
    GUI::CDialog::hideEvent(event);
}
