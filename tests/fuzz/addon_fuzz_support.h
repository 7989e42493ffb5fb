#pragma once
// What the two addon fuzz targets share: a fresh folder tree for every input (a user
// folder with files of its own, and a folder beside it that links may lead to), and a
// picture of every file and link in a tree, to tell whether anything outside "Addons/"
// changed. A tree of its own for every input also keeps Qt's settings cache, which knows
// a file by its path, size and time, from handing one input's file to the next.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace addon_fuzz
{

[[noreturn]] inline void Fail(const char *target, const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s: %s %s\n", target, what, detail.toUtf8().constData());
    std::abort();
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// One input's folders: root/user/ (the user data folder, with "Addons/"), root/outside/
// (what links lead to) and root/package/ (a package to import).
struct STree {
    QString root, user, addons, outside, package;
};

inline STree FreshTree()
{
    // In memory where the system offers a folder there: the import syncs the files it
    // writes, which on a disk takes most of an input's time.
    static QTemporaryDir base(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                  ? QStringLiteral("/dev/shm/qm_addon_fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/qm_addon_fuzz-XXXXXX"));
    static unsigned run = 0;
    static QString last;
    if (!last.isEmpty())
        QDir(last).removeRecursively();
    last = QDir(base.path()).filePath(QStringLiteral("run%1").arg(++run));
    STree tree;
    tree.root = last + QLatin1Char('/');
    tree.user = tree.root + QStringLiteral("user/");
    tree.addons = tree.user + QStringLiteral("Addons/");
    tree.outside = tree.root + QStringLiteral("outside/");
    tree.package = tree.root + QStringLiteral("package/");
    // The user's own files beside the addons, and files and empty folders elsewhere.
    WriteFile(tree.user + QStringLiteral("options.ini"), "[gamma]\nvalue=2.2\n");
    WriteFile(tree.user + QStringLiteral("textures/sp_000.dat"), QByteArray(12, '\x40'));
    WriteFile(tree.outside + QStringLiteral("secret.dat"), "secret");
    WriteFile(tree.outside + QStringLiteral("notes.ini"), "[General]\nmine=1\n");
    WriteFile(tree.outside + QStringLiteral("folder/wood.dat"), "foreign wood");
    for (const char *name : {"empty/textures", "empty/settings", "empty/xml"})
        QDir().mkpath(tree.outside + QLatin1String(name));
    return tree;
}

// Every file, link and (with `folders`) folder below `root` (links not followed), with
// what it holds; the real folder `skip` (with all it holds) is left out when given.
inline QMap<QString, QByteArray> Picture(const QString &root, const QString &skip = QString(), bool folders = true)
{
    QMap<QString, QByteArray> picture;
    const QString skipped = skip.endsWith(QLatin1Char('/')) ? skip.chopped(1) : skip;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!skipped.isEmpty() && !QFileInfo(skipped).isSymLink() &&
            (path == skipped || path.startsWith(skipped + QLatin1Char('/'))))
            continue;
        QByteArray what;
        if (info.isSymLink()) {
            what = "link " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            if (!folders)
                continue;
            what = "folder";
        } else {
            QFile file(path);
            what = "file " + (file.open(QIODevice::ReadOnly)
                                  ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                  : QByteArray("unreadable"));
        }
        picture.insert(path, what);
    }
    return picture;
}

// The first difference between two pictures, empty when there is none.
inline QString Difference(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            return it.key();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            return it.key();
    return QString();
}

} // namespace addon_fuzz
