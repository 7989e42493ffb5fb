// What reaches the window from outside as a file name: the command line at start-up
// (or the recovery project of a run that ended in an error), a second start's command
// line, which the application object hands over as a message, and a file dropped onto
// the window. Each is opened as a project, an image, an exposure series or a plug-in's
// hand-over file. What arrives while work is under way waits until it has ended
// (main_window_outside_requests.cpp).

#include "shell/main_window.h"

#include "foundation/program_version.h"

#include "batch/batch_window.h"
#include "options/options_model.h"
#include "projects/load_dispatcher.h"
#include "projects/project_files.h"
#include "projects/project_save_transaction.h"
#include "raw/development/raw_development_window.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "foundation/dialog_bases.h"
#include "foundation/document_work.h"
#include "foundation/progress_service.h"
#include "foundation/session_end.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <cstdio>

QString HDRMainWindow::RecoveryProjectPath() const
{
    return m_sUserDataPath + QStringLiteral("Recover") + QLatin1String(kProjectExtension);
}

void HDRMainWindow::LoadStartDocument(const QString &arguments)
{
    const QString recoveryProject = RecoveryProjectPath();
    QString text = arguments;
    bool offered = false;
    bool accepted = false;
    if (arguments.isEmpty() && QFileInfo::exists(recoveryProject)) {
        offered = true;
        HDRMessageBox question(this, QMessageBox::Question, tr("Automatisch gespeichertes Projekt"),
                               tr("Es wurde ein automatisch gespeichertes Projekt gefunden. Wollen Sie dieses "
                                  "einladen?"),
                               tr("Ja"), tr("Nein"));
        question.SetYesButtonDefault();
        question.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        question.exec();
        // The session ended while the program started (a logout): the question closed
        // unanswered, nothing is loaded and the recovery files stay for the next start.
        if (CSessionEnd::IsEnding()) {
            std::printf("The session ends during the start: the recovery project is kept\n");
            std::fflush(stdout);
            return;
        }
        accepted = question.IsYesClicked();
        if (accepted)
            text = recoveryProject;
    }

    InterpretReceivedMessage(text, true);
    UpdateWindowTitle();

    if (!offered || !QFileInfo::exists(recoveryProject))
        return;
    // Declined, or loaded into the window: the recovery files have served. Accepted but
    // not loaded, they stay for the next start rather than being lost.
    const bool loaded = m_pExposureSeries != nullptr;
    if (accepted && !loaded)
        return;
    const QString ownProject = accepted ? RecoveredProjectFile() : QString();
    RemoveProjectWithSaveLeftovers(recoveryProject);
    if (accepted) {
        // The work is back, not saved: under the project it belongs to, which saving
        // writes; without one, saving asks for a name.
        m_sProjectPath = ownProject;
        SetWorkChanged(true);
    }
}

void HDRMainWindow::receiveMessage(QString message)
{
    std::printf("Message received: %s\n", message.toLatin1().constData());
    std::fflush(stdout);
    InterpretReceivedMessage(message, false);
}

void HDRMainWindow::InterpretReceivedMessage(QString text, bool allowFilterPluginMode)
{
    const double stamp = MP_GetTimeStamp();
    // Opened inside a calculation, a load or a question, the text would replace the
    // document that work still reads: it waits until the work has ended. Only the call at
    // start-up may switch to filter plug-in mode, and it never waits.
    if (IsDocumentBusy()) {
        DeferOutsideRequest("InterpretReceivedMessage", [this, text] { InterpretReceivedMessage(text, false); });
        return;
    }
    const CDocumentWorkScope loading;
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return;
    }
    const int rawDevelopment = MP_UI_GetRawDevelopment();
    if (!text.isEmpty()) {
        const SLoadRequest request = ParseArgumentText(text);
        // "Bildvorbereitung bei Import anzeigen" off: a file from outside loads without
        // the RAW development window and without the window's preparation steps; a
        // series (several files, or a plug-in's hand-over) keeps the user's steps. The
        // steps are given back afterwards, except after "-rawdevelopment ", where the
        // RAW development window shows and what the user chose in it stays.
        const bool showPreparation = !m_pOptionsModel || m_pOptionsModel->Values().autoRawDevOnImport;
        HDRRAWDevelopmentWindow *const steps = showPreparation ? nullptr : m_pRAWDevelopmentWindow;
        if (steps)
            steps->StoreGroupStates();
        const bool restoreSteps = steps && !request.rawDevelopment;
        if (request.rawDevelopment || showPreparation) {
            MP_UI_SetRawDevelopment(1);
        } else {
            MP_UI_SetRawDevelopment(0);
            if (steps)
                steps->ClearGroupStates();
        }
        const auto userSteps = [steps] {
            if (steps)
                steps->RestoreGroupStates();
        };
        std::printf("%s\n", text.toLatin1().constData());
        const auto bringToFront = [this] {
            activateWindow();
            raise();
            m_bWelcomeShown = true;
        };
        switch (request.kind) {
        case SLoadRequest::eProject:
            std::printf("OpenProject: %s\n", request.path.toLatin1().constData());
            std::fflush(stdout);
            bringToFront();
            openProject(request.path);
            break;
        case SLoadRequest::eHandOver:
            std::printf("Command Line Load:%s\n", request.path.toLatin1().constData());
            std::fflush(stdout);
            userSteps();
            LoadHandOverFile(request.path, allowFilterPluginMode);
            break;
        case SLoadRequest::eImage:
            std::printf("Command Line Load:%s\n", request.path.toLatin1().constData());
            std::fflush(stdout);
            bringToFront();
            loadImage(request.path, true);
            if (request.extension == QLatin1String(".ppm") || request.extension == QLatin1String(".pfm"))
                addStatistic(QStringLiteral("m_iImagesFromPlugin"), 1);
            break;
        case SLoadRequest::eSeries:
            std::printf("Command Line Load:%s\n", request.paths.join(QLatin1Char(' ')).toLatin1().constData());
            std::fflush(stdout);
            bringToFront();
            userSteps();
            loadExposureLatitude(request.paths, true);
            break;
        case SLoadRequest::eNothing:
            std::printf("Command Line Load: nothing to load\n");
            break;
        }
        if (restoreSteps)
            userSteps();
    }
    MP_UI_SetRawDevelopment(rawDevelopment);
    std::printf("InterpretReceivedMessage: %f ms\n", MP_GetElapsedMs(stamp));
    std::fflush(stdout);
}

void HDRMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Files and folders only: anything else shows that it cannot be dropped here.
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void HDRMainWindow::dropEvent(QDropEvent *event)
{
    if (!event->mimeData() || !event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (IsDocumentBusy()) {
        DeferOutsideRequest("dropEvent", [this, urls] { OpenDroppedUrls(urls); });
        return;
    }
    OpenDroppedUrls(urls);
}

void HDRMainWindow::OpenDroppedUrls(const QList<QUrl> &urls)
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return;
    }
    activateWindow();
    raise();
    if (urls.size() > 1) {
        HDRMessageBox box(this, QMessageBox::Warning, tr("Warnung"), tr("Bitte nur eine Datei einladen."), QString(),
                          tr("Ok"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
        box.exec();
        return;
    }
    if (urls.isEmpty())
        return;
    const QString path = urls.first().toLocalFile();
    std::printf("%s\n", path.toLatin1().constData());
    std::fflush(stdout);
    if (path.endsWith(QLatin1String(kProjectExtension)) || path.endsWith(QLatin1String(kOldProjectExtension))) {
        addStatistic(QStringLiteral("m_iDragDropLoadProject"), 1);
        ReportUsageEvent(QStringLiteral("0115_DragDropLoadProject"));
        openProject(path);
    } else if (path.endsWith(QLatin1String(".lif"))) {
        InterpretReceivedMessage(path, false);
    } else if (path.endsWith(QLatin1String(".praddon"))) {
        ImportAddon(path);
    } else if (QFileInfo(path).isDir()) {
        // The image browser opens on the folder once the drop has finished.
        addStatistic(QStringLiteral("m_iDragDropLoadFolder"), 1);
        ReportUsageEvent(QStringLiteral("0114_DragDropLoadFolder"));
        if (m_pBatchWindow)
            m_pBatchWindow->SetStartPath(path);
        QTimer::singleShot(10, this, &HDRMainWindow::exposureSeriesBrowse);
    } else if (!path.isEmpty()) {
        addStatistic(QStringLiteral("m_iDragDropLoadImage"), 1);
        ReportUsageEvent(QStringLiteral("0112_DragDropLoadImage"));
        loadImage(path, true);
    }
}
