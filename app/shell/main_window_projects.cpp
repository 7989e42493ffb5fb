// What reaches the window as a file to open (the command line, a second start's message,
// the recovery project of a run that ended in an error) and the project file it writes.

#include "shell/main_window.h"

#include "shell/program_version.h"

#include "core/engine_state.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/dialog_bases.h"
#include "foundation/project_participants.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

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
        question.setStyleSheet(MP_UI_GetScreenWidth() < 3840
                                   ? QStringLiteral("QPushButton{min-width:80px; min-height: 20px}")
                                   : QStringLiteral("QPushButton{min-width:110px; min-height: 30px}"));
        question.exec();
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
    QFile::remove(recoveryProject);
    removeDir(m_sUserDataPath + QStringLiteral("Recover") + QLatin1String(kProjectDataExtension));
    if (accepted) {
        // Saving asks for a new name.
        m_sProjectPath.clear();
        UpdateWindowTitle();
        if (saveProjectAct)
            saveProjectAct->setEnabled(true);
    }
}

void HDRMainWindow::receiveMessage(QString message)
{
    std::printf("Message received: %s\n", qPrintable(message));
    std::fflush(stdout);
    InterpretReceivedMessage(message, false);
}

void HDRMainWindow::InterpretReceivedMessage(QString text, bool /*allowFilterPluginMode*/)
{
    if (text.isEmpty())
        return;
    // Projects, hand-over files, images and series go to their loaders from here. While
    // the program has none, the text is only logged and the window stays as it is.
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

bool HDRMainWindow::SaveRecoveryProject(const QString &path)
{
    if (!saveProjectAsAct || !saveProjectAsAct->isEnabled())
        return false;
    m_sProjectPath = path;
    return WriteProject();
}

bool HDRMainWindow::WriteProject()
{
    m_iSaveMode = MP_PACKMODE_STORAGE;
    const QFileInfo project(m_sProjectPath);
    const QString dataFolder =
        project.absolutePath() + QLatin1Char('/') + project.completeBaseName() + QLatin1String(kProjectDataExtension);
    if (!QDir().mkpath(dataFolder)) {
        std::printf("Dateifehler: %s konnte nicht erstellt werden\n", qPrintable(dataFolder));
        return false;
    }
    const bool written = Helper::WriteIniFileAtomically(m_sProjectPath, [&](QSettings &settings) {
        settings.setValue(QStringLiteral("Version"), 200);
        settings.setValue(QStringLiteral("VersionMajor"), kProgramVersionMajor);
        settings.setValue(QStringLiteral("VersionMinor"), kProgramVersionMinor);
        settings.setValue(QStringLiteral("VersionBuild"), kProgramVersionBuild);
        // The work is in the post-processing stage unless the exposure dock shows.
        settings.setValue(QStringLiteral("PostProcessing"), true);
        settings.setValue(QStringLiteral("SaveMode"), m_iSaveMode);
        settings.setValue(QStringLiteral("IsActualProjectUndo"), false);
        settings.setValue(QStringLiteral("VideoIsLoaded"), m_bVideoLoaded);
        settings.setValue(QStringLiteral("VideoFilePath"), m_sVideoFilePath);
        settings.setValue(QStringLiteral("VideoFrameNr"), MP_UI_GetVideoFrame());
        IProject::SaveAllParticipants(&settings, dataFolder);
    });
    if (!written)
        std::printf("Dateifehler: %s konnte nicht erstellt werden\n", qPrintable(m_sProjectPath));
    else if (saveProjectAct)
        saveProjectAct->setEnabled(false);
    if (written)
        AddRecentProject(m_sProjectPath);
    std::fflush(stdout);
    UpdateWindowTitle();
    return written;
}

bool HDRMainWindow::removeDir(const QString &dirName)
{
    if (QDir(dirName).removeRecursively())
        return true;
    std::printf("removeDir: %s\n", qPrintable(dirName));
    std::fflush(stdout);
    return false;
}
