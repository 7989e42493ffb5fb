/*
 * Chooses where an image for another program is written and under what name. The folder can come
 * from SendToExportFolder or MasterFolder, AffixedName can extend the name, and SendToTarget joins
 * folder, name and format into a path. Folders carry their trailing slash, because the parts are
 * joined as plain text. Nothing is kept between calls.
 */
#include "files/send_to.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace
{

const QString kExportFolderName = QStringLiteral("VELQUINSorvaneExport");

// The path as the writer stores it.
QString StoredPath(QString path)
{
    if (path.endsWith(QLatin1String(".tif32"), Qt::CaseInsensitive))
        path.chop(2);
    return path;
}

// A real folder of this user, or made as one (readable by this user only); false for
// anything of another user, a link, or a folder that cannot be made.
bool OwnFolder(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link to a missing target looks absent; the isSymLink() test
    // keeps it from being treated as a free name.
    if (!info.exists() && !info.isSymLink())
        return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return info.isDir() && !info.isSymLink() && info.ownerId() == uint(::getuid());
}

} // namespace

QString SendToExportFolder()
{
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    // The plain name is tried first; for user id 1000 the second is "VELQUINSorvaneExport-1000".
    for (const QString &name : {kExportFolderName, kExportFolderName + QLatin1Char('-') + QString::number(::getuid())})
        if (OwnFolder(temp + name))
            return temp + name + QLatin1Char('/');
    return QString();
}

void ClearSendToExportFolder(const QString &folder)
{
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.ti*"), QStringLiteral("*.jp*")}, QDir::Files | QDir::System, QDir::Name);
    for (const QString &file : files) {
        const QString path = dir.filePath(file);
        std::printf("Remove File: %s\n", qPrintable(path));
        QFile::remove(path);
    }
    std::fflush(stdout);
}

QString MasterFolder(const QString &masterPath)
{
    QString path = masterPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The slash itself is kept: "C:\pics\a.tif" gives "C:/pics/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString AffixedName(const QString &name, const QString &prefix, const QString &suffix)
{
    QString affixed = name;
    if (!prefix.isEmpty())
        affixed = prefix + QLatin1Char('_') + affixed;
    if (!suffix.isEmpty())
        affixed += QLatin1Char('_') + suffix;
    return affixed;
}

QString SendToTarget(const QString &folder, const QString &name, const QString &format, bool overwrite,
                     const QDateTime &now)
{
    const QString plain = folder + name + format;
    // The test looks for the stored name while the returned path keeps the requested format: asked
    // for "a.tif32", it looks for "a.tif" and, if that exists and may not be overwritten, goes on
    // to a stamped name.
    if (overwrite || !QFileInfo::exists(StoredPath(plain)))
        return plain;
    const QString stamped = folder + name + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString target = stamped + format;
    // Two sends within one second would meet under the same stamp.
    for (int n = 2; QFileInfo::exists(StoredPath(target)); ++n)
        target = stamped + QLatin1Char('_') + QString::number(n) + format;
    return target;
}
