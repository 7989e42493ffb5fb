// The built program, started as processes of its own in a home folder of their own:
// start-up and shutdown, the hand-over of a second start's command line, the recovery
// from a crashed first instance, a logout during the start and one without room for the
// recovery project, and the installer's language-only run.

#include "platform/single_instance.h"

#include <gtest/gtest.h>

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
#include <map>
#include <memory>
#include <optional>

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
    // The file that names the program's single-instance segment for this home folder.
    QString SegmentFile() const
    {
        return Runtime() + QLatin1Char('/') +
               qm::platform::SingleInstance::KeyForDataFolder(QStringLiteral("VELQUIN_SORVANE_7_2_28B15F1D"),
                                                              UserFile(QString()));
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
    // The segment went with the last instance.
    EXPECT_FALSE(QFile::exists(sandbox.SegmentFile()));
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
// (status 0, the reason in the start-up log, the single-instance segment gone with the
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
        EXPECT_FALSE(QFile::exists(sandbox.SegmentFile()));
    }
}

TEST(Program, CrashedFirstInstanceDoesNotBlockLaterStarts)
{
    ProgramSandbox sandbox;
    auto crashed = sandbox.Start({});
    ASSERT_TRUE(sandbox.WaitForOutput(*crashed, QStringLiteral("Startup-Time: ")));
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished());
    // The segment is left behind, as after any crash.
    EXPECT_TRUE(QFile::exists(sandbox.SegmentFile()));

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

    // A start with the first one's home folder, reached through a symbolic link, still
    // reaches the first: one data folder has one instance, whatever its name.
    const QString linkedHome = there.Root() + QStringLiteral("/linked home");
    ASSERT_TRUE(QFile::link(here.Home(), linkedHome));
    auto third = here.Start({QStringLiteral("z.unknown")}, QString(), here.Runtime(), linkedHome);
    ASSERT_TRUE(third->waitForFinished(kStartTimeoutMs));
    EXPECT_TRUE(here.ReadUserFile(QStringLiteral("startup.log")).contains(QStringLiteral("already running")));
    EXPECT_TRUE(here.WaitForOutput(*first, QStringLiteral("Message received: "), 10000));
    Terminate(*second);
    Terminate(*first);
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
