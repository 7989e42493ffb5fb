// What reaches the window from outside its own work: a file handed over by a second start,
// the desktop or a plug-in, a drop, a close of the window and the end of the session. Work
// that lets the event loop run (a calculation, a load, a question, a modal tool window)
// still reads the document it started on; a request handled inside it would replace or
// free that document under it. Such requests wait, in the order they came, until the work
// has ended, and are then carried out one after another, each as it would have been alone.
//
// The end of the session does not wait for the work to end by itself: the session manager
// gives a program a few seconds. It asks every work under way to end through its own
// abort, closes the windows as their Cancel would, and only then writes the recovery
// project and closes the main window.

#include "shell/main_window.h"

#include "batch/batch_window.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/GUI/dialog.h"
#include "foundation/document_work.h"
#include "foundation/progress_service.h"
#include "foundation/session_end.h"
#include "postprocessing/presets_dock.h"
#include "projects/project_files.h"
#include "projects/project_save_transaction.h"
#include "raw/raw_module.h"

#include <QApplication>
#include <QDialog>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace
{

constexpr int kOutsideRequestPollMs = 100;
// How long a tool window may refuse the program's close (it finishes work of its own)
// before the end of the session ends its run all the same.
constexpr double kToolWindowRefusalMs = 3000.0;
// The code a tool window's run ends with when it is ended that way: its Show reports it
// as closed by the program.
constexpr int kEndedByTheProgram = 2;

void LogLine(const char *text, const char *name = nullptr)
{
    if (name)
        std::printf("%s: %s\n", name, text);
    else
        std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

bool HDRMainWindow::IsDocumentBusy() const
{
    return m_bRunInProgress || g_ProgressThread.load() != nullptr || CDocumentWorkScope::IsAnyRunning() ||
           MP_UI_GetRealtimePreview() == 1 || MP_UI_GetPostProcessingBusy() == 1 || MP_UI_GetBrowseMode() > 0 ||
           QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

void HDRMainWindow::DeferOutsideRequest(const char *name, std::function<void()> call)
{
    // The program is ending: nothing is opened any more.
    if (m_bTerminationRequested) {
        LogLine("dropped, the program is ending", name);
        return;
    }
    m_PendingOutsideRequests.push_back(SDeferredRequest{name, std::move(call)});
    std::printf("%s: deferred until the work under way has ended (%d waiting)\n", name,
                int(m_PendingOutsideRequests.size()));
    std::fflush(stdout);
    WatchOutsideRequests();
}

void HDRMainWindow::WatchOutsideRequests()
{
    if (!m_pOutsideRequestTimer) {
        m_pOutsideRequestTimer = new QTimer(this);
        m_pOutsideRequestTimer->setInterval(kOutsideRequestPollMs);
        connect(m_pOutsideRequestTimer, &QTimer::timeout, this, &HDRMainWindow::ServeOutsideRequests);
    }
    if (!m_pOutsideRequestTimer->isActive()) {
        m_bFreeOnLastLook = false;
        m_pOutsideRequestTimer->start();
    }
}

void HDRMainWindow::ServeOutsideRequests()
{
    if (m_bTerminationRequested) {
        EndWorkForTermination();
        // A window that the recovery project's save or the window's close opens is
        // closed as cancelled, as any other.
        if (m_bFinishingTermination)
            return;
    }
    // A request being carried out runs the event loop itself (its save question, its
    // load): the next one waits until it has returned.
    if (m_bServingOutsideRequest)
        return;
    // Free on two looks in a row: a look that comes while a closing window's event loop
    // winds down would otherwise serve the request before the code that opened the window
    // has finished with the document.
    const bool idle = !IsDocumentBusy();
    const bool settled = idle && m_bFreeOnLastLook;
    m_bFreeOnLastLook = idle;
    if (!settled)
        return;
    m_bFreeOnLastLook = false;
    if (m_bTerminationRequested) {
        FinishTermination();
        return;
    }
    if (m_bCloseRequested) {
        m_bCloseRequested = false;
        const bool closed = close();
        EndExitWithoutSaveQuestion();
        if (closed) {
            // The window is gone and the program with it.
            for (const SDeferredRequest &request : m_PendingOutsideRequests)
                LogLine("dropped, the window was closed", request.name);
            m_PendingOutsideRequests.clear();
        }
    } else if (!m_PendingOutsideRequests.empty()) {
        const SDeferredRequest request = std::move(m_PendingOutsideRequests.front());
        m_PendingOutsideRequests.pop_front();
        std::printf("%s: the work has ended, the request is handled now (%d more waiting)\n", request.name,
                    int(m_PendingOutsideRequests.size()));
        std::fflush(stdout);
        m_bServingOutsideRequest = true;
        const auto served = qScopeGuard([this] { m_bServingOutsideRequest = false; });
        request.call();
    }
    if (m_PendingOutsideRequests.empty() && !m_bCloseRequested && !m_bTerminationRequested)
        m_pOutsideRequestTimer->stop();
}

void HDRMainWindow::RequestTermination()
{
    // The end under way goes on by itself: a second request changes nothing.
    if (m_bTerminationRequested) {
        LogLine("Termination requested again: the end of the session is under way");
        return;
    }
    m_bTerminationRequested = true;
    m_dTerminationStamp = MP_GetTimeStamp();
    CSessionEnd::Begin();
    LogLine("Termination requested");
    // The program ends: a file that waited is not opened any more.
    for (const SDeferredRequest &request : m_PendingOutsideRequests)
        LogLine("dropped, the program is ending", request.name);
    m_PendingOutsideRequests.clear();
    m_bCloseRequested = false;
    EndWorkForTermination();
    WatchOutsideRequests();
    if (!IsDocumentBusy() && !m_bServingOutsideRequest) {
        FinishTermination();
        return;
    }
    LogLine("Termination requested: the work under way is asked to end");
}

void HDRMainWindow::EndWorkForTermination()
{
    // An error report waits for its continue button, which no one will press.
    if (HDRProgressThread *service = g_ProgressThread.load())
        service->continueClicked();
    // The preset pictures finish the small one they render and start no other.
    if (m_pPresetsDockWidget)
        m_pPresetsDockWidget->stopPreviews();
    if (m_bFinishingTermination) {
        // The work has ended; what the save does is not cut short.
    } else if (m_pBatchWindow && m_pBatchWindow->IsProcessing()) {
        // A batch run stops after the picture it works on, which is finished and written.
        m_pBatchWindow->AbortProcessing();
    } else if (MP_UI_GetPostProcessingBusy() == 1) {
        // A post-processing run ends through the engine's abort; it asks for a new
        // calculation afterwards, which the next start makes from the recovery project.
        MP_UI_SetAbort(1);
    }
    // A slider playback and a gallery run see the end of the session themselves and stop
    // without a question.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The window on top first; the one below it closes on the next look. A progress
    // window goes with its work. Nobody answers a question any more: each ends as if
    // cancelled, a tool window as closed by the program (the RAW module aborts its preview
    // and waits for it, a painter leaves its selector, colour wheel or pick).
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || qobject_cast<HDRProgressWindow *>(modal))
        return;
    auto *tool = qobject_cast<GUI::CDialog *>(modal);
    if (!tool) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (tool->CloseControlled())
        return;
    // A tool window that keeps refusing does not keep the session: after a grace its run
    // ends as closed by the program, which its caller takes as a cancel.
    if (m_pRefusingTool != tool) {
        m_pRefusingTool = tool;
        m_dRefusingSince = MP_GetTimeStamp();
    } else if (MP_GetElapsedMs(m_dRefusingSince) > kToolWindowRefusalMs) {
        std::printf("%s: refused the close at the end of the session; its run is ended\n",
                    tool->metaObject()->className());
        std::fflush(stdout);
        m_pRefusingTool = nullptr;
        tool->done(kEndedByTheProgram);
    }
}

void HDRMainWindow::FinishTermination()
{
    if (std::exchange(m_bFinishingTermination, true))
        return;
    // An abort that ended a calculation must not cut short what the save calculates.
    MP_UI_SetAbort(0);
    // No one is there to answer the save question: unsaved work goes into the recovery
    // project, which the next start offers. A project that cannot be written (a full or
    // read-only user folder) is only logged: no window may wait for a user now.
    if (HasUnsavedChanges()) {
        const QString path = RecoveryProjectPath();
        if (SaveRecoveryProject(path))
            LogLine(qPrintable(QStringLiteral("Recovery project written: ") + path));
        else
            LogLine(qPrintable(QStringLiteral("Recovery project not written, the unsaved work is lost: ") + path));
        // What the session manager's request wrote stays unless this one replaced it: older
        // work is better than none.
        m_bSessionRecoveryWritten = false;
    }
    MP_UI_SetAskSaveProject(0);
    if (!close())
        LogLine("The window stayed open at the end of the session; the program ends all the same");
    m_pOutsideRequestTimer->stop();
    std::printf("Termination finished %.0f ms after the request\n", MP_GetElapsedMs(m_dTerminationStamp));
    std::fflush(stdout);
    emit terminationFinished();
}

void HDRMainWindow::CommitSessionData()
{
    // The end under way writes the recovery project itself.
    if (m_bTerminationRequested)
        return;
    if (IsDocumentBusy()) {
        DeferOutsideRequest("CommitSessionData", [this] { CommitSessionData(); });
        return;
    }
    if (!HasUnsavedChanges()) {
        LogLine("The session manager asks to save: no unsaved work");
        return;
    }
    const QString projectPath = m_sProjectPath;
    const QString path = RecoveryProjectPath();
    if (SaveRecoveryProject(path)) {
        m_bSessionRecoveryWritten = true;
        LogLine(qPrintable(QStringLiteral("The session manager asks to save: recovery project written: ") + path));
    } else {
        LogLine(qPrintable(QStringLiteral("The session manager asks to save: recovery project not written: ") + path));
    }
    // The work stays the user's, under its own project and still unsaved there.
    m_sProjectPath = projectPath;
    SetWorkChanged(true);
}

void HDRMainWindow::DropSessionRecoveryProject()
{
    if (!std::exchange(m_bSessionRecoveryWritten, false))
        return;
    const QString path = RecoveryProjectPath();
    RemoveProjectWithSaveLeftovers(path);
    LogLine(qPrintable(QStringLiteral("Recovery project of the session manager's request removed: ") + path));
}
