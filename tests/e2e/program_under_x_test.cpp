// The built program under a real X server: started with a picture, its main window shows
// that picture on the screen, as a screenshot of the display proves; the second
// end-to-end session, run under X, shows its windows with their content on the screen;
// and under a window manager the windows opened again stand where they stood.

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include "support/build_paths.h"

namespace program_under_x_test {

// The picture's one colour, and how many screen pixels must show it. The program shows
// its result in grey; white stays white, and the interface is dark on a black screen.
// On a 1600 x 1000 screen the picture fitted into the view covers over 300000 pixels,
// the visible preset thumbnails together less than half of that.
constexpr QRgb kPictureColour = 0xffffffff;
constexpr int kMinimumPixels = 200000;
constexpr int kGrabSeconds = 90;

// What a test program started under an X server of its own runs with: the XCB platform,
// a runtime folder of its own in root, none of the caller's display.
QProcessEnvironment XSessionEnvironment(const QTemporaryDir &root)
{
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

TEST(ProgramUnderX, ShowsTheOpenedPictureOnTheScreen)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is missing (Debian package xvfb): the program was not started under X";

    QTemporaryDir root(QDir::currentPath() + QStringLiteral("/x-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString picture = root.filePath(QStringLiteral("Snow Field.png"));
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(kPictureColour);
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString shot = root.filePath(QStringLiteral("screen.png"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    // The program runs in the background of the X session while the screen is grabbed;
    // it is ended by its process id once the screenshot is taken.
    const QString session = QStringLiteral("\"$1\" \"$2\" & program=$!; \"$3\" \"$4\" %1 %2 %3; status=$?; "
                                           "kill $program; wait $program; exit $status")
                                .arg(QString::number(kPictureColour & 0xffffff, 16).rightJustified(6, QLatin1Char('0')))
                                .arg(kMinimumPixels)
                                .arg(kGrabSeconds);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(root.path());
    process.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"),
                            QStringLiteral("sh"), QStringLiteral("-c"), session, QStringLiteral("sh"),
                            TestProgramDir() + QStringLiteral("/quillmere"), picture, TestScreenGrab(), shot});
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    const bool finished = process.waitForFinished((kGrabSeconds + 60) * 1000);
    const std::string output = QString::fromLocal8Bit(process.readAll()).toStdString();
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(process.exitCode(), 0) << output;

    // The screenshot itself: the picture's colour over a large part of the screen.
    const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull()) << output;
    int shown = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            shown += std::abs(qRed(pixel) - qRed(kPictureColour)) <= 12 &&
                     std::abs(qGreen(pixel) - qGreen(kPictureColour)) <= 12 &&
                     std::abs(qBlue(pixel) - qBlue(kPictureColour)) <= 12;
        }
    EXPECT_GE(shown, kMinimumPixels) << output;
}

// The second session (the painter with a painted mask, the crop window, the batch window
// at work, the options window) run under X by this same test program: each window's
// screenshot shows content, not an empty frame: a good number of colours, none covering
// nearly all of it.
TEST(ProgramUnderX, TheSecondSessionShowsItsWindowsOnTheScreen)
{
    // The sanitizer build hands its options to every test; there the session runs
    // offscreen only (the X libraries' own allocations would count as leaks).
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        GTEST_SKIP() << "the session under X runs in the plain build";
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is missing (Debian package xvfb): the session was not run under X";
    QTemporaryDir root(QDir::currentPath() + QStringLiteral("/xs-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString shots = root.filePath(QStringLiteral("shots"));
    QDir().mkpath(shots);

    QProcessEnvironment environment = XSessionEnvironment(root);
    environment.insert(QStringLiteral("QM_SESSION_SCREENSHOTS"), shots);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(root.path());
    process.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1920x1080x24"),
                            QCoreApplication::applicationFilePath(),
                            QStringLiteral("--gtest_filter=LocalCorrectionsSession.*")});
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    const bool finished = process.waitForFinished(300 * 1000);
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(finished) << output.right(4000).toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.right(4000).toStdString();

    for (const char *name : {"selective_painter", "crop_window", "batch_window", "options_window"}) {
        SCOPED_TRACE(name);
        const QImage shot = QImage(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"))
                                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        ASSERT_GE(shot.width() * shot.height(), 200 * 200);
        QSet<QRgb> colours;
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                colours.insert(shot.pixel(x, y) & 0xf0f0f0);
                ++counts[shot.pixel(x, y)];
            }
        int most = 0;
        for (int count : counts)
            most = std::max(most, count);
        EXPECT_GE(colours.size(), 16);
        EXPECT_LT(most, shot.width() * shot.height() * 95 / 100);
    }
}

// The windows of the real main window opened again and again under a window manager that
// frames them with a title bar and borders, which the offscreen platform does not: each
// comes up where it stood when it was closed (the window place test, run under openbox).
TEST(ProgramUnderX, WindowsOpenedAgainStandWhereTheyStoodUnderAWindowManager)
{
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        GTEST_SKIP() << "the windows under X are tried in the plain build";
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfbRun.isEmpty() || openbox.isEmpty())
        GTEST_SKIP() << "xvfb-run or openbox is missing (Debian packages xvfb, openbox)";
    const QString windowTests = QCoreApplication::applicationDirPath() + QStringLiteral("/app_tests");
    ASSERT_TRUE(QFile::exists(windowTests));
    QTemporaryDir root(QDir::currentPath() + QStringLiteral("/xw-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    // Run once the window manager has started, which it then ends.
    const QString script = root.filePath(QStringLiteral("session.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n"
                   "\"$QM_WINDOW_TESTS\" --gtest_filter='MainWindowPlaces.*' >\"$QM_LOG\" 2>&1\n"
                   "echo $? >\"$QM_STATUS\"\n"
                   "openbox --exit\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString log = root.filePath(QStringLiteral("log.txt"));
    const QString status = root.filePath(QStringLiteral("status.txt"));

    QProcessEnvironment environment = XSessionEnvironment(root);
    environment.insert(QStringLiteral("QM_WINDOW_TESTS"), windowTests);
    environment.insert(QStringLiteral("QM_LOG"), log);
    environment.insert(QStringLiteral("QM_STATUS"), status);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(root.path());
    process.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"),
                            openbox, QStringLiteral("--startup"), script});
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    const bool finished = process.waitForFinished(240 * 1000);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    QFile logFile(log), statusFile(status);
    const QString output = logFile.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(logFile.readAll()) : QString();
    ASSERT_TRUE(finished) << output.right(4000).toStdString();
    ASSERT_TRUE(statusFile.open(QIODevice::ReadOnly)) << QString::fromLocal8Bit(process.readAll()).toStdString();
    EXPECT_EQ(statusFile.readAll().trimmed(), QByteArray("0")) << output.right(4000).toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.right(4000).toStdString();
}

} // namespace program_under_x_test
