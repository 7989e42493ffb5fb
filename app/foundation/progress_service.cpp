/*
 * Shows the progress of a long operation in a window and combines the reports of its steps into
 * one overall fraction. The static functions find the running service through g_ProgressThread;
 * DeliverMessage() updates the step under the mutex, computes the weighted fraction and hands both
 * to the window through a queued signal. The service thread only waits and emits: it has the
 * window shown when the delay runs out and lives until Finish() and, after an error, until the
 * continue button is pressed. The destructor finishes the service before it clears the global
 * pointer and deletes the window.
 */
#include "foundation/progress_service.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/tsan_annotations.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/window_place.h"
#include "foundation/main_window_hooks.h"
#include "foundation/options_access.h"
#include "foundation/session_end.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

std::atomic<HDRProgressThread *> g_ProgressThread{nullptr};
// A width or height below 1 means that no position is known yet; PlaceWindow() and moveEvent()
// test for that.
QRect g_ProgressWindowRect(-1, -1, -1, -1);
QRect g_ProgressWindowHomeRect(-1, -1, -1, -1);

namespace
{

// Engine time stamp of the last repaint request; 0 lets the first report repaint. The
// reports of a calculation's bands come from several threads at once.
std::atomic<double> g_LastRepaintStamp{0.0};

QString ToolTipText(const QString &title)
{
    return QStringLiteral("<H4><p>") + title + QStringLiteral("</p></H4><p></p>");
}

// -1 when no options exist yet.
int DisplayChoice()
{
    if (!g_OptionSwitches)
        return -1;
    return g_OptionSwitches->ProgressDisplayChoice();
}

// False also while no application object exists, so no service starts then.
bool OnGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// --- HDRProgressWindow

HDRProgressWindow::HDRProgressWindow(QWidget *parent) : QWidget(parent)
{
    // CustomizeWindowHint drops the default title bar buttons, so that only the title remains.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    // Blocks input to the program's other windows while this one is shown. That matters in
    // Finish(), which processes user input while it waits.
    setWindowModality(Qt::ApplicationModal);

    const bool large = GUI::IsLargeScreen();
    const int buttonSize = large ? 42 : 34;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    auto *logRow = new QHBoxLayout;
    logRow->setContentsMargins(0, 0, 0, 0);
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(logRow);
    layout->addLayout(barRow);

    m_pLog = new QTextEdit(this);
    m_pLog->setReadOnly(true);
    m_pLog->setFixedHeight(large ? 300 : 200);
    // Hidden until EnableCancel() asks for it or an error brings up the continue prompt; messages
    // are appended to it all the same.
    m_pLog->hide();
    logRow->addWidget(m_pLog);

    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setFixedSize(large ? 600 : 400, large ? 32 : 24);
    m_pProgressBar->setTextVisible(true);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    barRow->addWidget(m_pProgressBar);

    m_pWaitIcon = new QLabel(this);
    m_pWaitIcon->setFixedSize(buttonSize, buttonSize);
    m_pWaitIcon->setAlignment(Qt::AlignCenter);
    m_pWaitIcon->setScaledContents(false);
    m_pWaitIcon->setPixmap(QIcon::fromTheme(QStringLiteral("ProgressWait")).pixmap(32, 32));
    barRow->addWidget(m_pWaitIcon);

    m_pContinueButton = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("ProgressContinue")), QString(), this);
    m_pContinueButton->setFixedSize(buttonSize, buttonSize);
    m_pContinueButton->setToolTip(ToolTipText(tr("Fortfahren")));
    m_pContinueButton->hide();
    barRow->addWidget(m_pContinueButton);

    m_pStopButton = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("ProgressStop")), QString(), this);
    m_pStopButton->setFixedSize(buttonSize, buttonSize);
    m_pStopButton->setToolTip(ToolTipText(tr("Abbrechen")));
    m_pStopButton->setEnabled(false);
    m_pStopButton->hide();
    barRow->addWidget(m_pStopButton);

    ApplyStyleSheets();
    PlaceWindow();
}

// The sheets are templates with STYLE_ words that Qt does not know, so each must pass through
// GUI::ReplaceStyleTags() before a widget gets it.
void HDRProgressWindow::ApplyStyleSheets()
{
    QString bar = QStringLiteral(
        "QProgressBar { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND, "
        "stop: 0.50 #STYLE_BACKGROUND+1, stop: 1.0 #STYLE_BACKGROUND); border: 1px solid #STYLE_BORDERCOLOR; "
        "border-radius: STYLE_BORDERRADIUS; color: #STYLE_PROBARTEXTCOL; font: bold 11px; text-align: center; } "
        "QProgressBar::chunk { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
        "#STYLE_MAINCOLOR-1, stop: 0.50 #STYLE_MAINCOLOR+3, stop: 1.0 #STYLE_MAINCOLOR-2);  border-radius: "
        "STYLE_BORDERRADIUS-2; margin:  2px;  color: #STYLE_PROBARTEXTCOL; }");
    // This works on the literal text: if the font in the sheet above changes and this line does
    // not, large screens lose their bigger font without any error.
    if (GUI::IsLargeScreen())
        bar.replace(QStringLiteral("font: bold 11px"), QStringLiteral("font: bold 16px"));
    m_pProgressBar->setStyleSheet(GUI::ReplaceStyleTags(bar));

    const QString log = QStringLiteral(
        "QTextEdit { border: 1px solid #STYLE_BORDERCOLOR; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
        "stop: 0 #STYLE_BACKGROUND+3, stop: 1.0 #STYLE_BACKGROUND+2); } "
        "QScrollBar:vertical { border: 1px solid #STYLE_BORDERCOLOR; background: qlineargradient(x1: 0, y1: 0, "
        "x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND+3, stop: 1.0 #STYLE_BACKGROUND+2); width: 11px; margin: 22px 0 "
        "22px 0; } "
        "QScrollBar::handle:vertical { border-radius: STYLE_BORDERRADIUS-2; background: qlineargradient(x1: 0, "
        "y1: 0, x2: 1, y2: 0, stop: 0 #STYLE_MAINCOLOR-2, stop: 0.5 #STYLE_MAINCOLOR, stop: 1.0 "
        "#STYLE_MAINCOLOR-1); min-height: 20px; } "
        "QScrollBar::handle:vertical:hover { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 "
        "#STYLE_MAINCOLOR, stop: 0.5 #STYLE_MAINCOLOR+2, stop: 1.0 #STYLE_MAINCOLOR+1); } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 20px; border: 1px solid "
        "#STYLE_BORDERCOLOR+1; border-radius: STYLE_BORDERRADIUS-2; background: qlineargradient(x1: 0, y1: 0, "
        "x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND+6, stop: 1.0 #STYLE_BACKGROUND+3); } "
        "QScrollBar::add-line:vertical { subcontrol-position: bottom; subcontrol-origin: margin; } "
        "QScrollBar::sub-line:vertical { subcontrol-position: top; subcontrol-origin: margin; } "
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { width: 3px; height: 3px; background: "
        "white; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
    m_pLog->setStyleSheet(GUI::ReplaceStyleTags(log));

    const QString button = QStringLiteral(
        "QPushButton { border-radius: STYLE_BORDERRADIUS-1; color: #STYLE_TEXTCOLOR+1; border: 1px solid "
        "#STYLE_BORDERCOLOR; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND+3, "
        "stop: 1.0 #STYLE_BACKGROUND+2); } "
        "QPushButton:disabled { color: #STYLE_TEXTCOLOR-4; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
        "stop: 0 #STYLE_BACKGROUND+4, stop: 1.0 #STYLE_BACKGROUND+5); } "
        "QPushButton:hover { color: #STYLE_TEXTCOLOR+1; border: 1px solid #STYLE_MAINCOLOR+3; background: "
        "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_MAINCOLOR, stop: 1.0 #STYLE_MAINCOLOR+1); } "
        "QPushButton:hover:checked { color: #STYLE_TEXTCOLOR+1; border: 1px solid #STYLE_MAINCOLOR+3; background: "
        "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_MAINCOLOR+1, stop: 1.0 #STYLE_MAINCOLOR+3); } "
        "QPushButton:checked { color: #STYLE_TEXTCOLOR+1; border: 1px solid #STYLE_MAINCOLOR; background: "
        "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_MAINCOLOR, stop: 1.0 #STYLE_MAINCOLOR+1); } "
        "QPushButton:pressed { color: #STYLE_TEXTCOLOR+1; border: 1px solid #STYLE_BORDERCOLOR; background: "
        "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_MAINCOLOR-2, stop: 1.0 #STYLE_MAINCOLOR-1); }");
    const QString expandedButton = GUI::ReplaceStyleTags(button);
    m_pContinueButton->setStyleSheet(expandedButton);
    m_pStopButton->setStyleSheet(expandedButton);
}

void HDRProgressWindow::PlaceWindow()
{
    // The size is fixed after each placement; a log shown later needs room, so the
    // window is measured afresh every time it is placed.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    // Fixed first, as the window system then frames it.
    setFixedSize(size());
    // A place remembered from an earlier drag wins over centring. Only its corner is used, as the
    // size was just measured for the present content.
    if (g_ProgressWindowRect.width() >= 1 && g_ProgressWindowRect.height() >= 1) {
        move(g_ProgressWindowRect.topLeft());
    } else {
        QRect area;
        if (g_MainWindowHooks && g_MainWindowHooks->MainWindowWidget())
            area = g_MainWindowHooks->MainWindowWidget()->geometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        // With neither a main window nor a screen the area stays invalid, and the window is not
        // moved.
        if (area.isValid())
            GUI::CentreFrameOn(this, area.center());
    }
}

void HDRProgressWindow::SetBaseTitle(const QString &title)
{
    m_sBaseTitle = title;
    setWindowTitle(title);
}

QPushButton *HDRProgressWindow::EnableCancel(bool showLog)
{
    m_pWaitIcon->hide();
    m_pContinueButton->hide();
    m_pStopButton->setEnabled(true);
    m_pStopButton->show();
    if (showLog)
        m_pLog->show();
    PlaceWindow();
    return m_pStopButton;
}

// Finish() calls this while it holds the service's mutex. Code added here must not take that mutex
// or process events, since a delivered continueClicked() would wait for it forever.
void HDRProgressWindow::ShowContinuePrompt()
{
    // The operation has ended, also where its errors left steps undone: the bar says so,
    // rather than stand where the work stopped as if it were still going on.
    m_pProgressBar->setValue(m_pProgressBar->maximum());
    m_pWaitIcon->hide();
    m_pContinueButton->show();
    m_pLog->setTextColor(QColor(255, 128, 128));
    m_pLog->append(tr("Es ist ein Fehler aufgetreten, Protokoll oder fortfahren"));
    m_pLog->show();
    PlaceWindow();
}

// Runs on the GUI thread out of the event queue, so a report becomes visible only once that thread
// processes events.
void HDRProgressWindow::receiveMessage(SMessage sMessage, f32 fOverallProgress)
{
    // Counterpart of the MP_TsanRelease() in DeliverMessage(), made on the same object's address.
    if (HDRProgressThread *service = g_ProgressThread)
        MP_TsanAcquire(service);
    if (!sMessage.sText.isEmpty()) {
        switch (sMessage.uiSeverity) {
        case 1:
            m_pLog->setTextColor(QColor(255, 255, 128));
            break;
        case 2:
            m_pLog->setTextColor(QColor(255, 128, 128));
            break;
        default:
            m_pLog->setTextColor(QColor(128, 255, 128));
            break;
        }
        m_pLog->append(sMessage.sText);
    }
    m_fOverallProgress = fOverallProgress;
    // An overall value of 0 leaves the bar where it is. The conversion cuts off decimals, so 0.456
    // shows as 45.
    if (fOverallProgress > 0.0f)
        m_pProgressBar->setValue(int(fOverallProgress * 100.0f));
    // This value only rises: one early error still makes Finish() ask the user, however harmless
    // the later messages are.
    m_uiHighestSeverity = std::max(m_uiHighestSeverity, sMessage.uiSeverity);
}

void HDRProgressWindow::updateWindowTitle(QString WindowTitle)
{
    // Built from the base title each time, so that successive titles replace one another instead
    // of piling up.
    setWindowTitle(m_sBaseTitle + QLatin1Char(' ') + WindowTitle);
}

void HDRProgressWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    const QRect frame = frameGeometry();
    if (g_ProgressWindowHomeRect.width() < 1 || g_ProgressWindowHomeRect.height() < 1)
        g_ProgressWindowHomeRect = frame;
    // A window the user dragged away reappears there for later operations. Moves before
    // the window is on screen are our own placement, reported before the window system
    // adds its frame; taking them would let the window creep by the frame's width.
    if (isVisible() && frame != g_ProgressWindowHomeRect)
        g_ProgressWindowRect = frame;
}

// The window goes when the service deletes it. Closing it earlier would hide a running operation
// or, after an error, take away the continue button that Finish() waits for.
void HDRProgressWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

// --- HDRProgressThread

bool HDRProgressThread::IsServiceOn()
{
    return DisplayChoice() != 0;
}

// A weight is the step's share of the bar, measured against 1 for an ordinary step. With only
// steps 1 and 34 registered and no more expected, the weights add up to 5, so finishing step 34
// alone brings the overall fraction to 4 / 5 = 0.8.
float HDRProgressThread::GetStepWeight(uint32_t stepId)
{
    switch (stepId) {
    case 3:
    case 12:
    case 32:
        return 0.5f;
    case 33:
        return 1.5f;
    case 34:
        return 4.0f;
    case 35:
    case 36:
        return 0.25f;
    case 39:
    case 41:
        return 0.1f;
    case 42:
        return 0.001f;
    case 43:
        return 0.01f;
    case 46:
        return 2.0f;
    default:
        return 1.0f;
    }
}

// When the test below fails, m_bStarted stays false and the destructor does nothing. An operation
// nested in another one can therefore create its own object without disturbing the outer service.
HDRProgressThread::HDRProgressThread(int expectedSteps, int delayMs)
{
    // The window is a widget: a service can only be started from the GUI thread.
    if (!IsServiceOn() || g_ProgressThread || !OnGuiThread())
        return;

    g_ProgressThread = this;
    m_bStarted = true;
    m_iExpectedSteps = expectedSteps;
    m_iDelayMs = delayMs;
    // Choices 1 and 2 override the delay the operation asked for: with delayMs 0 and choice 2 the
    // window waits 1000 ms, and the immediate display further down is skipped.
    switch (DisplayChoice()) {
    case 1:
        m_iDelayMs = 500;
        break;
    case 2:
        m_iDelayMs = 1000;
        break;
    default:
        break;
    }

    // Queued connections copy their arguments into events, for which Qt must know these types
    // under the names the signal declares.
    qRegisterMetaType<SMessage>("SMessage");
    qRegisterMetaType<f32>("f32");

    m_pWindow = new HDRProgressWindow;
    // Not a window of the program's own: closing it, while the main window is not shown
    // yet, must not end the program.
    m_pWindow->setAttribute(Qt::WA_QuitOnClose, false);
    m_pWindow->SetBaseTitle(QCoreApplication::translate("HDRProgressThread", "Fortschritt"));
    m_pWindow->setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral("QWidget { background-color: #STYLE_BACKGROUND; }")));

    // The signals are emitted from the service thread and from calculation threads, while widgets
    // may be touched on the GUI thread only. Queued connections move each call there, and even an
    // emit from the GUI thread waits for the next event processing.
    connect(this, &HDRProgressThread::showWindow, m_pWindow, &QWidget::show, Qt::QueuedConnection);
    connect(this, &HDRProgressThread::repaintWindow, m_pWindow, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    connect(this, &HDRProgressThread::sendMessage, m_pWindow, &HDRProgressWindow::receiveMessage, Qt::QueuedConnection);
    connect(this, &HDRProgressThread::updateWindowTitle, m_pWindow, &HDRProgressWindow::updateWindowTitle,
            Qt::QueuedConnection);
    // The service object belongs to the GUI thread that created it, so continueClicked() runs
    // there and not in the thread that executes run().
    connect(m_pWindow->ContinueButton(), &QPushButton::clicked, this, &HDRProgressThread::continueClicked,
            Qt::QueuedConnection);

    // Without a delay the window is shown right here, since the operation may compute for a while
    // before its first report lets events through.
    if (m_iDelayMs == 0) {
        emit showWindow();
        emit repaintWindow();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Comes after the connections: with a delay of 0 run() may emit showWindow() at once, and a
    // signal without a receiver is lost.
    start(QThread::InheritPriority);
}

HDRProgressThread::~HDRProgressThread()
{
    if (!m_bStarted)
        return;
    // Must come first, because it waits for the service thread to end: run() still reads m_pWindow
    // and emits signals of this object.
    Finish();
    if (g_ProgressThread == this)
        g_ProgressThread = nullptr;
    const double stamp = MP_GetTimeStamp();
    // Deleted before the held-back messages are shown, as this window stays on top and blocks the
    // others. Calls still queued for it are dropped with it.
    delete m_pWindow;
    m_pWindow = nullptr;
    if (MP_UI_GetLogOutput()) {
        std::printf("ProgressBar->hide(): %f ms\n", MP_GetElapsedMs(stamp));
        std::fflush(stdout);
    }
    // What could not be written meanwhile is told now, above the window behind.
    GUI::ShowWriteFailuresHeldBack();
}

// Runs in the service thread and must not call the window directly; it only emits signals. The
// mutex is held throughout except during the waits, which release it.
void HDRProgressThread::run()
{
    using namespace std::chrono_literals;
    std::unique_lock locker(m_Mutex);
    if (m_bFinished && !m_bWaitingForContinue)
        return;
    // The wait ends early when the operation does: one that takes 300 ms with a delay of 500 ms
    // shows no window, provided it has reported no error.
    m_Condition.wait_for(locker, std::chrono::milliseconds(m_iDelayMs), [this] { return m_bFinished; });
    // After an error the thread goes on even though the operation has finished, so that the prompt
    // appears although the delay never ran out.
    if (m_bFinished && !m_bWaitingForContinue)
        return;
    if (m_pWindow)
        emit showWindow();
    // notify_all() normally ends the wait at once; the 250 ms only bound the time until the flag
    // is looked at again.
    while (!m_bFinished)
        m_Condition.wait_for(locker, 250ms);
    // Staying here keeps isRunning() true, which is what the wait loop in Finish() goes by.
    while (m_bWaitingForContinue)
        m_Condition.wait_for(locker, 250ms);
}

void HDRProgressThread::Finish()
{
    // The destructor calls this again after FinishCurrent() has done so, and a call may also
    // arrive while the loop below processes events. Either one returns here.
    if (m_bFinishDone)
        return;
    m_bFinishDone = true;

    // Nobody is there to read the errors and go on: they go into the log.
    const auto logForTheSessionEnd = [this] {
        std::printf("HDRProgressThread::Finish() -> The session ends; not waiting for the continue button:\n%s\n",
                    m_pWindow->Log()->toPlainText().toLocal8Bit().constData());
        std::fflush(stdout);
    };
    bool waiting = false;
    {
        // Both flags change under one lock. Otherwise run() could see the operation finished but
        // not yet waiting for the button, and end before the user has read the errors.
        std::lock_guard locker(m_Mutex);
        m_bFinished = true;
        if (m_pWindow && m_pWindow->HighestSeverity() >= 2 && CSessionEnd::IsEnding()) {
            logForTheSessionEnd();
        } else if (m_pWindow && m_pWindow->HighestSeverity() >= 2) {
            std::printf("HDRProgressThread::Finish() -> An error was reported: waiting for the continue button\n");
            std::fflush(stdout);
            m_pWindow->ShowContinuePrompt();
            m_bWaitingForContinue = true;
            waiting = true;
        }
        m_Condition.notify_all();
    }
    if (waiting) {
        // User input is let through here, and only here, so the continue button works.
        // The session may end meanwhile (a logout, Ctrl+C): then nobody presses it.
        while (isRunning()) {
            {
                // The lock covers the short wait only. processEvents() must run without it,
                // because a click leads to continueClicked(), which takes the same mutex. The
                // limit of 50 ms keeps the window responsive although no event wakes this wait.
                std::unique_lock locker(m_Mutex);
                m_Condition.wait_for(locker, std::chrono::milliseconds(50));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Ends the wait as a click would; the loop then runs out as soon as run() has
            // returned.
            if (CSessionEnd::IsEnding())
                continueClicked();
        }
        if (CSessionEnd::IsEnding())
            logForTheSessionEnd();
    }
    wait();
    // The service thread's last step is to give the lock up; taking it once more orders
    // all it did before the stack this service lives on is used again (Qt's wait alone
    // does not say so to the thread checker of the test build).
    std::lock_guard locker(m_Mutex);
}

// The object stays in g_ProgressThread until its destructor runs, so later reports still find it
// and no second service can start meanwhile.
void HDRProgressThread::FinishCurrent()
{
    HDRProgressThread *service = g_ProgressThread;
    if (IsServiceOn() && service)
        service->Finish();
}

// Called by the button's queued signal and directly by Finish() when the session ends. Clearing
// the flag lets run() return.
void HDRProgressThread::continueClicked()
{
    std::lock_guard locker(m_Mutex);
    m_bWaitingForContinue = false;
    m_Condition.notify_all();
}

void HDRProgressThread::RegisterStep(uint32_t stepId, bool lock)
{
    HDRProgressThread *service = g_ProgressThread;
    if (!IsServiceOn() || !service)
        return;
    std::lock_guard locker(service->m_Mutex);
    if (service->m_bRegistrationLocked)
        return;
    // A repeated registration keeps the entry and its progress. A second entry with the same id
    // would add weight that is never reached, as DeliverMessage() updates only the first match.
    const bool known = std::any_of(service->m_Steps.cbegin(), service->m_Steps.cend(),
                                   [stepId](const SProgressStep &step) { return step.uiStepId == stepId; });
    if (!known)
        service->m_Steps.append(SProgressStep{stepId, 0.0f});
    // Takes effect for a known id too. Once set it stays set for this service, since the test
    // above then returns before this line.
    service->m_bRegistrationLocked = lock;
}

namespace
{
// A count rather than a flag, so that the end of an inner scope leaves the outer one in force.
std::atomic<int> s_iReportsToLogOnly{0};
} // namespace

CReportsToLogOnly::CReportsToLogOnly()
{
    ++s_iReportsToLogOnly;
}

CReportsToLogOnly::~CReportsToLogOnly()
{
    --s_iReportsToLogOnly;
}

bool CReportsToLogOnly::Active()
{
    return s_iReportsToLogOnly.load() > 0;
}

void HDRProgressThread::AddMessage(uint32_t stepId, const QString &text, uint32_t severity, float progress)
{
    // Tested before the service is looked up, so the text reaches the log even when no service
    // runs or the display is switched off. Pure progress reports have no text and are dropped.
    if (CReportsToLogOnly::Active()) {
        if (!text.isEmpty())
            std::printf("%s\n", qPrintable(text));
        return;
    }
    HDRProgressThread *service = g_ProgressThread;
    if (!IsServiceOn() || !service)
        return;
    service->DeliverMessage(SMessage{stepId, text, severity, progress});
}

void HDRProgressThread::AddMessage(uint32_t stepId, const QString &text, uint32_t severity)
{
    // A progress of -1 fails the test for 0 or more in DeliverMessage(), so the step keeps the
    // fraction it has.
    AddMessage(stepId, text, severity, -1.0f);
}

void HDRProgressThread::SetProgress(uint32_t stepId, float fraction)
{
    // Empty text with severity 0 adds no log line, and for a step nobody registered the whole
    // report is dropped.
    AddMessage(stepId, QString(), 0, fraction);
}

void HDRProgressThread::ReportEngineProgress(int stepId, float fraction)
{
    MP_UI_SetProgress(fraction);
    if (stepId >= 0 && IsServiceOn())
        SetProgress(uint32_t(stepId), fraction);
}

// Unlike a report, this does not process events itself; the title changes when the GUI thread next
// does.
void HDRProgressThread::SetTitle(const QString &title)
{
    HDRProgressThread *service = g_ProgressThread;
    if (!IsServiceOn() || !service)
        return;
    emit service->updateWindowTitle(title);
    emit service->repaintWindow();
}

// The caller must hold m_Mutex. The result is a weighted mean in which expected steps not yet
// registered count as weight 1 without progress. With 3 steps expected, step 1 done and step 34
// half done, it is (1 + 4 * 0.5) / (1 + 4 + 1) = 0.5.
float HDRProgressThread::OverallProgressLocked() const
{
    float weights = 0.0f;
    float reached = 0.0f;
    for (const SProgressStep &step : m_Steps) {
        const float weight = GetStepWeight(step.uiStepId);
        weights += weight;
        reached += weight * step.fProgress;
    }
    const int unregistered = m_iExpectedSteps - int(m_Steps.size());
    if (unregistered > 0)
        weights += float(unregistered);
    // The lower limit prevents a division by zero when no step is registered or expected.
    return std::clamp(reached / std::max(0.001f, weights), 0.0f, 1.0f);
}

float HDRProgressThread::OverallProgress() const
{
    std::lock_guard locker(m_Mutex);
    return OverallProgressLocked();
}

// Returns a copy made under the lock, so the caller can read it while reports keep coming in.
QVector<SProgressStep> HDRProgressThread::Steps() const
{
    std::lock_guard locker(m_Mutex);
    return m_Steps;
}

void HDRProgressThread::DeliverMessage(const SMessage &message)
{
    float overall = 0.0f;
    {
        // The lock ends before the signal and the event processing below. Slots run from there may
        // report again or call continueClicked(), and both need this mutex.
        std::lock_guard locker(m_Mutex);
        auto step = std::find_if(m_Steps.begin(), m_Steps.end(),
                                 [&message](const SProgressStep &s) { return s.uiStepId == message.uiStepId; });
        if (step == m_Steps.end()) {
            // A step nobody registered has no share of the bar, and its chatter stays
            // out of the log; but a warning or an error is said whatever step it comes
            // from (the writer's failure inside a batch run, whose lock keeps the writer's
            // step out), as is every text of step 0, where the document model posts its
            // errors. Such a message carries no progress.
            if (message.sText.isEmpty() || (message.uiStepId != 0 && message.uiSeverity < 1))
                return;
        } else if (message.fProgress >= 0.0f && message.fProgress >= step->fProgress) {
            // Reports from parallel threads can arrive out of order: after 0.6 a late 0.4 is
            // ignored, so a step does not run backwards.
            step->fProgress = message.fProgress;
        }
        // Computed under the same lock as the update, so the fraction sent along includes this
        // message's own progress.
        overall = OverallProgressLocked();
    }

    // From another thread the window gets the message through Qt's event queue, which the
    // test build's thread checker cannot see: the marks say so, and the copy Qt makes for
    // the queue is Qt's.
    const bool queued = QThread::currentThread() != thread();
    if (queued) {
        MP_TsanRelease(this);
        MP_TsanIgnoreBegin();
    }
    emit sendMessage(message, overall);
    if (queued)
        MP_TsanIgnoreEnd();
    // Repaint requests are limited by the time since the last one from any thread, because
    // calculations may report far more often than the window needs painting.
    if (MP_GetElapsedMs(g_LastRepaintStamp) >= double(MP_UI_GetProgressBarUpdateDelayTime())) {
        emit repaintWindow();
        g_LastRepaintStamp = MP_GetTimeStamp();
    }
    // On the GUI thread this delivers the message just queued; a pool thread has only its own
    // events here, and the window waits for the GUI thread. User input stays queued, so that a
    // click cannot start something in the middle of a calculation. Callers must expect other
    // queued slots to run inside a report.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
