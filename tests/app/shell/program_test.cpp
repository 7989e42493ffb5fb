// The built program, started as processes of its own in a home folder of their own:
// start-up and shutdown, the hand-over of a second start's command line (one instance per
// data folder, every hand-over taken in order or failed with a word), the recovery from a
// crashed first instance, a logout during the start (an error waiting for its continue
// button included) and one without room for the recovery project, and the installer's
// language-only run.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "support/small_disk.h"
#include "support/build_paths.h"
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace program_test {

constexpr int kStartTimeoutMs = 120000;

class ProgramSandbox
{
public:
    ProgramSandbox() : m_Root(QDir::currentPath() + QStringLiteral("/program-XXXXXX"))
    {
        QDir().mkpath(Home());
        QDir().mkpath(Runtime());
        QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Home() const { return m_Root.path() + QStringLiteral("/home"); }
    QString Runtime() const { return m_Root.path() + QStringLiteral("/run"); }
    QString UserFile(const QString &name) const { return Home() + QStringLiteral("/Quillmere 7/") + name; }
    // Whether a running program holds the user folder (its single-instance lock).
    bool InstanceLockHeld() const
    {
        const int fd =
            ::open(QFile::encodeName(UserFile(QStringLiteral("instance.lock"))).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    // A picture large enough to be loaded as it is.
    QString WritePicture(const QString &relativePath, QSize size = QSize(600, 520)) const
    {
        const QString path = m_Root.path() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 200));
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
    QString Root() const { return m_Root.path(); }

    // runtime: the runtime folder the program is given, this sandbox's own when empty;
    // home: the home folder, this sandbox's own when empty (another name of it, say).
    std::unique_ptr<QProcess> Start(const QStringList &arguments, const QString &folder = QString(),
                                    const QString &runtime = QString(), const QString &home = QString()) const
    {
        const QString homeFolder = home.isEmpty() ? Home() : home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), homeFolder);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), homeFolder + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), homeFolder + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), homeFolder + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.isEmpty() ? Runtime() : runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        if (m_iFileSizeLimit > 0) {
            const rlim_t limit = rlim_t(m_iFileSizeLimit);
            process->setChildProcessModifier([limit] {
                const struct rlimit bytes = {limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &bytes);
                // The test ignores the signal of the limit; the program is to do so itself.
                ::signal(SIGXFSZ, SIG_DFL);
            });
        }
        process->setProcessChannelMode(QProcess::MergedChannels);
        if (!folder.isEmpty())
            process->setWorkingDirectory(folder);
        process->start(TestProgramDir() + QStringLiteral("/quillmere"), arguments);
        EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
        return process;
    }

    // Collects the process's output until it holds the text.
    bool WaitForOutput(QProcess &process, const QString &text, int timeoutMs = kStartTimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_Output[&process].contains(text)) {
            if (clock.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            m_Output[&process] += QString::fromLocal8Bit(process.readAll());
        }
        return true;
    }

    std::string Output(QProcess &process) { return m_Output[&process].toStdString(); }
    // Everything the process wrote, read to the end.
    QString AllOutput(QProcess &process)
    {
        m_Output[&process] += QString::fromLocal8Bit(process.readAll());
        return m_Output[&process];
    }
    // The starts from now on may write files up to this size only (RLIMIT_FSIZE).
    void SetFileSizeLimit(qint64 bytes) { m_iFileSizeLimit = bytes; }

    QString ReadUserFile(const QString &name) const
    {
        QFile file(UserFile(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // Every file below the home folder, relative to it.
    QStringList HomeFiles() const
    {
        QStringList files;
        QDirIterator it(Home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(Home()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

private:
    QTemporaryDir m_Root;
    std::map<QProcess *, QString> m_Output;
    qint64 m_iFileSizeLimit = 0;
};

// Whether the process handles the signal itself by now (its mask of caught signals).
bool CatchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}

void Terminate(QProcess &process)
{
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(Program, SecondStartHandsItsFilesToTheFirstAndShutdownLeavesOnlyItsFiles)
{
    ProgramSandbox sandbox;
    // The second start's picture replaces the first one's without the save question.
    {
        QSettings options(sandbox.UserFile(QStringLiteral("options.ini")), QSettings::IniFormat);
        options.setValue(QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false);
    }
    const QString firstPicture = sandbox.WritePicture(QStringLiteral("pictures/x.png"));
    // A file name relative to the folder the program is started in.
    auto first = sandbox.Start({QStringLiteral("pictures/x.png")}, sandbox.Root());
    ASSERT_TRUE(sandbox.WaitForOutput(*first, QStringLiteral("Startup-Time: ")));
    const QString log = sandbox.ReadUserFile(QStringLiteral("startup.log"));
    for (const QString &line :
         {QStringLiteral("Programm-ID: VELQUIN_SORVANE_7_2_28B15F1D\n"), QStringLiteral("Programm-Version: 7.23.3822\n"),
          QStringLiteral("Checking availability of calculation methods\n"), QStringLiteral("OpenCLCheck.exe = "),
          QStringLiteral("Argc: 2 Argv: ") + firstPicture + QLatin1Char('\n'), QStringLiteral(" ms - MainWindow Init\n"),
          QStringLiteral("Starting...\n")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();

    // The file argument does not end the program, nor does showing the window.
    EXPECT_FALSE(first->waitForFinished(3000));

    // A picture that takes a while to load, under its progress window.
    const QString secondPicture = sandbox.WritePicture(QStringLiteral("a b/c d.png"), QSize(3000, 2000));
    auto second = sandbox.Start({secondPicture});
    ASSERT_TRUE(second->waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(second->exitCode(), 0);
    const QString secondLog = sandbox.ReadUserFile(QStringLiteral("startup.log"));
    EXPECT_TRUE(secondLog.contains(QStringLiteral("Application already running: terminating\n")));
    EXPECT_TRUE(secondLog.contains(QStringLiteral("SendMessage: ") + secondPicture + QLatin1Char('\n')));
    EXPECT_TRUE(sandbox.WaitForOutput(*first, QStringLiteral("Message received: ") + secondPicture + QLatin1Char('\n'),
                                      10000));

    // The logout comes while the second picture loads: the program ends once the load has,
    // and does not stay behind without a window.
    Terminate(*first);
    // Both pictures were opened. The second, loaded and not worked on, holds nothing to
    // save, so no recovery project is written for it (work that was changed is, as the
    // window's session-end tests show).
    EXPECT_EQ(QSettings(sandbox.UserFile(QStringLiteral("statistic.ini")), QSettings::IniFormat)
                  .value(QStringLiteral("m_iSingleImagesLoaded"))
                  .toInt(),
              2);
    EXPECT_FALSE(QFile::exists(sandbox.UserFile(QStringLiteral("Recover.quillmereProject"))));

    const QStringList expected = {
        QStringLiteral("ProjectData/Quillmere 7.ini"),
        QStringLiteral("Quillmere 7/collapsibles.ini"),
        // Each opened picture is recorded in the history.
        QStringLiteral("Quillmere 7/History/index.ini"),
        QStringLiteral("Quillmere 7/History/hist_000000001.ini"),
        QStringLiteral("Quillmere 7/History/hist_000000002.ini"),
        QStringLiteral("Quillmere 7/History/image_000000001.png"),
        QStringLiteral("Quillmere 7/History/image_000000002.png"),
        // The single-instance lock and mailbox stay for the next start.
        QStringLiteral("Quillmere 7/instance.lock"),
        QStringLiteral("Quillmere 7/instance.mailbox"),
        QStringLiteral("Quillmere 7/language.ini"),
        QStringLiteral("Quillmere 7/options.ini"),
        QStringLiteral("Quillmere 7/startup.log"),
        QStringLiteral("Quillmere 7/starttime.ini"),
        QStringLiteral("Quillmere 7/statistic.ini"),
        QStringLiteral("Quillmere 7/window.ini"),
        QStringLiteral(".config/Vellamor/Registry.conf"),
        QStringLiteral(".local/share/applications/quillmere.desktop"),
    };
    QStringList unexpected;
    for (const QString &file : sandbox.HomeFiles())
        if (!expected.contains(file) && !file.startsWith(QLatin1String(".local/share/mime/")) &&
            !file.startsWith(QLatin1String(".cache/")) && !file.startsWith(QLatin1String("Quillmere 7/Recover.")))
            unexpected << file;
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('\n').toStdString();
    for (const QString &file : expected)
        EXPECT_TRUE(QFile::exists(sandbox.Home() + QLatin1Char('/') + file)) << file.toStdString();
    EXPECT_TRUE(QFile::exists(sandbox.Home() + QStringLiteral("/.local/share/mime/packages/quillmere.xml")));
    // The user folder is free again for the next start.
    EXPECT_FALSE(sandbox.InstanceLockHeld());
}

// The end of the session finds no room for what it writes: the user folder is full, or the
// session gives its programs a file-size limit, under which a write the limit cuts short is
// an error like any other (not a signal that ends the program on the spot). The picture is
// untouched, so there is no recovery project to write (the window's session-end tests write
// one into such a folder); the window's layout fails, and the program ends all the same, in
// order, with the cause in its log.
TEST(Program, TheEndOfTheSessionWithoutRoomForItsFilesEndsTheProgramAndOnlyLogs)
{
    const struct {
        const char *what;
        bool fullFolder;
        qint64 fileSizeLimit;
        int error;
    } cases[] = {
        // Below the window's layout (a few kilobytes), so that the limit is met at the latest
        // there; the start-up log meets it earlier.
        {"a file-size limit", false, 1024, EFBIG},
        // Last: a machine that cannot mount the small disk skips it.
        {"a full user folder", true, 0, ENOSPC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSandbox sandbox;
        sandbox.SetFileSizeLimit(c.fileSizeLimit);
        const QString picture = sandbox.WritePicture(QStringLiteral("pictures/unsaved.png"));
        auto program = sandbox.Start({picture});
        // The window loads the picture before the start-up ends.
        ASSERT_TRUE(sandbox.WaitForOutput(*program, QStringLiteral("Startup-Time: "))) << sandbox.Output(*program);
        std::optional<qm_test::ScopedSmallDisk> full;
        if (c.fullFolder) {
            ASSERT_TRUE(
                sandbox.ReadUserFile(QStringLiteral("startup.log")).contains(QStringLiteral("Command Line Load:")));
            full.emplace(sandbox.UserFile(QString()));
            QM_SKIP_UNLESS_MOUNTED(*full);
            full->Fill();
        }
        QElapsedTimer clock;
        clock.start();
        program->terminate();
        ASSERT_TRUE(program->waitForFinished(60000));
        const qint64 endMs = clock.elapsed();
        std::fprintf(stderr, "[ session end ] the program with %s: %lld ms\n", c.what, static_cast<long long>(endMs));
        EXPECT_LT(endMs, 30000);
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        const QString output = sandbox.AllOutput(*program);
        EXPECT_TRUE(output.contains(QStringLiteral("Write failed: ") + sandbox.UserFile(QStringLiteral("window.ini")) +
                                    QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(c.error))))
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("Termination finished"))) << output.toStdString();
        EXPECT_FALSE(QFile::exists(sandbox.UserFile(QStringLiteral("Recover.quillmereProject"))))
            << sandbox.HomeFiles().join('\n').toStdString();
    }
}

// A logout or Ctrl+C while the program starts, at any step of it: the start ends in order
// (status 0, the reason in the start-up log, the user folder free again with the
// program), and the recovery project an earlier run left is kept as it was for the next
// start, also when its offer is on the screen.
TEST(Program, ATerminationDuringTheStartEndsItInOrderAndKeepsTheEarlierRecoveryProject)
{
    const struct {
        const char *moment;
        const char *logged; // the start-up log line that marks the moment; none: the signal's handler
        int signalNumber;
        const char *alsoLogged;
    } moments[] = {
        {"as soon as the program handles the signal", nullptr, SIGTERM, nullptr},
        {"while the start-up log is written", "Programm-ID: ", SIGTERM, nullptr},
        {"while the calculation methods are checked", "Checking availability of calculation methods", SIGINT,
         nullptr},
        {"at the recovery project's offer", " ms - MainWindow Init", SIGTERM,
         "The session ends during the start: the recovery project is kept"},
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(m.moment);
        ProgramSandbox sandbox;
        // What an earlier run left at its end.
        const std::map<QString, QByteArray> recovery = {
            {QStringLiteral("Recover.quillmereProject"), QByteArrayLiteral("[General]\nVersion=200\n")},
            {QStringLiteral("Recover.quillmeredata/CMap0000.dat"), QByteArray(4096, '\x5a')},
        };
        for (const auto &[name, bytes] : recovery) {
            QDir().mkpath(QFileInfo(sandbox.UserFile(name)).absolutePath());
            QFile file(sandbox.UserFile(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        auto program = sandbox.Start({});
        QElapsedTimer clock;
        clock.start();
        const auto reached = [&] {
            return m.logged ? sandbox.ReadUserFile(QStringLiteral("startup.log")).contains(QLatin1String(m.logged))
                            : CatchesSignal(program->processId(), m.signalNumber);
        };
        while (!reached() && program->state() == QProcess::Running && clock.elapsed() < kStartTimeoutMs)
            QThread::msleep(m.logged ? 20 : 1);
        ASSERT_TRUE(reached()) << sandbox.AllOutput(*program).toStdString();
        ASSERT_EQ(::kill(pid_t(program->processId()), m.signalNumber), 0);
        ASSERT_TRUE(program->waitForFinished(60000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "ended by the signal";
        EXPECT_EQ(program->exitCode(), 0);
        const QString log = sandbox.ReadUserFile(QStringLiteral("startup.log"));
        EXPECT_TRUE(log.contains(QStringLiteral("Termination requested during start-up (signal %1): the program ends")
                                     .arg(m.signalNumber)))
            << log.toStdString() << sandbox.AllOutput(*program).toStdString();
        if (m.alsoLogged)
            EXPECT_TRUE(log.contains(QLatin1String(m.alsoLogged))) << log.toStdString();
        for (const auto &[name, bytes] : recovery) {
            QFile file(sandbox.UserFile(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == bytes) << name.toStdString();
        }
        EXPECT_FALSE(sandbox.InstanceLockHeld());
    }
}

TEST(Program, CrashedFirstInstanceDoesNotBlockLaterStarts)
{
    ProgramSandbox sandbox;
    auto crashed = sandbox.Start({});
    ASSERT_TRUE(sandbox.WaitForOutput(*crashed, QStringLiteral("Startup-Time: ")));
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished());
    // The system let the lock go with the process.
    EXPECT_FALSE(sandbox.InstanceLockHeld());

    auto next = sandbox.Start({});
    ASSERT_TRUE(sandbox.WaitForOutput(*next, QStringLiteral("Startup-Time: ")))
        << "the next start runs instead of handing over to the dead one";
    // A name that is no picture: the message arrives and nothing is loaded.
    auto third = sandbox.Start({QStringLiteral("y.unknown")});
    ASSERT_TRUE(third->waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_TRUE(sandbox.WaitForOutput(
        *next, QStringLiteral("Message received: ") + QDir::current().absoluteFilePath(QStringLiteral("y.unknown")),
        10000));
    Terminate(*next);
}

TEST(Program, AStartWithAnotherHomeFolderRunsOnItsOwnBesideTheFirst)
{
    // The same system user on a second display: another home folder, the same runtime folder.
    ProgramSandbox here, there;
    auto first = here.Start({});
    ASSERT_TRUE(here.WaitForOutput(*first, QStringLiteral("Startup-Time: ")));
    const QString picture = there.WritePicture(QStringLiteral("other.png"));
    auto second = there.Start({picture}, QString(), here.Runtime());
    EXPECT_TRUE(there.WaitForOutput(*second, QStringLiteral("Startup-Time: ")))
        << "the start with the other home folder handed its file over and ended:\n"
        << there.Output(*second);
    EXPECT_FALSE(there.ReadUserFile(QStringLiteral("startup.log")).contains(QStringLiteral("already running")));
    // The picture opened in its own window, not in the first one's.
    EXPECT_FALSE(here.WaitForOutput(*first, QStringLiteral("Message received: "), 2000));
    EXPECT_TRUE(QFile::exists(there.UserFile(QStringLiteral("History/index.ini"))));
    EXPECT_FALSE(QFile::exists(here.UserFile(QStringLiteral("History/index.ini"))));

    // A start with the first one's home folder reaches the first, whatever name the folder
    // has (a symbolic link) and whatever runtime folder the session has (a desktop and a
    // remote session): one data folder has one instance. The start hands its file over and
    // ends; no second window runs on the folder.
    const QString linkedHome = there.Root() + QStringLiteral("/linked home");
    ASSERT_TRUE(QFile::link(here.Home(), linkedHome));
    const QString otherRuntime = there.Root() + QStringLiteral("/remote session");
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    const struct {
        const char *what;
        QString home, runtime;
    } starts[] = {
        {"the home folder through a link", linkedHome, here.Runtime()},
        {"another runtime folder", here.Home(), otherRuntime},
        {"both", linkedHome, otherRuntime},
    };
    int n = 0;
    for (const auto &start : starts) {
        SCOPED_TRACE(start.what);
        const QString name = QStringLiteral("z%1.unknown").arg(++n);
        auto third = here.Start({name}, QString(), start.runtime, start.home);
        ASSERT_TRUE(third->waitForFinished(kStartTimeoutMs));
        EXPECT_EQ(third->exitCode(), 0) << here.AllOutput(*third).toStdString();
        const QString log = here.ReadUserFile(QStringLiteral("startup.log"));
        EXPECT_TRUE(log.contains(QStringLiteral("already running"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Startup-Time"))) << log.toStdString();
        EXPECT_TRUE(here.WaitForOutput(
            *first, QStringLiteral("Message received: ") + QDir::current().absoluteFilePath(name), 10000));
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    Terminate(*second);
    Terminate(*first);
}

// Holds the running program still, as a hung program or SIGSTOP does, but never while it
// is inside its mailbox: the mailbox stays open to the senders.
void Stop(ProgramSandbox &sandbox, QProcess &program)
{
    const QByteArray mailbox = QFile::encodeName(sandbox.UserFile(QStringLiteral("instance.mailbox")));
    while (true) {
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGSTOP), 0);
        QThread::msleep(20);
        const int fd = ::open(mailbox.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (free)
            return;
        ASSERT_EQ(::kill(pid_t(program.processId()), SIGCONT), 0);
        QThread::msleep(5);
    }
}

// The lines of the output that begin with the text, without it.
QStringList LinesAfter(const QString &output, const QString &text)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(text))
            lines << line.mid(text.size());
    return lines;
}

// Five second starts in quick succession while the first does not read its mailbox, so
// that all five wait there at once: once it reads again, it says each received in the
// order they were left, and loads one picture after another. Five more while it runs all
// arrive as well. Every start ends with success only once its file was taken.
TEST(Program, FiveSecondStartsInQuickSuccessionHandTheirFilesOverInOrder)
{
    ProgramSandbox sandbox;
    {
        QSettings options(sandbox.UserFile(QStringLiteral("options.ini")), QSettings::IniFormat);
        options.setValue(QStringLiteral("automatics/m_pAutoSafeBoxCheckBox"), false);
    }
    auto first = sandbox.Start({});
    ASSERT_TRUE(sandbox.WaitForOutput(*first, QStringLiteral("Startup-Time: ")));
    QStringList pictures;
    for (int i = 0; i < 10; ++i)
        pictures << sandbox.WritePicture(QStringLiteral("pictures/hand-over %1.png").arg(i), QSize(600 + i, 520));
    const auto startAll = [&](const QStringList &files) {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (const QString &file : files)
            starts.push_back(sandbox.Start({file}));
        return starts;
    };
    const auto expectEachSucceeded = [&](std::vector<std::unique_ptr<QProcess>> &starts) {
        for (auto &start : starts) {
            ASSERT_TRUE(start->waitForFinished(kStartTimeoutMs));
            EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(start->exitCode(), 0) << sandbox.AllOutput(*start).toStdString();
        }
    };

    Stop(sandbox, *first);
    const QStringList held = pictures.mid(0, 5);
    auto starts = startAll(held);
    QFile mailbox(sandbox.UserFile(QStringLiteral("instance.mailbox")));
    QByteArray waiting;
    const auto allWait = [&] {
        return std::all_of(held.cbegin(), held.cend(),
                           [&](const QString &picture) { return waiting.contains(picture.toUtf8()); });
    };
    QElapsedTimer clock;
    clock.start();
    while (!allWait() && clock.elapsed() < kStartTimeoutMs) {
        QThread::msleep(20);
        if (mailbox.open(QIODevice::ReadOnly)) {
            waiting = mailbox.readAll();
            mailbox.close();
        }
    }
    ASSERT_TRUE(allWait()) << waiting.toStdString();
    QStringList order = held;
    std::sort(order.begin(), order.end(), [&](const QString &a, const QString &b) {
        return waiting.indexOf(a.toUtf8()) < waiting.indexOf(b.toUtf8());
    });
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGCONT), 0);
    expectEachSucceeded(starts);
    ASSERT_TRUE(sandbox.WaitForOutput(*first, QStringLiteral("Command Line Load:") + order.last() + QLatin1Char('\n')))
        << sandbox.Output(*first);

    // While it runs.
    const QStringList running = pictures.mid(5);
    starts = startAll(running);
    expectEachSucceeded(starts);
    for (const QString &picture : running)
        ASSERT_TRUE(sandbox.WaitForOutput(*first, QStringLiteral("Command Line Load:") + picture + QLatin1Char('\n')))
            << sandbox.Output(*first);
    ASSERT_TRUE(sandbox.WaitForOutput(*first, QStringLiteral("InterpretReceivedMessage: "), 10000));

    const QString output = sandbox.AllOutput(*first);
    const QStringList received = LinesAfter(output, QStringLiteral("Message received: "));
    ASSERT_EQ(received.size(), 10) << output.toStdString();
    EXPECT_EQ(received.mid(0, 5), order);
    QStringList rest = received.mid(5);
    rest.sort();
    EXPECT_EQ(rest, running);
    // Each loaded, one after another, in the order received.
    EXPECT_EQ(LinesAfter(output, QStringLiteral("Command Line Load:")), received);
    Terminate(*first);
    EXPECT_EQ(QSettings(sandbox.UserFile(QStringLiteral("statistic.ini")), QSettings::IniFormat)
                  .value(QStringLiteral("m_iSingleImagesLoaded"))
                  .toInt(),
              10);
}

// A running program that takes nothing (hung, or stopped): each second start says on its
// standard error that its file was not handed over and ends with a failure, within its
// time limit; its file is withdrawn, so the program, once it runs again, opens none of
// them.
TEST(Program, AStartWhoseFileNobodyTakesFailsAndSaysSo)
{
    ProgramSandbox sandbox;
    auto first = sandbox.Start({});
    ASSERT_TRUE(sandbox.WaitForOutput(*first, QStringLiteral("Startup-Time: ")));
    QStringList pictures;
    for (int i = 0; i < 5; ++i)
        pictures << sandbox.WritePicture(QStringLiteral("pictures/not taken %1.png").arg(i));
    Stop(sandbox, *first);
    std::vector<std::unique_ptr<QProcess>> starts;
    for (const QString &picture : pictures)
        starts.push_back(sandbox.Start({picture}));
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(pictures[int(i)].toStdString());
        // Ten seconds for the hand-over and two to withdraw it, beside the start itself.
        ASSERT_TRUE(starts[i]->waitForFinished(60000));
        EXPECT_EQ(starts[i]->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(starts[i]->exitCode(), 1);
        // Standard output goes to the start-up log; the pipe has standard error alone.
        EXPECT_TRUE(sandbox.AllOutput(*starts[i])
                        .contains(QStringLiteral("Not handed over to the running program (the running instance did "
                                                 "not take it within 10000 ms): ") +
                                  pictures[int(i)] + QLatin1Char('\n')))
            << sandbox.Output(*starts[i]);
    }
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGCONT), 0);
    EXPECT_FALSE(sandbox.WaitForOutput(*first, QStringLiteral("Message received: "), 1500)) << sandbox.Output(*first);
    EXPECT_FALSE(sandbox.ReadUserFile(QStringLiteral("instance.mailbox")).contains(QStringLiteral("not taken")));
    Terminate(*first);
}

// Started with a file it cannot load, the program shows the error and waits for its
// continue button. A logout or Ctrl+C then ends the start all the same, at once and in
// order: what the window showed goes into the start-up log, and nothing of the start is
// kept as a recovery project.
TEST(Program, ATerminationWhileAnErrorWaitsForItsContinueButtonEndsTheStart)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"empty.jpg", QByteArray()},
        {"text.tif", QByteArrayLiteral("This is a text, not a picture.\n")},
        // The first part of a TIFF whose pixels are missing.
        {"cut.tif", QByteArray()},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        ProgramSandbox sandbox;
        const QString path = sandbox.Root() + QStringLiteral("/pictures/") + QLatin1String(f.name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray bytes = f.bytes;
        if (QLatin1String(f.name) == QLatin1String("cut.tif")) {
            QImage picture(600, 520, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
            QBuffer buffer(&bytes);
            ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "TIFF"));
            bytes.truncate(bytes.size() / 20);
        }
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        auto program = sandbox.Start({path});
        QElapsedTimer clock;
        clock.start();
        const QString waiting = QStringLiteral("waiting for the continue button");
        while (!sandbox.ReadUserFile(QStringLiteral("startup.log")).contains(waiting) &&
               program->state() == QProcess::Running && clock.elapsed() < kStartTimeoutMs)
            QThread::msleep(20);
        ASSERT_TRUE(sandbox.ReadUserFile(QStringLiteral("startup.log")).contains(waiting))
            << sandbox.ReadUserFile(QStringLiteral("startup.log")).toStdString()
            << sandbox.AllOutput(*program).toStdString();
        // The window waits: it does not end by itself.
        EXPECT_FALSE(program->waitForFinished(500));
        ASSERT_EQ(::kill(pid_t(program->processId()), SIGTERM), 0);
        ASSERT_TRUE(program->waitForFinished(5000)) << "still running 5 s after the request";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        const QString log = sandbox.ReadUserFile(QStringLiteral("startup.log"));
        const qsizetype shown = log.indexOf(QStringLiteral("The session ends; not waiting for the continue button:\n"));
        ASSERT_GE(shown, 0) << log.toStdString();
        const QString windowText = log.mid(shown);
        EXPECT_TRUE(windowText.contains(QLatin1String(f.name))) << log.toStdString();
        EXPECT_TRUE(windowText.contains(QStringLiteral("An error has occurred: read the log, or continue.")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Termination requested during start-up (signal 15)")));
        EXPECT_FALSE(QFile::exists(sandbox.UserFile(QStringLiteral("Recover.quillmereProject"))))
            << sandbox.HomeFiles().join('\n').toStdString();
        EXPECT_FALSE(sandbox.InstanceLockHeld());
    }
}

TEST(Program, LanguageOnlyRunStoresTheLocaleAndNothingElse)
{
    const struct {
        QString language;
        QString locale;
    } cases[] = {{QStringLiteral("-Lang_EN"), QStringLiteral("en_GB")}, {QStringLiteral("-lang_en"), QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        ProgramSandbox sandbox;
        auto run = sandbox.Start({QStringLiteral("-InitializeAndExit"), c.language});
        ASSERT_TRUE(run->waitForFinished(kStartTimeoutMs));
        EXPECT_EQ(run->exitCode(), 0);
        EXPECT_EQ(QSettings(sandbox.UserFile(QStringLiteral("language.ini")), QSettings::IniFormat)
                      .value(QStringLiteral("locale"))
                      .toString(),
                  c.locale);
        EXPECT_EQ(QFile::exists(sandbox.UserFile(QStringLiteral("language.ini"))), !c.locale.isEmpty());
        EXPECT_FALSE(QFile::exists(sandbox.UserFile(QStringLiteral("startup.log"))));
        EXPECT_TRUE(QFile::exists(sandbox.Home() + QStringLiteral("/ProjectData/Quillmere 7.ini")));
    }
}

} // namespace program_test
