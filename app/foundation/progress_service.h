#pragma once
// The progress service: one window with a coloured log, an overall progress bar and a
// continue and a stop button, driven by one service thread. A long operation keeps an
// HDRProgressThread on its stack for its duration; code deep inside the calculation
// reports through the static functions, which reach the running service through
// g_ProgressThread. The calculation runs on the GUI thread, so every report hands its
// message to the window through a queued signal and then lets the calling thread
// process pending events: that is what keeps the window painted while it computes.

#include <QMetaType>
#include <QRect>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace GUI
{
class CPushButton;
}

using f32 = float;

struct SMessage {
    uint32_t uiStepId = 0;
    QString sText;           // empty for a pure progress report
    uint32_t uiSeverity = 0; // 0 information, 1 warning, 2 error
    float fProgress = -1.0f; // fraction 0..1 reached in the step; -1 none
};
Q_DECLARE_METATYPE(SMessage)

// Step ids that several operations share; an operation's own steps are named in its file.
namespace ProgressSteps
{
constexpr uint32_t kLoadImage = 1;
constexpr uint32_t kPrepare = 2;
constexpr uint32_t kSaveImage = 4;
constexpr uint32_t kSaveProject = 9;
constexpr uint32_t kLoadProject = 10;
constexpr uint32_t kUndoRecovery = 16;
} // namespace ProgressSteps

struct SProgressStep {
    uint32_t uiStepId = 0;
    float fProgress = 0.0f; // only grows
};

class HDRProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HDRProgressWindow(QWidget *parent = nullptr);

    // Turns the window into a cancellable one (the batch run): hides the wait icon and
    // the continue button, shows the enabled stop button and, when asked, the log.
    // The caller connects the returned button's clicked() to its own cancel slot.
    QPushButton *EnableCancel(bool showLog);
    void ShowContinuePrompt();
    void PlaceWindow();

    void SetBaseTitle(const QString &title);
    uint32_t HighestSeverity() const { return m_uiHighestSeverity; }
    float LastOverallProgress() const { return m_fOverallProgress; }
    QTextEdit *Log() const { return m_pLog; }
    QProgressBar *ProgressBar() const { return m_pProgressBar; }
    GUI::CPushButton *ContinueButton() const { return m_pContinueButton; }
    GUI::CPushButton *StopButton() const { return m_pStopButton; }

public slots:
    void receiveMessage(SMessage sMessage, f32 fOverallProgress);
    void updateWindowTitle(QString WindowTitle);

protected:
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ApplyStyleSheets();

    QTextEdit *m_pLog = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QLabel *m_pWaitIcon = nullptr;
    GUI::CPushButton *m_pContinueButton = nullptr;
    GUI::CPushButton *m_pStopButton = nullptr;
    uint32_t m_uiHighestSeverity = 0;
    QString m_sBaseTitle;
    float m_fOverallProgress = 0.0f;
};

class HDRProgressThread : public QThread
{
    Q_OBJECT
public:
    // Starts the service when it is switched on and no other service runs; otherwise
    // the object stays inactive and all its reports go to the running service, if any.
    // expectedSteps: the steps the operation will register; delayMs: how long a short
    // operation may run before the window shows.
    HDRProgressThread(int expectedSteps, int delayMs);
    ~HDRProgressThread() override;

    // While the running service's registration is unlocked, adds the step (once per id)
    // and then locks further registrations when lock is true, so operations nested in a
    // batch run add no steps of their own.
    static void RegisterStep(uint32_t stepId, bool lock = false);
    static void AddMessage(uint32_t stepId, const QString &text, uint32_t severity, float progress);
    static void AddMessage(uint32_t stepId, const QString &text, uint32_t severity);
    static void SetProgress(uint32_t stepId, float fraction);
    // The engine's progress callback: raises the engine's own progress value, also while
    // the service is off; a step id of 0 or more also reaches the running service.
    static void ReportEngineProgress(int stepId, float fraction);
    static void SetTitle(const QString &title);
    // Finishes the running service without destroying it (the main window closes).
    static void FinishCurrent();

    static float GetStepWeight(uint32_t stepId);
    // Off only while the options exist and choose "ProgressBar Nie".
    static bool IsServiceOn();

    bool IsStarted() const { return m_bStarted; }
    int ShowDelay() const { return m_iDelayMs; }
    // Overall fraction 0..1 of the registered and expected steps.
    float OverallProgress() const;
    QVector<SProgressStep> Steps() const;
    HDRProgressWindow *m_pWindow = nullptr;

signals:
    void showWindow();
    void repaintWindow();
    void sendMessage(SMessage, f32);
    void updateWindowTitle(QString Title);

public slots:
    void continueClicked();

protected:
    void run() override;

private:
    void Finish();
    void DeliverMessage(const SMessage &message);
    float OverallProgressLocked() const;

    QVector<SProgressStep> m_Steps;
    // Standard types rather than Qt's: their waits unlock and relock through the C
    // library, which the thread checker of the test build sees, while Qt's own wait does
    // it where that checker cannot look.
    mutable std::mutex m_Mutex;
    std::condition_variable m_Condition;
    int m_iExpectedSteps = 0;
    bool m_bRegistrationLocked = false;
    bool m_bFinished = false;
    bool m_bWaitingForContinue = false;
    int m_iDelayMs = 0;
    bool m_bStarted = false;
    bool m_bFinishDone = false;
};

// While one lives, every report goes to the log instead of a running service: work at the
// end of a session (the recovery project), whose errors must not make a progress window
// wait for a user who may not be there. Scopes nest.
class CReportsToLogOnly
{
public:
    CReportsToLogOnly();
    ~CReportsToLogOnly();
    CReportsToLogOnly(const CReportsToLogOnly &) = delete;
    CReportsToLogOnly &operator=(const CReportsToLogOnly &) = delete;
    static bool Active();
};

// The running service; null when none. Set and cleared on the GUI thread, read by the
// reports of a calculation's pool threads.
extern std::atomic<HDRProgressThread *> g_ProgressThread;
// Where the user last left a progress window, and the first geometry any progress
// window had; both invalid until known.
extern QRect g_ProgressWindowRect;
extern QRect g_ProgressWindowHomeRect;
