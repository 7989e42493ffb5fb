#pragma once
// Parallel saving and loading of raw buffers (image planes, masks, layers) kept beside a
// project or an undo point. The five lists run in parallel: entry i is the file
// fileNames[i] holding widths[i] x heights[i] elements of bytesPerPixel[i] bytes at
// buffers[i]; an entry without a buffer is skipped. One job per buffer runs on a worker
// thread, as many at once as MP_GetMaxBufferCount allows for the first entry's size at
// 6 bytes per pixel, and the caller waits for all of them.
//
// A buffer is stored as one or more piece files: piece 0 under the file name itself,
// piece k (k >= 1) under the file name followed by the decimal k ("mask.dat",
// "mask.dat1", ...), each of at most 0x6FFFFFFF bytes of the buffer. While the engine's
// compression is on (MP_UI_GetCompression) a piece holds its bytes as qCompress writes
// them: a 4-byte big-endian count of the bytes, then the zlib stream at the engine's
// compression level; otherwise the raw bytes. Nothing else is stored, so writer and
// reader must run with the same compression switch. The reader takes the pieces in order
// until the buffer is full, whatever their individual sizes.
//
// Files are read back by later sessions, so nothing in them is trusted: a piece that is
// missing, empty, damaged, truncated or holds more than the buffer has room for is
// refused before anything is read beyond what the buffer holds.

#include <QList>
#include <QStringList>

// Result codes of both operations.
enum EDataBufferResult : int {
    eDATABUFFER_OK = 0,
    eDATABUFFER_FAILED = 1,        // a file could not be written, or read back whole
    eDATABUFFER_MISSING_LIST = -2, // a list is shorter than count, or count is negative
};

// Writes every entry whose buffer is set. Each piece replaces an older file of its name
// only once it is complete.
int MT_SaveDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel);

// Reads the files MT_SaveDataBuffer wrote into the given buffers. A buffer whose files
// are refused is cleared to zeros, so that damaged data is never taken for good data.
int MT_LoadDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel);

// The name of piece `index` of a buffer file.
QString DataBufferPiecePath(const QString &fileName, int index);
