/*
 * Derives a project's folder and file names from its path, writes and reads the header keys of the
 * project file, and decides whether a project may be opened. Two independent checks stand before
 * loading: the version keys are compared with this program's, and the stamp and packing mode in
 * the header are compared with those in the data folder's stamp file. Reading a header or a stamp
 * file does not itself refuse a project; damaged values are turned into marker values that the
 * checks, or the unpacking, then reject.
 */
#include "projects/project_files.h"

#include "foundation/program_version.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/project_keys.h"
#include "foundation/project_participants.h"

#include "pipeline/guarded_ini.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace
{

// A stamp file is a few dozen bytes; anything much larger is not one of ours.
constexpr qint64 kMaxDataFolderStampBytes = 4096;

// The context given here has to equal the one in the QT_TRANSLATE_NOOP marks around the texts
// below; with another one the lookup finds no translation and the German source text is shown.
QString ProjectFilesText(const char *text)
{
    return QCoreApplication::translate("ProjectFiles", text);
}

} // namespace

// Works on the text alone and does not look at the disk. "C:\work\a.b.quillmereProject" gives the
// folder "C:/work" and the name "a.b", as only the last dot ends the name.
SProjectPaths ProjectPathsFor(const QString &projectPath)
{
    SProjectPaths paths;
    paths.projectFile = QString(projectPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = paths.projectFile.lastIndexOf(QLatin1Char('/'));
    paths.folder = slash >= 0 ? paths.projectFile.left(slash) : QString();
    // Without a slash the index is -1, so this takes the text from 0, which is the whole of it.
    const QString fileName = paths.projectFile.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    paths.name = dot >= 0 ? fileName.left(dot) : fileName;
    paths.oldFormat = paths.projectFile.contains(QLatin1String(kOldProjectExtension));
    // Tests the slash and not the folder text: for a file directly under "/" the folder is empty,
    // yet the data folder must keep its leading "/". A bare file name gets a relative data folder.
    const QString folderPart = slash >= 0 ? paths.folder + QLatin1Char('/') : QString();
    paths.dataFolder =
        folderPart + paths.name + QLatin1String(paths.oldFormat ? kOldProjectDataExtension : kProjectDataExtension);
    return paths;
}

// Sets only the program version; the format version and the rest keep the defaults of the struct,
// and the stamp stays empty until the caller fills it in.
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
    // An empty stamp writes no key, so the project reads back as one without a stamp.
    if (!header.saveStamp.isEmpty())
        settings.setValue(QStringLiteral("SaveStamp"), header.saveStamp);
}

// A missing "Version" gives 0, which passes the compatibility check, while an unreadable one gives
// 201, one above the accepted format.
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
    // Records only that the key is there, even if its value turns out unusable, so that
    // ProjectDataFolderProblem can tell a missing mode from a damaged one.
    header.hasSaveMode = keys.Has(QStringLiteral("SaveMode"));
    header.saveMode = keys.Int(QStringLiteral("SaveMode"), kProjectDefaultSaveMode);
    // A grown problem list is the sign that Int could not read the value. A number that reads well
    // but is no known mode has not been reported yet, so the other branch does that itself.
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
    header.saveStamp = keys.String(QStringLiteral("SaveStamp"));
    return header;
}

bool IsProjectSaveStamp(const QString &stamp)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-z]{1,16}$"));
    return pattern.match(stamp).hasMatch();
}

// Has three outcomes: no file (present is false), a file that cannot be used (present is true,
// stamp empty), and a good one. Stamp and mode are set together at the end, so a stamp that is not
// empty comes with a known mode.
SDataFolderStamp ReadDataFolderStamp(const QString &dataFolder)
{
    SDataFolderStamp result;
    const QString path = IProject::DataFilePath(dataFolder, QLatin1String(kDataFolderStampFile));
    const QFileInfo file(path);
    // A link that leads out of the folder is there, but is not the folder's own record.
    result.present = path.isEmpty() || file.exists() || file.isSymLink();
    // A missing file leaves here with present false; a folder of that name or an oversized file
    // leaves with present true and counts as damaged.
    if (path.isEmpty() || !file.isFile() || file.size() > kMaxDataFolderStampBytes)
        return result;
    // Read past the settings library, whose cache of parsed files can take a stamp file
    // that a save has just replaced by one of the same size for the one before.
    QSettings::SettingsMap keys;
    QStringList damage;
    if (!ReadGuardedIniKeys(path, keys, damage) || !damage.isEmpty())
        return result;
    bool modeRead = false;
    const int mode = keys.value(QStringLiteral("SaveMode")).toInt(&modeRead);
    const QString stamp = keys.value(QStringLiteral("SaveStamp")).toString();
    // A missing "SaveMode" also ends here, since toInt reports failure for an absent value.
    if (!modeRead || !IsKnownPackMode(mode) || !IsProjectSaveStamp(stamp))
        return result;
    result.stamp = stamp;
    result.saveMode = mode;
    return result;
}

// Both keys go into one file in one write, because the reader accepts neither without the other.
bool WriteDataFolderStamp(const QString &dataFolder, const QString &stamp, int saveMode, QString *cause)
{
    return Helper::WriteIniFileAtomically(
        dataFolder + QLatin1Char('/') + QLatin1String(kDataFolderStampFile),
        [&](QSettings &settings) {
            settings.setValue(QStringLiteral("SaveStamp"), stamp);
            settings.setValue(QStringLiteral("SaveMode"), saveMode);
        },
        cause);
}

// A stamp on one side only is refused, in either direction; only when both sides lack one does the
// project pass as an older one.
QString ProjectDataFolderProblem(const SProjectHeader &header, const QString &dataFolder)
{
    const SDataFolderStamp data = ReadDataFolderStamp(dataFolder);
    if (header.saveStamp.isEmpty() && !data.present)
        return QString();
    // The test for an empty stamp is needed besides the comparison: a header without a stamp and a
    // damaged stamp file would otherwise both be empty and count as equal.
    if (data.stamp.isEmpty() || data.stamp != header.saveStamp)
        return ProjectFilesText(QT_TRANSLATE_NOOP("ProjectFiles",
                                                  "Die Projektdatei und der Datenordner %1 gehören nicht zur selben "
                                                  "Speicherung; die Daten des Ordners würden zu falschen Bildern "
                                                  "gelesen."))
            .arg(QDir::toNativeSeparators(dataFolder));
    // The stored image data does not say how it was packed; read with another mode it
    // gives an image all the same, of wrong pixels. An unreadable mode is reported with
    // the project's other damaged keys.
    if (!header.hasSaveMode)
        return ProjectFilesText(QT_TRANSLATE_NOOP("ProjectFiles",
                                                  "Der Projektdatei fehlt der Packmodus (SaveMode) ihrer Bilddaten; "
                                                  "diese wurden mit dem Packmodus %1 gespeichert und würden mit einem "
                                                  "anderen zu falschen Pixeln gelesen."))
            .arg(data.saveMode);
    // From here on the stamps match, so data.saveMode is a known mode and can be compared and
    // shown.
    if (header.saveMode != kUnknownSaveMode && header.saveMode != data.saveMode)
        return ProjectFilesText(QT_TRANSLATE_NOOP("ProjectFiles", "Die Projektdatei nennt den Packmodus %1, ihre "
                                                                  "Bilddaten wurden aber mit dem Packmodus %2 "
                                                                  "gespeichert."))
            .arg(header.saveMode)
            .arg(data.saveMode);
    return QString();
}

// Version 7, 23, 3822 gives 70000000 + 2300000 + 3822 = 72303822, the value of
// kProjectProgramVersion.
int64_t ComposedProgramVersion(int major, int minor, int build)
{
    return int64_t(major) * 10000000 + int64_t(minor) * 100000 + int64_t(build);
}

// Equal versions are accepted, and version keys that are missing count as 0 and pass.
EProjectCompatibility CheckProjectCompatibility(const SProjectHeader &header)
{
    if (header.version > kProjectFormatVersion)
        return EProjectCompatibility::FormatTooNew;
    if (ComposedProgramVersion(header.versionMajor, header.versionMinor, header.versionBuild) > kProjectProgramVersion)
        return EProjectCompatibility::ProgramTooNew;
    return EProjectCompatibility::Compatible;
}

// The first test rejects bits above 16 and with them negative numbers, so kUnknownSaveMode (-1) is
// never known. 3 and 19 (16 + 2 + 1) pass; 20 (16 + 4) and 32 do not.
bool IsKnownPackMode(int mode)
{
    return (mode & ~31) == 0 && !((mode & 16) && (mode & 12));
}
