// What reaches the window from outside its own work: a file handed over by a second start,
// the desktop or a plug-in, a drop, a close of the window and the end of the session. Work
// that lets the event loop run (a calculation, a load, a question, a modal tool window)
// still reads the document it started on; a request handled inside it would replace or
// free that document under it. Such requests wait until the work has ended.

#include "shell/main_window.h"

#include "core/engine_state.h"
#include "foundation/GUI/dialog.h"
#include "foundation/document_work.h"
#include "foundation/progress_service.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace
{

constexpr int kOutsideRequestPollMs = 100;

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
        std::printf("%s: dropped, the program is ending\n", name);
        std::fflush(stdout);
        return;
    }
    std::printf("%s: deferred until the work under way has ended\n", name);
    std::fflush(stdout);
    m_PendingOutsideRequest = SDeferredRequest{name, std::move(call)};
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
    if (m_bTerminationRequested)
        EndWorkForTermination();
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
        m_pOutsideRequestTimer->stop();
        // The program ends: a file that waited is not opened any more.
        m_PendingOutsideRequest.reset();
        m_bCloseRequested = false;
        FinishTermination();
        return;
    }
    if (m_bCloseRequested) {
        m_bCloseRequested = false;
        close();
    } else if (m_PendingOutsideRequest) {
        const SDeferredRequest request = *std::exchange(m_PendingOutsideRequest, std::nullopt);
        std::printf("%s: the work has ended, the request is handled now\n", request.name);
        std::fflush(stdout);
        request.call();
    }
    if (!m_PendingOutsideRequest && !m_bCloseRequested && !m_bTerminationRequested)
        m_pOutsideRequestTimer->stop();
}

void HDRMainWindow::RequestTermination()
{
    // A second request while the first is served changes nothing.
    if (m_bTerminationRequested)
        return;
    m_bTerminationRequested = true;
    if (!IsDocumentBusy()) {
        std::printf("Termination requested\n");
        std::fflush(stdout);
        m_PendingOutsideRequest.reset();
        m_bCloseRequested = false;
        if (m_pOutsideRequestTimer)
            m_pOutsideRequestTimer->stop();
        FinishTermination();
        return;
    }
    std::printf("Termination requested: waiting for the work under way\n");
    std::fflush(stdout);
    EndWorkForTermination();
    WatchOutsideRequests();
}

void HDRMainWindow::EndWorkForTermination()
{
    // An error report waits for its continue button, which no one will press.
    if (HDRProgressThread *service = g_ProgressThread.load())
        service->continueClicked();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The window on top first; the one below it closes on the next look. Nobody answers a
    // question any more: each ends as if cancelled, a tool window as closed by the program
    // (the RAW module aborts its preview and waits for it), a batch run stops after the
    // series it works on.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto *tool = qobject_cast<GUI::CDialog *>(modal))
        tool->CloseControlled();
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

void HDRMainWindow::FinishTermination()
{
    // No one is there to answer the save question: unsaved work goes into the recovery
    // project, which the next start offers.
    if (HasUnsavedChanges())
        SaveRecoveryProject(RecoveryProjectPath());
    MP_UI_SetAskSaveProject(0);
    if (close()) {
        emit terminationFinished();
        return;
    }
    // Kept open after all: a later request tries again.
    m_bTerminationRequested = false;
}
