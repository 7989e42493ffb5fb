// The RAW module as a project participant: its sections and protect settings written to
// and read from "RawModule/RawModule.ini" (raw_module_project_file.cpp).

#include "raw/raw_module_project.h"

#include "raw/raw_module.h"
#include "raw/raw_module_areas.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/project_participants.h"

#include <QDir>

#include <cstdio>
#include <exception>

namespace
{

// Characters outside Latin-1 may show up as question marks, so a path in the log can differ from
// the real one.
void rawProjectLog(const QString &line)
{
    std::printf("%s\n", line.toLatin1().constData());
    std::fflush(stdout);
}

} // namespace

// Expects the module's own folder, as RawModuleProjectFolder() returns it, and not the project's
// data folder.
QString CRawModule::GetProjectIniPath(const QString &folder)
{
    return RawModuleProjectIniPath(folder);
}

// ---- The participant ----------------------------------------------------------------------

void CRawModule::SaveProject(QSettings *, QString dataFolderPath)
{
    rawProjectLog(QStringLiteral("CRawModule::SaveProject() -> ") + dataFolderPath);
    try {
        // The version numbers are not set here; the defaults of the struct, 1 and 0, go into the
        // file.
        SRawModuleProjectState state;
        state.bOptionsOpened = m_pOptionsAera->IsExpanded();
        state.bHistogramOpened = m_pHistogramAera->IsExpanded();
        state.bInformationOpened = m_pInformationAera->IsExpanded();
        state.bProtectOpened = m_pProtectAera->IsExpanded();
        state.protect = m_pProtectAera->Settings();
        QString failedPath, cause;
        if (!RawModuleWriteProjectState(RawModuleProjectFolder(dataFolderPath), state, &failedPath, &cause)) {
            rawProjectLog(QStringLiteral("CRawModule::SaveProject() -> Failed: ") + failedPath);
            // The failed path is empty when RawModuleProjectFolder() gave no folder; the message
            // then names the data folder, so that the user still sees a place.
            IProject::ReportSaveFailure(
                tr("Der Zustand des RAW-Moduls konnte nicht geschrieben werden: %1")
                    .arg(QDir::toNativeSeparators(failedPath.isEmpty() ? dataFolderPath : failedPath)) +
                (cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cause)));
        }
    } catch (const std::exception &error) {
        IProject::ReportSaveFailure(QString::fromUtf8(error.what()));
        GUI::ShowSystemError(error);
    }
}

// The outcome decides what happens to the module: a damaged file leaves it alone, a missing file
// or another major version only clears it, and a file that was read clears it and then applies the
// state.
void CRawModule::LoadProject(QSettings *, QString dataFolderPath)
{
    rawProjectLog(QStringLiteral("CRawModule::LoadProject() -> ") + dataFolderPath);
    try {
        const QString folder = RawModuleProjectFolder(dataFolderPath);
        SRawModuleProjectState state;
        QString problem;
        // An empty folder is passed on as an empty path, which reads as eMissing. Building the
        // path from it would give "/RawModule.ini", a file in the root folder.
        const ERawModuleProjectRead result =
            RawModuleReadProjectState(folder.isEmpty() ? QString() : GetProjectIniPath(folder), state, &problem);
        if (result == ERawModuleProjectRead::eDamaged) {
            // Nothing of a damaged file is taken: the module stays as it was.
            rawProjectLog(QStringLiteral("CRawModule::LoadProject() -> Refused: ") + problem);
            IProject::ReportLoadProblem(
                tr("Die Datei RawModule.ini ist beschädigt; der Zustand des RAW-Moduls wurde nicht geladen."));
            return;
        }
        // Cleared even when there is nothing to load, so that the previous project's values do not
        // carry over into this one.
        Clear();
        if (result != ERawModuleProjectRead::eRead)
            return;
        // Applied after Clear(), so that the file's state has the last word.
        m_pOptionsAera->SetExpanded(state.bOptionsOpened);
        m_pHistogramAera->SetExpanded(state.bHistogramOpened);
        m_pInformationAera->SetExpanded(state.bInformationOpened);
        m_pProtectAera->SetExpanded(state.bProtectOpened);
        m_pProtectAera->Settings() = state.protect;
    } catch (const std::exception &error) {
        // The exception may have come with only some sections set, so the module is cleared rather
        // than left half loaded.
        Clear();
        GUI::ShowSystemError(error);
    }
}
