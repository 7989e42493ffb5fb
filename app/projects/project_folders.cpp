/*
 * Copies and removes folder trees entry by entry through one shared listing, with links tested
 * apart because isDir() and isFile() look through them. The copy carries on after a failed entry,
 * while both removals return at the first one. The listings ask for hidden names and, through
 * QDir::System, links that lead nowhere, which would otherwise stay unseen and make the closing
 * rmdir fail.
 */
#include "projects/project_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

QFileInfoList Entries(const QString &folder, QDir::Filters filters)
{
    return QDir(folder).entryInfoList(filters | QDir::NoDotAndDotDot | QDir::Hidden, QDir::DirsFirst);
}

} // namespace

bool CopyProjectFolder(const QString &source, const QString &destination, bool overwrite)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir() || sourceInfo.isSymLink())
        return false;
    if (!QDir().mkpath(destination))
        return false;
    bool copied = true;
    for (const QFileInfo &entry : Entries(source, QDir::AllEntries | QDir::System)) {
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            // The call stands left of && so that an earlier failure does not skip this subfolder;
            // the file copy below is ordered likewise.
            copied = CopyProjectFolder(entry.filePath(), target, overwrite) && copied;
            continue;
        }
        if (!entry.isFile())
            continue;
        const QFileInfo existing(target);
        // exists() is false for a link that leads nowhere, yet its name is taken and QFile::copy
        // would refuse it.
        if (existing.exists() || existing.isSymLink()) {
            if (!overwrite)
                continue;
            if (existing.isDir() && !existing.isSymLink() ? !QDir(target).removeRecursively() : !QFile::remove(target)) {
                copied = false;
                continue;
            }
        }
        copied = QFile::copy(entry.filePath(), target) && copied;
    }
    return copied;
}

bool RemoveProjectFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // Comes before exists(), which would report a dangling link as already gone.
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;
    for (const QFileInfo &entry : Entries(folder, QDir::AllEntries | QDir::System)) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? RemoveProjectFolder(entry.filePath())
                                                                  : QFile::remove(entry.filePath());
        if (!removed)
            return false;
    }
    return QDir().rmdir(folder);
}

bool RemoveFilesInProjectFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // A link is no folder of the project's: nothing behind it is touched.
    if (info.isSymLink())
        return false;
    // A missing folder gives true, anything else that is no folder gives false.
    if (!info.exists() || !info.isDir())
        return !info.exists();
    for (const QFileInfo &entry : Entries(folder, QDir::AllEntries | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            continue;
        if (!QFile::remove(entry.filePath()))
            return false;
    }
    return true;
}
