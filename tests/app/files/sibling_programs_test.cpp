// The sibling programs read from the family's install registrations.

#include "files/sibling_programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace sibling_programs_test {

struct SRegistration {
    const char *file;
    const char *name;
    int family;
    int version;
    bool installed;                    // the program file exists
    const char *programFile = nullptr; // the file's name when it differs from the name
};

TEST(SiblingPrograms, SortedByFamilyThenNewestVersionWithoutOwnGenerationVideoOrMissingPrograms)
{
    QTemporaryDir home;
    const QString registrations = home.filePath(QStringLiteral("ProjectData"));
    const SRegistration cases[] = {
        {"a.ini", "Alpha", 0, 1, true},
        {"b.ini", "Beta", 0, 3, true},
        {"c.ini", "Own", 2, 2, true},        // this program's own generation
        {"d.ini", "MovieVIDEO", 0, 4, true}, // video programs take no images
        {"e.ini", "Gone", 1, 2, false},      // uninstalled
        {"f.ini", "Gamma", 1, 0, true, "Gamma.exe"},
        {"g.ini", "Delta", 0, 1, true}, // after Alpha: same family and version
        {"h.ini", "Old", 0, 5, true},   // versions beyond 4 are not listed
        {"i.ini", "Negative", -1, 1, true},
        {"j.ini", "Far", 2147483647, 0, true}, // a huge family is listed last, and quickly
    };
    for (const SRegistration &r : cases) {
        const QString folder = home.filePath(QStringLiteral("programs/") + QLatin1String(r.file));
        QDir().mkpath(folder);
        const QString program = folder + QLatin1Char('/') + QLatin1String(r.programFile ? r.programFile : r.name);
        if (r.installed)
            QFile(program).open(QIODevice::WriteOnly);
        QSettings ini(registrations + QLatin1Char('/') + QLatin1String(r.file), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Path"), folder);
        ini.setValue(QStringLiteral("Display_Name"), QLatin1String(r.name));
        ini.setValue(QStringLiteral("Application"), program);
        ini.setValue(QStringLiteral("Version_Family"), r.family);
        ini.setValue(QStringLiteral("Version_Version"), r.version);
    }
    // A registration without numbers counts as family 0, version 0.
    QSettings(registrations + QStringLiteral("/k.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Display_Name"), QStringLiteral("Bare"));
    QFile(registrations + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);

    const SSiblingPrograms programs = ReadSiblingPrograms(registrations);
    EXPECT_EQ(programs.names, (QStringList{"Beta", "Alpha", "Delta", "Gamma", "Far"}));
    ASSERT_EQ(programs.paths.size(), programs.names.size());
    EXPECT_EQ(programs.paths[0], home.filePath(QStringLiteral("programs/b.ini/Beta")));
    EXPECT_EQ(programs.paths[3], home.filePath(QStringLiteral("programs/f.ini/Gamma.exe")));

    EXPECT_TRUE(ReadSiblingPrograms(home.filePath(QStringLiteral("nowhere"))).names.isEmpty());
    EXPECT_EQ(SiblingRegistrationFolder(), QDir::homePath() + QStringLiteral("/ProjectData/"));
}

} // namespace sibling_programs_test
