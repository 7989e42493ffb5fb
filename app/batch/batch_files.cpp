#include "batch/batch_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace
{

struct SBatchExtensionGroup {
    int bit;
    const char *extensions;
};

// In the order the scan has always listed them; compared with the end of the path.
const SBatchExtensionGroup kBatchExtensionGroups[] = {
    {1, ".jpg .jpeg .jif .jxr .hdp .wdp"},
    {2, ".tif .tiff .tif32"},
    {16, ".png"},
    {32, ".jp2 .bmp .psd .pcx .tga .pcd .ppm .koa .iff .lbm .pict .pct .pic .sgi"},
    {4, ".exr .hdr .pfm"},
    {8, ".dng .cr2 .cr3 .crw .raf .fff .3fr .iiq .kdc .dcr .mrw .nef .nrw .nrf .orf .rw2 .raw .rwl .pef .x3f .srw "
        ".sr2 .srf .arw"},
};

bool batchInsideFolder(const QString &canonicalRoot, const QString &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

bool CaseInsensitiveGreaterThan(const QString &a, const QString &b)
{
    return b.toLower() < a.toLower();
}

QStringList BatchExtensionsOfMask(int mask)
{
    QStringList extensions;
    for (const SBatchExtensionGroup &group : kBatchExtensionGroups)
        if (mask & group.bit)
            extensions += QString::fromLatin1(group.extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return extensions;
}

QStringList BatchFindSourceFiles(const QString &folder, bool recursive, int mask, const QString &filterText)
{
    const QFileInfo rootInfo(folder);
    const QString root = rootInfo.absoluteFilePath();
    const QString canonicalRoot = rootInfo.canonicalFilePath();
    if (canonicalRoot.isEmpty() || !rootInfo.isDir())
        return {};

    QStringList found;
    if (recursive) {
        // The iterator does not follow links to folders unless asked to.
        QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
    } else {
        const QDir dir(root);
        for (const QString &name :
             dir.entryList({QStringLiteral("*.*")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
            found << root + QLatin1Char('/') + name;
    }
    std::sort(found.begin(), found.end(), CaseInsensitiveGreaterThan);

    const QStringList extensions = BatchExtensionsOfMask(mask);
    QStringList readable;
    QStringList unreadable;
    for (const QString &path : std::as_const(found)) {
        const bool admitted = std::any_of(extensions.begin(), extensions.end(), [&](const QString &extension) {
            return path.endsWith(extension, Qt::CaseInsensitive);
        });
        if (!admitted)
            continue;
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!filterText.isEmpty() && !name.contains(filterText, Qt::CaseInsensitive))
            continue;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath();
            // A link out of the folder is not followed; one without a target is listed
            // as unreadable.
            if (!target.isEmpty() && !batchInsideFolder(canonicalRoot, target))
                continue;
            if (target.isEmpty()) {
                unreadable << path;
                continue;
            }
        }
        (info.isReadable() ? readable : unreadable) << path;
    }
    return readable + unreadable;
}

QString BatchOutputPath(const QString &target, const QString &title, const QString &extension)
{
    const bool floatTiff = extension.compare(QLatin1String(".tif32"), Qt::CaseInsensitive) == 0;
    const QString storedExtension = floatTiff ? QStringLiteral(".tif") : extension;
    const auto taken = [&](const QString &name) {
        // exists() is false for a link without target, whose name is taken all the same.
        const QFileInfo info(target + QLatin1Char('/') + name + storedExtension);
        return info.exists() || info.isSymLink();
    };
    QString name = title;
    for (int counter = 0; taken(name); ++counter)
        name = QStringLiteral("%1_%2").arg(title).arg(counter);
    return target + QLatin1Char('/') + name + extension;
}

int BatchReadFormatIndex(const QString &path, int hdr32Mode, int count)
{
    const int fallback = hdr32Mode ? 0 : std::min(1, std::max(0, count - 1));
    if (!QFileInfo::exists(path))
        return fallback;
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value =
        settings.value(hdr32Mode ? QStringLiteral("saveformat_fusion") : QStringLiteral("saveformat_pp"));
    if (!value.isValid())
        return fallback;
    // A list of values or a group reads as no number.
    const int index = value.canConvert<QString>() ? value.toString().trimmed().toInt() : 0;
    return index >= 0 && index < count ? index : fallback;
}
