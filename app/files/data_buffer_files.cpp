#include "files/data_buffer_files.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "hdr/buffer_probe.h"

#include <QFile>
#include <QFuture>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr qint64 kMaxPieceBytes = 0x6FFFFFFF;
constexpr qint64 kCountBytes = 4; // the big-endian byte count in front of a compressed piece

// The switch and level in force for one whole call, read once on the calling thread.
struct SCompression {
    bool on = false;
    int level = 1;
};

qint64 EntryBytes(int width, int height, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return -1;
    return qint64(width) * qint64(height) * qint64(bytesPerPixel);
}

// The most bytes zlib can make of n bytes (its compressBound), with the count in front.
qint64 CompressedBound(qint64 n)
{
    return n + (n >> 12) + (n >> 14) + (n >> 25) + 13 + kCountBytes;
}

int WritePiece(const uchar *data, qint64 length, const QString &path, const SCompression &compression)
{
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses shows in the write's count and the
    // piece is not committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return eDATABUFFER_FAILED;
    bool written = false;
    if (compression.on) {
        const QByteArray packed = qCompress(data, qsizetype(length), compression.level);
        written = !packed.isEmpty() && file.write(packed) == packed.size();
    } else {
        written = file.write(reinterpret_cast<const char *>(data), length) == length;
    }
    if (!written) {
        file.cancelWriting();
        return eDATABUFFER_FAILED;
    }
    return file.commit() ? eDATABUFFER_OK : eDATABUFFER_FAILED;
}

int SaveOne(const QString &fileName, const uchar *buffer, qint64 bytes, SCompression compression)
{
    if (bytes <= 0 || fileName.isEmpty())
        return eDATABUFFER_FAILED;
    int result = eDATABUFFER_OK;
    int index = 0;
    for (qint64 offset = 0; offset < bytes; ++index) {
        const qint64 length = std::min(bytes - offset, kMaxPieceBytes);
        result |= WritePiece(buffer + offset, length, DataBufferPiecePath(fileName, index), compression);
        offset += length;
    }
    return result;
}

// Reads one piece into target, which has room for `room` bytes; the count of bytes it
// gave, or -1 when the piece is refused.
qint64 ReadPiece(const QString &path, uchar *target, qint64 room, const SCompression &compression)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    if (!compression.on) {
        // A piece longer than the rest of the buffer belongs to another buffer.
        if (size <= 0 || size > room)
            return -1;
        return file.read(reinterpret_cast<char *>(target), size) == size ? size : -1;
    }
    // The file's size is bounded before it is read, and the stream is inflated into the
    // target itself with exactly the stated room: a damaged count or a stream that
    // expands further is refused without growing any memory.
    const qint64 pieceRoom = std::min(room, kMaxPieceBytes);
    if (size <= kCountBytes || size > CompressedBound(pieceRoom))
        return -1;
    const QByteArray packed = file.readAll();
    if (packed.size() != size)
        return -1;
    const auto *bytes = reinterpret_cast<const uchar *>(packed.constData());
    const qint64 stated = qint64(bytes[0]) << 24 | qint64(bytes[1]) << 16 | qint64(bytes[2]) << 8 | qint64(bytes[3]);
    if (stated <= 0 || stated > pieceRoom)
        return -1;
    uLongf inflated = uLongf(stated);
    const int status = uncompress(target, &inflated, bytes + kCountBytes, uLong(size - kCountBytes));
    return status == Z_OK && qint64(inflated) == stated ? stated : -1;
}

int LoadOne(const QString &fileName, uchar *buffer, qint64 bytes, SCompression compression)
{
    if (bytes <= 0 || fileName.isEmpty())
        return eDATABUFFER_FAILED;
    qint64 done = 0;
    for (int index = 0; done < bytes; ++index) {
        const qint64 read = ReadPiece(DataBufferPiecePath(fileName, index), buffer + done, bytes - done, compression);
        if (read <= 0) {
            std::memset(buffer, 0, size_t(bytes));
            return eDATABUFFER_FAILED;
        }
        done += read;
    }
    return eDATABUFFER_OK;
}

using OneJob = int (*)(const QString &, uchar *, qint64, SCompression);

int RunAll(const char *name, int count, const QStringList &fileNames, const QList<uchar *> &buffers,
           const QList<int> &widths, const QList<int> &heights, const QList<int> &bytesPerPixel, OneJob job)
{
    const double stamp = MP_GetTimeStamp();
    int result = eDATABUFFER_OK;
    if (count < 0 || fileNames.size() < count || buffers.size() < count || widths.size() < count ||
        heights.size() < count || bytesPerPixel.size() < count) {
        result = eDATABUFFER_MISSING_LIST;
    } else if (count > 0) {
        const SCompression compression{MP_UI_GetCompression() != 0, MP_UI_GetCompressionLevel()};
        // Every job may hold a buffer's worth of memory while it compresses or inflates.
        QThreadPool pool;
        pool.setMaxThreadCount(MP_GetMaxBufferCount(widths[0], heights[0], 6));
        std::vector<QFuture<int>> jobs;
        for (int i = 0; i < count; ++i) {
            if (!buffers[i])
                continue;
            const qint64 bytes = EntryBytes(widths[i], heights[i], bytesPerPixel[i]);
            jobs.push_back(QtConcurrent::run(&pool, job, fileNames[i], buffers[i], bytes, compression));
        }
        for (QFuture<int> &f : jobs)
            result |= f.result();
    }
    std::printf("%s - Error:%d - Time: %.0f ms\n", name, result, MP_GetElapsedMs(stamp));
    std::fflush(stdout);
    return result;
}

} // namespace

QString DataBufferPiecePath(const QString &fileName, int index)
{
    return index == 0 ? fileName : fileName + QString::number(index);
}

int MT_SaveDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel)
{
    return RunAll("MT_SaveDataBuffer", count, fileNames, buffers, widths, heights, bytesPerPixel,
                  [](const QString &f, uchar *b, qint64 n, SCompression c) { return SaveOne(f, b, n, c); });
}

int MT_LoadDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel)
{
    return RunAll("MT_LoadDataBuffer", count, fileNames, buffers, widths, heights, bytesPerPixel,
                  [](const QString &f, uchar *b, qint64 n, SCompression c) { return LoadOne(f, b, n, c); });
}
