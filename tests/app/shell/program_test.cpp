// The built program, started as processes of its own in a home folder of their own:
// start-up and shutdown, the hand-over of a second start's command line, the recovery
// from a crashed first instance and the installer's language-only run.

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

#include "support/small_disk.h"
#include "support/build_paths.h"
#include <map>
#include <memory>

#include <cstdio>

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

    // runtime: the runtime folder the program is given, this sandbox's own when empty.
    std::unique_ptr<QProcess> Start(const QStringList &arguments, const QString &folder = QString(),
                                    const QString &runtime = QString()) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), Home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Home() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), Home() + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.isEmpty() ? Runtime() : runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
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
};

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

TEST(Program, TheEndOfTheSessionWithAFullUserFolderEndsTheProgramAndOnlyLogs)
{
    ProgramSandbox sandbox;
    const QString picture = sandbox.WritePicture(QStringLiteral("pictures/unsaved.png"));
    auto program = sandbox.Start({picture});
    // The window loads the picture before the start-up ends.
    ASSERT_TRUE(sandbox.WaitForOutput(*program, QStringLiteral("Startup-Time: ")));
    ASSERT_TRUE(sandbox.ReadUserFile(QStringLiteral("startup.log")).contains(QStringLiteral("Command Line Load:")));
    // The user folder is full when the logout comes. The picture is untouched, so the
    // recovery project is not tried (the window's session-end tests try it on changed
    // work); the settings files of the end fail and are only logged.
    qm_test::ScopedSmallDisk full(sandbox.UserFile(QString()));
    QM_SKIP_UNLESS_MOUNTED(full);
    full.Fill();
    QElapsedTimer clock;
    clock.start();
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    const qint64 endMs = clock.elapsed();
    std::fprintf(stderr, "[ session end ] the program with a full user folder: %lld ms\n",
                 static_cast<long long>(endMs));
    EXPECT_LT(endMs, 30000);
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    const QString output =
        QString::fromStdString(sandbox.Output(*program)) + QString::fromLocal8Bit(program->readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("Write failed: ") + sandbox.UserFile(QStringLiteral("window.ini"))))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Termination finished"))) << output.toStdString();
    EXPECT_FALSE(QFile::exists(sandbox.UserFile(QStringLiteral("Recover.quillmereProject"))));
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

    // A start with the first one's home folder still reaches the first.
    auto third = here.Start({QStringLiteral("z.unknown")}, QString(), here.Runtime());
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
