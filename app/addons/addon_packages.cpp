#include "addons/addon_packages.h"

#include "pipeline/guarded_ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace
{

constexpr char kAddonPackageSeparator[] = "_____________________________________________________________";

QString addonPackageFolder(const QString &userDataPath)
{
    return userDataPath + QStringLiteral("Addons/");
}

QStringList addonPackageFiles(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// The canonical "Addons" folder, empty when it does not exist or is a link leading out
// of the user folder.
QString addonPackageCanonicalRoot(const QString &userDataPath)
{
    const QString root = QFileInfo(userDataPath + QStringLiteral("Addons")).canonicalFilePath();
    const QString user = QFileInfo(userDataPath).canonicalFilePath();
    return !root.isEmpty() && !user.isEmpty() && root == user + QStringLiteral("/Addons") ? root : QString();
}

// A folder below "Addons/" that really is there (no link elsewhere).
bool addonPackageFolderIsOwn(const QString &folder, const QString &userDataPath)
{
    const QString root = addonPackageCanonicalRoot(userDataPath);
    const QFileInfo info(folder);
    return !root.isEmpty() && info.isDir() && !info.isSymLink() &&
           info.canonicalFilePath() == root + QLatin1Char('/') + QDir(folder).dirName();
}

// Every path that an install record other than `except` lists.
QSet<QString> addonPackageRecordedPaths(const QString &userDataPath, const QString &except)
{
    QSet<QString> paths;
    const QString folder = addonPackageFolder(userDataPath);
    for (const QString &name : addonPackageFiles(folder, QStringLiteral("*.ini"))) {
        if (name == except)
            continue;
        const QSettings record(folder + name, GuardedIniFormat());
        const int amount = CAddonTable::RecordEntries(record);
        for (int k = 0; k < amount; ++k) {
            const QString path = record.value(QStringLiteral("name%1").arg(k)).toString();
            if (!path.isEmpty())
                paths.insert(path);
        }
    }
    return paths;
}

// One file of an import: where it comes from, where it goes, and whether it is copied
// (a file of another addon, or the missing catalogue of a package without one, is not).
struct SAddonPackageFile {
    QString source;
    QString destination;
    bool copy = true;
};

QString addonPackageStaging(const QString &destination)
{
    return destination + QStringLiteral(".importing");
}

// The files of a package folder with the pattern; false when the folder's name is
// unsafe or one of its files is a link leading out of the package.
bool addonPackageListFolder(const QString &packageRoot, const QString &packageFolder, const QString &folderName,
                            const QString &pattern, QStringList &sources, QString &detail)
{
    if (!AddonPackages::IsSafeRelativeName(folderName)) {
        detail = folderName;
        return false;
    }
    const QString folder = folderName.isEmpty() ? packageFolder : packageFolder + folderName + QLatin1Char('/');
    for (const QString &name : addonPackageFiles(folder, pattern)) {
        const QString canonical = QFileInfo(folder + name).canonicalFilePath();
        if (!canonical.startsWith(packageRoot + QLatin1Char('/'))) {
            detail = folder + name;
            return false;
        }
        sources << folder + name;
    }
    return true;
}

void addonPackageDropStaged(const std::vector<SAddonPackageFile> &files, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (files[i].copy)
            QFile::remove(addonPackageStaging(files[i].destination));
}

} // namespace

namespace AddonPackages
{

bool IsSafeRelativeName(const QString &name)
{
    if (name.isEmpty())
        return true;
    if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    for (const QString &part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

bool IsInsideAddonFolder(const QString &path, const QString &userDataPath)
{
    const QString root = addonPackageCanonicalRoot(userDataPath);
    const QFileInfo info(path);
    if (root.isEmpty() || path.isEmpty() || info.fileName().isEmpty() || info.fileName() == QLatin1String(".") ||
        info.fileName() == QLatin1String(".."))
        return false;
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent == root || parent.startsWith(root + QLatin1Char('/'));
}

void RemoveUnusedFiles(const QString &userDataPath)
{
    const QString addons = addonPackageFolder(userDataPath);
    const QString textures = addons + QStringLiteral("textures/");
    const QString settings = addons + QStringLiteral("settings/");
    const QString xml = addons + QStringLiteral("xml/");

    QStringList candidates;
    for (const QString &folder : {textures, settings}) {
        // Files reached through a link to elsewhere are not the addons' to delete.
        if (!addonPackageFolderIsOwn(folder, userDataPath))
            continue;
        for (const QString &name : addonPackageFiles(folder, QStringLiteral("*.*")))
            candidates << folder + name;
    }
    std::printf("Removing unused Addon files...\n");
    for (const QString &name : addonPackageFiles(addons, QStringLiteral("*.ini"))) {
        const QSettings record(addons + name, GuardedIniFormat());
        const int amount = CAddonTable::RecordEntries(record);
        for (int k = 0; k < amount; ++k) {
            QString path = record.value(QStringLiteral("name%1").arg(k)).toString();
            if (path.isEmpty())
                continue;
            // The loader prefers an image of the same name to a texture file.
            candidates.removeAll(path);
            path.replace(QLatin1String(".dat"), QLatin1String(".jpg"));
            candidates.removeAll(path);
            path.replace(QLatin1String(".jpg"), QLatin1String(".tif"));
            candidates.removeAll(path);
        }
    }
    for (const QString &path : std::as_const(candidates)) {
        std::printf(" Removing: %s\n", path.toUtf8().constData());
        QFile::remove(path);
    }

    std::printf("Removing unused Addon directories...\n");
    const bool emptyFolders[3] = {addonPackageFiles(textures, QStringLiteral("*.*")).isEmpty(),
                                  addonPackageFiles(settings, QStringLiteral("*.*")).isEmpty(),
                                  addonPackageFiles(xml, QStringLiteral("*.*")).isEmpty()};
    const QString folders[3] = {textures, settings, xml};
    for (int i = 0; i < 3; ++i) {
        if (!emptyFolders[i])
            continue;
        QDir().rmdir(folders[i]);
        std::printf("%s\n", folders[i].toUtf8().constData());
    }
    if (addonPackageFiles(addons, QStringLiteral("*.*")).isEmpty()) {
        QDir().rmdir(addons);
        std::printf("%s\n", addons.toUtf8().constData());
    }
    std::printf("%s\n", kAddonPackageSeparator);
    std::fflush(stdout);
}

SInstallOutcome Install(const QString &descriptionPath, const SAddonInfo &info, const QString &userDataPath,
                        qint64 sizeLimit)
{
    const qsizetype slash = descriptionPath.lastIndexOf(QLatin1Char('/'));
    const QString packageFolder = descriptionPath.left(slash + 1);
    const QString descriptionName = descriptionPath.mid(slash + 1);
    const QString packageRoot =
        QFileInfo(packageFolder.isEmpty() ? QStringLiteral(".") : packageFolder).canonicalFilePath();
    // The install record takes the description's name with ".ini": a description of
    // another extension could be written over by its own record.
    if (!descriptionName.endsWith(QLatin1String(".praddon")) || packageRoot.isEmpty())
        return {EInstall::UnsafeName, descriptionName};
    // The catalogue lands directly in "Addons/xml/", where the docks look for it.
    if (!IsSafeRelativeName(info.ppxml) || info.ppxml.contains(QLatin1Char('/')) || info.ppxml == QLatin1String("."))
        return {EInstall::UnsafeName, info.ppxml};
    if (!IsSafeRelativeName(info.xml))
        return {EInstall::UnsafeName, info.xml};

    const QString addons = addonPackageFolder(userDataPath);
    const QString xmlFolder = addons + QStringLiteral("xml/");
    const QString settingsFolder = addons + QStringLiteral("settings/");
    const QString texturesFolder = addons + QStringLiteral("textures/");

    std::vector<SAddonPackageFile> files;
    files.push_back({descriptionPath, addons + descriptionName, true});
    if (info.ppxml.isEmpty()) {
        // No catalogue: the entry names the catalogue folder itself, which no copy fills.
        files.push_back({QString(), xmlFolder, false});
    } else {
        const QString folder = info.xml.isEmpty() ? packageFolder : packageFolder + info.xml + QLatin1Char('/');
        files.push_back({folder + info.ppxml, xmlFolder + info.ppxml, true});
    }
    for (const SAddonPackageFile &file : files) {
        if (!file.copy)
            continue;
        const QString canonical = QFileInfo(file.source).canonicalFilePath();
        if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
            return {EInstall::CopyFailed, file.source};
        if (!canonical.startsWith(packageRoot + QLatin1Char('/')))
            return {EInstall::UnsafeName, file.source};
    }
    QStringList presets, textures;
    QString detail;
    if (!addonPackageListFolder(packageRoot, packageFolder, info.settings, QStringLiteral("*.ini"), presets, detail) ||
        !addonPackageListFolder(packageRoot, packageFolder, info.textures, QStringLiteral("*.dat"), textures, detail))
        return {EInstall::UnsafeName, detail};
    const size_t presetCount = size_t(presets.size());
    for (const QString &source : std::as_const(presets))
        files.push_back({source, settingsFolder + QFileInfo(source).fileName(), true});
    for (const QString &source : std::as_const(textures))
        files.push_back({source, texturesFolder + QFileInfo(source).fileName(), true});

    if (files.size() > size_t(kPackageFileLimit))
        return {EInstall::TooLarge, QString::number(files.size())};
    qint64 total = 0;
    for (const SAddonPackageFile &file : files) {
        total += file.copy ? QFileInfo(file.source).size() : 0;
        if (total > sizeLimit)
            return {EInstall::TooLarge, file.source};
    }

    // What other addons installed stays theirs: their description and catalogue are
    // never replaced, and a shared preset or texture file is kept as it is.
    const QString recordName = CAddonTable::RecordName(descriptionName);
    const QSet<QString> recorded = addonPackageRecordedPaths(userDataPath, recordName);
    for (size_t i = 0; i < files.size(); ++i) {
        if (!recorded.contains(files[i].destination))
            continue;
        if (i < 2 && files[i].copy)
            return {EInstall::Conflict, files[i].destination};
        if (QFileInfo::exists(files[i].destination))
            files[i].copy = false;
    }

    // The folders are created one at a time, each only inside a folder that is really
    // "Addons/": a link in their place would carry the copies elsewhere.
    if (!QFileInfo::exists(addons) && !QDir().mkdir(addons))
        return {EInstall::CopyFailed, addons};
    if (addonPackageCanonicalRoot(userDataPath).isEmpty() || QFileInfo(addons).isSymLink())
        return {EInstall::UnsafeName, addons};
    for (const QString &folder : {xmlFolder, settingsFolder, texturesFolder}) {
        if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
            QDir().mkdir(folder);
        if (!addonPackageFolderIsOwn(folder, userDataPath))
            return {EInstall::UnsafeName, folder};
    }

    // Everything is copied beside its destination first; only when every copy succeeded
    // do the copies take their places, so that a failure leaves the installed files (an
    // earlier import of the same package included) as they were.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].copy)
            continue;
        const QString staging = addonPackageStaging(files[i].destination);
        QFile::remove(staging);
        if (!QFile::copy(files[i].source, staging)) {
            addonPackageDropStaged(files, i + 1);
            return {EInstall::CopyFailed, files[i].source};
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].copy)
            continue;
        const QString &destination = files[i].destination;
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            QFile::remove(destination);
        if (!QFile::rename(addonPackageStaging(destination), destination)) {
            for (size_t j = 0; j < i; ++j)
                if (files[j].copy)
                    QFile::remove(files[j].destination);
            addonPackageDropStaged(files, files.size());
            return {EInstall::CopyFailed, destination};
        }
    }

    QSettings record(addons + recordName, QSettings::IniFormat);
    record.setValue(QStringLiteral("Amount"), int(files.size()));
    for (size_t k = 0; k < files.size(); ++k) {
        const bool preset = k >= 2 && k < 2 + presetCount;
        record.setValue(QStringLiteral("name%1").arg(k), files[k].destination);
        record.setValue(QStringLiteral("size%1").arg(k), CAddonTable::RecordedSize(files[k].destination));
        record.setValue(QStringLiteral("remove%1").arg(k), k < 2);
        record.setValue(QStringLiteral("checksize%1").arg(k), !preset);
    }
    record.sync();
    if (record.status() != QSettings::NoError) {
        for (const SAddonPackageFile &file : files)
            if (file.copy)
                QFile::remove(file.destination);
        return {EInstall::CopyFailed, addons + recordName};
    }
    return {EInstall::Installed, QString()};
}

bool Remove(const QString &descriptionName, const QString &userDataPath)
{
    const QString recordPath = addonPackageFolder(userDataPath) + CAddonTable::RecordName(descriptionName);
    if (!QFileInfo(recordPath).isFile())
        return false;
    int amount = 0;
    {
        const QSettings record(recordPath, GuardedIniFormat());
        amount = CAddonTable::RecordEntries(record);
        for (int k = 0; k < amount; ++k) {
            if (!record.value(QStringLiteral("remove%1").arg(k), false).toBool())
                continue;
            // A record edited by hand may name anything: only the addons' own files go.
            const QString path = record.value(QStringLiteral("name%1").arg(k)).toString();
            if (IsInsideAddonFolder(path, userDataPath) && !QFileInfo(path).isDir())
                QFile::remove(path);
        }
    }
    if (amount < 1)
        return false;
    QFile::remove(recordPath);
    return true;
}

} // namespace AddonPackages
