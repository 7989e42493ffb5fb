#include "projects/project_files.h"

#include "foundation/program_version.h"

#include "foundation/project_keys.h"
#include "foundation/project_participants.h"

#include <QSettings>

SProjectPaths ProjectPathsFor(const QString &projectPath)
{
    SProjectPaths paths;
    paths.projectFile = QString(projectPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = paths.projectFile.lastIndexOf(QLatin1Char('/'));
    paths.folder = slash >= 0 ? paths.projectFile.left(slash) : QString();
    const QString fileName = paths.projectFile.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    paths.name = dot >= 0 ? fileName.left(dot) : fileName;
    paths.oldFormat = paths.projectFile.contains(QLatin1String(kOldProjectExtension));
    const QString folderPart = slash >= 0 ? paths.folder + QLatin1Char('/') : QString();
    paths.dataFolder =
        folderPart + paths.name + QLatin1String(paths.oldFormat ? kOldProjectDataExtension : kProjectDataExtension);
    return paths;
}

SProjectHeader CurrentProjectHeader()
{
    SProjectHeader header;
    header.versionMajor = kProgramVersionMajor;
    header.versionMinor = kProgramVersionMinor;
    header.versionBuild = kProgramVersionBuild;
    return header;
}

void WriteProjectHeader(QSettings &settings, const SProjectHeader &header)
{
    settings.setValue(QStringLiteral("Version"), header.version);
    settings.setValue(QStringLiteral("VersionMajor"), header.versionMajor);
    settings.setValue(QStringLiteral("VersionMinor"), header.versionMinor);
    settings.setValue(QStringLiteral("VersionBuild"), header.versionBuild);
    settings.setValue(QStringLiteral("PostProcessing"), header.postProcessing);
    settings.setValue(QStringLiteral("SaveMode"), header.saveMode);
    settings.setValue(QStringLiteral("IsActualProjectUndo"), header.isActualProjectUndo);
    settings.setValue(QStringLiteral("VideoIsLoaded"), header.videoIsLoaded);
    settings.setValue(QStringLiteral("VideoFilePath"), header.videoFilePath);
    settings.setValue(QStringLiteral("VideoFrameNr"), header.videoFrameNr);
    settings.setValue(QStringLiteral("VideoDuration"), header.videoDuration);
}

SProjectHeader ReadProjectHeader(const QSettings &settings)
{
    const CProjectKeys keys(settings);
    SProjectHeader header;
    // An unreadable version is not guessed: CheckProjectCompatibility refuses it.
    header.version =
        keys.Has(QStringLiteral("Version")) ? keys.Int(QStringLiteral("Version"), kProjectFormatVersion + 1) : 0;
    header.versionMajor = keys.Int(QStringLiteral("VersionMajor"), 0);
    header.versionMinor = keys.Int(QStringLiteral("VersionMinor"), 0);
    header.versionBuild = keys.Int(QStringLiteral("VersionBuild"), 0);
    header.postProcessing = keys.Bool(QStringLiteral("PostProcessing"), false);
    // Stored data does not carry its packing mode: a mode that cannot be read leaves it
    // unreadable (kUnknownSaveMode), where a guess would hand on wrong pixels as good.
    const qsizetype problemsBefore = IProject::LoadProblems().size();
    header.saveMode = keys.Int(QStringLiteral("SaveMode"), kProjectDefaultSaveMode);
    if (IProject::LoadProblems().size() != problemsBefore) {
        header.saveMode = kUnknownSaveMode;
    } else if (!IsKnownPackMode(header.saveMode)) {
        IProject::ReportLoadProblem(CProjectKeys::InvalidText(QStringLiteral("SaveMode")));
        header.saveMode = kUnknownSaveMode;
    }
    header.videoIsLoaded = keys.Bool(QStringLiteral("VideoIsLoaded"), false);
    header.videoFilePath = keys.String(QStringLiteral("VideoFilePath"));
    header.videoFrameNr = keys.Int(QStringLiteral("VideoFrameNr"), 0, CProjectKeys::Optional, 0);
    header.videoDuration = keys.Float(QStringLiteral("VideoDuration"), 1.0f, CProjectKeys::Optional, 0.0f);
    return header;
}

int64_t ComposedProgramVersion(int major, int minor, int build)
{
    return int64_t(major) * 10000000 + int64_t(minor) * 100000 + int64_t(build);
}

EProjectCompatibility CheckProjectCompatibility(const SProjectHeader &header)
{
    if (header.version > kProjectFormatVersion)
        return EProjectCompatibility::FormatTooNew;
    if (ComposedProgramVersion(header.versionMajor, header.versionMinor, header.versionBuild) > kProjectProgramVersion)
        return EProjectCompatibility::ProgramTooNew;
    return EProjectCompatibility::Compatible;
}

bool IsKnownPackMode(int mode)
{
    return (mode & ~31) == 0 && !((mode & 16) && (mode & 12));
}
