// Projects: the project file with its data folder written and read, the save, save-as
// and open commands, the example projects and the recovery project of a run that ended
// in an error. The format and the safe replacement of a saved project are the projects
// area's (app/projects); here the window decides what is written and shown.

#include "shell/main_window.h"

#include "foundation/program_version.h"

#include "model/exposure_series.h"
#include "model/hdr_operator_settings.h"
#include "model/series_project_image.h"
#include "postprocessing/presets_dock.h"
#include "projects/project_files.h"
#include "projects/project_folders.h"
#include "projects/project_save_transaction.h"
#include "projects/recent_projects.h"
#include "projects/undo_points.h"
#include "views/compare_dock.h"

#include "core/engine_state.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/desktop_queries.h"
#include "foundation/dialog_bases.h"
#include "foundation/document_work.h"
#include "foundation/options_access.h"
#include "foundation/progress_service.h"
#include "foundation/project_keys.h"
#include "foundation/project_participants.h"
#include "foundation/save_file_dialog.h"
#include "pipeline/guarded_ini.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace
{

// Undo folders are numbered from 0 without gaps; a project cannot hold more.
constexpr int kMaxUndoFolders = 50000;
// In the recovery project's data folder: the project file its work belongs to.
constexpr char kRecoveredProjectNote[] = "recovered_project.ini";

QString UndoFolderName(int level)
{
    return QStringLiteral("temp%1").arg(level);
}

QString FileError(const QString &path)
{
    // Behind a link, the file the save would have replaced.
    return HDRMainWindow::tr("Dateifehler:") + QLatin1Char(' ') + Helper::FileWrittenFor(path) + QLatin1Char(' ') +
           HDRMainWindow::tr("konnte nicht erstellt werden");
}

// What the system said of a failed write, as a line of its own below the file's.
QString CauseLine(const QString &cause)
{
    return HDRMainWindow::tr("Ursache: %1").arg(cause);
}

QString ProjectFolderOption()
{
    return g_OptionSwitches ? g_OptionSwitches->GetProjectFolder() : QString();
}

} // namespace

void HDRMainWindow::ConnectProjectCommands()
{
    const auto connectCommand = [this](QAction *action, auto slot) {
        m_CommandsNotBuilt.remove(action);
        connect(action, &QAction::triggered, this, slot);
    };
    connectCommand(newProjectAct, &HDRMainWindow::newProjectFromAction);
    connectCommand(openProjectAct, &HDRMainWindow::openProjectFromAction);
    connectCommand(saveProjectAct, &HDRMainWindow::saveProject);
    connectCommand(saveProjectAsAct, &HDRMainWindow::saveProjectAs);
    newProjectAct->setEnabled(true);
    openProjectAct->setEnabled(true);
    for (size_t i = 0; i < exampleActs.size(); ++i) {
        connectCommand(exampleActs[i], &HDRMainWindow::exampleProject);
        // Only the examples that were installed can be opened.
        const QString example = QCoreApplication::applicationDirPath() + QStringLiteral("/examples/velquin/") +
                                QString::number(i + 1) + QLatin1String(kProjectExtension);
        exampleActs[i]->setEnabled(QFileInfo::exists(example));
    }
}

void HDRMainWindow::SetWorkChanged(bool changed)
{
    m_bWorkChanged = changed;
    SetCommandEnabled(saveProjectAct, changed);
    UpdateWindowTitle();
}

// ---- Writing and reading

bool HDRMainWindow::WriteProject(EProjectWriteReport report)
{
    m_iSaveMode = MP_PACKMODE_STORAGE;
    const bool toUser = report == EProjectWriteReport::ToUser;
    // The recovery project at the end of a session starts no progress window and reports to
    // none: one with an error in it would wait for a user who may not be there.
    std::optional<HDRProgressThread> progress;
    std::optional<CReportsToLogOnly> toLog;
    if (toUser) {
        progress.emplace(1, 0);
        HDRProgressThread::RegisterStep(ProgressSteps::kSaveProject);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Projekt speichern"));
        HDRProgressThread::SetProgress(ProgressSteps::kSaveProject, 0.001f);
    } else {
        toLog.emplace();
    }
    IProject::ClearProblems();

    const auto fail = [&](const QString &path, const QString &cause, const QStringList &causes) {
        std::printf("WriteProject: %s failed: %s\n", qPrintable(path), qPrintable(cause));
        for (const QString &line : causes)
            std::printf("    %s\n", qPrintable(line));
        std::fflush(stdout);
        if (!toUser)
            return false;
        HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, FileError(path), 2);
        if (!cause.isEmpty())
            HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, CauseLine(cause), 2);
        for (const QString &line : causes)
            HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, line, 2);
        HDRProgressThread::AddMessage(
            ProgressSteps::kSaveProject,
            m_bIsActualProjectUndo
                ? tr("Der Undo-Punkt wurde nicht gesetzt.")
                : tr("Das Projekt wurde nicht gespeichert; ein vorher gespeichertes Projekt ist unverändert."),
            2);
        // Without the progress window the report would reach no one.
        if (!HDRProgressThread::IsServiceOn())
            GUI::ShowWriteFailure(this, path, cause.isEmpty() ? causes.join(QLatin1Char('\n')) : cause);
        return false;
    };

    CProjectSaveTransaction save(m_sProjectPath);
    if (!save.Begin(m_iSaveMode))
        return fail(save.FailedPath(), save.FailureCause(), {});
    const QString dataFolder = save.DataFolder();
    bool participantsSaved = false;
    // The project file is written last and checked whole before the transaction may put
    // it and the data folder in the earlier project's place.
    QString projectCause;
    const bool projectWritten = save.WriteProjectFile(
        [&](QSettings &settings) {
            SProjectHeader header = CurrentProjectHeader();
            header.postProcessing = !IsExposureStage();
            header.saveMode = m_iSaveMode;
            header.isActualProjectUndo = m_bIsActualProjectUndo;
            header.videoIsLoaded = m_bVideoLoaded;
            header.videoFilePath = m_sVideoFilePath;
            header.videoFrameNr = MP_UI_GetVideoFrame();
            header.videoDuration = MP_UI_GetVideoDuration();
            header.saveStamp = save.Stamp();
            WriteProjectHeader(settings, header);
            participantsSaved = IProject::SaveAllParticipants(&settings, dataFolder);

            if (MP_UI_GetUndoSave()) {
                for (int level = 0; level <= m_iUndoLevel; ++level) {
                    const QString source = m_sUserDataPath + UndoFolderName(level);
                    const QString destination = dataFolder + QLatin1Char('/') + UndoFolderName(level);
                    std::printf("copyDir: %s -> %s\n", qPrintable(source), qPrintable(destination));
                    // The data folder keeps its subfolders from the save before: a point of
                    // the same number is replaced whole.
                    removeDir(destination);
                    if (!copyDir(source, destination, true))
                        IProject::ReportSaveFailure(FileError(destination));
                    HDRProgressThread::SetProgress(ProgressSteps::kSaveProject,
                                                   float(level + 1) / float(m_iUndoLevel + 1) * 0.25f + 0.75f);
                }
                // Points above the level, kept from a save with more of them, are gone.
                for (int level = m_iUndoLevel + 1; level < kMaxUndoFolders; ++level) {
                    const QString stale = dataFolder + QLatin1Char('/') + UndoFolderName(level);
                    if (!QFileInfo::exists(stale))
                        break;
                    std::printf("removeDir: %s\n", qPrintable(stale));
                    removeDir(stale);
                }
                const QString timelineFile = dataFolder + QStringLiteral("/timeline.ini");
                QString timelineCause;
                if (!Helper::WriteIniFileAtomically(
                        timelineFile,
                        [&](QSettings &timeline) { timeline.setValue(QStringLiteral("undolevel"), m_iUndoLevel); },
                        &timelineCause))
                    IProject::ReportSaveFailure(FileError(timelineFile) + QLatin1Char(' ') + CauseLine(timelineCause));
            }
        },
        &projectCause);
    if (!participantsSaved || !IProject::SaveFailures().isEmpty())
        return fail(save.TargetProjectFile(), projectWritten ? QString() : projectCause, IProject::SaveFailures());
    if (!projectWritten)
        return fail(save.TargetProjectFile(), projectCause, {});
    if (!save.Commit()) {
        if (!save.Committed())
            return fail(save.FailedPath(), save.FailureCause(), {});
        // The new project file stands; its data folder lies whole beside it under a name of
        // its own and is put in place when the project is next opened or saved.
        std::printf("WriteProject: %s not renamed: %s\n", qPrintable(save.FailedPath()),
                    qPrintable(save.FailureCause()));
        std::fflush(stdout);
        if (toUser) {
            HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, FileError(save.FailedPath()), 1);
            if (!save.FailureCause().isEmpty())
                HDRProgressThread::AddMessage(ProgressSteps::kSaveProject, CauseLine(save.FailureCause()), 1);
            HDRProgressThread::AddMessage(
                ProgressSteps::kSaveProject,
                tr("Das Projekt wurde gespeichert; sein Datenordner kommt beim nächsten Öffnen an seinen Platz."), 1);
        }
    }

    HDRProgressThread::SetProgress(ProgressSteps::kSaveProject, 1.0f);
    if (m_sProjectPath != RecoveryProjectPath() && !m_bIsActualProjectUndo)
        AddRecentProject(m_sProjectPath);
    SetWorkChanged(false);
    return true;
}

void HDRMainWindow::ShowProjectRefusal(const QString &text)
{
    HDRMessageBox box(this, QMessageBox::Warning, tr("Warnung"), text, QString(), tr("Ok"));
    box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
    box.exec();
}

bool HDRMainWindow::ReadProject()
{
    const SProjectPaths paths = ProjectPathsFor(m_sProjectPath);
    const CDocumentWorkScope loading;
    const auto refuse = [this](const QString &text) {
        m_sProjectPath.clear();
        UpdateWindowTitle();
        ShowProjectRefusal(text);
        return false;
    };
    const QFileInfo projectFile(paths.projectFile);
    const QFileInfo dataFolder(paths.dataFolder);
    if (!projectFile.isFile() || !dataFolder.isDir()) {
        m_sProjectPath.clear();
        UpdateWindowTitle();
        QMessageBox::warning(this, tr("Warnung"), tr("Projektdateien unvollständig."), QMessageBox::Cancel);
        return false;
    }

    // The document was emptied by the caller; a series left would read the keys too.
    if (m_pExposureSeries)
        ResetDocument(false);
    IProject::ClearProblems();
    // Projects come from elsewhere: the guarded reader decodes no list by a count the
    // file does not back.
    QSettings settings(paths.projectFile, GuardedIniFormat());
    if (settings.status() != QSettings::NoError)
        return refuse(tr("Projektdateien sind nicht kompatibel."));
    const SProjectHeader header = ReadProjectHeader(settings);
    switch (CheckProjectCompatibility(header)) {
    case EProjectCompatibility::FormatTooNew:
        return refuse(tr("Projektdateien sind nicht kompatibel."));
    case EProjectCompatibility::ProgramTooNew:
        return refuse(tr("Projektversion ist nicht kompatibel."));
    case EProjectCompatibility::Compatible:
        break;
    }
    if (const QString mismatch = ProjectDataFolderProblem(header, paths.dataFolder); !mismatch.isEmpty())
        return refuse(tr("Das Projekt konnte nicht geladen werden.") + QStringLiteral("\n\n") + mismatch);
    m_iSaveMode = header.saveMode;
    std::printf("Loading with Mode: %d\n", m_iSaveMode);
    m_bVideoLoaded = header.videoIsLoaded;
    m_sVideoFilePath = header.videoFilePath;
    MP_UI_SetVideoFrame(header.videoFrameNr);
    MP_UI_SetVideoDuration(header.videoDuration);

    m_pExposureSeries = new CExposureSeries;
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(ProgressSteps::kLoadProject);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Projekt laden"));
        HDRProgressThread::SetProgress(ProgressSteps::kLoadProject, 0.001f);
        // The participants' loading runs engine code; the preset previews wait meanwhile.
        RunCalculation([&] { IProject::LoadAllParticipants(&settings, paths.dataFolder); });
    }
    ApplyHDROperatorToSeries();

    QStringList problems = IProject::LoadProblems();
    if (m_pExposureSeries->m_Exposures.isEmpty()) {
        problems << tr("Das Projekt enthält keine Bilddaten.");
        ResetDocument(false);
        ShowProjectRefusal(tr("Das Projekt konnte nicht geladen werden.") + QStringLiteral("\n\n") +
                           problems.join(QLatin1Char('\n')));
        return false;
    }

    TakeExposureSeries(m_pExposureSeries, true);
    m_bFitToScreenPending = true;
    SetupViewsAfterLoad(true, header.postProcessing);
    SetWorkChanged(false);

    // Undo points saved with the project come back into the user folder.
    const QString timelineFile = paths.dataFolder + QStringLiteral("/timeline.ini");
    if (QFileInfo::exists(timelineFile)) {
        int level = -1;
        if (!UndoPoints::ReadTimelineLevel(timelineFile, kMaxUndoFolders - 1, &level))
            IProject::ReportLoadProblem(tr("Die Datei timeline.ini ist beschädigt; die Undo-Punkte des Projekts "
                                           "wurden nicht übernommen."));
        {
            // Each point is a whole project: copying them back can take a while.
            HDRProgressThread progress(1, 0);
            HDRProgressThread::RegisterStep(ProgressSteps::kUndoRecovery);
            HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Undo recovery"));
            HDRProgressThread::SetProgress(ProgressSteps::kUndoRecovery, 0.0f);
            const int stored = level;
            for (int d = 0; d <= stored; ++d) {
                const QString source = paths.dataFolder + QLatin1Char('/') + UndoFolderName(d);
                if (!QFileInfo(source).isDir()) {
                    level = d - 1;
                    break;
                }
                const QString destination = m_sUserDataPath + UndoFolderName(d);
                std::printf("copyDir: %s -> %s\n", qPrintable(source), qPrintable(destination));
                removeDir(destination);
                copyDir(source, destination, true);
                HDRProgressThread::SetProgress(ProgressSteps::kUndoRecovery, float(d + 1) / float(stored + 1) * 0.8f);
            }
            SetUndoLevel(level);
            RestoreTimelineEntries();
            HDRProgressThread::SetProgress(ProgressSteps::kUndoRecovery, 1.0f);
        }
        CheckUndoSpace(false);
        problems = IProject::LoadProblems();
    }

    // An old project is saved as the new pair beside it, which stays as it was.
    if (paths.oldFormat)
        m_sProjectPath.replace(QLatin1String(kOldProjectExtension), QLatin1String(kProjectExtension));
    if (paths.projectFile != RecoveryProjectPath() && !m_bLoadingUndoPoint)
        AddRecentProject(paths.projectFile);
    UpdateWindowTitle();
    std::fflush(stdout);
    if (!problems.isEmpty())
        ShowProjectRefusal(tr("Das Projekt wurde nicht vollständig geladen.") + QStringLiteral("\n\n") +
                           problems.join(QLatin1Char('\n')));
    return true;
}

// ---- Commands

void HDRMainWindow::saveProjectAs()
{
    QString folder = GetLastDialogPath(QStringLiteral("lastDialogPath"));
    const QString fixedFolder = ProjectFolderOption();
    if (!fixedFolder.isEmpty())
        folder = fixedFolder;
    // Nothing remembered yet: beside the picture the project is made of, not at the root
    // of the file system.
    if (folder.isEmpty() && m_pExposureSeries && m_pExposureSeries->m_pMaster)
        folder = QFileInfo(m_pExposureSeries->m_pMaster->GetFilePath()).absolutePath();
    if (folder.isEmpty())
        folder = Helper::GetPicturesLocation();
    QString name;
    if (m_bVideoLoaded) {
        name = m_sVideoFilePath.left(m_sVideoFilePath.lastIndexOf(QLatin1Char('.')));
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    } else if (m_pExposureSeries) {
        name = m_pExposureSeries->GetResultBaseName(30);
    }
    if (name.isEmpty())
        name = tr("MyProject");
    GUI::SSaveFileDialog dialog;
    dialog.parent = this;
    dialog.caption = tr("Projekt speichern");
    dialog.start = folder + QLatin1Char('/') + name;
    dialog.filters = m_sSaveProjectFileFilter;
    const QString path = GUI::AskSaveFilePath(dialog);
    if (path.isEmpty())
        return;
    if (fixedFolder.isEmpty())
        SetLastDialogPath(path, QStringLiteral("lastDialogPath"), true);
    m_sProjectPath = path;
    // A new name is the user's own project, never the example it came from.
    m_bExampleProject = false;
    addStatistic(QStringLiteral("m_iProjectsSaved"), 1);
    ReportUsageEvent(QStringLiteral("0105_SaveProject"));
    // A failed save is reported by the writer and leaves no history entry.
    if (WriteProject())
        AddHistoryEntry(true);
}

void HDRMainWindow::saveProject()
{
    if (m_sProjectPath.isEmpty()) {
        saveProjectAs();
        return;
    }
    if (m_bExampleProject) {
        HDRMessageBox box(this, QMessageBox::Information, tr("Projekt überschreiben nicht nöglich"),
                          tr("Beispielprojekte können nicht überschrieben werden."), QString(), tr("Ok"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
        box.exec();
        return;
    }
    if (WriteProject())
        AddHistoryEntry(true);
}

void HDRMainWindow::saveProjectUndo()
{
    if (m_sProjectPath.isEmpty())
        saveProjectAs();
    else
        WriteProject();
}

void HDRMainWindow::openProject(QString FilePath)
{
    // The project is chosen and checked before the document is touched: a cancelled
    // dialog or a project that cannot be opened leaves the work where it is.
    if (FilePath.isEmpty()) {
        QString folder = GetLastDialogPath(QStringLiteral("lastDialogPath"));
        const QString fixedFolder = ProjectFolderOption();
        if (!fixedFolder.isEmpty())
            folder = fixedFolder;
        if (folder.isEmpty())
            folder = Helper::GetPicturesLocation();
        FilePath = QFileDialog::getOpenFileName(this, tr("Projekt laden"), folder, m_sOpenProjectFileFilter);
        if (!FilePath.isEmpty() && fixedFolder.isEmpty())
            SetLastDialogPath(FilePath, QStringLiteral("lastDialogPath"), true);
        addStatistic(QStringLiteral("m_iProjectsLoaded"), 1);
        ReportUsageEvent(QStringLiteral("0104_LoadProject"));
    }
    if (FilePath.isEmpty())
        return;
    // A save of this project cut short is finished before anything of it is read.
    const EInterruptedSave interrupted = CompleteInterruptedProjectSave(FilePath);
    const QString refusal = ProjectOpenRefusal(FilePath);
    // The project's reading, its textures and its first result let the event loop run.
    const CDocumentWorkScope loading;
    if (!refusal.isEmpty()) {
        ShowProjectRefusal(refusal);
        return;
    }
    if (m_pExposureSeries) {
        if (m_pCompareDock)
            m_pCompareDock->SetUpdateLocked(true, false);
        const bool reset = resetProject();
        if (m_pCompareDock)
            m_pCompareDock->SetUpdateLocked(false, false);
        if (!reset)
            return;
    }
    m_sProjectPath = FilePath;
    if (ReadProject() && interrupted == EInterruptedSave::Completed)
        GUI::Information(this, tr("Projekt laden"),
                         tr("Das letzte Speichern dieses Projekts wurde unterbrochen, nachdem die Projektdatei "
                            "geschrieben war; es wurde jetzt abgeschlossen."),
                         tr("Ok"), true, false);
}

QString HDRMainWindow::ProjectOpenRefusal(const QString &path) const
{
    const SProjectPaths paths = ProjectPathsFor(path);
    if (!QFileInfo(paths.projectFile).isFile() || !QFileInfo(paths.dataFolder).isDir())
        return tr("Projektdateien unvollständig.");
    const QSettings settings(paths.projectFile, GuardedIniFormat());
    if (settings.status() != QSettings::NoError)
        return tr("Projektdateien sind nicht kompatibel.");
    const SProjectHeader header = ReadProjectHeader(settings);
    switch (CheckProjectCompatibility(header)) {
    case EProjectCompatibility::FormatTooNew:
        return tr("Projektdateien sind nicht kompatibel.");
    case EProjectCompatibility::ProgramTooNew:
        return tr("Projektversion ist nicht kompatibel.");
    case EProjectCompatibility::Compatible:
        break;
    }
    const QString imageProblem = SeriesProjectImageProblem(settings, paths.dataFolder);
    if (!imageProblem.isEmpty())
        return tr("Das Projekt konnte nicht geladen werden.") + QStringLiteral("\n\n") + imageProblem +
               QLatin1Char('\n') + tr("Das Projekt enthält keine Bilddaten.");
    // Image data of the size the keys name can still be another save's.
    if (const QString mismatch = ProjectDataFolderProblem(header, paths.dataFolder); !mismatch.isEmpty())
        return tr("Das Projekt konnte nicht geladen werden.") + QStringLiteral("\n\n") + mismatch;
    return QString();
}

void HDRMainWindow::openProjectFromAction()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return;
    }
    openProject(QString());
}

void HDRMainWindow::exampleProject()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(1);
        return;
    }
    const auto found = std::find(exampleActs.begin(), exampleActs.end(), sender());
    const int number = found != exampleActs.end() ? int(found - exampleActs.begin()) + 1 : 1;
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/examples/velquin/") +
                         QString::number(number) + QLatin1String(kProjectExtension);
    openProject(path);
    // Set after the reset that opening makes, so that it marks the example just opened;
    // a refused example leaves the work before it as it was.
    if (m_pExposureSeries && m_sProjectPath == path)
        m_bExampleProject = true;
}

bool HDRMainWindow::SaveRecoveryProject(const QString &path)
{
    if (!saveProjectAsAct || !saveProjectAsAct->isEnabled())
        return false;
    // The project the work belongs to: not an example, which is never overwritten, nor an
    // undo point's or the recovery project's own.
    const bool ownProject = !m_sProjectPath.isEmpty() && !m_bExampleProject && !m_bIsActualProjectUndo &&
                            QFileInfo(m_sProjectPath) != QFileInfo(path);
    const QString projectFile = ownProject ? m_sProjectPath : QString();
    m_sProjectPath = path;
    // The work of an example goes into the recovery project all the same.
    const bool example = std::exchange(m_bExampleProject, false);
    // Nobody may be there to answer a window: a failure goes to the log only.
    const bool saved = WriteProject(EProjectWriteReport::LogOnly);
    m_bExampleProject = example;
    if (saved && !projectFile.isEmpty()) {
        // Beside the project's own files, in the data folder that goes with it. Without the
        // note the recovered work only asks for a name when saved.
        const QString note = ProjectPathsFor(path).dataFolder + QLatin1Char('/') + QLatin1String(kRecoveredProjectNote);
        QString cause;
        if (!Helper::WriteIniFileAtomically(
                note, [&](QSettings &settings) { settings.setValue(QStringLiteral("ProjectFile"), projectFile); },
                &cause)) {
            std::printf("Recovery project: its project file is not noted (%s): %s\n", qPrintable(note),
                        qPrintable(cause));
            std::fflush(stdout);
        }
    }
    return saved;
}

QString HDRMainWindow::RecoveredProjectFile() const
{
    const QString note = ProjectPathsFor(RecoveryProjectPath()).dataFolder + QLatin1Char('/') +
                         QLatin1String(kRecoveredProjectNote);
    if (!QFileInfo::exists(note))
        return QString();
    const QString path = QSettings(note, QSettings::IniFormat).value(QStringLiteral("ProjectFile")).toString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        std::printf("The recovered work's project is gone (%s): saving asks for a name\n", qPrintable(path));
        std::fflush(stdout);
        return QString();
    }
    return path;
}

// ---- Folders

bool HDRMainWindow::copyDir(const QString &source, const QString &destination, bool override)
{
    return CopyProjectFolder(source, destination, override);
}

bool HDRMainWindow::removeDir(const QString &dirName)
{
    if (RemoveProjectFolder(dirName))
        return true;
    std::printf("removeDir: %s\n", qPrintable(dirName));
    std::fflush(stdout);
    return false;
}

bool HDRMainWindow::removeAllFilesInDir(const QString &dirName)
{
    return RemoveFilesInProjectFolder(dirName);
}
