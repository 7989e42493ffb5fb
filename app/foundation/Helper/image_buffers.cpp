#include "foundation/Helper/image_buffers.h"


#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace Helper
{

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
    T *data = new T[count];

    m_uCount = count;
    m_bCleared = false;
    m_ePolicy = policy;
    m_pData = data;
    if (m_ePolicy == eCP_ON_CREATE && m_pData && m_uCount > 0) {
        std::memset(m_pData, 0, size_t(bytes));
        m_bCleared = true;
    }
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
    delete[] m_pData;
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

bool CRGB48Buffer::SetCheckerboard()
{
    std::printf("CRGB48Buffer::SetCheckerboard()\n");
    if (!m_pData)
        return false;
    QImage image(m_Size, QImage::Format_RGB32);
    if (!DrawCheckerboard(image, 24, QColor(0x585858), QColor(0xA8A8A8)))
        return false;
    ConvertARGB32ToRGB48(m_Size, image.constBits(), m_pData);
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
    float s = float(std::max(width, height)) / float(count);
    if (!(s > 16.0f))
        s = 16.0f;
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
