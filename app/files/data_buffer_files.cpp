#include "files/data_buffer_files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QSaveFile>
#include <QtConcurrent>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr int kFailed = -1;
constexpr int kMissingList = -2;

qint64 EntryBytes(int width, int height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return -1;
    return qint64(width) * qint64(height) * qint64(bytesPerPixel);
}

int SaveOne(const QString &fileName, const uchar *buffer, qint64 bytes)
{
    if (bytes <= 0 || fileName.isEmpty())
        return kFailed;
    const QByteArray packed = qCompress(buffer, qsizetype(bytes));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return kFailed;
    if (file.write(packed) != packed.size())
        return kFailed;
    return file.commit() ? 0 : kFailed;
}

int LoadOne(const QString &fileName, uchar *buffer, qint64 bytes)
{
    if (bytes <= 0)
        return kFailed;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return kFailed;
    const QByteArray raw = qUncompress(file.readAll());
    if (raw.size() != bytes)
        return kFailed;
    std::memcpy(buffer, raw.constData(), size_t(bytes));
    return 0;
}

template <typename Job>
int RunAll(const char *name, int count, const QStringList &fileNames, const QList<uchar *> &buffers,
           const QList<int> &widths, const QList<int> &heights, const QList<int> &bytesPerPixel, Job job)
{
    if (count < 0 || fileNames.size() < count || buffers.size() < count || widths.size() < count ||
        heights.size() < count || bytesPerPixel.size() < count)
        return kMissingList;

    QElapsedTimer timer;
    timer.start();
    std::vector<QFuture<int>> jobs;
    for (int i = 0; i < count; ++i) {
        if (!buffers[i])
            continue;
        const qint64 bytes = EntryBytes(widths[i], heights[i], bytesPerPixel[i]);
        jobs.push_back(QtConcurrent::run(job, fileNames[i], buffers[i], bytes));
    }
    int result = 0;
    for (QFuture<int> &f : jobs) {
        const int r = f.result();
        if (r != 0)
            result = r;
    }
    std::printf("%s - Error: %d - Time: %.3f ms\n", name, result, double(timer.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    return result;
}

} // namespace

int MT_SaveDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel)
{
    return RunAll("MT_SaveDataBuffer", count, fileNames, buffers, widths, heights, bytesPerPixel,
                  [](const QString &f, uchar *b, qint64 n) { return SaveOne(f, b, n); });
}

int MT_LoadDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel)
{
    return RunAll("MT_LoadDataBuffer", count, fileNames, buffers, widths, heights, bytesPerPixel,
                  [](const QString &f, uchar *b, qint64 n) { return LoadOne(f, b, n); });
}
