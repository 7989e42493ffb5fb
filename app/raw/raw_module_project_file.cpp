// The RAW module's file "RawModule/RawModule.ini" in a project's data folder, and the
// protect settings record it holds. Nothing here needs the dialog.

#include "raw/raw_module_project.h"

#include "pipeline/guarded_ini.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/project_keys.h"
#include "foundation/project_participants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cstdio>

namespace
{

// The name the new file has until it is complete: hidden, so that a save never removes
// it as one of the folder's other files and a crashed save leaves nothing visible.
const QString kRawProjectOpened = QStringLiteral("HDRCollapsible::IsOpened()");

void rawProjectFileLog(const QString &line)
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

QString RawModuleProjectIniPath(const QString &folder)
{
    return folder + QStringLiteral("/RawModule.ini");
}

// ---- The settings record ------------------------------------------------------------------

void CRawModuleProtectAera::SData::Save(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("SData"));
    settings.setValue(QStringLiteral("iType"), iType);
    settings.setValue(QStringLiteral("bShow"), bShow);
    settings.setValue(QStringLiteral("fSoften"), double(fSoften));
    settings.endGroup();
}

bool CRawModuleProtectAera::SData::Load(const QSettings &settings)
{
    const int problemsBefore = int(IProject::LoadProblems().size());
    const CProjectKeys keys(settings);
    SData read;
    read.iType = keys.Int(QStringLiteral("SData/iType"), 0);
    read.bShow = keys.Bool(QStringLiteral("SData/bShow"), false);
    // A missing softening reads as 1.0 (unlike a reset's 0.05); a value from elsewhere is
    // held to 0..1.
    read.fSoften = std::clamp(keys.Float(QStringLiteral("SData/fSoften"), 1.0f), 0.0f, 1.0f);
    if (int(IProject::LoadProblems().size()) != problemsBefore)
        return false;
    *this = read;
    return true;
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
    rawProjectFileLog(QStringLiteral("CRawModule::LoadProject() -> Found data version  V%1.%2")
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

bool RawModuleWriteProjectState(const QString &folder, const SRawModuleProjectState &state, QString *failedPath,
                                QString *cause)
{
    const auto fail = [&](const QString &path, const QString &why) {
        if (failedPath)
            *failedPath = path;
        if (cause)
            *cause = why;
        return false;
    };
    if (folder.isEmpty())
        return fail(folder, QString());
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
        return fail(folder, QString());
    if (!QFileInfo(folder).isDir())
        return fail(folder, QString());

    // Only a whole new file replaces the old one, in one step.
    const QString target = RawModuleProjectIniPath(folder);
    QString why;
    const bool written = Helper::WriteIniFileAtomically(
        target,
        [&](QSettings &ini) {
            ini.setValue(QStringLiteral("VersionMajor"), state.iVersionMajor);
            ini.setValue(QStringLiteral("VersionMinor"), state.iVersionMinor);
            rawProjectFileLog(QStringLiteral("CRawModule::SaveProject() -> Saving data version  V%1.%2")
                                  .arg(state.iVersionMajor)
                                  .arg(state.iVersionMinor));
            for (const SRawProjectSection &section : kRawProjectSections) {
                ini.beginGroup(QLatin1String(section.group));
                ini.setValue(kRawProjectOpened, state.*section.opened);
                if (section.opened == &SRawModuleProjectState::bProtectOpened)
                    state.protect.Save(ini);
                ini.endGroup();
            }
        },
        &why);
    if (!written)
        return fail(target, why);

    // The folder keeps nothing of the module but the new file.
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        if (name != QFileInfo(target).fileName())
            QFile::remove(dir.filePath(name));
    return true;
}
