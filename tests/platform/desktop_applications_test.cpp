// The desktop's applications: which entries count as startable image applications, and
// the command lines their Exec lines give for files.

#include "platform/desktop_applications.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace desktop_applications_test {

using namespace qm::platform;

// A failed ASSERT_TRUE leaves this helper only, so the calling test runs on without the entry. The
// file is closed, and so flushed, when QFile goes out of scope; a reader called next sees the
// whole content.
void WriteEntry(const QString &path, const QString &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
}

// Puts the keys between a leading comment line and a second group with its own Exec. A reader that
// ran past the first group would report Exec=no, and would accept the entry that has no Exec of
// its own.
QString Entry(const QString &keys)
{
    return QStringLiteral("# comment\n[Desktop Entry]\n") + keys +
           QStringLiteral("\n[Desktop Action Other]\nExec=no\n");
}

TEST(DesktopApplications, OnlyStartableApplicationsAreRead)
{
    QTemporaryDir folder;
    // The two TryExec rows differ in whether the program is found: an absolute path that does not
    // exist, and sh, which must be on the PATH.
    const struct {
        const char *name;
        const char *keys;
        bool read;
    } cases[] = {
        {"plain", "Type=Application\nName=Viewer\nExec=viewer %f\nMimeType=image/png;image/tiff;", true},
        {"link", "Type=Link\nName=Web\nURL=http://example.org", false},
        {"hidden", "Type=Application\nName=Gone\nExec=gone\nHidden=true", false},
        {"no display", "Type=Application\nName=Helper\nExec=helper\nNoDisplay=true", false},
        {"no exec", "Type=Application\nName=Nothing", false},
        {"try exec missing", "Type=Application\nName=Lost\nExec=lost\nTryExec=/no/such/program", false},
        {"try exec present", "Type=Application\nName=Shell\nExec=sh\nTryExec=sh", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so each gets its own file; plain.desktop is read again after
        // the loop.
        const QString path = folder.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".desktop");
        WriteEntry(path, Entry(QString::fromLatin1(c.keys)));
        EXPECT_EQ(readDesktopApplication(path).has_value(), c.read);
    }
    const auto viewer = readDesktopApplication(folder.filePath("plain.desktop"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->name, QStringLiteral("Viewer"));
    EXPECT_EQ(viewer->exec, QStringLiteral("viewer %f")) << "keys of other groups are not read";
    EXPECT_EQ(viewer->mimeTypes, (QStringList{"image/png", "image/tiff"}));
    EXPECT_EQ(viewer->entryPath, folder.filePath("plain.desktop"));
    EXPECT_FALSE(readDesktopApplication(folder.filePath("absent.desktop")));
}

TEST(DesktopApplications, ImageApplicationsOfUserAndSystemSortedByName)
{
    QTemporaryDir system;
    // The variable belongs to the whole process, so the old value is put back at the end. The
    // checks in between are EXPECTs, which do not leave the test early.
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()));
    // Needs XDG_DATA_HOME to name a folder kept for tests, since the applications folder in it is
    // deleted at the end.
    const QString user = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/");
    const QString systemApps = system.path() + QStringLiteral("/applications/");
    WriteEntry(systemApps + "zoom.desktop", Entry("Type=Application\nName=Zoom\nExec=zoom %U\nMimeType=image/jpeg;"));
    WriteEntry(systemApps + "paint.desktop", Entry("Type=Application\nName=Paint\nExec=paint\nMimeType=image/png;"));
    WriteEntry(systemApps + "text.desktop", Entry("Type=Application\nName=Text\nExec=text\nMimeType=text/plain;"));
    // A subfolder becomes part of the id, joined with a dash: vendor/draw.desktop is expected as
    // vendor-draw.desktop.
    WriteEntry(systemApps + "vendor/draw.desktop",
               Entry("Type=Application\nName=Draw\nExec=draw\nMimeType=image/svg+xml;"));
    // The user's entry of the same id hides the system's: here it hides Paint altogether.
    WriteEntry(user + "paint.desktop", Entry("Type=Application\nName=Paint\nExec=paint\nHidden=true"));
    WriteEntry(user + "alpha.desktop", Entry("Type=Application\nName=Alpha\nExec=alpha\nMimeType=image/x-raw;"));

    // Collected in the order returned, so the comparison covers the sorting too. Text is absent
    // because text/plain is no image type.
    QStringList names, ids;
    for (const DesktopApplication &application : imageApplications()) {
        names << application.name;
        ids << application.id;
    }
    EXPECT_EQ(names, (QStringList{"Alpha", "Draw", "Zoom"}));
    EXPECT_EQ(ids, (QStringList{"alpha.desktop", "vendor-draw.desktop", "zoom.desktop"}));
    QDir(user).removeRecursively();
    qputenv("XDG_DATA_DIRS", oldDirs);
}

TEST(DesktopApplications, ExecLinesGiveOneStartPerFileOrOneForAll)
{
    DesktopApplication application;
    application.name = QStringLiteral("My Viewer");
    application.icon = QStringLiteral("viewer-icon");
    application.entryPath = QStringLiteral("/apps/viewer.desktop");
    // The space in the first path shows that a path stays one argument and becomes %20 in a URL.
    const QStringList files{QStringLiteral("/tmp/a b.tif"), QStringLiteral("/tmp/c.tif")};
    using Starts = QList<QStringList>; // program first, then the arguments
    // With the two files, %f and %u give two starts, %F and %U one start with both, and a line
    // without a file code gets both paths appended. %i turns into two arguments, %% into one
    // percent sign and %d into nothing. An unclosed quote or a line without a program gives no
    // start at all.
    const struct {
        const char *exec;
        Starts starts;
    } cases[] = {
        {"viewer %f", {{"viewer", "/tmp/a b.tif"}, {"viewer", "/tmp/c.tif"}}},
        {"viewer --new %F", {{"viewer", "--new", "/tmp/a b.tif", "/tmp/c.tif"}}},
        {"viewer %U", {{"viewer", "file:///tmp/a%20b.tif", "file:///tmp/c.tif"}}},
        {"viewer --open=%u", {{"viewer", "--open=file:///tmp/a%20b.tif"}, {"viewer", "--open=file:///tmp/c.tif"}}},
        {"viewer", {{"viewer", "/tmp/a b.tif", "/tmp/c.tif"}}},
        {"\"/opt/my apps/viewer\" \"say \\\"hi\\\"\" 100%% %F",
         {{"/opt/my apps/viewer", "say \"hi\"", "100%", "/tmp/a b.tif", "/tmp/c.tif"}}},
        {"viewer %i %c %k %d %F",
         {{"viewer", "--icon", "viewer-icon", "My Viewer", "/apps/viewer.desktop", "/tmp/a b.tif", "/tmp/c.tif"}}},
        {"viewer \"unclosed %F", {}},
        {"%F", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exec);
        application.exec = QString::fromUtf8(c.exec);
        Starts starts;
        for (const DesktopCommand &command : desktopCommands(application, files))
            starts << (QStringList{command.program} + command.arguments);
        EXPECT_EQ(starts, c.starts);
    }
    EXPECT_TRUE(isDesktopEntryPath(QStringLiteral("/a/Viewer.DESKTOP")));
    EXPECT_FALSE(isDesktopEntryPath(QStringLiteral("/a/viewer")));
}

} // namespace desktop_applications_test
