/*
 * Checks the start-up helpers as free functions, with no window built: texts made from numbers and
 * arguments, the recognition of a language-only run, the page offered on early starts, and the
 * result of an external check program. The cases pass literals straight to the helpers, except
 * where files carry the state. The page test depends on the order of its calls, because a counter
 * file carries the number of starts from one to the next. The last test starts real shell scripts
 * from the working folder, which must be writable.
 */
#include "shell/startup.h"

#include "foundation/Helper/user_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

namespace startup_test {

TEST(Startup, KeyVersionTextAndArgumentText)
{
    EXPECT_EQ(SingleInstanceKey(), QStringLiteral("VELQUIN_SORVANE_7_2_28B15F1D"));
    EXPECT_EQ(WindowsVersionText(144), QStringLiteral("Windows 7 (x64 Client)"));
    EXPECT_EQ(WindowsVersionText(176), QStringLiteral("Windows 8.1 (x64 Client)"));
    EXPECT_EQ(WindowsVersionText(0), QStringLiteral("Windows (x64 Client)"));
    // One above a known number gets the general text, so numbers match exactly and not by range.
    EXPECT_EQ(WindowsVersionText(145), QStringLiteral("Windows (x64 Client)"));

    // Joined with one blank, unquoted: a blank inside an argument is not told apart.
    char program[] = "quillmere";
    char first[] = "/home/a b/x.ppm";
    // The two escaped bytes are ü in UTF-8, so the text expected below needs the arguments decoded
    // that way.
    char second[] = "/home/\xc3\xbc.tif";
    char *argv[] = {program, first, second};
    // The program's own name is left out. These arrays have no closing null pointer, so the count
    // alone must bound the reading.
    EXPECT_EQ(ArgumentText(1, argv), QString());
    EXPECT_EQ(ArgumentText(3, argv), QStringLiteral("/home/a b/x.ppm /home/ü.tif"));
    // Relative names are files of the start folder; options stay as they are.
    char option[] = "-rawdevelopment";
    char relative[] = "pictures/../a.jpg";
    char *withRelative[] = {program, option, relative};
    // The ".." is folded away, giving a.jpg directly in the start folder.
    EXPECT_EQ(ArgumentText(3, withRelative),
              QStringLiteral("-rawdevelopment ") + QDir::current().absoluteFilePath(QStringLiteral("a.jpg")));
}

TEST(Startup, LanguageOnlyRun)
{
    const QString program = QStringLiteral("quillmere");
    const QString run = QStringLiteral("-InitializeAndExit");
    // The switch counts only directly after the program name and in this exact case. An unknown or
    // differently cased language leaves the run language-only but yields no locale.
    const struct {
        QStringList arguments;
        bool languageOnly;
        QString locale;
    } cases[] = {
        {{program, run}, true, QString()},
        {{program, run, QStringLiteral("-Lang_DE")}, true, QStringLiteral("de_DE")},
        {{program, run, QStringLiteral("-Lang_EN")}, true, QStringLiteral("en_GB")},
        {{program, run, QStringLiteral("-Lang_FR")}, true, QStringLiteral("fr_FR")},
        {{program, run, QStringLiteral("-lang_en")}, true, QString()},
        {{program, run, QStringLiteral("-Lang_IT")}, true, QString()},
        {{program, QStringLiteral("x.ppm"), run}, false, QString()},
        {{program, QStringLiteral("-initializeandexit")}, false, QString()},
        {{program}, false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(IsLanguageOnlyRun(c.arguments), c.languageOnly);
        EXPECT_EQ(LanguageOnlyRunLocale(c.arguments), c.locale);
    }
}

TEST(Startup, InstallationPageOpensOnTheFirstTwoStartsOnly)
{
    const QString programFolder = QDir::currentPath() + QStringLiteral("/program");
    const QString counterFile = Helper::UserFilePath(QStringLiteral("oem.ini"));
    // A counter left by an earlier run would shift the starts counted below.
    QFile::remove(counterFile);
    EXPECT_EQ(InstallationPageToOpen(programFolder), QString()) << "no link file";
    EXPECT_FALSE(QFile::exists(counterFile));

    QSettings link(programFolder + QStringLiteral("/settings/link_velquin.ini"), QSettings::IniFormat);
    link.setValue(QStringLiteral("openbrowserpage"), QString());
    link.sync();
    EXPECT_EQ(InstallationPageToOpen(programFolder), QString()) << "empty address";
    EXPECT_FALSE(QFile::exists(counterFile));

    const QString address = QStringLiteral("https://example.org/welcome");
    link.setValue(QStringLiteral("openbrowserpage"), address);
    link.sync();
    const QString expected[] = {address, address, QString(), QString()};
    for (unsigned start = 1; start <= 4; ++start) {
        EXPECT_EQ(InstallationPageToOpen(programFolder), expected[start - 1]) << start;
        // Counting goes on after the page stops: the third start returns no address, yet stores 3.
        EXPECT_EQ(QSettings(counterFile, QSettings::IniFormat).value(QStringLiteral("loaded")).toUInt(), start);
    }
    QFile::remove(counterFile);
}

TEST(Startup, OpenCLCheckProgramsExitCodeWithinItsTimeLimit)
{
    // The script must be closed before it is started, as Linux refuses to execute a file still
    // open for writing.
    const auto script = [](const QString &name, const QByteArray &body) {
        const QString path = QDir::currentPath() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    EXPECT_EQ(RunOpenCLCheck(script(QStringLiteral("usable"), "exit 0"), 10000), 0);
    EXPECT_EQ(RunOpenCLCheck(script(QStringLiteral("nodevice"), "exit 3"), 10000), 3);
    // The shell signals itself, so a crash gives -1, distinct from -2 for a program that cannot
    // start.
    EXPECT_EQ(RunOpenCLCheck(script(QStringLiteral("crashes"), "kill -SEGV $$"), 10000), -1);
    EXPECT_EQ(RunOpenCLCheck(QDir::currentPath() + QStringLiteral("/missing"), 10000), -2);

    // A check that hangs in a broken driver is stopped, and counts as a failure.
    QElapsedTimer clock;
    clock.start();
    // With exec, sleep replaces the shell, so stopping the started process leaves no child behind.
    EXPECT_EQ(RunOpenCLCheck(script(QStringLiteral("hangs"), "exec sleep 30"), 300), -1);
    EXPECT_LT(clock.elapsed(), 10000);
}

} // namespace startup_test
