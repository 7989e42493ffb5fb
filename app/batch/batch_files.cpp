/*
 * Finds the source files of a batch, picks free output names, reads the stored output format and
 * words errors and totals for the user. The functions keep no state: they work from their
 * arguments and from what the file system shows at the moment of the call. BatchFindSourceFiles
 * gets its extensions from BatchExtensionsOfMask, and BatchWriteFailure asks BatchTargetProblem
 * first. User texts have German sources and go through one translation context.
 */
#include "batch/batch_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>

#include <algorithm>

#include <unistd.h>

namespace
{

// The bits are distinct powers of two, so a mask can combine groups. Extensions are separated by
// spaces and need their leading dot, because the scan compares them with the end of the path.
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

QString batchFilesTr(const char *text)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP markers, or the lookup finds no
    // translation and returns the German source.
    return QCoreApplication::translate("HDRBatchProcessThread", text);
}

bool batchInsideFolder(const QString &canonicalRoot, const QString &canonicalPath)
{
    // The added slash keeps out siblings with the same beginning: for the root /in, /in/a.jpg is
    // inside and /input/a.jpg is not.
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

bool CaseInsensitiveGreaterThan(const QString &a, const QString &b)
{
    // Used as a sort order this puts Z before A. Equal texts give false, as std::sort requires;
    // paths that differ only in case count as equal.
    return b.toLower() < a.toLower();
}

QStringList BatchExtensionsOfMask(int mask)
{
    QStringList extensions;
    // Mask 5 selects bits 1 and 4, so the .jpg group is followed by .exr, .hdr and .pfm. Mask 0
    // gives an empty list, with which the scan admits no file.
    for (const SBatchExtensionGroup &group : kBatchExtensionGroups)
        if (mask & group.bit)
            extensions += QString::fromLatin1(group.extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return extensions;
}

QStringList BatchFindSourceFiles(const QString &folder, bool recursive, int mask, const QString &filterText)
{
    const QFileInfo rootInfo(folder);
    const QString root = rootInfo.absoluteFilePath();
    // Link targets are compared with this resolved path, while the returned paths are built on the
    // absolute one. It is empty when the folder does not exist.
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
        // QDir::System is needed for links without a target to be listed at all; the loop below
        // puts them among the unreadable files.
        const QDir dir(root);
        for (const QString &name :
             dir.entryList({QStringLiteral("*.*")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
            found << root + QLatin1Char('/') + name;
    }
    // Sorts whole paths, folders included. Both lists below are filled in this order and keep it.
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
        // The filter looks at the file name alone, so a match in a folder name admits nothing.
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
    // Unreadable files follow the readable ones with no mark between them; a caller that needs the
    // distinction has to test the files itself.
    return readable + unreadable;
}

QString BatchOutputPath(const QString &target, const QString &title, const QString &extension)
{
    // A .tif32 output is checked against existing .tif files, yet the returned path keeps .tif32.
    // With a.tif present, title "a" gives a_0.tif32.
    const bool floatTiff = extension.compare(QLatin1String(".tif32"), Qt::CaseInsensitive) == 0;
    const QString storedExtension = floatTiff ? QStringLiteral(".tif") : extension;
    const auto taken = [&](const QString &name) {
        // exists() is false for a link without target, whose name is taken all the same.
        const QFileInfo info(target + QLatin1Char('/') + name + storedExtension);
        return info.exists() || info.isSymLink();
    };
    QString name = title;
    // Each try starts from the title again, so the names run a, a_0, a_1 and not a_0_1.
    for (int counter = 0; taken(name); ++counter)
        name = QStringLiteral("%1_%2").arg(title).arg(counter);
    return target + QLatin1Char('/') + name + extension;
}

int BatchReadFormatIndex(const QString &path, int hdr32Mode, int count)
{
    // The fallback is 0 in the 32 bit mode. Otherwise it is 1, or 0 when count is below 2 and
    // index 1 does not exist.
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

QString BatchTargetProblem(const QString &target)
{
    const QFileInfo info(target);
    if (target.isEmpty() || !info.isDir())
        return batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Der Zielordner existiert nicht mehr."));
    // Creating a file needs write and search permission on the folder; access() also
    // sees a file system mounted read-only.
    if (::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
        return batchFilesTr(
            QT_TRANSLATE_NOOP("HDRBatchProcessThread", "In den Zielordner darf nicht geschrieben werden."));
    // An empty string means that no problem was found; BatchWriteFailure relies on that.
    return QString();
}

QString BatchWriteFailure(const QString &target, qint64 bytes)
{
    // Goes from the specific cause to the general one: folder missing or not writable, then too
    // little space for the given bytes, then a plain write error.
    const QString problem = BatchTargetProblem(target);
    if (!problem.isEmpty())
        return problem;
    const QStorageInfo storage(target);
    // An unknown amount of free space is negative and must not be reported as a full disk.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < bytes)
        return batchFilesTr(
            QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Auf dem Datenträger des Zielordners ist kein Platz mehr."));
    return batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Die Datei konnte nicht geschrieben werden."));
}

QStringList BatchSummaryLines(const SBatchSummary &summary)
{
    QStringList lines;
    // Cancelling takes precedence over failures in the heading; the failures still appear in the
    // counts and the lines below.
    if (summary.cancelled)
        lines << batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Stapelverarbeitung abgebrochen"));
    else if (!summary.failed.isEmpty())
        lines << batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Stapelverarbeitung mit Fehlern beendet"));
    else
        lines << batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Stapelverarbeitung abgeschlossen"));

    // These four counts are listed even when they are 0; the fifth is added only when files were
    // left unprocessed.
    QStringList counts{
        batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "%1 geschrieben")).arg(summary.written.size()),
        batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "%1 fehlgeschlagen")).arg(summary.failed.size()),
        batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "%1 übersprungen (nicht lesbar)"))
            .arg(summary.unreadable.size()),
        batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "%1 übersprungen (beschädigt)"))
            .arg(summary.damaged.size())};
    if (summary.notProcessed > 0)
        counts << batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "%1 nicht bearbeitet"))
                      .arg(summary.notProcessed);
    lines << counts.join(QStringLiteral(", "));

    // By name, whatever order the scan and the run met the files in.
    const auto byName = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // Takes the entries by value, so sorting leaves the summary untouched. The stable sort keeps
    // entries of the same name in the order they came in.
    const auto named = [&](const char *label, QList<QPair<QString, QString>> entries) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto &a, const auto &b) { return byName(a.first, b.first); });
        for (const auto &[name, reason] : std::as_const(entries))
            lines << batchFilesTr(label).arg(name, reason);
    };
    named(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Fehlgeschlagen: %1 - %2"), summary.failed);
    named(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Nicht lesbar: %1 - %2"), summary.unreadable);
    named(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Beschädigt: %1 - %2"), summary.damaged);
    // Written files share one line, which is left out when there are none.
    if (!summary.written.isEmpty()) {
        QStringList written = summary.written;
        std::stable_sort(written.begin(), written.end(), byName);
        lines << batchFilesTr(QT_TRANSLATE_NOOP("HDRBatchProcessThread", "Geschriebene Dateien: %1"))
                     .arg(written.join(QStringLiteral(", ")));
    }
    return lines;
}
