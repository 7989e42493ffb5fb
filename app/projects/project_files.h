#pragma once
// The project format: a Qt ini file "<name>.quillmereProject" with the header keys below
// and every participant's keys, and beside it the data folder "<name>.quillmeredata" with
// the participants' own files. Projects of the older pair ".velquinProject" and
// ".velquindata" are read as well; projects are always written with the new pair.
//
// Header keys: "Version" (the format, 200), "VersionMajor", "VersionMinor",
// "VersionBuild" (the program that wrote it), "PostProcessing" (the work was in the
// post-processing stage), "SaveMode" (the packing mode of the stored exposure data),
// "IsActualProjectUndo", "VideoIsLoaded", "VideoFilePath", "VideoFrameNr",
// "VideoDuration" (a single-precision float in the settings library's variant form) and
// "SaveStamp".
//
// "SaveStamp" ties the project file to the data folder written with it: the data folder
// holds the same stamp in "savestamp.ini", with the packing mode its image data was
// written with. Projects saved before the stamp existed have neither and open as they
// always did; a project whose file and data folder name different stamps is refused, as
// its keys would be read with another save's pieces (see project_save_transaction.h for
// how a save keeps the two matching).

#include <QCoreApplication>
#include <QString>

#include <cstdint>

class QSettings;

// The version of the format this program writes; files of a higher one are refused.
constexpr int kProjectFormatVersion = 200;
// Major x 10,000,000 + minor x 100,000 + build of this program; projects of a later
// program are refused.
constexpr int64_t kProjectProgramVersion = 72303822;
// The packing mode that a project without "SaveMode" was written with.
constexpr int kProjectDefaultSaveMode = 3;
// A "SaveMode" that cannot be read: no packing mode unpacks with it, so the stored image
// data is refused rather than read as the wrong pixels.
constexpr int kUnknownSaveMode = -1;

inline constexpr char kOldProjectExtension[] = ".velquinProject";
inline constexpr char kOldProjectDataExtension[] = ".velquindata";

struct SProjectPaths {
    QString projectFile; // as given, "/" as separator
    QString folder;      // the text before the last "/"
    QString name;        // the file name up to its last "."
    QString dataFolder;  // folder + "/" + name + the data folder extension
    bool oldFormat = false;
};

// The data folder's record of the save that wrote it.
inline constexpr char kDataFolderStampFile[] = "savestamp.ini";

// The paths of the project at `projectPath` ("\" taken as "/"). A path that contains
// ".velquinProject" has the old data folder extension.
SProjectPaths ProjectPathsFor(const QString &projectPath);

struct SProjectHeader {
    int version = kProjectFormatVersion;
    int versionMajor = 0;
    int versionMinor = 0;
    int versionBuild = 0;
    bool postProcessing = false;
    int saveMode = kProjectDefaultSaveMode;
    bool hasSaveMode = false; // the key was there
    bool isActualProjectUndo = false;
    bool videoIsLoaded = false;
    QString videoFilePath;
    int videoFrameNr = 0;
    float videoDuration = 1.0f;
    QString saveStamp; // empty: written before stamps, or by the older program
};

// This program's header for a project being written (version keys of this program).
SProjectHeader CurrentProjectHeader();
void WriteProjectHeader(QSettings &settings, const SProjectHeader &header);
// Missing keys read as the format says (versions 0, "SaveMode" 3, video duration 1);
// unusable values are reported as problems of the project and read as missing, except an
// unusable "SaveMode", which reads as kUnknownSaveMode.
SProjectHeader ReadProjectHeader(const QSettings &settings);

// A stamp as this program makes them: a few lowercase letters and digits, so that it can
// stand in a file name.
bool IsProjectSaveStamp(const QString &stamp);

struct SDataFolderStamp {
    bool present = false; // the folder has a stamp file
    QString stamp;        // empty when the file is damaged
    int saveMode = kUnknownSaveMode;
};
SDataFolderStamp ReadDataFolderStamp(const QString &dataFolder);
// False, with the system's text in *cause, when the file could not be written whole.
bool WriteDataFolderStamp(const QString &dataFolder, const QString &stamp, int saveMode, QString *cause = nullptr);

// Why the data folder does not hold the data the project file was saved with; empty when
// it does, or when neither carries a stamp (an older project).
QString ProjectDataFolderProblem(const SProjectHeader &header, const QString &dataFolder);

enum class EProjectCompatibility {
    Compatible,
    FormatTooNew,  // "Version" above 200, or not a number
    ProgramTooNew, // written by a later program
};
EProjectCompatibility CheckProjectCompatibility(const SProjectHeader &header);

// In 64 bits, so that no version key can wrap it into an accepted one.
int64_t ComposedProgramVersion(int major, int minor, int build);

// A mode word the packing filter knows (bits 1, 2, 4, 8 and 16, 16 not with 4 or 8).
bool IsKnownPackMode(int mode);
