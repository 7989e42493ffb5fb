#include "addons/addon_packages.h"

#include "foundation/Helper/atomic_files.h"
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

// Renames `from` to `to` in one step, replacing whatever file or link `to` is (never what
// a link points to). Qt's rename refuses an existing target and may fall back to copying.
bool addonPackageRenameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The copies of an import taking their places: each file already at a destination is
// moved aside first and, until the import is committed, can be put back.
class CAddonPackageSwap
{
public:
    // Moves the staged copy of `destination` into its place; false, with nothing of this
    // destination changed, when a step fails.
    bool Place(const QString &destination)
    {
        const QFileInfo info(destination);
        // A folder in a file's place is no earlier install: it stays where it is.
        if (info.isDir() && !info.isSymLink())
            return false;
        SPlaced placed{destination, QString()};
        if (info.exists() || info.isSymLink()) {
            placed.aside = destination + QStringLiteral(".replaced");
            QFile::remove(placed.aside);
            if (!addonPackageRenameOver(destination, placed.aside))
                return false;
        }
        if (!addonPackageRenameOver(addonPackageStaging(destination), destination)) {
            if (!placed.aside.isEmpty())
                addonPackageRenameOver(placed.aside, destination);
            return false;
        }
        m_Placed.push_back(placed);
        return true;
    }

    // Takes the new files out again and puts the earlier ones back, last first.
    void RollBack()
    {
        for (auto it = m_Placed.rbegin(); it != m_Placed.rend(); ++it) {
            if (it->aside.isEmpty())
                QFile::remove(it->destination);
            else
                addonPackageRenameOver(it->aside, it->destination);
        }
        m_Placed.clear();
    }

    // The earlier files are no longer needed.
    void Commit()
    {
        for (const SPlaced &placed : m_Placed)
            if (!placed.aside.isEmpty())
                QFile::remove(placed.aside);
        m_Placed.clear();
    }

private:
    struct SPlaced {
        QString destination;
        QString aside; // where the earlier file waits; empty when there was none
    };
    std::vector<SPlaced> m_Placed;
};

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

ECompatibility CheckCompatibility(const QString &descriptionPath, const SAddonInfo &info)
{
    constexpr int kProductHash = 290671;
    if (info.family != 2 || info.hash != kProductHash)
        return ECompatibility::Foreign;
    QSettings description(descriptionPath, GuardedIniFormat());
    description.beginGroup(QStringLiteral("Addon"));
    for (const char *key : {"majorversion", "minorversion", "buildversion"}) {
        bool number = false;
        description.value(QLatin1String(key)).toString().trimmed().toInt(&number);
        if (!number)
            return ECompatibility::Foreign;
    }
    return CAddonTable::IsSupported(info) ? ECompatibility::Compatible : ECompatibility::TooNew;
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
    // A folder that a link puts elsewhere (the addon folder itself or one of its three)
    // is neither listed nor removed: what lies behind the link is not the addons'.
    const auto removable = [](const QString &folder, bool own) {
        const QFileInfo info(folder);
        return !(info.exists() || info.isSymLink()) || own;
    };
    const QString folders[3] = {textures, settings, xml};
    bool emptyFolders[3] = {};
    for (int i = 0; i < 3; ++i)
        emptyFolders[i] = removable(folders[i], addonPackageFolderIsOwn(folders[i], userDataPath)) &&
                          addonPackageFiles(folders[i], QStringLiteral("*.*")).isEmpty();
    for (int i = 0; i < 3; ++i) {
        if (!emptyFolders[i])
            continue;
        QDir().rmdir(folders[i]);
        std::printf("%s\n", folders[i].toUtf8().constData());
    }
    const bool ownAddons = !addonPackageCanonicalRoot(userDataPath).isEmpty() &&
                           !QFileInfo(userDataPath + QStringLiteral("Addons")).isSymLink();
    if (removable(addons, ownAddons) && addonPackageFiles(addons, QStringLiteral("*.*")).isEmpty()) {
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

    // Everything is copied beside its destination first. Only when every copy succeeded
    // do the copies take their places, each earlier file moved aside until the install
    // record is in place too: a failure at any step puts the earlier files back, so that
    // an earlier import of the same package stays whole.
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
    CAddonPackageSwap swap;
    for (const SAddonPackageFile &file : files) {
        if (file.copy && !swap.Place(file.destination)) {
            swap.RollBack();
            addonPackageDropStaged(files, files.size());
            return {EInstall::CopyFailed, file.destination};
        }
    }

    // A record that cannot be written whole leaves the earlier one as it was. A link in its
    // place is not written through: what a package from anyone brings changes nothing
    // outside "Addons/", so the record is made beside the link and takes its place, and a
    // failure puts the link back.
    const QString recordPath = addons + recordName;
    const bool recordLinked = QFileInfo(recordPath).isSymLink();
    const QString recordTarget = recordLinked ? addonPackageStaging(recordPath) : recordPath;
    if (recordLinked)
        QFile::remove(recordTarget);
    QString cause;
    bool recordWritten = Helper::WriteIniFileAtomically(
        recordTarget,
        [&](QSettings &record) {
            record.setValue(QStringLiteral("Amount"), int(files.size()));
            for (size_t k = 0; k < files.size(); ++k) {
                const bool preset = k >= 2 && k < 2 + presetCount;
                record.setValue(QStringLiteral("name%1").arg(k), files[k].destination);
                record.setValue(QStringLiteral("size%1").arg(k), CAddonTable::RecordedSize(files[k].destination));
                record.setValue(QStringLiteral("remove%1").arg(k), k < 2);
                record.setValue(QStringLiteral("checksize%1").arg(k), !preset);
            }
        },
        &cause, Helper::FileAccess::Private);
    if (recordWritten && recordLinked && !swap.Place(recordPath)) {
        QFile::remove(recordTarget);
        cause = QStringLiteral("the record could not take the place of the link there");
        recordWritten = false;
    }
    if (!recordWritten) {
        swap.RollBack();
        return {EInstall::CopyFailed, recordPath + QStringLiteral(": ") + cause};
    }
    swap.Commit();
    return {EInstall::Installed, QString()};
}

bool Remove(const QString &descriptionName, const QString &userDataPath)
{
    const QString recordPath = addonPackageFolder(userDataPath) + CAddonTable::RecordName(descriptionName);
    // Through a link to elsewhere, the record and what it names are not the addons'.
    if (!QFileInfo(recordPath).isFile() || addonPackageCanonicalRoot(userDataPath).isEmpty() ||
        QFileInfo(userDataPath + QStringLiteral("Addons")).isSymLink())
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
