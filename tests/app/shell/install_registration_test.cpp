/*
 * Checks what the program records about its own installation: the ini file with its path and
 * version, and the project file type in the per-user registry and the desktop's data folder. The
 * first test fills a folder with empty files, lets writeInstallRegistration pick the program among
 * them and reads the ini file back. The second gives WindowsRegistryHelper an executable path,
 * registers two extensions and compares the stored values with the helper's own icon and command
 * texts.
 */
#include "shell/install_registration.h"

#include "platform/desktop_integration.h"
#include "platform/user_registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

namespace install_registration_test {

using qm::platform::UserRegistry;

// Leaves an empty file at the path, cutting one that is already there to nothing. A failed ASSERT
// ends only this helper; the calling test goes on without the file.
void MakeFile(const QString &path, bool executable)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

TEST(InstallRegistration, NamesTheProgramOfTheFolderAndKeepsForeignKeys)
{
    const QString folder = QDir::currentPath() + QStringLiteral("/install");
    QDir().mkpath(folder);
    const QString registration = QDir::currentPath() + QStringLiteral("/ProjectData/Quillmere 7.ini");
    // The temporary QSettings is destroyed at the end of the statement, so the key is on disk
    // before the registration is written over it.
    QSettings(registration, QSettings::IniFormat).setValue(QStringLiteral("Foreign"), 5);

    // The OpenCL check, an uninstaller and plain files are no candidates.
    MakeFile(folder + QStringLiteral("/quillmere"), true);
    // This name and the next two sort after "quillmere", so a file wrongly taken as a candidate
    // would win by name and show up in Display_Name.
    MakeFile(folder + QStringLiteral("/quillmere-openclcheck"), true);
    MakeFile(folder + QStringLiteral("/unins000.exe"), true);
    MakeFile(folder + QStringLiteral("/zz-readme.txt"), false);
    writeInstallRegistration(folder, registration);
    {
        const QSettings written(registration, QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("Path")).toString(), folder);
        EXPECT_EQ(written.value(QStringLiteral("Display_Name")).toString(), QStringLiteral("quillmere"));
        EXPECT_EQ(written.value(QStringLiteral("Application")).toString(), folder + QStringLiteral("/quillmere"));
        // Paired with the keys by index: Version_Major is 7, Version_Minor 23, Version_Build 3822.
        const int versions[] = {2, 2, 7, 23, 3822};
        const char *keys[] = {"Version_Family", "Version_Version", "Version_Major", "Version_Minor", "Version_Build"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(written.value(QLatin1String(keys[i])).toInt(), versions[i]) << keys[i];
        EXPECT_EQ(written.value(QStringLiteral("Foreign")).toInt(), 5);
    }

    // Of several programs the last by name wins; ".exe" is dropped from its name.
    MakeFile(folder + QStringLiteral("/zeta.EXE"), true);
    // A second run must replace the first choice. "zeta" sorts after "quillmere" and
    // "unins000.exe"; "zz-readme.txt" sorts later still, but is not executable.
    writeInstallRegistration(folder, registration);
    const QSettings written(registration, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Display_Name")).toString(), QStringLiteral("zeta"));
    // The path keeps the suffix as the file has it; only the display name loses it, in capitals
    // too.
    EXPECT_EQ(written.value(QStringLiteral("Application")).toString(), folder + QStringLiteral("/zeta.EXE"));
}

TEST(InstallRegistration, ProjectFileTypeForTheRegistryStoreAndTheDesktop)
{
    const QString progId = QStringLiteral("Quillmere Sorvane.Project");
    const QString classes = QStringLiteral("Software\\Classes\\");
    const QString extension = QStringLiteral(".quillmereProject");
    const QString otherExtension = QStringLiteral(".otherProject");
    // Another program owns the second extension.
    ASSERT_TRUE(UserRegistry::setValue(classes + otherExtension, QString(), QStringLiteral("Other.Project")));

    const QString executable = QStringLiteral("/opt/quill mere/quillmere");
    WindowsRegistryHelper helper(executable);
    // The space in the folder makes the quotes necessary. The icon index stays outside them, while
    // %1 has its own pair, so that a project path with spaces remains one argument.
    EXPECT_EQ(helper.IconText(1), QStringLiteral("\"/opt/quill mere/quillmere\",1"));
    EXPECT_EQ(helper.CommandText(), QStringLiteral("\"/opt/quill mere/quillmere\" \"%1\""));

    for (const QString &ext : {extension, otherExtension})
        helper.registerFileType(progId, QStringLiteral("Projektdatei"), ext, 1);

    // An absent value reads as "<missing>", which tells it apart from one that exists but is
    // empty. Without a name the key's default value is read.
    const auto value = [&](const QString &key, const QString &name = QString()) {
        return UserRegistry::value(classes + key, name).value_or(QStringLiteral("<missing>"));
    };
    EXPECT_EQ(value(progId), QStringLiteral("Projektdatei"));
    EXPECT_EQ(value(progId + QStringLiteral("\\DefaultIcon")), helper.IconText(1));
    EXPECT_EQ(value(progId + QStringLiteral("\\shell\\Open\\command")), helper.CommandText());
    EXPECT_EQ(value(QStringLiteral("Applications\\quillmere\\DefaultIcon")), helper.IconText(1));
    EXPECT_EQ(value(QStringLiteral("Applications\\quillmere\\shell\\Open\\command")), helper.CommandText());
    EXPECT_EQ(value(extension), progId);
    // NullFile has to exist with empty text; "<missing>" would fail here.
    EXPECT_EQ(value(extension + QStringLiteral("\\ShellNew"), QStringLiteral("NullFile")), QString());
    // An extension that has an owner keeps it and gets no ShellNew entry either.
    EXPECT_EQ(value(otherExtension), QStringLiteral("Other.Project"));
    EXPECT_EQ(value(otherExtension + QStringLiteral("\\ShellNew"), QStringLiteral("NullFile")),
              QStringLiteral("<missing>"));

    // The desktop's own association, in the user's data folder.
    const QString data = qm::platform::userDataFolder();
    QFile entry(data + QStringLiteral("/applications/quillmere.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make this match a whole line of the entry, not a part of a
    // longer one.
    EXPECT_TRUE(entryText.contains(QStringLiteral("\nExec=\"/opt/quill mere/quillmere\" %f\n")));
    EXPECT_TRUE(entryText.contains(QStringLiteral("\nMimeType=application/x-quillmere-project;\n")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/mime/packages/quillmere.xml")));
}

} // namespace install_registration_test
