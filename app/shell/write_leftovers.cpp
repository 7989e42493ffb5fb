#include "shell/write_leftovers.h"

#include "shell/install_registration.h"

#include "projects/project_folders.h"
#include "projects/project_save_leftovers.h"
#include "projects/undo_points.h"
#include "raw/raw_module_profile_files.h"

#include "foundation/program_version.h"
#include "platform/atomic_files.h"
#include "platform/desktop_integration.h"
#include "platform/user_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace
{

QDateTime writeLeftoverChanged(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).addMSecs(info.st_mtim.tv_nsec / 1000000);
}

void writeLeftoversIn(const QString &folder, const QDateTime &before, const QStringList &targets, QStringList &removed)
{
    for (const QString &name : qm::platform::removeAtomicWriteLeftovers(folder, before, targets))
        removed << QDir(folder).filePath(name);
    if (!targets.isEmpty())
        return;
    // The picture writer's (thumbnails, undo previews): ".<name>.<hex number>.part".
    static const QRegularExpression picture(QStringLiteral("^\\..+\\.[0-9a-f]{1,8}\\.part$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = dir.filePath(name);
        if (picture.match(name).hasMatch() && writeLeftoverChanged(path) < before && QFile::remove(path))
            removed << path;
    }
}

} // namespace

QStringList RemoveWriteLeftovers(const QString &userFolder, const QDateTime &before)
{
    QStringList removed;
    const QDir user(userFolder);

    // The settings writer's own, in the folders the program keeps its files in.
    writeLeftoversIn(userFolder, before, {}, removed);
    for (const char *sub : {"History", "Addons", "textures"})
        writeLeftoversIn(user.filePath(QLatin1String(sub)), before, {}, removed);
    writeLeftoversIn(CRawModuleProfile::GetUserProfilesFolder(), before, {}, removed);
    writeLeftoversIn(CRawModuleProfile::GetCameraProfilesFolder(), before, {}, removed);
    // Folders other programs write into as well: only the leftovers of this program's files.
    const auto ofFile = [&](const QString &path) {
        const QFileInfo file(path);
        writeLeftoversIn(file.absolutePath(), before, {file.fileName()}, removed);
    };
    ofFile(qm::platform::UserRegistry::filePath());
    ofFile(InstallRegistrationFilePath());
    const QString desktop = qm::platform::userDataFolder();
    if (!desktop.isEmpty()) {
        ofFile(desktop + QStringLiteral("/mime/packages/") + QLatin1String(kDesktopApplicationId) +
               QStringLiteral(".xml"));
        ofFile(desktop + QStringLiteral("/applications/") + QLatin1String(kDesktopApplicationId) +
               QStringLiteral(".desktop"));
    }

    // Earlier writers of the options file and of two small settings files left these.
    for (const char *name : {"options.ini.new", "options.ini.new.lock", "welcome.ini.lock", "selectedexternal.ini.lock"}) {
        const QString path = user.filePath(QLatin1String(name));
        const QFileInfo file(path);
        if (file.isFile() && !file.isSymLink() && writeLeftoverChanged(path) < before && QFile::remove(path))
            removed << path;
    }

    // The recovery project, and the undo points, which are projects of their own.
    removed << RemoveProjectSaveLeftovers(user.filePath(QStringLiteral("Recover") + QLatin1String(kProjectExtension)),
                                          before);
    static const QRegularExpression undoLevel(QStringLiteral("^temp([0-9]{1,4})$"));
    for (const QString &name : user.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch level = undoLevel.match(name);
        if (!level.hasMatch())
            continue;
        writeLeftoversIn(user.filePath(name), before, {}, removed);
        removed << RemoveProjectSaveLeftovers(UndoPoints::ProjectPath(userFolder, level.captured(1).toInt()), before);
    }

    // The frames of an animation being made (a temporary folder of Qt's making).
    static const QRegularExpression frames(QStringLiteral("^movieframes-[A-Za-z0-9]{6}$"));
    for (const QString &name : user.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString path = user.filePath(name);
        if (frames.match(name).hasMatch() && writeLeftoverChanged(path) < before && RemoveProjectFolder(path))
            removed << path;
    }
    return removed;
}
