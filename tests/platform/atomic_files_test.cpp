// Files written whole or not at all: on a real full disk (a small file system the test
// mounts and fills) every writer reports the failure with the system's cause, and the
// earlier file is left byte for byte, with no temporary file beside it. A replaced file keeps
// its mode, owner and group, a new one gets the mode of its kind less the umask, a link stays
// and the file it points to is replaced, a read-only file is refused; a write killed by a
// file-size limit leaves the earlier file whole and only leftovers the next start removes.

#include "platform/atomic_files.h"
#include "platform/own_temporaries.h"

#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace atomic_files_test
{

using namespace qm::platform;

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The keys of a file of a few kilobytes.
void ManyKeys(QSettings &settings, const QString &value)
{
    for (int key = 0; key < 300; ++key)
        settings.setValue(QStringLiteral("Group%1/Key%2").arg(key % 7).arg(key), value);
}

struct SWriter {
    const char *name;
    std::function<bool(const QString &path, QString *cause)> write;
};

const SWriter kWriters[] = {
    {"bytes",
     [](const QString &path, QString *cause) { return writeFileAtomically(path, QByteArray(20000, 'n'), cause); }},
    {"device",
     [](const QString &path, QString *cause) {
         return writeFileAtomically(
             path,
             [](QIODevice &device) {
                 for (int piece = 0; piece < 40; ++piece)
                     if (device.write(QByteArray(500, char('a' + piece % 26))) != 500)
                         return false;
                 return true;
             },
             cause);
     }},
    {"ini",
     [](const QString &path, QString *cause) {
         return writeIniFileAtomically(
             path, [](QSettings &s) { ManyKeys(s, QStringLiteral("new value")); }, cause);
     }},
    {"ini update",
     [](const QString &path, QString *cause) {
         return updateIniFileAtomically(
             path, [](QSettings &s) { ManyKeys(s, QStringLiteral("newer")); }, cause);
     }},
};

TEST(AtomicFiles, AFullDiskLeavesTheEarlierFileAndSaysWhy)
{
    qm_test::ScopedSmallDisk disk(QDir::currentPath() + QStringLiteral("/disk"), 256 << 10);
    QM_SKIP_UNLESS_MOUNTED(disk);
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (const SWriter &writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const QString path = disk.Folder() + QStringLiteral("/kept.ini");
        ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) { ManyKeys(s, QStringLiteral("old")); }));
        const QByteArray before = Bytes(path);
        const QStringList entries = Entries(disk.Folder());
        QStringList withFiller = entries + QStringList{qm_test::ScopedSmallDisk::FillerName()};
        withFiller.sort();

        disk.Fill();
        QString cause;
        EXPECT_FALSE(writer.write(path, &cause));
        EXPECT_EQ(cause, noSpace);
        EXPECT_EQ(Bytes(path), before);
        EXPECT_EQ(Entries(disk.Folder()), withFiller) << "no temporary file is left";
        disk.Free();

        // With room again, the same write replaces the file.
        EXPECT_TRUE(writer.write(path, &cause));
        EXPECT_NE(Bytes(path), before);
        EXPECT_EQ(Entries(disk.Folder()), entries);
        QFile::remove(path);
    }
}

TEST(AtomicFiles, AWriteThatWorksReplacesTheFileAsAWhole)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/atomic");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/project.ini");

    ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) {
        s.setValue(QStringLiteral("Version"), 1);
        s.setValue(QStringLiteral("Old"), true);
    }));

    // A writer that fails half-way leaves the earlier file and nothing else.
    EXPECT_THROW(writeIniFileAtomically(path,
                                        [](QSettings &s) {
                                            s.setValue(QStringLiteral("Version"), 2);
                                            throw std::runtime_error("participant failed");
                                        }),
                 std::runtime_error);
    EXPECT_FALSE(writeFileAtomically(path, [](QIODevice &device) { return device.write("half") < 0; }));
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("project.ini")});
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Version")).toInt(), 1);

    // An update keeps the keys it does not touch; a write keeps none of the old ones.
    ASSERT_TRUE(updateIniFileAtomically(path, [](QSettings &s) { s.setValue(QStringLiteral("Version"), 3); }));
    EXPECT_TRUE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Old")).toBool());
    ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) { s.setValue(QStringLiteral("Version"), 4); }));
    const QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Version")).toInt(), 4);
    EXPECT_FALSE(written.contains(QStringLiteral("Old")));
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("project.ini")});

    QString cause;
    EXPECT_FALSE(writeIniFileAtomically(
        folder + QStringLiteral("/missing/x.ini"), [](QSettings &) {}, &cause));
    EXPECT_FALSE(cause.isEmpty());
}

// The check that catches what Qt's settings writer reports as written.
TEST(AtomicFiles, AnIniFileCutShortIsNotWhole)
{
    const QString path = QDir::currentPath() + QStringLiteral("/cut.ini");
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const QByteArray whole = "[General]\nA=1\nB=\"two, three\"\n\n[Group]\nC=@Variant(\\0\\0\\0\\x87?\\x80\\0\\0)\n";
    const struct {
        const char *name;
        QByteArray bytes;
        qsizetype keys;
        bool whole;
    } cases[] = {
        {"whole", whole, 3, true},
        {"empty, no keys", QByteArray(), 0, true},
        {"empty", QByteArray(), 3, false},
        {"cut inside the last line", whole.left(whole.size() - 3), 3, false},
        {"cut at a line's end", whole.left(whole.indexOf("[Group]")), 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        EXPECT_EQ(iniFileIsWhole(path, c.keys), c.whole);
    }
}

// The writers as the table below calls them: each leaves "Written=<its name>" in the file,
// written with the given kind of access.
struct SAccessWriter {
    const char *name;
    std::function<bool(const QString &path, QString *cause, FileAccess access)> write;
};

const SAccessWriter kAccessWriters[] = {
    {"bytes",
     [](const QString &path, QString *cause, FileAccess access) {
         return writeFileAtomically(path, QByteArray("[General]\nWritten=bytes\n"), cause, access);
     }},
    {"device",
     [](const QString &path, QString *cause, FileAccess access) {
         return writeFileAtomically(
             path, [](QIODevice &device) { return device.write("[General]\nWritten=device\n") > 0; }, cause, access);
     }},
    {"ini",
     [](const QString &path, QString *cause, FileAccess access) {
         return writeIniFileAtomically(
             path, [](QSettings &s) { s.setValue(QStringLiteral("Written"), QStringLiteral("ini")); }, cause, access);
     }},
    {"ini update",
     [](const QString &path, QString *cause, FileAccess access) {
         return updateIniFileAtomically(
             path, [](QSettings &s) { s.setValue(QStringLiteral("Written"), QStringLiteral("ini update")); }, cause,
             access);
     }},
};

struct stat Status(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// Owner and group numbers that no file of the test's own has; only the superuser may give
// them to a file.
constexpr uid_t kOtherOwner = 12345;
constexpr gid_t kOtherGroup = 23456;
constexpr gid_t kFolderGroup = 34567;

struct SReplaceCase {
    const char *name;
    mode_t umask;
    FileAccess access;
    // What stands at "<folder>/target" before the write; the file the write goes to (the
    // target itself or, behind a link, the file it points to), and whether the test can set
    // the case up (false: skipped, with the reason).
    std::function<QString(const QString &folder, std::string *skip)> setUp;
    bool written;
    mode_t mode;             // of the file written to, afterwards
    uid_t owner = uid_t(-1); // where the case checks it
    gid_t group = gid_t(-1);
};

QString MakeFile(const QString &path, mode_t mode)
{
    EXPECT_TRUE(writeFileAtomically(path, QByteArray("[General]\nWritten=before\n")));
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
}

bool IsSuperuser(std::string *skip)
{
    if (::geteuid() == 0)
        return true;
    *skip = "only the superuser gives a file another owner or group";
    return false;
}

TEST(AtomicFiles, AReplacedFileKeepsWhatItsOwnerSetOnIt)
{
    const auto target = [](const QString &folder) { return folder + QStringLiteral("/target"); };
    const SReplaceCase cases[] = {
        {"new file, umask 022", 022, FileAccess::Ordinary, [&](const QString &f, std::string *) { return target(f); },
         true, 0644},
        {"new file, umask 077", 077, FileAccess::Ordinary, [&](const QString &f, std::string *) { return target(f); },
         true, 0600},
        {"new settings file, umask 022", 022, FileAccess::Private,
         [&](const QString &f, std::string *) { return target(f); }, true, 0600},
        {"new settings file, umask 027", 027, FileAccess::Private,
         [&](const QString &f, std::string *) { return target(f); }, true, 0600},
        {"replaced 0600 file, umask 022", 022, FileAccess::Ordinary,
         [&](const QString &f, std::string *) { return MakeFile(target(f), 0600); }, true, 0600},
        {"replaced 0664 settings file, umask 077", 077, FileAccess::Private,
         [&](const QString &f, std::string *) { return MakeFile(target(f), 0664); }, true, 0664},
        {"read-only 0444 file", 022, FileAccess::Ordinary,
         [&](const QString &f, std::string *) { return MakeFile(target(f), 0444); }, false, 0444},
        {"link into another folder", 022, FileAccess::Private,
         [&](const QString &f, std::string *) {
             const QString other = f + QStringLiteral("-elsewhere");
             QDir().mkpath(other);
             const QString linked = MakeFile(other + QStringLiteral("/linked.ini"), 0640);
             // A relative link, as dotfile managers make them.
             EXPECT_TRUE(QFile::link(
                 QStringLiteral("../") + QFileInfo(other).fileName() + QStringLiteral("/linked.ini"), target(f)));
             return linked;
         },
         true, 0640},
        {"link to a read-only file", 022, FileAccess::Ordinary,
         [&](const QString &f, std::string *) {
             const QString linked = MakeFile(f + QStringLiteral("/linked.ini"), 0444);
             EXPECT_TRUE(QFile::link(linked, target(f)));
             return linked;
         },
         false, 0444},
        {"file of another owner and group in a setgid folder", 022, FileAccess::Ordinary,
         [&](const QString &f, std::string *skip) {
             if (!IsSuperuser(skip))
                 return QString();
             EXPECT_EQ(::chown(QFile::encodeName(f).constData(), uid_t(-1), kFolderGroup), 0);
             EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 02775), 0);
             const QString path = MakeFile(target(f), 0640);
             EXPECT_EQ(::chown(QFile::encodeName(path).constData(), kOtherOwner, kOtherGroup), 0);
             EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
             return path;
         },
         true, 0640, kOtherOwner, kOtherGroup},
        {"new file in a setgid folder", 022, FileAccess::Ordinary,
         [&](const QString &f, std::string *skip) {
             if (!IsSuperuser(skip))
                 return QString();
             EXPECT_EQ(::chown(QFile::encodeName(f).constData(), uid_t(-1), kFolderGroup), 0);
             EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 02775), 0);
             return target(f);
         },
         true, 0644, ::geteuid(), kFolderGroup},
    };
    const mode_t umaskBefore = ::umask(022);
    int run = 0;
    for (const SReplaceCase &c : cases) {
        for (const SAccessWriter &writer : kAccessWriters) {
            SCOPED_TRACE(std::string(c.name) + ", " + writer.name);
            const QString folder = QDir::currentPath() + QStringLiteral("/replace%1").arg(run++);
            ASSERT_TRUE(QDir().mkpath(folder));
            std::string skip;
            const QString file = c.setUp(folder, &skip);
            if (!skip.empty()) {
                std::printf("skipped: %s\n", skip.c_str());
                continue;
            }
            const bool existed = QFileInfo::exists(file);
            const QByteArray before = Bytes(file);
            const QStringList entries = Entries(folder);
            const QString linkedFolder = QFileInfo(file).absolutePath();
            const QStringList linkedEntries = Entries(linkedFolder);

            ::umask(c.umask);
            QString cause;
            const bool written = writer.write(folder + QStringLiteral("/target"), &cause, c.access);
            ::umask(022);

            EXPECT_EQ(written, c.written) << cause.toStdString();
            if (c.written) {
                EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("Written")).toString(),
                          QString::fromLatin1(writer.name));
            } else {
                EXPECT_EQ(cause, QString::fromLocal8Bit(std::strerror(EACCES)));
                EXPECT_EQ(Bytes(file), before);
            }
            const struct stat info = Status(file);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << (info.st_mode & 07777);
            if (c.owner != uid_t(-1)) {
                EXPECT_EQ(info.st_uid, c.owner);
            }
            if (c.group != gid_t(-1)) {
                EXPECT_EQ(info.st_gid, c.group);
            }
            // A link stays where it was, and no temporary file is left in either folder.
            const QString targetPath = folder + QStringLiteral("/target");
            EXPECT_EQ(QFileInfo(targetPath).isSymLink(), targetPath != file);
            QStringList expected = entries;
            if (!existed && linkedFolder == folder)
                expected = QStringList{QStringLiteral("target")} + entries, expected.sort();
            EXPECT_EQ(Entries(folder), expected);
            if (linkedFolder != folder) {
                EXPECT_EQ(Entries(linkedFolder), linkedEntries);
            }
        }
    }
    ::umask(umaskBefore);
}

// A file-size limit that ends the process (the signal at its default handling) in the
// middle of a write leaves the earlier file whole, and what the write had made beside it is
// what the next start removes; with the signal ignored, the caller gets the cause.
TEST(AtomicFiles, AFileSizeLimitKeepsTheEarlierFileAndItsLeftoversAreRemovable)
{
    // The child goes on from here, in this process's folders.
    const std::string savedStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString folder = QDir::currentPath() + QStringLiteral("/limit");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/settings.ini");
    rlimit hard = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &hard), 0);
    for (const SWriter &writer : kWriters) {
        SCOPED_TRACE(writer.name);
        ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) { s.setValue(QStringLiteral("Kept"), 1); }));
        const QByteArray before = Bytes(path);

        const auto killedWrite = [&] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit = {1000, hard.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            writer.write(path, nullptr);
            std::_Exit(0);
        };
        EXPECT_EXIT(killedWrite(), testing::KilledBySignal(SIGXFSZ), "");
        EXPECT_EQ(Bytes(path), before);
        QStringList leftovers = Entries(folder);
        leftovers.removeAll(QStringLiteral("settings.ini"));
        EXPECT_FALSE(leftovers.isEmpty()) << "the killed write left its temporary file";
        for (const QString &name : std::as_const(leftovers))
            EXPECT_TRUE(name.startsWith(QStringLiteral(".settings.ini."))) << name.toStdString();
        // Made before the next start, removed by it.
        EXPECT_EQ(removeAtomicWriteLeftovers(folder, QDateTime::currentDateTime().addSecs(1)), leftovers);
        EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("settings.ini")});

        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1000, hard.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString cause;
        const bool written = writer.write(path, &cause);
        ::setrlimit(RLIMIT_FSIZE, &hard);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(written);
        EXPECT_EQ(cause, QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(Bytes(path), before);
        EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("settings.ini")});
    }
    GTEST_FLAG_SET(death_test_style, savedStyle);
}

std::string Listed(QStringList names)
{
    names.sort();
    return names.join(QLatin1Char('\n')).toStdString();
}

// The lines Qt's settings writer puts in its lock file, for a process of the given number and
// program on this machine.
QByteArray QtLockFile(qint64 process, const QString &program)
{
    return QByteArray::number(process) + '\n' + program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

QString ThisProgram()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

// The number of a process that has ended.
qint64 EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        std::_Exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A write of each writer killed in a child process on its way: what it left is the writer's
// own. Only that, and what an earlier version left under a lock file that proves it the
// program's, goes; every other name stays, whatever it looks like.
TEST(AtomicFiles, OnlyTheWritersOwnLeftoversAreRemoved)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/leftovers");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto killedOnTheWay = [&](const QString &target, bool ini) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (ini)
                writeIniFileAtomically(target, [](QSettings &) { std::_Exit(0); });
            else
                writeFileAtomically(target, [](QIODevice &device) {
                    device.write("half");
                    std::_Exit(0);
                    return true;
                });
            std::_Exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    const QStringList before = Entries(folder);
    killedOnTheWay(folder + QStringLiteral("/options.ini"), true);
    killedOnTheWay(folder + QStringLiteral("/window.ini"), false);
    // Names as the user or other programs give them, of the shapes earlier versions' writers
    // gave theirs, and a lock file of Qt's writer that is not this program's or whose process
    // lives.
    const QStringList others = {QStringLiteral("options.ini"),
                                QStringLiteral(".todo.backup"),
                                QStringLiteral(".options.ini.Ab12Cd"),
                                QStringLiteral(".notes.ini.Zz99Yy"),
                                QStringLiteral(".notes.ini.Zz99Yy.lock"),
                                QStringLiteral(".live.ini.Qw12Er"),
                                QStringLiteral(".live.ini.Qw12Er.lock"),
                                QStringLiteral(".Ab12Cd")};
    for (const QString &name : others)
        ASSERT_TRUE(writeFileAtomically(folder + QLatin1Char('/') + name, QByteArray("the user's")));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/.notes.ini.Zz99Yy.lock"),
                                    QtLockFile(EndedProcess(), QStringLiteral("another program"))));
    ASSERT_TRUE(
        writeFileAtomically(folder + QStringLiteral("/.live.ini.Qw12Er.lock"), QtLockFile(::getpid(), ThisProgram())));
    // What an earlier version's settings writer left when it was killed: its temporary file,
    // Qt's lock file beside it and the file Qt wrote through.
    const QStringList earlier = {QStringLiteral(".window.ini.Ab34Cd"), QStringLiteral(".window.ini.Ab34Cd.lock"),
                                 QStringLiteral(".window.ini.Ab34Cd.Xy56Zw")};
    for (const QString &name : earlier)
        ASSERT_TRUE(writeFileAtomically(folder + QLatin1Char('/') + name, QByteArray("[General]\n")));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/.window.ini.Ab34Cd.lock"),
                                    QtLockFile(EndedProcess(), ThisProgram())));
    QStringList leftovers = Entries(folder);
    for (const QString &name : before + others + earlier)
        leftovers.removeAll(name);
    ASSERT_EQ(leftovers.size(), 2) << Listed(leftovers);
    // A link of a writer's own name, and a folder of the settings writer's name that holds the
    // user's picture.
    const QString linked =
        markedName(markedNameStem(folder, QStringLiteral("linked.ini")), QStringLiteral("qmf-87654321"));
    const QString holding =
        markedName(markedNameStem(folder, QStringLiteral("photos.ini")), QStringLiteral("qmd-12345678"));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/options.ini"), folder + QLatin1Char('/') + linked));
    ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + holding));
    ASSERT_TRUE(writeFileAtomically(folder + QLatin1Char('/') + holding + QStringLiteral("/beach.jpg"), "picture"));
    const QDateTime later = QDateTime::currentDateTime().addSecs(1);

    // A write under way (changed after the given time) stays; with targets, only theirs go.
    EXPECT_EQ(Listed(removeAtomicWriteLeftovers(folder, QDateTime::currentDateTime().addSecs(-60))), "");
    QStringList ofWindow;
    for (const QString &name : leftovers + earlier)
        if (name.startsWith(QLatin1String(".window.ini.")))
            ofWindow << name;
    EXPECT_EQ(
        Listed(removeAtomicWriteLeftovers(folder, later, {QStringLiteral("window.ini"), QStringLiteral("options")})),
        Listed(ofWindow));
    EXPECT_EQ(Listed(removeAtomicWriteLeftovers(folder, later)),
              Listed(QStringList(leftovers).filter(QStringLiteral(".options.ini."))));
    EXPECT_EQ(Listed(Entries(folder)), Listed(before + others + QStringList{linked, holding}));
    EXPECT_EQ(Bytes(folder + QLatin1Char('/') + holding + QStringLiteral("/beach.jpg")), QByteArray("picture"));
}

// A write under way in another process holds its temporary locked: the clean-up leaves it,
// however old it is, and takes it once that process is gone.
TEST(AtomicFiles, AWriteUnderWayInAnotherProcessIsLeftAlone)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/underway");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/settings.ini");
    for (const SWriter &writer : kWriters) {
        SCOPED_TRACE(writer.name);
        ASSERT_TRUE(writeIniFileAtomically(path, [](QSettings &s) { s.setValue(QStringLiteral("Kept"), 1); }));
        const QByteArray earlier = Bytes(path);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // The write stops in the middle, for as long as the process lives.
            const auto stop = [&] {
                (void)!::write(ready[1], "1", 1);
                for (;;)
                    ::pause();
            };
            if (QByteArray(writer.name).startsWith("ini"))
                writeIniFileAtomically(path, [&](QSettings &) { stop(); });
            else
                writeFileAtomically(path, [&](QIODevice &) {
                    stop();
                    return true;
                });
            std::_Exit(1);
        }
        char signal = 0;
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        QStringList underWay = Entries(folder);
        underWay.removeAll(QStringLiteral("settings.ini"));
        EXPECT_EQ(underWay.size(), 1) << Listed(underWay);

        const QDateTime later = QDateTime::currentDateTime().addSecs(60);
        EXPECT_EQ(Listed(removeAtomicWriteLeftovers(folder, later)), "");
        EXPECT_EQ(Listed(removeAtomicWriteLeftovers(folder, QDateTime())), "");
        EXPECT_EQ(Listed(Entries(folder)), Listed(underWay + QStringList{QStringLiteral("settings.ini")}));

        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        EXPECT_EQ(Listed(removeAtomicWriteLeftovers(folder, later)), Listed(underWay));
        EXPECT_EQ(Listed(Entries(folder)), "settings.ini");
        EXPECT_EQ(Bytes(path), earlier);
    }
}

// A refused write names the file it would have written: behind a link, the file at its end.
TEST(AtomicFiles, TheFileWrittenBehindALinkIsTheOneAtItsEnd)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/named");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/real")));
    const auto at = [&](const char *name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    ASSERT_TRUE(writeFileAtomically(at("real/options.ini"), QByteArray("x")));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/options.ini"), at("relative.ini")));
    ASSERT_TRUE(QFile::link(at("relative.ini"), at("chain.ini")));
    ASSERT_TRUE(QFile::link(at("gone/options.ini"), at("dangling.ini")));
    ASSERT_TRUE(QFile::link(at("real"), at("folder")));
    const struct {
        const char *path;
        QString written;
    } cases[] = {
        {"real/options.ini", at("real/options.ini")},
        {"relative.ini", at("real/options.ini")},
        {"chain.ini", at("real/options.ini")},
        {"dangling.ini", at("gone/options.ini")},
        {"folder", at("real")},
        {"missing.ini", at("missing.ini")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileWrittenFor(at(c.path)).toStdString(), c.written.toStdString());
    }
    // The write into the missing folder fails with the system's cause, and leaves the link.
    QString cause;
    EXPECT_FALSE(writeIniFileAtomically(
        at("dangling.ini"), [](QSettings &s) { s.setValue(QStringLiteral("Key"), 1); }, &cause));
    EXPECT_EQ(cause, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE(QFileInfo(at("dangling.ini")).isSymLink());
}

} // namespace atomic_files_test
