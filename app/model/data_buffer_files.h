#pragma once
// Parallel saving and loading of raw buffers (image planes, masks, layers) kept beside a
// project or an undo point. The five lists run in parallel: entry i is the file
// fileNames[i] holding widths[i] x heights[i] elements of bytesPerPixel[i] bytes at
// buffers[i]; an entry without a buffer is skipped. Each buffer is one job of the
// document model's worker threads (its buffer-file jobs, which write and read the piece
// files of model/buffer_files.h); at most as many run at once as MP_GetMaxBufferCount
// allows for the first entry's size at 6 bytes per pixel, and the caller waits for all.

#include <QList>
#include <QStringList>

// Result codes of both operations.
enum EDataBufferResult : int {
    eDATABUFFER_OK = 0,
    eDATABUFFER_FAILED = 1,        // a file could not be written, or read back whole
    eDATABUFFER_MISSING_LIST = -2, // a list is shorter than count, or count is negative
};

// Writes every entry whose buffer is set. Each piece file replaces an older file of its
// name only once it is complete.
int MT_SaveDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel);

// Reads the files MT_SaveDataBuffer wrote into the given buffers. Files are read back by
// later sessions, so nothing in them is trusted: a file that is missing, damaged,
// truncated or of another buffer's size fails the load, and its buffer is cleared to
// zeros, so that damaged data is never taken for good data.
int MT_LoadDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel);
