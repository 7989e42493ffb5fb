/*
 * Checks how an argument is quoted for an Exec line, and then which files a registration leaves in
 * the user's data folder. The second test registers one type three times, and each call depends on
 * what the one before left on disk: first both files are written, then none, then the entry alone.
 * The files are read back as text and searched for the lines and tags that matter.
 */
#include "platform/desktop_integration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

namespace desktop_integration_test {

using namespace qm::platform;

QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(DesktopIntegration, ExecArgumentsAreQuotedWhereTheyMustBe)
{
    // A space forces quotes; inside them the quote, dollar, backtick and backslash each get a
    // backslash. A percent sign is doubled without quotes, and an empty argument becomes a pair of
    // quotes so that it does not vanish.
    const struct {
        QString argument;
        QString expected;
    } cases[] = {
        {QStringLiteral("/opt/quillmere/quillmere"), QStringLiteral("/opt/quillmere/quillmere")},
        {QStringLiteral("/home/a b/quillmere"), QStringLiteral("\"/home/a b/quillmere\"")},
        {QStringLiteral("/x/\"$`\\/q"), QStringLiteral("\"/x/\\\"\\$\\`\\\\/q\"")},
        {QStringLiteral("/x/100%/q"), QStringLiteral("/x/100%%/q")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktopExecArgument(c.argument), c.expected) << c.argument.toStdString();
}

TEST(DesktopIntegration, WritesTheUsersTypeAndEntryOnlyWhenTheyChange)
{
    DesktopFileType type;
    type.mimeType = QStringLiteral("application/x-test-project");
    type.extension = QStringLiteral(".testProject");
    type.description = QStringLiteral("Projekt <Test> & mehr");
    type.applicationId = QStringLiteral("testapp");
    type.applicationName = QStringLiteral("Test App");
    type.executable = QStringLiteral("/home/user/my apps/testapp");

    const QString data = userDataFolder();
    // Stops the test before anything is written if the folder lies outside HOME.
    ASSERT_TRUE(data.startsWith(qEnvironmentVariable("HOME"))) << "only the user's own folder";
    const QString mimeFile = data + QStringLiteral("/mime/packages/testapp.xml");
    const QString entryFile = data + QStringLiteral("/applications/testapp.desktop");

    DesktopRegistrationResult result = registerDesktopFileType(type);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join('\n').toStdString();
    // The order counts, type file first, and both are listed only if neither was there with the
    // same content before.
    EXPECT_EQ(result.writtenFiles, QStringList({mimeFile, entryFile}));
    const QString mime = ReadText(mimeFile);
    EXPECT_TRUE(mime.contains(QStringLiteral("<mime-type type=\"application/x-test-project\">")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.testProject\"/>")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<comment>Projekt &lt;Test&gt; &amp; mehr</comment>")));
    const QString entry = ReadText(entryFile);
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The path has a space and is quoted; %f stays outside the quotes.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/home/user/my apps/testapp\" %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-test-project;\n")));
    // The cache comes from an outside tool, so it is checked only where that tool is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("/mime/mime.cache")));
    }

    // The same registration again touches nothing; a moved program renews the entry only.
    EXPECT_TRUE(registerDesktopFileType(type).writtenFiles.isEmpty());
    type.executable = QStringLiteral("/opt/testapp/testapp");
    result = registerDesktopFileType(type);
    EXPECT_EQ(result.writtenFiles, QStringList({entryFile}));
    EXPECT_TRUE(ReadText(entryFile).contains(QStringLiteral("\nExec=/opt/testapp/testapp %f\n")));
}

} // namespace desktop_integration_test
