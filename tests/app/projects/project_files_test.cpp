// The project format's pieces: where a project's files lie, its header keys and the
// versions it is refused for, the folder operations, which never follow a link, and the
// save that replaces a project only once the new one is complete.

#include "projects/project_files.h"
#include "projects/project_folders.h"
#include "projects/project_save_transaction.h"

#include "foundation/project_participants.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace project_files_test {

// Makes missing parent folders first, so tests can name deep paths directly. It replaces an
// existing file's content. A failed ASSERT ends only this helper, not the test that called it.
void WriteText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The marker text keeps a missing file apart from an empty one, so a comparison with the expected
// content fails either way.
QByteArray ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below the folder, relative to it, links included.
QStringList Tree(const QString &folder)
{
    QStringList entries;
    const QDir base(QFileInfo(folder).absoluteFilePath());
    // Hidden and System bring in dot files and broken links. Without FollowSymlinks a link to a
    // folder is listed as one entry and not entered, so what lies behind it never appears in the
    // list.
    QDirIterator it(base.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << base.relativeFilePath(it.next());
    // The iterator's order depends on the file system. The sort is case-sensitive, capitals first,
    // which is why "trip.quillmereProject" stands before "trip.quillmeredata" in the expected
    // lists.
    entries.sort();
    return entries;
}

// Only a known project ending is cut off: "trip.v2" keeps its inner dot, and the dot in the folder
// "/w.d" is not mistaken for an ending. A name without an ending is treated as a new project. The
// paths need not exist.
TEST(ProjectFiles, PathsOfANewAndAnOldProject)
{
    const struct {
        const char *path;
        const char *folder, *name, *dataFolder;
        bool old;
    } cases[] = {
        {"/w/trip.quillmereProject", "/w", "trip", "/w/trip.quillmeredata", false},
        {"C:\\w\\trip.v2.quillmereProject", "C:/w", "trip.v2", "C:/w/trip.v2.quillmeredata", false},
        {"/w/old.velquinProject", "/w", "old", "/w/old.velquindata", true},
        {"/w.d/plain", "/w.d", "plain", "/w.d/plain.quillmeredata", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const SProjectPaths paths = ProjectPathsFor(QString::fromLatin1(c.path));
        EXPECT_EQ(paths.folder, QLatin1String(c.folder));
        EXPECT_EQ(paths.name, QLatin1String(c.name));
        EXPECT_EQ(paths.dataFolder, QLatin1String(c.dataFolder));
        EXPECT_EQ(paths.oldFormat, c.old);
    }
}

// First a full header goes out and comes back, then a table of damaged, older and newer headers is
// read. Two results are kept apart: compatibility decides whether a project is refused, while
// unreadable keys are reported as problems and replaced by fallback values.
TEST(ProjectFiles, HeaderIsWrittenAndReadBackAndVersionsDecide)
{
    {
        // The block ends the life of the settings object, whose destructor writes pending keys to
        // the file before it is opened again below.
        QSettings settings(QStringLiteral("header.ini"), QSettings::IniFormat);
        SProjectHeader header = CurrentProjectHeader();
        header.postProcessing = true;
        header.saveMode = 19;
        header.videoIsLoaded = true;
        // The comma matters: an unquoted comma in an INI value separates list entries, and the
        // path must come back as one string.
        header.videoFilePath = QStringLiteral("/v/clip, one.mp4");
        header.videoFrameNr = 12;
        // 2.75 has an exact binary form, so the comparison after reading can be an exact one.
        header.videoDuration = 2.75f;
        WriteProjectHeader(settings, header);
    }
    const QSettings written(QStringLiteral("header.ini"), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Version")).toInt(), 200);
    // The three parts are packed into one decimal number: 7 x 10,000,000 + 23 x 100,000 + 3822 =
    // 72,303,822. Comparing versions is then a single number comparison.
    EXPECT_EQ(ComposedProgramVersion(written.value(QStringLiteral("VersionMajor")).toInt(),
                                     written.value(QStringLiteral("VersionMinor")).toInt(),
                                     written.value(QStringLiteral("VersionBuild")).toInt()),
              72303822);
    EXPECT_EQ(written.value(QStringLiteral("VideoDuration")).typeId(), QMetaType::Float) << "single precision";
    // The problem list is shared by the whole program, so it is cleared before a read; otherwise
    // problems of earlier reads would be counted here.
    IProject::ClearProblems();
    const SProjectHeader back = ReadProjectHeader(written);
    EXPECT_TRUE(IProject::LoadProblems().isEmpty()) << IProject::LoadProblems().join('\n').toStdString();
    EXPECT_TRUE(back.postProcessing);
    EXPECT_EQ(back.saveMode, 19);
    EXPECT_EQ(back.videoFilePath, QStringLiteral("/v/clip, one.mp4"));
    EXPECT_EQ(back.videoFrameNr, 12);
    EXPECT_EQ(back.videoDuration, 2.75f);
    EXPECT_EQ(CheckProjectCompatibility(back), EProjectCompatibility::Compatible);

    using C = EProjectCompatibility;
    const struct {
        const char *name;
        QVariantMap keys;
        C expected;
        // 3 is what a header without the key reads as; a value that is present but unusable gives
        // kUnknownSaveMode instead.
        int saveMode;
        // One for each unreadable key: a frame number and a duration of text make two. An absent
        // key is no problem, and neither is a readable version that is too new.
        int problems;
    } cases[] = {
        {"no keys at all", {}, C::Compatible, 3, 0},
        {"format 201", {{"Version", 201}, {"VersionMajor", 1}}, C::FormatTooNew, 3, 0},
        {"format unreadable", {{"Version", "two hundred"}}, C::FormatTooNew, 3, 1},
        {"build 3823",
         {{"Version", 200}, {"VersionMajor", 7}, {"VersionMinor", 23}, {"VersionBuild", 3823}},
         C::ProgramTooNew,
         3,
         0},
        {"minor 24", {{"VersionMajor", 7}, {"VersionMinor", 24}}, C::ProgramTooNew, 3, 0},
        // 300 x 10,000,000 wraps a 32-bit sum into the negative: still refused.
        {"major 300", {{"VersionMajor", 300}}, C::ProgramTooNew, 3, 0},
        {"older program", {{"VersionMajor", 6}, {"VersionMinor", 99}, {"VersionBuild", 99999}}, C::Compatible, 3, 0},
        {"mode 8", {{"SaveMode", 8}}, C::Compatible, 8, 0},
        {"mode with an unknown bit", {{"SaveMode", 64}}, C::Compatible, kUnknownSaveMode, 1},
        {"exact mode with a lossy one", {{"SaveMode", 16 | 4}}, C::Compatible, kUnknownSaveMode, 1},
        {"mode of text", {{"SaveMode", "exact"}}, C::Compatible, kUnknownSaveMode, 1},
        {"video frame of text", {{"VideoFrameNr", "first"}, {"VideoDuration", "long"}}, C::Compatible, 3, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Setting values merges into an existing file, so without this the "Version" of one case
        // would still be there in the next.
        QFile::remove(QStringLiteral("case.ini"));
        {
            QSettings settings(QStringLiteral("case.ini"), QSettings::IniFormat);
            for (auto it = c.keys.cbegin(); it != c.keys.cend(); ++it)
                settings.setValue(it.key(), it.value());
        }
        IProject::ClearProblems();
        // Reads through a fresh settings object, after the block above has written its keys out.
        const SProjectHeader header = ReadProjectHeader(QSettings(QStringLiteral("case.ini"), QSettings::IniFormat));
        EXPECT_EQ(CheckProjectCompatibility(header), c.expected);
        EXPECT_EQ(header.saveMode, c.saveMode);
        EXPECT_EQ(IProject::LoadProblems().size(), c.problems) << IProject::LoadProblems().join('\n').toStdString();
        // No case holds usable video keys: their defaults.
        EXPECT_EQ(header.videoFrameNr, 0);
        EXPECT_EQ(header.videoDuration, 1.0f);
    }
}

// "outside" is the witness: links in the source lead to it, and its file must survive each copy
// and removal. The steps build on one another, so their order matters.
TEST(ProjectFolders, CopyAndRemoveNeverFollowALink)
{
    WriteText(QStringLiteral("outside/precious.txt"), "keep me");
    WriteText(QStringLiteral("src/a.txt"), "a");
    WriteText(QStringLiteral("src/.hidden"), "h");
    WriteText(QStringLiteral("src/sub/b.txt"), "b");
    // The target is absolute because a relative one would be resolved from the link's own folder,
    // "src", and not from the working directory.
    ASSERT_TRUE(
        QFile::link(QDir::current().absoluteFilePath(QStringLiteral("outside")), QStringLiteral("src/linked folder")));
    ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath(QStringLiteral("outside/precious.txt")),
                            QStringLiteral("src/linked file")));

    // Into a missing destination, links left out.
    EXPECT_TRUE(CopyProjectFolder(QStringLiteral("src"), QStringLiteral("dst/deep"), true));
    EXPECT_EQ(Tree(QStringLiteral("dst/deep")), (QStringList{".hidden", "a.txt", "sub", "sub/b.txt"}));
    // Without overwrite an existing file stays.
    WriteText(QStringLiteral("dst/deep/a.txt"), "changed");
    // Leaving an existing file alone is no failure: the copy still reports success.
    EXPECT_TRUE(CopyProjectFolder(QStringLiteral("src"), QStringLiteral("dst/deep"), false));
    EXPECT_EQ(ReadText(QStringLiteral("dst/deep/a.txt")), "changed");
    EXPECT_TRUE(CopyProjectFolder(QStringLiteral("src"), QStringLiteral("dst/deep"), true));
    EXPECT_EQ(ReadText(QStringLiteral("dst/deep/a.txt")), "a");
    // A missing source fails, whereas removing a missing folder, at the end of this test, counts
    // as done.
    EXPECT_FALSE(CopyProjectFolder(QStringLiteral("missing"), QStringLiteral("dst/other"), true));

    // Loose files go, subfolders and what a link leads to stay.
    EXPECT_TRUE(RemoveFilesInProjectFolder(QStringLiteral("src")));
    EXPECT_EQ(Tree(QStringLiteral("src")), (QStringList{"sub", "sub/b.txt"}));
    EXPECT_EQ(ReadText(QStringLiteral("outside/precious.txt")), "keep me");

    // A folder with a link inside, and a link standing for a folder: the links go.
    ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath(QStringLiteral("outside")), QStringLiteral("src/l")));
    ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath(QStringLiteral("outside")), QStringLiteral("alias")));
    // Emptying a folder through a link is refused, since the files would be those of "outside".
    // Removing the link itself, in the next line, is allowed.
    EXPECT_FALSE(RemoveFilesInProjectFolder(QStringLiteral("alias")));
    EXPECT_TRUE(RemoveProjectFolder(QStringLiteral("alias")));
    EXPECT_TRUE(RemoveProjectFolder(QStringLiteral("src")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("src")));
    // Asks about the link itself. An existence check would follow it to "outside", which is still
    // there, and so could not show whether the link is gone.
    EXPECT_FALSE(QFileInfo(QStringLiteral("alias")).isSymLink());
    EXPECT_EQ(ReadText(QStringLiteral("outside/precious.txt")), "keep me");
    EXPECT_TRUE(RemoveProjectFolder(QStringLiteral("missing")));
    EXPECT_TRUE(RemoveFilesInProjectFolder(QStringLiteral("missing")));
}

// Runs a save in the order the transaction needs: Begin, then the project file and the data files
// at the places it hands out, then Commit. Until Commit, the project's own names still belong to
// the earlier save.
class ProjectSaveTransaction : public ::testing::Test
{
protected:
    // A complete project with one key and one file of the data folder.
    bool Save(const QString &project, const QByteArray &content, bool commit = true)
    {
        // Leaving this function without Commit is how the tests abandon a save: the transaction's
        // destructor then has to clear away what was begun. False therefore means a failed Begin,
        // a failed Commit or a save given up on purpose.
        CProjectSaveTransaction save(project);
        if (!save.Begin(kProjectDefaultSaveMode))
            return false;
        {
            // The settings object must be gone before Commit, so that its keys are in the file
            // when that file takes the project's place.
            QSettings settings(save.ProjectFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Content"), QString::fromLatin1(content));
            // The same stamp ties the project file to its data folder; the check of mismatched
            // saves further down relies on this pair.
            settings.setValue(QStringLiteral("SaveStamp"), save.Stamp());
        }
        // Goes into the folder the transaction names, not into the final data folder, which may
        // still hold the earlier save.
        WriteText(save.DataFolder() + QStringLiteral("/data.dat"), content);
        return commit && save.Commit();
    }
    static QString Content(const QString &project)
    {
        return QSettings(project, QSettings::IniFormat).value(QStringLiteral("Content")).toString();
    }
};

// Takes one project through a first save, an abandoned one and a replacing one, and then saves
// under an old project's name. The tree is compared as well as the contents, because a leftover
// temporary file or folder would show only there.
TEST_F(ProjectSaveTransaction, ANewProjectReplacesTheOldOneOnlyWhenComplete)
{
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/trip.quillmereProject"));
    ASSERT_TRUE(Save(project, "first"));
    EXPECT_EQ(Content(project), QStringLiteral("first"));
    // The helper does not write savestamp.ini; it comes from the transaction.
    EXPECT_EQ(Tree(QStringLiteral("work")),
              (QStringList{"trip.quillmereProject", "trip.quillmeredata", "trip.quillmeredata/data.dat",
                           "trip.quillmeredata/savestamp.ini"}));

    // Abandoned before the swap: the old pair stays, nothing temporary is left.
    ASSERT_FALSE(Save(project, "abandoned", false));
    EXPECT_EQ(Content(project), QStringLiteral("first"));
    EXPECT_EQ(ReadText(QStringLiteral("work/trip.quillmeredata/data.dat")), "first");
    // The same four entries as after the first save; hidden ones would be counted too.
    EXPECT_EQ(Tree(QStringLiteral("work")).size(), 4);

    // Replaced: the old data folder's files are gone with it.
    WriteText(QStringLiteral("work/trip.quillmeredata/stale.dat"), "old");
    ASSERT_TRUE(Save(project, "second"));
    EXPECT_EQ(Content(project), QStringLiteral("second"));
    EXPECT_EQ(Tree(QStringLiteral("work")),
              (QStringList{"trip.quillmereProject", "trip.quillmeredata", "trip.quillmeredata/data.dat",
                           "trip.quillmeredata/savestamp.ini"}));
    EXPECT_EQ(ReadText(QStringLiteral("work/trip.quillmeredata/data.dat")), "second");

    // An old project's name is saved as the new pair beside it.
    ASSERT_TRUE(Save(QDir::current().absoluteFilePath(QStringLiteral("work/trip.velquinProject")), "old"));
    // The file with the old ending is made by this save, yet no data folder with the old ending
    // goes with it.
    EXPECT_TRUE(QFileInfo(QStringLiteral("work/trip.velquinProject")).isFile());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("work/trip.velquindata")));
}

// Loose files in the data folder belong to the save and are replaced; subfolders may hold the
// user's own things and move on to the new folder with their content, links and modes. The folder
// is prepared with one example of each before the saves.
TEST_F(ProjectSaveTransaction, TheSubfoldersOfTheDataFolderAreKeptAndItsLooseFilesGo)
{
    const QString project = QDir::current().absoluteFilePath(QStringLiteral("work/trip.quillmereProject"));
    ASSERT_TRUE(Save(project, "first"));
    WriteText(QStringLiteral("work/trip.quillmeredata/notes/deep/keep.txt"), "mine");
    WriteText(QStringLiteral("work/trip.quillmeredata/.hidden/h.txt"), "hidden");
    WriteText(QStringLiteral("work/trip.quillmeredata/stale.dat"), "old");
    WriteText(QStringLiteral("outside/precious.txt"), "keep me");
    // A link inside a subfolder stays the link it was; a link in the data folder itself is
    // no subfolder of the project's, and nothing behind it is taken or touched.
    ASSERT_TRUE(QFile::link(QStringLiteral("deep/keep.txt"), QStringLiteral("work/trip.quillmeredata/notes/link")));
    ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath(QStringLiteral("outside")),
                            QStringLiteral("work/trip.quillmeredata/linked")));
    // Modes the user set on the folders, which the new ones keep: a private data folder, a
    // group's subfolder, a read-only subfolder (whose file is kept all the same).
    const auto modeOf = [](const char *folder) {
        // lstat looks at the entry itself and does not follow a link. The mask drops the file type
        // and keeps the permission, set-ID and sticky bits, so the result compares directly with
        // the octal modes below.
        struct stat info = {};
        EXPECT_EQ(::lstat(folder, &info), 0) << folder;
        return info.st_mode & 07777;
    };
    // The 0555 folder is the hard case: without write permission on it, entries cannot be moved
    // out of it or deleted one by one.
    const std::pair<const char *, mode_t> modes[] = {{"work/trip.quillmeredata", 0700},
                                                     {"work/trip.quillmeredata/notes", 0775},
                                                     {"work/trip.quillmeredata/notes/deep", 0555}};
    // chmod sets the bits exactly, while the mode of a newly made folder is cut by the process's
    // umask.
    for (const auto &[folder, mode] : modes)
        ASSERT_EQ(::chmod(folder, mode), 0);
    // Taken after the links and extra files are in place, so the abandoned save is measured
    // against the full preparation.
    const QStringList before = Tree(QStringLiteral("work"));

    // Abandoned: the earlier folder is untouched, nothing of the save is left.
    ASSERT_FALSE(Save(project, "abandoned", false));
    EXPECT_EQ(Tree(QStringLiteral("work")), before);

    ASSERT_TRUE(Save(project, "second"));
    // Gone are stale.dat, a loose file, and "linked", a link directly in the data folder. The link
    // inside "notes" stays.
    EXPECT_EQ(Tree(QStringLiteral("work/trip.quillmeredata")),
              (QStringList{".hidden", ".hidden/h.txt", "data.dat", "notes", "notes/deep", "notes/deep/keep.txt",
                           "notes/link", "savestamp.ini"}));
    EXPECT_EQ(ReadText(QStringLiteral("work/trip.quillmeredata/notes/deep/keep.txt")), "mine");
    // Read through the relative link: this works only if the link and its target both arrived in
    // the new folder in the same arrangement.
    EXPECT_EQ(ReadText(QStringLiteral("work/trip.quillmeredata/notes/link")), "mine");
    EXPECT_EQ(ReadText(QStringLiteral("work/trip.quillmeredata/.hidden/h.txt")), "hidden");
    EXPECT_EQ(ReadText(QStringLiteral("work/trip.quillmeredata/data.dat")), "second");
    // Dropping the link "linked" must not have reached the folder behind it.
    EXPECT_EQ(Tree(QStringLiteral("outside")), QStringList{"precious.txt"});
    for (const auto &[folder, mode] : modes)
        EXPECT_EQ(modeOf(folder), mode) << folder;
    ::chmod("work/trip.quillmeredata/notes/deep", 0755);
    // Only the project's two names: the earlier folder and every hidden step are gone.
    EXPECT_EQ(QDir(QStringLiteral("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"trip.quillmeredata", "trip.quillmereProject"}));
}

// Compares the stamp and mode of a project header with the stamp file in the data folder. Two
// absent stamps are accepted, as older projects have none; a stamp on one side only is a mismatch.
// The mode matters once the stamps agree.
TEST(ProjectFiles, AProjectFileAndADataFolderOfAnotherSaveDoNotGoTogether)
{
    // Parts of the messages shown to the user, matched as substrings: the text around them may
    // change, these words may not.
    const QString mismatch = QStringLiteral("gehören nicht zur selben Speicherung");
    const QString modeMissing = QStringLiteral("fehlt der Packmodus");
    const QString otherMode = QStringLiteral("nennt den Packmodus 3");
    const struct {
        const char *name;
        const char *projectStamp; // nullptr: none
        const char *folderStamp;  // the stamp file's text; nullptr: none
        int saveMode;             // -2: no "SaveMode" key
        QString problem;          // a part of the text; empty: none
    } cases[] = {
        {"an older project: neither has a stamp", nullptr, nullptr, 3, QString()},
        {"one save", "k2x9", "SaveStamp=k2x9\nSaveMode=19\n", 19, QString()},
        {"the data folder of another save", "k2x9", "SaveStamp=p001\nSaveMode=19\n", 19, mismatch},
        {"a stamped file beside an unstamped folder", "k2x9", nullptr, 19, mismatch},
        {"an unstamped file beside a stamped folder", nullptr, "SaveStamp=k2x9\nSaveMode=19\n", 19, mismatch},
        {"a damaged stamp file", "k2x9", "SaveStamp=../../k2x9\nSaveMode=19\n", 19, mismatch},
        {"a stamp file without a mode", "k2x9", "SaveStamp=k2x9\n", 19, mismatch},
        {"the packing mode missing", "k2x9", "SaveStamp=k2x9\nSaveMode=19\n", -2, modeMissing},
        {"another packing mode", "k2x9", "SaveStamp=k2x9\nSaveMode=19\n", 3, otherMode},
        // Reported with the project's other damaged keys.
        {"an unreadable packing mode", "k2x9", "SaveStamp=k2x9\nSaveMode=19\n", kUnknownSaveMode, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder, or the stamp file of one case would serve the
        // next one that has none.
        QDir(QStringLiteral("data")).removeRecursively();
        QDir().mkpath(QStringLiteral("data"));
        if (c.folderStamp)
            WriteText(QStringLiteral("data/savestamp.ini"), c.folderStamp);
        SProjectHeader header;
        header.saveStamp = c.projectStamp ? QString::fromLatin1(c.projectStamp) : QString();
        // The flag is needed because a header without the key still carries the default mode.
        // Without it, the missing mode would be reported as a different one.
        header.hasSaveMode = c.saveMode != -2;
        header.saveMode = c.saveMode == -2 ? kProjectDefaultSaveMode : c.saveMode;
        const QString problem = ProjectDataFolderProblem(header, QStringLiteral("data"));
        if (c.problem.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(c.problem)) << problem.toStdString();
    }
}

// Each obstacle must be noticed by Begin, before anything of an earlier project is touched, and
// FailedPath must name what stood in the way. An intact project in the same folder shows that the
// failed attempts leave their neighbours alone.
TEST_F(ProjectSaveTransaction, WhatCannotBeMadeIsNamedAndTheOldProjectStays)
{
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("blocked"));
    ASSERT_TRUE(Save(folder + QStringLiteral("/kept.quillmereProject"), "kept"));
    WriteText(QStringLiteral("a file"), "not a folder");
    // A plain file on the name the data folder needs; the next line does the reverse, a folder on
    // the name of the project file.
    WriteText(QStringLiteral("blocked/blocked.quillmeredata"), "in the way");
    QDir().mkpath(QStringLiteral("blocked/folder.quillmereProject"));
    const struct {
        QString project;
        QString failed;
    } cases[] = {
        // The project's folder cannot be made below a file.
        {QDir::current().absoluteFilePath(QStringLiteral("a file/p.quillmereProject")),
         QDir::current().absoluteFilePath(QStringLiteral("a file/p.quillmereProject"))},
        // A file where the data folder must go is not replaced.
        {folder + QStringLiteral("/blocked.quillmereProject"), folder + QStringLiteral("/blocked.quillmeredata")},
        {folder + QStringLiteral("/folder.quillmereProject"), folder + QStringLiteral("/folder.quillmereProject")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.project.toStdString());
        CProjectSaveTransaction save(c.project);
        EXPECT_FALSE(save.Begin(kProjectDefaultSaveMode));
        EXPECT_EQ(save.FailedPath(), c.failed);
    }
    EXPECT_EQ(ReadText(QStringLiteral("blocked/blocked.quillmeredata")), "in the way");

    // A data folder the user made read-only is not replaced, as a read-only file is not.
    const QString locked = QDir::current().absoluteFilePath(QStringLiteral("locked/trip.quillmereProject"));
    const QString lockedData = QDir::current().absoluteFilePath(QStringLiteral("locked/trip.quillmeredata"));
    ASSERT_TRUE(Save(locked, "locked"));
    // Only the data folder loses its write permission; the folder around it stays writable, so the
    // refusal has to come from the data folder's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(lockedData).constData(), 0555), 0);
    {
        // The transaction ends with this block, so its cleanup has run before the folder is
        // compared below.
        CProjectSaveTransaction save(locked);
        EXPECT_FALSE(save.Begin(kProjectDefaultSaveMode));
        EXPECT_EQ(save.FailedPath(), lockedData);
        // The cause is the system's own text for EACCES, taken from strerror here as well because
        // it may depend on the locale.
        EXPECT_EQ(save.FailureCause(), QString::fromLocal8Bit(std::strerror(EACCES)));
    }
    ::chmod(QFile::encodeName(lockedData).constData(), 0755);
    EXPECT_EQ(Content(locked), QStringLiteral("locked"));
    // The refused save left no temporary entry beside the project and nothing inside its data
    // folder.
    EXPECT_EQ(Tree(QStringLiteral("locked")),
              (QStringList{"trip.quillmereProject", "trip.quillmeredata", "trip.quillmeredata/data.dat",
                           "trip.quillmeredata/savestamp.ini"}));
    EXPECT_EQ(Content(folder + QStringLiteral("/kept.quillmereProject")), QStringLiteral("kept"));
    // Exactly the two obstacles and the kept project remain, so the attempts that failed in this
    // folder left nothing behind, hidden entries included.
    EXPECT_EQ(Tree(QStringLiteral("blocked")),
              (QStringList{"blocked.quillmeredata", "folder.quillmereProject", "kept.quillmereProject",
                           "kept.quillmeredata", "kept.quillmeredata/data.dat", "kept.quillmeredata/savestamp.ini"}));
}

} // namespace project_files_test
