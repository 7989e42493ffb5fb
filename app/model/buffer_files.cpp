#include "model/buffer_files.h"

#include "model/alignment_thread.h"
#include "model/exposure.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/options_access.h"

#include "core/engine_state.h"

#include <QByteArray>
#include <QFile>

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

int WriteBufferPiece(const uint8_t *data, uint64_t offset, uint64_t length, const QString &path, QString *failure)
{
    if ((!data && length > 0) || length > kMaxBufferPieceBytes)
        return 1;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + offset, qsizetype(length));
    const QByteArray stored = MP_UI_GetCompression() ? CompressByteArray(bytes, MP_UI_GetCompressionLevel()) : bytes;
    if (stored.isEmpty() && length > 0)
        return 1; // the compression failed
    // A piece that the disk takes only in part never replaces the one before.
    QString cause;
    if (Helper::WriteFileAtomically(path, stored, &cause))
        return 0;
    if (failure && failure->isEmpty())
        *failure = path + QStringLiteral(": ") + cause;
    return 1;
}

int WriteBufferFiles(const uint8_t *data, uint64_t length, const QString &basePath, QString *failure)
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
            result |= WriteBufferPiece(data, offset, piece, BufferPiecePath(basePath, index), failure);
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
    int result = 0;
    for (const CAlignmentThread *worker : set.Threads()) {
        if (worker->m_iResult == 0)
            continue;
        result = 1;
        if (failure && failure->isEmpty())
            *failure = worker->m_strFailure;
    }
    return result;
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
