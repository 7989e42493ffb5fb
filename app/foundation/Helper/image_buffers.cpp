#include "foundation/Helper/image_buffers.h"

#include "core/work_buffers.h"
#include "foundation/Helper/row_bands.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace Helper
{

// Blocks from this size on ask for large pages.
constexpr uint64_t kLargePageBlockBytes = uint64_t(4) << 20;

static const char *PolicyName(EClearPolicy policy)
{
    switch (policy) {
    case eCP_NO_CLEAR:
        return "eCP_NO_CLEAR";
    case eCP_ON_CREATE:
        return "eCP_ON_CREATE";
    default:
        return "eCP_ON_FIRST_USE";
    }
}

template <typename T> bool CGrowingBuffer<T>::tCreate(unsigned count, EClearPolicy policy)
{
    if (m_pData && count <= m_uCount)
        return false;

    Destroy();

    const uint64_t bytes = uint64_t(count) * sizeof(T);
    if (bytes > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    // Memory zeroed on creation is asked of the system as such: a large block comes as
    // fresh pages that are zero already, so that nothing writes them before they are used
    // (the painter's undo and display planes of a 24-MP picture are hundreds of MB).
    const size_t allocated = std::max<size_t>(size_t(bytes), 1);
    T *data = static_cast<T *>(policy == eCP_ON_CREATE ? std::calloc(allocated, 1) : std::malloc(allocated));
    if (!data)
        throw std::bad_alloc();
    // A picture-sized block is taken in by the system in large pages where it can: its
    // first writes then fault a few hundred times instead of tens of thousands.
    if (bytes >= kLargePageBlockBytes)
        MP_PreferLargePages(data, size_t(bytes));

    m_uCount = count;
    m_bCleared = policy == eCP_ON_CREATE && count > 0;
    m_ePolicy = policy;
    m_pData = data;
    std::printf("CGrowingBuffer::tCreate() -> Size: %llu - Clear policy: %s\n", static_cast<unsigned long long>(bytes),
                PolicyName(policy));
    return true;
}

template <typename T> T *CGrowingBuffer<T>::HandleClearPolicy()
{
    if (!m_bCleared && m_ePolicy == eCP_ON_FIRST_USE) {
        std::printf("CGrowingBuffer::HandleClearPolicy() -> Not cleard yet -> Clearing...\n");
        if (m_pData && m_uCount > 0) {
            std::memset(m_pData, 0, size_t(m_uCount) * sizeof(T));
            m_bCleared = true;
        }
    }
    return (m_pData && m_uCount > 0) ? m_pData : nullptr;
}

template <typename T> void CGrowingBuffer<T>::Destroy()
{
    if (!m_pData && m_uCount == 0)
        return;
    std::printf("CGrowingBuffer::Destroy() -> Size: %llu\n",
                static_cast<unsigned long long>(uint64_t(m_uCount) * sizeof(T)));
    m_ePolicy = eCP_ON_CREATE;
    m_bCleared = false;
    m_uCount = 0;
    std::free(m_pData);
    m_pData = nullptr;
}

template <typename T, int N> bool CImageBuffer<T, N>::Create(const QSize &size, EClearPolicy policy)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw CExceptionInvalidParameter();
    // The element count must fit 32 bits or the buffer would silently come out smaller
    // than the size it records.
    const uint64_t count = uint64_t(size.width()) * uint64_t(size.height()) * uint64_t(N);
    if (count * sizeof(T) > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    const bool created = this->tCreate(unsigned(count), policy);
    m_Size = size;
    return created;
}

template <typename T, int N> void CImageBuffer<T, N>::Destroy()
{
    m_Size = QSize(0, 0);
    CGrowingBuffer<T>::Destroy();
}

template class CGrowingBuffer<quint32>;
template class CGrowingBuffer<quint16>;
template class CImageBuffer<quint32, 1>;
template class CImageBuffer<quint16, 1>;
template class CImageBuffer<quint16, 3>;

namespace
{

// The side of a checkerboard's squares: `count` squares across the longer side, at least
// 16 pixels.
float checkerboardSquareSide(int width, int height, int count)
{
    const float side = float(std::max(width, height)) / float(count);
    return side > 16.0f ? side : 16.0f;
}

// Which squares of a checkerboard cover each of `length` pixels along one axis: bit 0 an
// even square (row or column), bit 1 an odd one. The squares are painted onto a strip one
// pixel wide exactly as DrawCheckerboard paints them, so that both round their edges alike.
std::vector<uchar> checkerboardCover(int length, int count, float side, bool vertical)
{
    std::vector<uchar> cover(size_t(length), 0);
    QImage strip(vertical ? 1 : length, vertical ? length : 1, QImage::Format_RGB32);
    for (int parity = 0; parity < 2; ++parity) {
        strip.fill(Qt::black);
        QPainter painter(&strip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int k = parity; k < count; k += 2) {
            const float start = float(k) * side;
            if (!(start < float(length)))
                continue;
            const float extent = side + (k == count - 1 ? 1.0f : 0.0f);
            painter.fillRect(vertical ? QRectF(0, start, 1, extent) : QRectF(start, 0, extent, 1), Qt::white);
        }
        painter.end();
        for (int i = 0; i < length; ++i)
            if (strip.pixel(vertical ? 0 : i, vertical ? i : 0) == qRgb(255, 255, 255))
                cover[size_t(i)] |= uchar(1 << parity);
    }
    return cover;
}

} // namespace

bool CRGB48Buffer::SetCheckerboard()
{
    std::printf("CRGB48Buffer::SetCheckerboard()\n");
    const int width = m_Size.width(), height = m_Size.height();
    if (!m_pData || width <= 0 || height <= 0)
        return false;
    // The same picture as DrawCheckerboard with 24 squares, grey 0x585858 under squares of
    // 0xA8A8A8, built without a picture of the full size: a pixel shows a square where a
    // square row and a square column of opposite parity cross, so every pixel row is one
    // of at most four rows, built once and copied.
    constexpr int count = 24;
    const float side = checkerboardSquareSide(width, height, count);
    const std::vector<uchar> rows = checkerboardCover(height, count, side, true);
    const std::vector<uchar> columns = checkerboardCover(width, count, side, false);
    const size_t rowValues = size_t(width) * 3;
    // The four rows first, then every row copied in bands on the engine's threads: the new
    // memory of a large picture is taken in page by page as it is first written, which one
    // thread alone does slowly (a third of a second at 24 MP).
    std::vector<quint16> kinds(rowValues * 4);
    for (int kind = 0; kind < 4; ++kind) {
        quint16 *row = kinds.data() + size_t(kind) * rowValues;
        for (int x = 0; x < width; ++x) {
            const uchar column = columns[size_t(x)];
            const bool square = ((kind & 1) && (column & 2)) || ((kind & 2) && (column & 1));
            const quint16 grey = square ? 0xA8A8 : 0x5858;
            row[size_t(x) * 3] = row[size_t(x) * 3 + 1] = row[size_t(x) * 3 + 2] = grey;
        }
    }
    RunRowsInBands(height, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(m_pData + size_t(y) * rowValues, kinds.data() + size_t(rows[size_t(y)]) * rowValues,
                        rowValues * sizeof(quint16));
    });
    // The memory now holds the image; a pending first-use clear would wipe it on the
    // owner's next read.
    m_bCleared = true;
    return true;
}

void ConvertARGB32ToRGB48(const QSize &size, const uchar *source, quint16 *destination)
{
    if (!source || !destination || size.height() <= 0 || size.width() <= 0)
        return;
    const qint64 pixels = qint64(size.width()) * size.height();
    for (qint64 i = 0; i < pixels; ++i) {
        // Memory order of a 32-bit pixel on little-endian: blue, green, red, alpha.
        const uchar *p = source + i * 4;
        quint16 *d = destination + i * 3;
        d[0] = quint16(p[2] << 8 | p[2]);
        d[1] = quint16(p[1] << 8 | p[1]);
        d[2] = quint16(p[0] << 8 | p[0]);
    }
}

void ConvertMono16ToRGB48(const QSize &size, const quint16 *source, quint16 *destination)
{
    if (!source || !destination || size.height() <= 0 || size.width() <= 0)
        return;
    const qint64 pixels = qint64(size.width()) * size.height();
    for (qint64 i = 0; i < pixels; ++i) {
        quint16 *d = destination + i * 3;
        d[0] = d[1] = d[2] = source[i];
    }
}

void ConvertRGB48ToMono16(const QSize &size, const quint16 *source, quint16 *destination)
{
    if (!source || !destination || size.height() <= 0 || size.width() <= 0)
        return;
    const qint64 pixels = qint64(size.width()) * size.height();
    for (qint64 i = 0; i < pixels; ++i) {
        const quint16 *s = source + i * 3;
        destination[i] = quint16((int(s[0]) + int(s[1]) + int(s[2])) / 3);
    }
}

bool ConvertToGrey(QImage &image)
{
    if (image.isNull())
        return false;
    // Padded rows of a 24-bit image can be exactly 4 x width long; the depth tells.
    if (image.depth() != 32 || image.bytesPerLine() != qsizetype(4) * image.width())
        return false;
    // Byte-ordered 32-bit formats keep red first in memory; everything else of four
    // bytes per pixel is read as a QRgb word.
    const QImage::Format format = image.format();
    const bool redFirst = format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888 ||
                          format == QImage::Format_RGBA8888_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb px = row[x];
            int r = qRed(px), b = qBlue(px);
            if (redFirst)
                std::swap(r, b);
            const int grey = (11 * r + 16 * qGreen(px) + 5 * b) / 32;
            row[x] = qRgba(grey, grey, grey, qAlpha(px));
        }
    }
    return true;
}

bool DrawCheckerboard(QImage &image, int count, const QColor &background, const QColor &squares)
{
    if (image.isNull() || count <= 0 || !background.isValid() || !squares.isValid())
        return false;
    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), background);

    const int width = image.width();
    const int height = image.height();
    const float s = checkerboardSquareSide(width, height, count);
    for (int i = 0; i < count; ++i) {
        // The top-left square keeps the background colour.
        for (int j = (i % 2 == 0) ? 1 : 0; j < count; j += 2) {
            const float x = float(j) * s;
            const float y = float(i) * s;
            if (x < float(width) && y < float(height)) {
                const float w = s + (j == count - 1 ? 1.0f : 0.0f);
                const float h = s + (i == count - 1 ? 1.0f : 0.0f);
                painter.fillRect(QRectF(x, y, w, h), squares);
            }
        }
    }
    return true;
}

CDataBufferList::CDataBufferList()
{
    m_FileNames.reserve(256);
    m_Buffers.reserve(256);
    m_Widths.reserve(256);
    m_Heights.reserve(256);
    m_BytesPerPixel.reserve(256);
    Clear();
}

void CDataBufferList::Clear()
{
    m_FileNames.clear();
    m_Buffers.clear();
    m_Widths.clear();
    m_Heights.clear();
    m_BytesPerPixel.clear();
}

void CDataBufferList::Append(const QString &fileName, uchar *buffer, int width, int height, int bytesPerPixel)
{
    m_FileNames.append(fileName);
    m_Buffers.append(buffer);
    m_Widths.append(width);
    m_Heights.append(height);
    m_BytesPerPixel.append(bytesPerPixel);
}

void CDataBufferList::CheckLists() const
{
    const qsizetype n = m_FileNames.size();
    if (n <= 0 || m_Buffers.size() != n || m_Widths.size() != n || m_Heights.size() != n || m_BytesPerPixel.size() != n)
        throw CExceptionIOFailure();
}

} // namespace Helper
