#include "projects/project_save_leftovers.h"

#include "projects/project_files.h"
#include "projects/project_folders.h"

#include "foundation/program_version.h"

#include "pipeline/guarded_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <sys/stat.h>

QStringList RemoveProjectSaveLeftovers(const QString &projectFile, const QDateTime &before)
{
    const SProjectPaths paths = ProjectPathsFor(projectFile);
    const QString folder = paths.folder.isEmpty() ? QStringLiteral(".") : paths.folder;
    const QString project = QFileInfo(paths.projectFile).fileName();
    // The names the save gives them: a random number in base 36 after the role.
    const QRegularExpression leftover(QLatin1String("^\\.") + QRegularExpression::escape(project) +
                                      QLatin1String("\\.(saving|writing|replaced|staged)-([0-9a-z]{1,13})$"));
    // A staged data folder whose stamp the project file names is the project's data until the
    // next open puts it in place: then nothing of the project's saves is touched. Read past the
    // settings library, whose cache would hand a later open this reading.
    QSettings::SettingsMap keys;
    QStringList damage;
    const QString projectStamp = ReadGuardedIniKeys(paths.projectFile, keys, damage)
                                     ? keys.value(QStringLiteral("SaveStamp")).toString()
                                     : QString();

    struct SLeftover {
        QString path;
        QString role;
        struct stat info;
    };
    QList<SLeftover> found;
    bool replaced = false;
    bool writing = false;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (!match.hasMatch())
            continue;
        SLeftover entry{dir.filePath(name), match.captured(1), {}};
        if (entry.role == QLatin1String("staged") && !projectStamp.isEmpty() && match.captured(2) == projectStamp)
            return {};
        if (::lstat(QFile::encodeName(entry.path).constData(), &entry.info) != 0)
            continue;
        replaced = replaced || entry.role == QLatin1String("replaced");
        writing = writing || entry.role == QLatin1String("writing");
        found.append(entry);
    }
    if (found.isEmpty())
        return {};

    const QString dataFolder = folder + QLatin1Char('/') + paths.name + QLatin1String(kProjectDataExtension);
    const bool hasProject = QFileInfo(paths.projectFile).isFile();
    const bool hasData = QFileInfo(dataFolder).isDir();
    // A save stopped between its renames leaves the earlier data folder set aside beside a new
    // project file not yet in its place: then the leftovers are the project.
    const bool whole = hasProject && hasData && !(replaced && writing);
    const bool nothing = !hasProject && !hasData && !replaced;
    if (!whole && !nothing)
        return {};

    QStringList removed;
    for (const SLeftover &entry : std::as_const(found)) {
        const QDateTime changed =
            QDateTime::fromSecsSinceEpoch(entry.info.st_mtim.tv_sec).addMSecs(entry.info.st_mtim.tv_nsec / 1000000);
        if (changed >= before)
            continue;
        // Folders for the data, a file for the project; anything else of such a name is not
        // the save's.
        const bool folderRole = entry.role != QLatin1String("writing");
        const bool gone = folderRole ? S_ISDIR(entry.info.st_mode) && RemoveProjectFolder(entry.path)
                                     : S_ISREG(entry.info.st_mode) && QFile::remove(entry.path);
        if (gone)
            removed << entry.path;
    }
    return removed;
}
