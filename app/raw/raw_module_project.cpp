// The RAW module as a project participant, and its file "RawModule/RawModule.ini".

#include "raw/raw_module_project.h"

#include "raw/raw_module.h"
#include "raw/raw_module_areas.h"

#include "pipeline/guarded_ini.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/project_keys.h"
#include "foundation/project_participants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <exception>

namespace
{

// The name the new file has until it is complete: hidden, so that a save never removes
// it as one of the folder's other files and a crashed save leaves nothing visible.
const QString kRawProjectWritingName = QStringLiteral(".RawModule.ini.saving");
const QString kRawProjectOpened = QStringLiteral("HDRCollapsible::IsOpened()");

void rawProjectLog(const QString &line)
{
    std::printf("%s\n", line.toLatin1().constData());
    std::fflush(stdout);
}

struct SRawProjectSection {
    const char *group;
    bool SRawModuleProjectState::*opened;
    bool fallback;
};

// In the order of the file.
constexpr SRawProjectSection kRawProjectSections[] = {
    {"OptionesAera", &SRawModuleProjectState::bOptionsOpened, true},
    {"HistogrammAera", &SRawModuleProjectState::bHistogramOpened, false},
    {"InformationAera", &SRawModuleProjectState::bInformationOpened, false},
    {"ProtectAera", &SRawModuleProjectState::bProtectOpened, false},
};

} // namespace

QString RawModuleProjectFolder(const QString &dataFolderPath)
{
    return IProject::DataFilePath(dataFolderPath, QStringLiteral("RawModule"));
}

QString CRawModule::GetProjectIniPath(const QString &folder)
{
    return folder + QStringLiteral("/RawModule.ini");
}

ERawModuleProjectRead RawModuleReadProjectState(const QString &iniPath, SRawModuleProjectState &state,
                                                QString *problem)
{
    const auto refuse = [problem](const QString &cause) {
        if (problem)
            *problem = cause;
        return ERawModuleProjectRead::eDamaged;
    };
    if (iniPath.isEmpty() || !QFileInfo(iniPath).isFile())
        return ERawModuleProjectRead::eMissing;
    QSettings ini(iniPath, GuardedIniFormat());
    if (ini.status() != QSettings::NoError)
        return refuse(GuardedIniProblem().isEmpty() ? QStringLiteral("format") : GuardedIniProblem());

    const int problemsBefore = int(IProject::LoadProblems().size());
    const auto unusableKey = [&] { return int(IProject::LoadProblems().size()) != problemsBefore; };
    const CProjectKeys keys(ini);
    SRawModuleProjectState read;
    read.iVersionMajor = keys.Int(QStringLiteral("VersionMajor"), -1);
    read.iVersionMinor = keys.Int(QStringLiteral("VersionMinor"), -1);
    if (unusableKey())
        return refuse(QStringLiteral("version"));
    rawProjectLog(QStringLiteral("CRawModule::LoadProject() -> Found data version  V%1.%2")
                      .arg(read.iVersionMajor)
                      .arg(read.iVersionMinor));
    // The minor version is not looked at: a later 1.x is read as far as its keys go.
    if (read.iVersionMajor != 1)
        return ERawModuleProjectRead::eOtherVersion;

    for (const SRawProjectSection &section : kRawProjectSections) {
        ini.beginGroup(QLatin1String(section.group));
        read.*section.opened = keys.Bool(kRawProjectOpened, section.fallback);
        if (section.opened == &SRawModuleProjectState::bProtectOpened)
            read.protect.Load(ini);
        ini.endGroup();
    }
    if (unusableKey())
        return refuse(QStringLiteral("values"));
    state = read;
    return ERawModuleProjectRead::eRead;
}

bool RawModuleWriteProjectState(const QString &folder, const SRawModuleProjectState &state, QString *failedPath)
{
    const QString writing = folder + QLatin1Char('/') + kRawProjectWritingName;
    const auto fail = [&](const QString &path) {
        QFile::remove(writing);
        if (failedPath)
            *failedPath = path;
        return false;
    };
    if (folder.isEmpty())
        return fail(folder);
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
        return fail(folder);
    if (!QFileInfo(folder).isDir())
        return fail(folder);

    QFile::remove(writing);
    {
        QSettings ini(writing, QSettings::IniFormat);
        ini.clear();
        ini.setValue(QStringLiteral("VersionMajor"), state.iVersionMajor);
        ini.setValue(QStringLiteral("VersionMinor"), state.iVersionMinor);
        rawProjectLog(QStringLiteral("CRawModule::SaveProject() -> Saving data version  V%1.%2")
                          .arg(state.iVersionMajor)
                          .arg(state.iVersionMinor));
        for (const SRawProjectSection &section : kRawProjectSections) {
            ini.beginGroup(QLatin1String(section.group));
            ini.setValue(kRawProjectOpened, state.*section.opened);
            if (section.opened == &SRawModuleProjectState::bProtectOpened)
                state.protect.Save(ini);
            ini.endGroup();
        }
        ini.sync();
        if (ini.status() != QSettings::NoError || !QFileInfo(writing).isFile())
            return fail(CRawModule::GetProjectIniPath(folder));
    }

    // The folder keeps nothing of the module but the new file.
    const QString target = CRawModule::GetProjectIniPath(folder);
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        if (name != QFileInfo(target).fileName())
            QFile::remove(dir.filePath(name));
    // One step that replaces the old file: there is always either the old or the new one.
    if (std::rename(QFile::encodeName(writing).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(target);
    return true;
}

// ---- The participant ----------------------------------------------------------------------

void CRawModule::SaveProject(QSettings *, QString dataFolderPath)
{
    rawProjectLog(QStringLiteral("CRawModule::SaveProject() -> ") + dataFolderPath);
    try {
        SRawModuleProjectState state;
        state.bOptionsOpened = m_pOptionsAera->IsExpanded();
        state.bHistogramOpened = m_pHistogramAera->IsExpanded();
        state.bInformationOpened = m_pInformationAera->IsExpanded();
        state.bProtectOpened = m_pProtectAera->IsExpanded();
        state.protect = m_pProtectAera->Settings();
        QString failedPath;
        if (!RawModuleWriteProjectState(RawModuleProjectFolder(dataFolderPath), state, &failedPath)) {
            rawProjectLog(QStringLiteral("CRawModule::SaveProject() -> Failed: ") + failedPath);
            IProject::ReportSaveFailure(tr("Der Zustand des RAW-Moduls konnte nicht geschrieben werden: %1")
                                            .arg(QDir::toNativeSeparators(failedPath.isEmpty() ? dataFolderPath
                                                                                                : failedPath)));
        }
    } catch (const std::exception &error) {
        IProject::ReportSaveFailure(QString::fromUtf8(error.what()));
        GUI::ShowSystemError(error);
    }
}

void CRawModule::LoadProject(QSettings *, QString dataFolderPath)
{
    rawProjectLog(QStringLiteral("CRawModule::LoadProject() -> ") + dataFolderPath);
    try {
        const QString folder = RawModuleProjectFolder(dataFolderPath);
        SRawModuleProjectState state;
        QString problem;
        const ERawModuleProjectRead result =
            RawModuleReadProjectState(folder.isEmpty() ? QString() : GetProjectIniPath(folder), state, &problem);
        if (result == ERawModuleProjectRead::eDamaged) {
            // Nothing of a damaged file is taken: the module stays as it was.
            rawProjectLog(QStringLiteral("CRawModule::LoadProject() -> Refused: ") + problem);
            IProject::ReportLoadProblem(
                tr("Die Datei RawModule.ini ist beschädigt; der Zustand des RAW-Moduls wurde nicht geladen."));
            return;
        }
        Clear();
        if (result != ERawModuleProjectRead::eRead)
            return;
        m_pOptionsAera->SetExpanded(state.bOptionsOpened);
        m_pHistogramAera->SetExpanded(state.bHistogramOpened);
        m_pInformationAera->SetExpanded(state.bInformationOpened);
        m_pProtectAera->SetExpanded(state.bProtectOpened);
        m_pProtectAera->Settings() = state.protect;
    } catch (const std::exception &error) {
        Clear();
        GUI::ShowSystemError(error);
    }
}
