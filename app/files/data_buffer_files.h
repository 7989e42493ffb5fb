#pragma once
// Parallel saving and loading of raw image buffers (masks, layers) to compressed files.
// The five lists run in parallel: entry i is the file fileNames[i] holding
// widths[i] x heights[i] pixels of bytesPerPixel[i] bytes at buffers[i].

#include <QList>
#include <QStringList>

// Saves every entry whose buffer is set, all at once, and waits for them. Returns 0 on
// success, -2 when a list is shorter than count, another non-zero value on failure.
int MT_SaveDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel);

// Reads the files MT_SaveDataBuffer wrote into the given buffers; a file whose content
// does not match the entry's size is a failure and leaves that buffer untouched.
int MT_LoadDataBuffer(int count, const QStringList &fileNames, const QList<uchar *> &buffers, const QList<int> &widths,
                      const QList<int> &heights, const QList<int> &bytesPerPixel);
