#pragma once
// Growable image buffers of the tool windows, the conversions between them and Qt
// images, the neutral checkerboard and a list that saves and loads many buffers at once.
//
// A buffer is reused across recalculations and only reallocated when it must grow; it
// never shrinks. The clear policy decides when new memory is zeroed.

#include "foundation/Helper/exceptions.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Helper
{

enum EClearPolicy : int32_t {
    eCP_NO_CLEAR = 0,    // new memory keeps whatever it held
    eCP_ON_CREATE = 1,   // zeroed when allocated
    eCP_ON_FIRST_USE = 2 // zeroed by the first HandleClearPolicy
};

class CGrowingBufferBase
{
public:
    virtual ~CGrowingBufferBase() = default;
};

template <typename T> class CGrowingBuffer : public CGrowingBufferBase
{
public:
    CGrowingBuffer() = default;
    ~CGrowingBuffer() override { CGrowingBuffer::Destroy(); }
    CGrowingBuffer(const CGrowingBuffer &) = delete;
    CGrowingBuffer &operator=(const CGrowingBuffer &) = delete;

    // Makes room for count elements; false when the buffer was already large enough
    // (then nothing changes, not even the policy).
    bool tCreate(unsigned count, EClearPolicy policy);
    // The data accessor callers use: applies a pending first-use clear; null when empty.
    T *HandleClearPolicy();
    virtual void Destroy();

    unsigned ElementCount() const { return m_uCount; }
    EClearPolicy ClearPolicy() const { return m_ePolicy; }
    bool IsCleared() const { return m_bCleared; }

protected:
    EClearPolicy m_ePolicy = eCP_ON_CREATE;
    bool m_bCleared = false;
    uint32_t m_uCount = 0;
    T *m_pData = nullptr;
};

template <typename T, int N> class CImageBuffer : public CGrowingBuffer<T>
{
public:
    ~CImageBuffer() override = default;

    // Throws CExceptionInvalidParameter for a non-positive size and std::bad_alloc for a
    // size whose byte count does not fit 32 bits, both before anything changes.
    bool Create(const QSize &size, EClearPolicy policy);
    void Destroy() override;

    const QSize &Size() const { return m_Size; }

protected:
    QSize m_Size = QSize(0, 0);
};

class CARGB32Buffer : public CImageBuffer<quint32, 1>
{
};

class CMono16Buffer : public CImageBuffer<quint16, 1>
{
};

class CRGB48Buffer : public CImageBuffer<quint16, 3>
{
public:
    // Fills the buffer with the grey checkerboard of an empty image; false (data
    // untouched) when the buffer holds no image.
    bool SetCheckerboard();
};

extern template class CGrowingBuffer<quint32>;
extern template class CGrowingBuffer<quint16>;
extern template class CImageBuffer<quint32, 1>;
extern template class CImageBuffer<quint16, 1>;
extern template class CImageBuffer<quint16, 3>;

// Pixel conversions over packed rows; each does nothing for a null pointer or a height <= 0.
void ConvertARGB32ToRGB48(const QSize &size, const uchar *source, quint16 *destination);
void ConvertMono16ToRGB48(const QSize &size, const quint16 *source, quint16 *destination);
void ConvertRGB48ToMono16(const QSize &size, const quint16 *source, quint16 *destination);
bool ConvertToGrey(QImage &image);
bool DrawCheckerboard(QImage &image, int count, const QColor &background, const QColor &squares);

// Five parallel lists describing buffers to save or load in one parallel run. The list
// never owns the pixel memory.
class CDataBufferList
{
public:
    CDataBufferList();

    void Clear();
    void Append(const QString &fileName, uchar *buffer, int width, int height, int bytesPerPixel);
    int Count() const { return int(m_FileNames.size()); }

    // Both throw CExceptionIOFailure when the lists are empty or of unequal length, or
    // when any file fails.
    void Save();
    void Load();

    QStringList m_FileNames;
    QList<uchar *> m_Buffers;
    QList<int> m_Widths;
    QList<int> m_Heights;
    QList<int> m_BytesPerPixel;

private:
    void CheckLists() const;
};

} // namespace Helper
