/*
 * Does the computing part of image stacking, apart from any dialog. A run cleans its list of
 * paths, plans how many frames fit into memory, sums the frames and divides the sums by their
 * count. The accumulator must be created before frames are added, and its count is the divisor of
 * the average. The path helpers work on text alone and never touch the disk.
 */
#include "shell/frame_stacking.h"

#include "core/image_conversion.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <new>

void CleanUpFrameList(QStringList &frames)
{
    // Going backwards keeps the indices still to be visited valid after a removal. With "a.txt"
    // and "b.log", the second is removed and the first stays as the last entry.
    for (qsizetype i = std::min<qsizetype>(kMaxStackFrames, frames.size()) - 1; i >= 0; --i) {
        frames[i].replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString &frame = frames[i];
        const bool sideFile = frame.endsWith(QStringLiteral(".txt")) || frame.endsWith(QStringLiteral(".log")) ||
                              frame.endsWith(QStringLiteral(".dat"));
        if (sideFile && frames.size() >= 2)
            frames.removeAt(i);
    }
}

QString StackedResultBaseName(const QString &masterPath, int frameCount, const QString &masterSuffix,
                              const QString &fallback)
{
    QString name = masterPath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so the whole text is kept. "D:\x.y\dark_01.tif" with
    // 12 frames and the suffix "_m" becomes "dark_01_plus_11_m".
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // The extension of the file name, not a dot of a folder.
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    // A name such as ".tif" is empty once its extension is cut. The fallback gets no frame number,
    // but still the suffix.
    if (name.isEmpty())
        name = fallback;
    else
        name += QStringLiteral("_plus_%1").arg(frameCount - 1);
    return name + masterSuffix;
}

QString StackedFilePath(const QString &savedPath)
{
    if (savedPath.endsWith(QStringLiteral(".tif32"), Qt::CaseInsensitive))
        return savedPath.left(savedPath.size() - 6) + QStringLiteral(".tif");
    return savedPath;
}

bool CFrameStack::Create(int width, int height)
{
    // Releasing first means that a failed call leaves an empty stack, not the sums of an earlier
    // run.
    Release();
    if (width < 1 || height < 1)
        return false;
    // The closing parentheses zero the array, which the summing relies on.
    m_pSums.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height) * 3]());
    if (!m_pSums)
        return false;
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

void CFrameStack::Add(const uint16_t *frame)
{
    if (!m_pSums || !frame)
        return;
    MP_MT_AccumulateRGB16(m_iWidth, m_iHeight, m_pSums.get(), frame);
    ++m_iCount;
}

bool CFrameStack::Average(uint16_t *average, float *averageFloat) const
{
    if (!m_pSums || m_iCount < 1)
        return false;
    const uint32_t count = uint32_t(m_iCount);
    const float countFloat = float(m_iCount);
    const uint32_t *sums = m_pSums.get();
    const size_t row = size_t(m_iWidth) * 3;
    // Each call handles its own range of rows and writes only there, so the ranges need no lock.
    // The sums are only read, and Average can be repeated as frames come in.
    MP_RunSinglePass(m_iHeight, [=](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * row, end = size_t(endRow) * row; i < end; ++i) {
            if (average)
                average[i] = uint16_t(sums[i] / count);
            if (averageFloat)
                averageFloat[i] = float(sums[i]) / 65535.0f / countFloat;
        }
    });
    return true;
}

void CFrameStack::Release()
{
    m_pSums.reset();
    m_iWidth = m_iHeight = m_iCount = 0;
}

SStackingMemoryPlan PlanStackingMemory(int workerCount, int frameCount, int imageWidth, int imageHeight,
                                       float availableMB, float totalMB, double diskTotalGB, double diskFreeGB)
{
    SStackingMemoryPlan plan;
    plan.workerCount = workerCount;
    const QString rule = QStringLiteral("----------------------------------------------------");
    const double megabytes = double(imageWidth) * double(imageHeight) * 6.0 / 1000000.0;
    plan.report << rule << QString::asprintf("Threads: %d ", workerCount)
                << QString::asprintf("ImageSize: %d/%d - %8.2f MB ", imageWidth, imageHeight, megabytes)
                << QString::asprintf("Needed RAM: %8.2f MB ", megabytes * std::min(workerCount, frameCount) * 2.0)
                << QString::asprintf("Needed HD:  %8.2f MB ", megabytes * frameCount)
                << QString::asprintf("RAM Available %8.2f MB of %8.2f MB ", double(availableMB), double(totalMB));
    if (megabytes > 0.0) {
        const double fitting = double(availableMB) / (2.0 * megabytes);
        // The limit is tested before the conversion, since a double too large for int must not be
        // converted. For 6000 x 4000 pixels a bitmap takes 144 MB and a frame 288 MB, so 2000 MB
        // hold 6 images and 8 threads become 6.
        const int images = fitting >= double(kMaxStackFrames) ? kMaxStackFrames : int(fitting);
        plan.report << QString::asprintf("Enough RAM for %d images ", images);
        if (images < workerCount) {
            plan.workerCount = std::max(1, std::min(workerCount, images));
            plan.report << QString::asprintf("Reduced to %d threads ", plan.workerCount);
        }
    }
    plan.report << rule;
    if (diskTotalGB > 0.0 && diskFreeGB > 0.0)
        plan.report << QString::asprintf("Total HD:  %8.2f GB ", diskTotalGB)
                    << QString::asprintf("Free HD:   %8.2f GB ", diskFreeGB);
    plan.report << rule;
    return plan;
}
