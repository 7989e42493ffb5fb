/*
 * Reads each registration file of a folder into a list, then filters and orders that list into the
 * names and start paths of the programs to offer. The order comes from nested loops over family,
 * version and registration rather than from a sort, so registrations that tie keep the order in
 * which their files were read.
 */
#include "files/sibling_programs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <set>
#include <vector>

namespace
{

struct SRegistration {
    QString application;
    QString path;
    QString displayName;
    int family = 0;
    int version = 0;
};

// Programs here carry no ".exe"; a registration of either form names its file.
bool ProgramFileExists(const SRegistration &registration)
{
    const QString file = registration.path + QLatin1Char('/') + registration.displayName;
    return QFileInfo(file).isFile() || QFileInfo(file + QStringLiteral(".exe")).isFile();
}

} // namespace

QString SiblingRegistrationFolder()
{
    return QDir::homePath() + QStringLiteral("/ProjectData/");
}

SSiblingPrograms ReadSiblingPrograms(const QString &registrationFolder)
{
    std::vector<SRegistration> registrations;
    const QDir folder(registrationFolder);
    for (const QString &name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
        const QSettings ini(folder.filePath(name), QSettings::IniFormat);
        SRegistration registration;
        registration.application = ini.value(QStringLiteral("Application")).toString();
        registration.path = ini.value(QStringLiteral("Path")).toString();
        registration.displayName = ini.value(QStringLiteral("Display_Name")).toString();
        // A missing or non-numeric value becomes 0, so a registration without these two keys
        // counts as family 0, version 0 and can still be listed.
        registration.family = ini.value(QStringLiteral("Version_Family"), 0).toInt();
        registration.version = ini.value(QStringLiteral("Version_Version"), 0).toInt();
        registrations.push_back(registration);
    }

    // The families that occur, in ascending order: walking every number up to the highest
    // one would take forever for a registration that names a huge family.
    std::set<int> families;
    for (const SRegistration &registration : registrations)
        if (registration.family >= 0)
            families.insert(registration.family);

    SSiblingPrograms programs;
    for (const int family : families) {
        // Registrations read as 5.4, 2.1 and 2.3 (family.version) come out as 2.3, 2.1, 5.4. A
        // version outside the loop's range matches no pass and drops out.
        for (int version = 4; version >= 0; --version) {
            for (const SRegistration &registration : registrations) {
                if (registration.family != family || registration.version != version)
                    continue;
                // The file test stands last, so the disk is consulted only for registrations that
                // pass the other two.
                if ((family == 2 && version == 2) ||
                    registration.displayName.contains(QLatin1String("Video"), Qt::CaseInsensitive) ||
                    !ProgramFileExists(registration))
                    continue;
                // Both lists grow together, so an index in one names the same program in the
                // other.
                programs.names << registration.displayName;
                programs.paths << registration.application;
            }
        }
    }
    return programs;
}
