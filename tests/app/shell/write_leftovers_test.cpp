// The start-up clean-up of crashed writes on a user folder that holds the user's own files of
// every shape the program's writers once gave theirs (hidden files with six-letter
// extensions, a "textures" folder linked to a texture library, a "movieframes-" folder with a
// picture, a link to a file outside): nothing of the user's goes, and what each writer of the
// program left when it was killed does, unless its process still lives and writes it (another
// copy of the program on the same user folder).

#include "shell/write_leftovers.h"

#include "app/files/file_test_support.h"

#include "files/before_after_frames.h"
#include "files/freeimage_files.h"
#include "files/web_animation.h"
#include "foundation/Helper/user_folder.h"
#include "platform/atomic_files.h"
#include "platform/own_temporaries.h"
#include "projects/project_save_transaction.h"
#include "projects/undo_points.h"
#include "raw/raw_module_profile_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace write_leftovers_test
{

// Set only for the processes the test starts: the writer each runs and where it writes.
constexpr char kWriterVariable[] = "QM_TEST_LEFTOVER_WRITER";
constexpr char kTargetVariable[] = "QM_TEST_LEFTOVER_TARGET";

std::string Listed(QStringList names)
{
    names.sort();
    return names.join(QLatin1Char('\n')).toStdString();
}

// Every entry below `folder` (links not followed), as paths relative to it.
QStringList Tree(const QString &folder)
{
    QStringList entries;
    const QMap<QString, QByteArray> snapshot = qm_test::FolderSnapshot(folder);
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        entries << it.key();
    return entries;
}

// Last changed an hour ago, links as links.
void Age(const QString &path)
{
    const timespec hourAgo = {time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

qm_test::Bitmap Picture(int width = 64, int height = 64)
{
    qm_test::Bitmap bitmap(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap.get(), y);
        for (int x = 0; x < width * 3; ++x)
            row[x] = BYTE((x * 7 + y * 13) & 0xFF);
    }
    return bitmap;
}

// A file-size limit that ends the process in the middle of its next write.
void DieAtTheNextWrite()
{
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit = {100, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void KillAtTheProjectFile(const char *step)
{
    if (std::strcmp(step, "writing") == 0)
        ::kill(::getpid(), SIGKILL);
}

// A write that stops for good, as long as its process lives; the test reads when.
[[noreturn]] void WriteOnForEver()
{
    std::printf("writing\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

void StopAtTheProjectFile(const char *step)
{
    if (std::strcmp(step, "writing") == 0)
        WriteOnForEver();
}

// In the started process: the writer named, killed on its way (or, "live", stopped for good).
void RunWriter(const QByteArray &writer, const QString &target)
{
    if (writer == "settings") {
        qm::platform::writeIniFileAtomically(target, [](QSettings &) { ::kill(::getpid(), SIGKILL); });
    } else if (writer == "file") {
        qm::platform::writeFileAtomically(target, [](QIODevice &device) {
            device.write("half of it");
            ::kill(::getpid(), SIGKILL);
            return true;
        });
    } else if (writer == "picture") {
        DieAtTheNextWrite();
        FreeImageSave(FIF_PNG, Picture().get(), target, 0);
    } else if (writer == "frames") {
        // As the movie writer: its frame folder, a frame in it, and the next frame cut short.
        qm::platform::CMarkedTemporary frames;
        ASSERT_TRUE(frames.Create(target, qm::platform::EntryKind::Folder, 0700, nullptr));
        ASSERT_TRUE(
            FreeImageSave(FIF_JPEG, Picture().get(), frames.Path() + QLatin1Char('/') + AnimationFrameFileName(0), 0));
        DieAtTheNextWrite();
        FreeImageSave(FIF_JPEG, Picture().get(), frames.Path() + QLatin1Char('/') + AnimationFrameFileName(1), 0);
    } else if (writer == "project") {
        CProjectSaveTransaction::SetStepHook(&KillAtTheProjectFile);
        CProjectSaveTransaction save(target);
        ASSERT_TRUE(save.Begin(3));
        save.WriteProjectFile([](QSettings &settings) { settings.setValue(QStringLiteral("Version"), 200); }, nullptr);
    } else if (writer == "live settings") {
        qm::platform::writeIniFileAtomically(target, [](QSettings &) { WriteOnForEver(); });
    } else if (writer == "live project") {
        CProjectSaveTransaction::SetStepHook(&StopAtTheProjectFile);
        CProjectSaveTransaction save(target);
        ASSERT_TRUE(save.Begin(3));
        save.WriteProjectFile([](QSettings &settings) { settings.setValue(QStringLiteral("Version"), 200); }, nullptr);
    }
    FAIL() << "the writer " << writer.constData() << " ended";
}

QProcess *StartWriter(const char *writer, const QString &target, QObject *owner)
{
    auto *child = new QProcess(owner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kWriterVariable), QLatin1String(writer));
    environment.insert(QLatin1String(kTargetVariable), target);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=WriteLeftovers.NothingOfTheUsersGoesAndEveryWritersDeadLeftoverDoes")});
    return child;
}

TEST(WriteLeftovers, NothingOfTheUsersGoesAndEveryWritersDeadLeftoverDoes)
{
    if (qEnvironmentVariableIsSet(kWriterVariable)) {
        RunWriter(qgetenv(kWriterVariable), qEnvironmentVariable(kTargetVariable));
        return;
    }
    // A home of this test's own, whatever other tests of the process left in theirs.
    const QByteArray earlierHome = qgetenv("HOME");
    const QString home = QDir::current().absoluteFilePath(QStringLiteral("leftovers-home"));
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", earlierHome); });
    const QString user = Helper::UserFolder();
    const QString profiles = CRawModuleProfile::GetCameraProfilesFolder();
    // The user's own, of the shapes earlier writers gave theirs.
    const QString library = home + QStringLiteral("/library/textures");
    const QString elsewhere = home + QStringLiteral("/elsewhere/settings.txt");
    qm_test::WriteFile(user + QStringLiteral(".todo.backup"), "todo");
    qm_test::WriteFile(user + QStringLiteral("History/.2026.review"), "review");
    qm_test::WriteFile(library + QStringLiteral("/.wood.bitmap"), "wood");
    qm_test::WriteFile(library + QStringLiteral("/.paper.tiff16"), "paper");
    qm_test::WriteFile(profiles + QStringLiteral("/.Canon5D.custom"), "profile");
    qm_test::WriteFile(elsewhere, "elsewhere");
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("movieframes-Summer")));
    ASSERT_TRUE(FreeImageSave(FIF_JPEG, Picture().get(), user + QStringLiteral("movieframes-Summer/beach.jpg"), 0));
    ASSERT_TRUE(QFile::link(library, user + QStringLiteral("textures")));
    ASSERT_TRUE(QFile::link(elsewhere, user + QStringLiteral(".options.ini.Ab12Cd")));
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("temp0"))); // the folder of an undo point
    qm_test::WriteFile(user + QStringLiteral("History/.image_000000003.png.1a.part"), "notes");
    const QMap<QString, QByteArray> usersOwn = qm_test::FolderSnapshot(home);
    const QStringList before = Tree(home);

    // What an earlier version's settings writer left, proven by its lock file.
    qm_test::WriteFile(user + QStringLiteral(".welcome.ini.Qw12Er"), "[General]\n");
    qm_test::WriteFile(user + QStringLiteral(".welcome.ini.Qw12Er.lock"),
                       "999999999\n" +
                           QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName().toUtf8() +
                           '\n' + QSysInfo::machineHostName().toUtf8() + "\nmachine\nan earlier boot\n");
    // What earlier versions' picture writer and movie writer left, proven by the names the
    // program gives its own pictures in its own folders and by what the writers put there: a
    // picture file's beginning, frames of the movie's size in a private folder.
    qm_test::WriteFile(user + QStringLiteral("History/.image_000000002.png.9f3a01.part"),
                       QByteArray("\x89PNG\r\n\x1a\n", 8) + "cut short");
    const QString earlierFrames = user + QStringLiteral("movieframes-Ab12Cd");
    ASSERT_TRUE(QDir().mkpath(earlierFrames));
    ASSERT_EQ(::chmod(QFile::encodeName(earlierFrames).constData(), 0700), 0);
    ASSERT_TRUE(FreeImageSave(FIF_JPEG, Picture(kMovieWidth, kMovieHeight).get(),
                              earlierFrames + QLatin1Char('/') + AnimationFrameFileName(0), 0));
    // Each writer killed on its way, in a process of its own.
    QObject children;
    const struct {
        const char *writer;
        QString target;
    } writers[] = {
        {"settings", user + QStringLiteral("options.ini")},
        {"file", user + QStringLiteral("History/index.ini")},
        {"picture", user + QStringLiteral("History/image_000000001.png")},
        {"frames", user + QLatin1String(kAnimationFramesName)},
        {"project", user + QStringLiteral("Recover.quillmereProject")},
        {"file", profiles + QStringLiteral("/Canon5D.prf")},
        // Inside the library the link leads to: not a folder of the program's.
        {"file", library + QStringLiteral("/sp_000.dat")},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.writer);
        const QStringList entries = Tree(home);
        QProcess *child = StartWriter(w.writer, w.target, &children);
        ASSERT_TRUE(child->waitForFinished(120000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
        EXPECT_GT(Tree(home).size(), entries.size()) << "the killed writer left something";
    }
    QStringList killed = Tree(home);
    for (const QString &entry : before)
        killed.removeAll(entry);
    const QStringList inLibrary = killed.filter(QRegularExpression(QStringLiteral("^library/")));
    ASSERT_EQ(inLibrary.size(), 1) << Listed(killed);
    // What the clean-up names: the leftovers themselves, not what they hold.
    QStringList leftovers;
    for (const QString &entry : std::as_const(killed))
        if (!inLibrary.contains(entry) && !killed.contains(QFileInfo(entry).path()))
            leftovers << home + QLatin1Char('/') + entry;

    // Another copy of the program writing its settings and saving an undo point now.
    QList<QProcess *> live;
    for (const auto &[writer, target] : {std::pair{"live settings", user + QStringLiteral("window.ini")},
                                         std::pair{"live project", UndoPoints::ProjectPath(user, 0)}}) {
        live << StartWriter(writer, target, &children);
        QByteArray said;
        while (!said.contains("writing") && live.last()->waitForReadyRead(120000))
            said += live.last()->readAll();
        ASSERT_TRUE(said.contains("writing")) << writer;
    }
    QStringList writing = Tree(home);
    for (const QString &entry : before + killed)
        writing.removeAll(entry);
    ASSERT_GE(writing.size(), 5) << Listed(writing);
    for (const QString &entry : Tree(home))
        Age(home + QLatin1Char('/') + entry);

    // The next start: everything is older than it.
    const QDateTime start = QDateTime::currentDateTime().addSecs(1);
    QStringList removed = RemoveWriteLeftovers(user, start);
    EXPECT_EQ(Listed(removed), Listed(leftovers));
    QStringList after = Tree(home);
    EXPECT_EQ(Listed(after), Listed(before + inLibrary + writing)) << "the user's and the live write's stay";
    QMap<QString, QByteArray> now = qm_test::FolderSnapshot(home);
    for (auto it = usersOwn.cbegin(); it != usersOwn.cend(); ++it)
        EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();

    // Once their processes are gone, what they wrote goes too.
    QStringList ended;
    for (const QString &entry : std::as_const(writing))
        if (!writing.contains(QFileInfo(entry).path()))
            ended << home + QLatin1Char('/') + entry;
    for (QProcess *child : std::as_const(live)) {
        child->kill();
        ASSERT_TRUE(child->waitForFinished(30000));
    }
    removed = RemoveWriteLeftovers(user, start);
    EXPECT_EQ(Listed(removed), Listed(ended));
    EXPECT_EQ(Listed(Tree(home)), Listed(before + inLibrary));
}

} // namespace write_leftovers_test
