/*
 * Reads undo points kept as numbered folders, measures the space they take and deletes single
 * points. The functions share no state: the user folder and the highest level come in with each
 * call, and failures come back as return values. UsedSpaceGB supplies the usage that
 * CountPointsToRemove weighs against the free space, while RemoveLevel closes the row by renaming
 * folders.
 */
#include "projects/undo_points.h"

#include "projects/project_folders.h"

#include "foundation/project_keys.h"
#include "pipeline/guarded_ini.h"
#include "platform/system_info.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace UndoPoints
{

QString ReadCaption(const QString &folder)
{
    const QSettings caption(folder + QStringLiteral("datetime.ini"), GuardedIniFormat());
    return caption.value(QStringLiteral("datetime")).toString();
}

bool ReadThumbnail(const QString &folder, std::vector<uint16_t> &samples)
{
    samples.assign(size_t(kThumbnailBytes) / 2, 0);
    QFile data(folder + QStringLiteral("undo.dat"));
    // A short file leaves the buffer partly filled, so the samples are zeroed again and the caller
    // gets black, not half a picture. Bytes beyond the thumbnail's 115200 are ignored.
    if (!data.open(QIODevice::ReadOnly) ||
        data.read(reinterpret_cast<char *>(samples.data()), kThumbnailBytes) != kThumbnailBytes) {
        std::fill(samples.begin(), samples.end(), uint16_t(0));
        return false;
    }
    // Stored little-endian.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (uint16_t &value : samples)
            value = uint16_t((value >> 8) | (value << 8));
    return true;
}

bool ReadTimelineLevel(const QString &path, int maxLevel, int *level)
{
    const QSettings timeline(path, GuardedIniFormat());
    if (timeline.status() != QSettings::NoError) {
        *level = -1;
        return false;
    }
    *level = CProjectKeys(timeline).Int(QStringLiteral("undolevel"), 0, CProjectKeys::Optional, -1, maxLevel);
    return true;
}

QString Folder(const QString &userFolder, int level)
{
    return userFolder + QStringLiteral("temp%1/").arg(level);
}

QString ProjectPath(const QString &userFolder, int level)
{
    return Folder(userFolder, level) + QStringLiteral("undo.quillmereProject");
}

void FitToCanvas(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight, int *width, int *height)
{
    // Single precision, one small step at a time, so that both sides keep their ratio.
    float w = float(sourceWidth);
    float h = float(sourceHeight);
    // A source that already fits skips the loop. Both canvas sides have to be positive for the
    // shrinking to reach a size that fits.
    while (w > float(canvasWidth) || h > float(canvasHeight)) {
        w *= 0.9999f;
        h *= 0.9999f;
    }
    *width = int(std::floor(w + 0.5f));
    *height = int(std::floor(h + 0.5f));
}

double UsedSpaceGB(const QString &userFolder, int highest)
{
    // Starting one byte low puts an empty row below 0, which CountPointsToRemove answers with -1.
    double bytes = -1.0;
    for (int level = 0; level <= highest; ++level) {
        QDirIterator it(Folder(userFolder, level), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            bytes += double(it.fileInfo().size());
        }
    }
    return bytes / 1073741824.0;
}

int CountPointsToRemove(int highest, int maxLevels, double minFreeGB, double usedGB, double freeGB)
{
    // Negated as a whole, so that a NaN for the used or free space also gives -1.
    if (!(usedGB > 0.0 && freeGB > 0.0 && (minFreeGB > freeGB || highest >= maxLevels) && highest >= 1))
        return -1;
    // Levels count from 0: highest 12 means 13 points, so with maxLevels 10 this gives 3 and
    // leaves 10.
    const int over = highest < maxLevels ? 0 : highest - maxLevels + 1;
    int need = 0;
    // Divides the shortfall by the average size of a point and drops the fraction: 5 GB wanted, 3
    // GB free and 4 GB used by 8 points give 2 / 0.5 = 4.
    if (minFreeGB > freeGB)
        need = int((minFreeGB - freeGB) / (usedGB / double(highest + 1)));
    return std::max(over, need);
}

QString AsideFolderName(int level)
{
    return QStringLiteral("temp%1.removed").arg(level);
}

bool RemoveLevel(const QString &userFolder, int level, int highest, QString *cause)
{
    const auto unslashed = [&](int number) {
        QString folder = Folder(userFolder, number);
        folder.chop(1);
        return folder;
    };
    const auto rename = [](const QString &from, const QString &to) {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    // Read at once, before any other call of the system can change it.
    const auto fail = [cause](const QString &folder) {
        const int error = errno;
        if (cause)
            *cause = QDir::toNativeSeparators(folder) + QStringLiteral(": ") +
                     QString::fromLocal8Bit(qm::platform::systemErrorText(error).c_str());
        return false;
    };
    // The point is first moved out of the row: a point that cannot be moved is kept
    // whole, and the row is closed only when every folder above it moved down.
    const QString aside = userFolder + AsideFolderName(level);
    // A leftover folder with the aside name could block the rename below, so it goes first.
    if (!RemoveProjectFolder(aside))
        return fail(aside);
    const bool present = QFileInfo::exists(unslashed(level));
    if (present && !rename(unslashed(level), aside))
        return fail(unslashed(level));
    // Goes upwards so that each target name is already vacated: for level 2, folder 3 becomes 2,
    // then 4 becomes 3.
    for (int above = level + 1; above <= highest; ++above) {
        if (!QFileInfo::exists(unslashed(above)) || rename(unslashed(above), unslashed(above - 1)))
            continue;
        // Called before the folders are moved back, since those renames can overwrite errno.
        fail(unslashed(above));
        // Undoes the moves from the top down, again into vacated names: for level 2 with folder 5
        // stuck, 3 goes back to 4, then 2 to 3, and the aside folder becomes 2 again.
        for (int back = above - 2; back >= level; --back)
            if (QFileInfo::exists(unslashed(back)))
                rename(unslashed(back), unslashed(back + 1));
        if (present)
            rename(aside, unslashed(level));
        return false;
    }
    RemoveProjectFolder(aside);
    return true;
}

} // namespace UndoPoints
