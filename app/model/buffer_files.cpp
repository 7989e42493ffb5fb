#include "model/buffer_files.h"

#include "model/alignment_thread.h"
#include "model/exposure.h"

#include "foundation/options_access.h"

#include "core/engine_state.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace
{

bool WritePiecesInParallel()
{
    return g_OptionSwitches ? g_OptionSwitches->MultiThreadCompression() : true;
}

// The most bytes zlib makes of n bytes (its compressBound), with the count in front.
uint64_t CompressedBound(uint64_t n)
{
    return n + (n >> 12) + (n >> 14) + (n >> 25) + 13 + 4;
}

// The count of uncompressed bytes that a compressed piece states in front of its stream.
uint32_t StatedLength(const QByteArray &piece)
{
    const auto *b = reinterpret_cast<const uint8_t *>(piece.constData());
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// Whether a compressed piece of fileSize bytes can hold the count it states: deflate
// codes a run of 258 bytes in no fewer than two bits, so no stream expands more than
// 1032-fold (zlib reaches about 1029). A claim beyond that is a damaged or forged count,
// refused before anything of its size is allocated.
bool StatedLengthPossible(uint64_t stated, uint64_t fileSize)
{
    return stated > 0 && stated <= kMaxBufferPieceBytes && fileSize > 4 && stated <= (fileSize - 4) * 1032;
}

// The bytes of one piece as stored, uncompressed when the engine compresses; empty when
// the file is missing, unreadable or damaged, or would not fit into `room` bytes.
QByteArray ReadPiece(const QString &path, uint64_t room)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const bool compressed = MP_UI_GetCompression() != 0;
    // Raw pieces of the wrong length are refused before their bytes are read, and so are
    // compressed ones larger than any stream of a piece that fits can be.
    const uint64_t size = uint64_t(file.size());
    if (!compressed && size > room)
        return QByteArray();
    if (compressed && size > CompressedBound(std::min(room, kMaxBufferPieceBytes)))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || uint64_t(bytes.size()) != size)
        return QByteArray();
    if (!compressed)
        return bytes;
    // The stated count is checked first, so that a damaged header cannot ask for more
    // memory than the buffer has room for; the stream is then inflated into exactly that
    // many bytes, so that one that expands further is refused instead of growing memory.
    if (bytes.size() <= 4)
        return QByteArray();
    const uint32_t stated = StatedLength(bytes);
    if (stated > room || !StatedLengthPossible(stated, size))
        return QByteArray();
    QByteArray inflated(qsizetype(stated), Qt::Uninitialized);
    uLongf length = stated;
    const int status = uncompress(reinterpret_cast<Bytef *>(inflated.data()), &length,
                                  reinterpret_cast<const Bytef *>(bytes.constData()) + 4, uLong(bytes.size() - 4));
    return status == Z_OK && length == stated ? inflated : QByteArray();
}

} // namespace

QString BufferPiecePath(const QString &basePath, int index)
{
    return index == 0 ? basePath : basePath + QString::number(index);
}

int WriteBufferPiece(const uint8_t *data, uint64_t offset, uint64_t length, const QString &path)
{
    if ((!data && length > 0) || length > kMaxBufferPieceBytes)
        return 1;
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses shows in the write's count: a buffered
    // write fails only in the flush of commit(), which still renames the cut file into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    const char *bytes = reinterpret_cast<const char *>(data) + offset;
    bool written = false;
    if (MP_UI_GetCompression()) {
        const QByteArray packed =
            CompressByteArray(QByteArray::fromRawData(bytes, qsizetype(length)), MP_UI_GetCompressionLevel());
        written = !packed.isEmpty() && file.write(packed) == packed.size();
    } else {
        written = file.write(bytes, qint64(length)) == qint64(length);
    }
    if (!written || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return 1;
    }
    return file.commit() ? 0 : 1;
}

int WriteBufferFiles(const uint8_t *data, uint64_t length, const QString &basePath)
{
    if (length == 0)
        return 0;
    if (!data)
        return 1;
    if (!WritePiecesInParallel()) {
        int result = 0;
        int index = 0;
        for (uint64_t offset = 0; offset < length; ++index) {
            const uint64_t piece = std::min(length - offset, kMaxBufferPieceBytes);
            result |= WriteBufferPiece(data, offset, piece, BufferPiecePath(basePath, index));
            offset += piece;
        }
        return result;
    }
    const int count = std::clamp(MP_UI_GetThreadCount(), 1, kMaxParallelBufferPieces);
    const uint64_t pieceBytes = std::max<uint64_t>(1, uint64_t((double(count - 1) + double(length)) / double(count)));
    CAlignmentThreadSet set(count);
    int index = 0;
    for (uint64_t offset = 0; offset < length; ++index) {
        const uint64_t piece = std::min({length - offset, pieceBytes, kMaxBufferPieceBytes});
        CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobWritePiece);
        worker->m_pBuffer = const_cast<uint8_t *>(data);
        worker->m_strPath = BufferPiecePath(basePath, index);
        worker->m_iOffset = offset;
        worker->m_iLength = piece;
        offset += piece;
    }
    set.Run();
    const auto &workers = set.Threads();
    return std::any_of(workers.cbegin(), workers.cend(), [](const CAlignmentThread *w) { return w->m_iResult != 0; })
               ? 1
               : 0;
}

int ReadBufferFiles(uint8_t *buffer, uint64_t length, const QString &basePath)
{
    if (length == 0)
        return 0;
    if (!buffer)
        return 1;
    uint64_t done = 0;
    for (int index = 0; done < length; ++index) {
        const QByteArray piece = ReadPiece(BufferPiecePath(basePath, index), length - done);
        if (piece.isEmpty()) {
            std::memset(buffer, 0, length);
            return 1;
        }
        std::memcpy(buffer + done, piece.constData(), size_t(piece.size()));
        done += uint64_t(piece.size());
    }
    return 0;
}

uint64_t StoredBufferLength(const QString &basePath, uint64_t limit)
{
    const bool compressed = MP_UI_GetCompression() != 0;
    uint64_t total = 0;
    for (int index = 0; total <= limit; ++index) {
        QFile file(BufferPiecePath(basePath, index));
        if (!file.open(QIODevice::ReadOnly))
            break;
        if (!compressed) {
            total += uint64_t(file.size());
            continue;
        }
        const QByteArray header = file.read(4);
        if (header.size() < 4)
            break;
        const uint32_t stated = StatedLength(header);
        if (!StatedLengthPossible(stated, uint64_t(file.size())))
            break;
        total += stated;
    }
    return total;
}
