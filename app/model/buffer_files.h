#pragma once
// Data buffers (exposure images, de-ghost planes) stored beside project and undo files as
// one or more piece files. Piece 0 is named exactly the base path, piece k (k >= 1) the
// base path followed by k ("CMap0003.dat", "CMap0003.dat1", ...). While the engine's
// compression is on, a piece holds its bytes compressed as qCompress writes them (a 4-byte
// big-endian count of the bytes, then the zlib stream at the engine's compression level);
// otherwise the raw bytes. No other header is written: writer and reader must agree on
// the compression flag.
//
// How a buffer is cut into pieces depends on the options and the thread count at the
// time of writing; the reader takes the pieces in order until the buffer is full,
// whatever their sizes.

#include <QString>

#include <cstdint>

// The largest piece, in either mode.
constexpr uint64_t kMaxBufferPieceBytes = 0x6FFFFFFF;
// Pieces written at once by the parallel write, at most.
constexpr int kMaxParallelBufferPieces = 8;

// The name of piece `index` of the base path.
QString BufferPiecePath(const QString &basePath, int index);

// Writes bytes offset .. offset + length - 1 of data to one file, which replaces the old
// file only when everything was written (an interrupted write leaves the old one). 0 when
// the file was written completely, 1 when it could not be opened, written, compressed or
// committed; the file and why are then in *failure ("path: cause").
int WriteBufferPiece(const uint8_t *data, uint64_t offset, uint64_t length, const QString &path,
                     QString *failure = nullptr);

// Writes the buffer as piece files: with the multi-threaded compression option on in up
// to 8 pieces at once, each on a worker of its own, else one piece after the other on the
// calling thread, each of at most kMaxBufferPieceBytes. 0 when every piece was written
// (also for an empty buffer, of which nothing is written), 1 when any failed or the data
// is missing; the first piece that failed and why are then in *failure.
int WriteBufferFiles(const uint8_t *data, uint64_t length, const QString &basePath, QString *failure = nullptr);

// Reads the piece files back into the buffer of `length` bytes. 0 when exactly `length`
// bytes arrived; 1, with the buffer cleared to zeros, when a piece is missing, cannot be
// read or uncompressed, is empty, or holds more than the buffer has room for (a file of
// another buffer): damaged data is never handed on as good.
int ReadBufferFiles(uint8_t *buffer, uint64_t length, const QString &basePath);

// The number of bytes the piece files of the base path hold, as ReadBufferFiles would
// take them (the stated counts of compressed pieces, the sizes of raw ones), without
// reading their data; counting stops at the first missing piece, at the first compressed
// piece that states more than its stream can expand to (or nothing at all), or once
// `limit` is passed.
// Lets a reader check stored data against the size it expects before it allocates a
// buffer of that size.
uint64_t StoredBufferLength(const QString &basePath, uint64_t limit);
