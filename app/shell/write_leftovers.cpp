#include "shell/write_leftovers.h"

#include "shell/install_registration.h"

#include "projects/project_save_leftovers.h"
#include "projects/undo_points.h"
#include "raw/raw_module_profile_files.h"

#include "files/before_after_frames.h"
#include "files/web_animation.h"
#include "foundation/program_version.h"
#include "platform/atomic_files.h"
#include "platform/desktop_integration.h"
#include "platform/own_temporaries.h"
#include "platform/user_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <sys/stat.h>

namespace
{

using qm::platform::EntryKind;

QStringList WriteLeftoverNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder of the program's own below `base`: each folder of `relative` a folder, none a link
// (a folder the user linked there is the user's, and nothing in it is looked at). Empty
// otherwise.
QString OwnFolderBelow(const QString &base, const QString &relative)
{
    QString path = base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return QString();
    }
    return path;
}

// An earlier picture writer's temporary file of one of the program's own pictures, named
// ".<picture>.<hex number>.part": proven by the picture's name, which only the program gives
// in its own folder, and by what the writer had put in it, a PNG file's beginning.
bool IsEarlierPictureLeftover(const QString &path, const QRegularExpression &pictures)
{
    static const QRegularExpression part(QStringLiteral("^\\.(.+)\\.[0-9a-f]{1,8}\\.part$"));
    const QRegularExpressionMatch match = part.match(QFileInfo(path).fileName());
    if (!match.hasMatch() || !pictures.match(match.captured(1)).hasMatch() || QFileInfo(path).isSymLink())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
}

// The leftovers of the settings writer and the picture writer in `folder` (not in its
// sub-folders); with `targets`, only those of files of those names. `pictures`: the names of
// the program's own pictures in the folder, whose earlier writer's leftovers are known.
void WriteLeftoversIn(const QString &folder, const QDateTime &before, const QStringList &targets, QStringList &removed,
                      const QRegularExpression &pictures = QRegularExpression())
{
    if (folder.isEmpty())
        return;
    for (const QString &name : qm::platform::removeAtomicWriteLeftovers(folder, before, targets))
        removed << folder + QLatin1Char('/') + name;
    if (pictures.pattern().isEmpty())
        return;
    for (const QString &name : WriteLeftoverNames(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (IsEarlierPictureLeftover(path, pictures) && qm::platform::removeLeftover(path, EntryKind::File, before))
            removed << path;
    }
}

// What the writer of an animation's frames puts in their folder: the frames, and the picture
// writer's temporary files of them.
bool IsFrameFolderEntry(const QString &name, bool plainFile)
{
    QString stem, tag;
    return plainFile && (IsAnimationFrameFileName(name) ||
                         (qm::platform::readMarkedName(name, &stem, &tag) && IsAnimationFrameFileName(stem)));
}

// An earlier version's frame folder ("movieframes-" and six letters or digits, made private):
// only frames of the movie's size, or that writer's temporary files of them, prove it.
bool IsEarlierFrameFolder(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & 077) != 0)
        return false;
    static const QRegularExpression part(QStringLiteral("^\\.([0-9]{4}\\.jpg)\\.[0-9a-f]{1,8}\\.part$"));
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            return false;
        if (part.match(entry.fileName()).hasMatch())
            continue;
        if (!IsAnimationFrameFileName(entry.fileName()) ||
            QImageReader(entry.filePath()).size() != QSize(kMovieWidth, kMovieHeight))
            return false;
    }
    return true;
}

void FrameFolderLeftovers(const QString &userFolder, const QDateTime &before, QStringList &removed)
{
    static const QRegularExpression earlier(QStringLiteral("^movieframes-[A-Za-z0-9]{6}$"));
    const QString stem = qm::platform::markedNameStem(userFolder, QLatin1String(kAnimationFramesName));
    for (const QString &name : WriteLeftoverNames(userFolder)) {
        const QString path = userFolder + QLatin1Char('/') + name;
        QString readStem, tag;
        const bool marked = qm::platform::readMarkedName(name, &readStem, &tag) && readStem == stem &&
                            tag.startsWith(QLatin1String("qmd-"));
        const bool gone = marked
                              ? qm::platform::removeLeftover(path, EntryKind::Folder, before, IsFrameFolderEntry)
                              : earlier.match(name).hasMatch() && IsEarlierFrameFolder(path) &&
                                    qm::platform::removeLeftover(path, EntryKind::Folder, before, IsFrameFolderEntry);
        if (gone)
            removed << path;
    }
}

} // namespace

QStringList RemoveWriteLeftovers(const QString &userFolder, const QDateTime &before)
{
    QStringList removed;
    // The program's folder itself, wherever a link there leads; nothing below it through a link.
    QString user = userFolder.endsWith(QLatin1Char('/')) ? userFolder.chopped(1) : userFolder;
    if (QFileInfo(user).isSymLink())
        user = QFileInfo(user).canonicalFilePath();
    if (user.isEmpty() || !QFileInfo(user).isDir())
        return removed;

    static const QRegularExpression thumbnails(QStringLiteral("^image_[0-9]{9}\\.png$"));
    static const QRegularExpression undoPreview(QStringLiteral("^undo\\.png$"));
    WriteLeftoversIn(user, before, {}, removed);
    WriteLeftoversIn(OwnFolderBelow(user, QStringLiteral("History")), before, {}, removed, thumbnails);
    for (const char *sub : {"Addons", "textures"})
        WriteLeftoversIn(OwnFolderBelow(user, QLatin1String(sub)), before, {}, removed);
    const QString home = QDir::homePath();
    for (const QString &profiles :
         {CRawModuleProfile::GetUserProfilesFolder(), CRawModuleProfile::GetCameraProfilesFolder()}) {
        if (profiles.startsWith(home + QLatin1Char('/')))
            WriteLeftoversIn(OwnFolderBelow(home, profiles.mid(home.size() + 1)), before, {}, removed);
    }
    // Folders other programs write into as well: only the leftovers of this program's files.
    const auto ofFile = [&](const QString &path) {
        const QFileInfo file(path);
        WriteLeftoversIn(file.absolutePath(), before, {file.fileName()}, removed);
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

    // An earlier writer of the options file wrote "options.ini.new" under Qt's lock file: the
    // lock proves both.
    const QString newOptions = user + QStringLiteral("/options.ini.new");
    if (qm::platform::isDeadLockFileOfThisProgram(newOptions + QStringLiteral(".lock"))) {
        for (const QString &path : {newOptions, newOptions + QStringLiteral(".lock")})
            if (qm::platform::removeLeftover(path, EntryKind::File, before))
                removed << path;
    }
    // The lock files of two small settings files that an earlier version wrote through Qt.
    for (const char *name : {"welcome.ini.lock", "selectedexternal.ini.lock"}) {
        const QString path = user + QLatin1Char('/') + QLatin1String(name);
        if (qm::platform::isDeadLockFileOfThisProgram(path) &&
            qm::platform::removeLeftover(path, EntryKind::File, before))
            removed << path;
    }

    // The recovery project, and the undo points, which are projects of their own.
    removed << RemoveProjectSaveLeftovers(user + QStringLiteral("/Recover") + QLatin1String(kProjectExtension), before);
    static const QRegularExpression undoLevel(QStringLiteral("^temp([0-9]{1,4})$"));
    for (const QString &name : QDir(user).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch level = undoLevel.match(name);
        const QString folder = level.hasMatch() ? OwnFolderBelow(user, name) : QString();
        if (folder.isEmpty())
            continue;
        WriteLeftoversIn(folder, before, {}, removed, undoPreview);
        removed << RemoveProjectSaveLeftovers(
            UndoPoints::ProjectPath(user + QLatin1Char('/'), level.captured(1).toInt()), before);
    }

    // The frames of an animation being made.
    FrameFolderLeftovers(user, before, removed);
    return removed;
}
