/*
 * Transforms 16-bit pixel buffers (crop, mirror, flip, quarter turns, inversion) and manages
 * groups of them in containers that share one size. A container operation creates one scratch
 * buffer, calls the matching tPerform function, and that passes the chosen buffers through
 * tPerformTask: the pixels go transformed into the scratch, the buffer is recreated in the new
 * size, and the pixels are copied back. The container's width and height follow only after that.
 * For files, buffers are registered by name with AddBufferFile, and each save or load rebuilds the
 * list of raw pointers first. The image container must have its images created before Init accepts
 * it.
 */
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/buffer_files.h"

#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/text_utilities.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------
// CSePa_Buffer

template <typename T_BUFFER, typename T_PARAM> bool CSePa_Buffer<T_BUFFER, T_PARAM>::HasData() const
{
    // The product is formed in 64 bits, since width times height times elements can exceed an int
    // for a large image. The element count is compared as well, so a size without enough memory
    // behind it doesn't count as data.
    const qint64 needed = qint64(Width()) * Height() * kElementsPerPixel;
    return this->m_pData && Width() > 0 && Height() > 0 && qint64(this->m_uCount) >= needed;
}

// Recreates the buffer in the new size; the old pixels are lost, so whoever needs them must copy
// them out first, as tPerformTask does through the scratch.
template <typename T_BUFFER, typename T_PARAM> void CSePa_Buffer<T_BUFFER, T_PARAM>::tResize(const QSize &size)
{
    std::printf("CSePa_Buffer::tResize()\n");
    std::fflush(stdout);
    // Read before Destroy, which would otherwise leave Create with the default policy instead of
    // the buffer's own.
    const Helper::EClearPolicy policy = this->m_ePolicy;
    // Destroy sets the size to (0, 0) and the policy back to eCP_ON_CREATE.
    this->Destroy();
    this->Create(size, policy);
}

// Common check of the tasks: gives the destination's memory, or null when the source has no data,
// the destination isn't exactly the wanted size, or both are the same buffer. Working in place is
// refused because a task would overwrite pixels it has yet to read.
template <typename T_BUFFER, typename T_PARAM>
quint16 *CSePa_Buffer<T_BUFFER, T_PARAM>::sePaTaskDestination(CSePa_Buffer &destination, const QSize &wanted)
{
    if (!HasData() || destination.Size() != wanted || &destination == this)
        return nullptr;
    // The size alone says nothing about the memory, so the element count is tested too before a
    // raw pointer is handed out.
    const qint64 needed = qint64(wanted.width()) * wanted.height() * kElementsPerPixel;
    if (qint64(destination.ElementCount()) < needed)
        return nullptr;
    return destination.HandleClearPolicy();
}

// Copies every source pixel to the destination position target(x, y) gives.
template <typename T_BUFFER, typename T_PARAM>
template <typename F>
bool CSePa_Buffer<T_BUFFER, T_PARAM>::sePaCopyEach(CSePa_Buffer &destination, const QSize &wanted, F target)
{
    quint16 *dst = sePaTaskDestination(destination, wanted);
    if (!dst)
        return false;
    const quint16 *src = this->HandleClearPolicy();
    const int width = Width();
    const int height = Height();
    const int dstWidth = wanted.width();
    for (int y = 0; y < height; ++y) {
        const quint16 *row = src + qint64(y) * width * kElementsPerPixel;
        for (int x = 0; x < width; ++x) {
            const QPoint to = target(x, y);
            // Rows lie one after another without padding, so a position is row times destination
            // width plus column: (2, 1) in a destination 10 wide is pixel 12. The destination
            // width is used here because it differs from the source's after a quarter turn.
            quint16 *d = dst + (qint64(to.y()) * dstWidth + to.x()) * kElementsPerPixel;
            for (int e = 0; e < kElementsPerPixel; ++e)
                d[e] = row[x * kElementsPerPixel + e];
        }
    }
    return true;
}

// Copies the rectangle row by row into a destination of exactly its size. A rectangle reaching
// outside the source is refused rather than clipped, and the destination is then left untouched.
template <typename T_BUFFER, typename T_PARAM>
bool CSePa_Buffer<T_BUFFER, T_PARAM>::tCrop(const QRect &rectangle, CSePa_Buffer &destination)
{
    // The rectangle is inclusive: right() and bottom() are the last column and row taken.
    if (rectangle.width() <= 0 || rectangle.height() <= 0 || rectangle.left() < 0 || rectangle.top() < 0 ||
        rectangle.right() >= Width() || rectangle.bottom() >= Height())
        return false;
    quint16 *dst = sePaTaskDestination(destination, rectangle.size());
    if (!dst)
        return false;
    const quint16 *src = this->HandleClearPolicy();
    const size_t rowElements = size_t(rectangle.width()) * kElementsPerPixel;
    for (int i = 0; i < rectangle.height(); ++i) {
        // The source offset steps by the full source width while the destination steps by the
        // rectangle's, so the pixels beside the rectangle are skipped in each row.
        const quint16 *from = src + (qint64(rectangle.top() + i) * Width() + rectangle.left()) * kElementsPerPixel;
        std::memcpy(dst + qint64(i) * qint64(rowElements), from, rowElements * sizeof(quint16));
    }
    return true;
}

// Swaps left and right: with a width of 4, column 0 goes to column 3 and column 1 to column 2.
template <typename T_BUFFER, typename T_PARAM> bool CSePa_Buffer<T_BUFFER, T_PARAM>::tMirror(CSePa_Buffer &destination)
{
    const int w = Width();
    return sePaCopyEach(destination, this->Size(), [w](int x, int y) { return QPoint(w - 1 - x, y); });
}

// Swaps top and bottom: with a height of 3, row 0 goes to row 2 and row 1 stays.
template <typename T_BUFFER, typename T_PARAM> bool CSePa_Buffer<T_BUFFER, T_PARAM>::tFlip(CSePa_Buffer &destination)
{
    const int h = Height();
    return sePaCopyEach(destination, this->Size(), [h](int x, int y) { return QPoint(x, h - 1 - y); });
}

// Quarter turn counterclockwise; the destination must have width and height exchanged. In a source
// 3 wide and 2 high, the top right pixel (2, 0) goes to (0, 0) and the top left (0, 0) to (0, 2),
// the bottom left of the 2 by 3 result.
template <typename T_BUFFER, typename T_PARAM>
bool CSePa_Buffer<T_BUFFER, T_PARAM>::tRotateLeft(CSePa_Buffer &destination)
{
    const int w = Width();
    return sePaCopyEach(destination, this->Size().transposed(), [w](int x, int y) { return QPoint(y, w - 1 - x); });
}

// Quarter turn clockwise, also into exchanged dimensions. In a source 3 wide and 2 high, the top
// left pixel (0, 0) goes to (1, 0), the top right of the 2 by 3 result, and the bottom left (0, 1)
// to (0, 0).
template <typename T_BUFFER, typename T_PARAM>
bool CSePa_Buffer<T_BUFFER, T_PARAM>::tRotateRight(CSePa_Buffer &destination)
{
    const int h = Height();
    return sePaCopyEach(destination, this->Size().transposed(), [h](int x, int y) { return QPoint(h - 1 - y, x); });
}

// Only the crop reads the rectangle. False, also for an unknown task code, tells the caller that
// the destination holds no result to copy back.
template <typename T_BUFFER, typename T_PARAM>
bool CSePa_Buffer<T_BUFFER, T_PARAM>::tPerformTask(int task, const QRect &rectangle, CSePa_Buffer &destination)
{
    switch (task) {
    case eSePa_TASK_CROP:
        return tCrop(rectangle, destination);
    case eSePa_TASK_MIRROR:
        return tMirror(destination);
    case eSePa_TASK_FLIP:
        return tFlip(destination);
    case eSePa_TASK_ROTATE_LEFT:
        return tRotateLeft(destination);
    case eSePa_TASK_ROTATE_RIGHT:
        return tRotateRight(destination);
    default:
        return false;
    }
}

// Compares element counts, not dimensions: a 3 by 2 and a 2 by 3 buffer would pass and the rows
// would come out wrong. The caller must therefore give both the same size first.
template <typename T_BUFFER, typename T_PARAM> bool CSePa_Buffer<T_BUFFER, T_PARAM>::CopyPixels(CSePa_Buffer &source)
{
    if (&source == this || !HasData() || !source.HasData() || this->ElementCount() != source.ElementCount())
        return false;
    quint16 *dst = this->HandleClearPolicy();
    const quint16 *src = source.HandleClearPolicy();
    std::memcpy(dst, src, size_t(this->ElementCount()) * sizeof(quint16));
    return true;
}

// Replaces each value by 65535 minus itself: 0 becomes 65535 and 1000 becomes 64535. The buffer is
// marked occupied even when it has no memory yet, and the mark makes tPerformTask carry its pixels
// through later size changes.
template <typename T_BUFFER, typename T_PARAM> void CSePa_Buffer<T_BUFFER, T_PARAM>::Invert()
{
    m_pParam->bOccupied = true;
    if (!HasData())
        return;
    // Through the clear policy: memory never used counts as all 0.
    quint16 *data = this->HandleClearPolicy();
    const qint64 count = qint64(Width()) * Height() * kElementsPerPixel;
    for (qint64 i = 0; i < count; ++i)
        data[i] = quint16(~data[i]);
}

// The template bodies live in this source file, so each buffer type used elsewhere has to be
// instantiated here; a new type without such a line fails at link time.
template class CSePa_Buffer<Helper::CMono16Buffer, SSePa_MaskBufferParam>;
template class CSePa_Buffer<Helper::CRGB48Buffer, SSePa_BufferParam>;

// ---------------------------------------------------------------------------------------
// CSePa_BufferContainer

template <typename T_BUFFER> CSePa_BufferContainer<T_BUFFER>::CSePa_BufferContainer()
{
    m_BufferFiles.reserve(256);
}

// Frees the scratch memory and resets its parameter record, so nothing of one operation carries
// over into the next.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::EmptyScratch()
{
    m_Scratch.Destroy();
    m_Scratch.GetParam()->Reset();
}

// Runs one operation with a scratch buffer of the result's size. The scratch is released on both
// ways out, and an exception is passed on, so the callers then skip their update of the
// container's size.
template <typename T_BUFFER>
template <typename F>
void CSePa_BufferContainer<T_BUFFER>::sePaRunSizedTask(const QSize &scratchSize, F perform)
{
    // Zeroed at once: a buffer whose task fails must not copy back stale memory.
    m_Scratch.Create(scratchSize, Helper::eCP_ON_CREATE);
    m_Scratch.GetParam()->Reset();
    try {
        perform();
    } catch (...) {
        EmptyScratch();
        throw;
    }
    EmptyScratch();
}

// Right and bottom are exclusive here, while the rectangle passed on is inclusive. A container
// without created buffers ignores the call; an empty rectangle throws.
template <typename T_BUFFER>
void CSePa_BufferContainer<T_BUFFER>::Crop(int left, int top, int right, int bottom, int index)
{
    if (!bCreated)
        return;
    // Converts the exclusive edges: left 10 and right 110 give columns 10 to 109, a width of 100.
    const QRect rectangle(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (rectangle.width() <= 0 || rectangle.height() <= 0)
        throw Helper::CExceptionInvalidParameter();
    // A rectangle reaching outside the photograph would leave every mask empty: it is
    // refused before any buffer is touched.
    if (left < 0 || top < 0 || right > m_iWidth || bottom > m_iHeight)
        throw Helper::CExceptionInvalidParameter();
    std::printf("CSePa_BufferContainer::Crop() -> TL = %d/%d   BR = %d/%d\n", rectangle.top(), rectangle.left(),
                rectangle.bottom(), rectangle.right());
    std::fflush(stdout);
    sePaRunSizedTask(rectangle.size(), [&] { tPerformCrop(index, rectangle, m_Scratch); });
    // Updated only after the task, once the buffers have been handled; the bounds check above
    // needs the old size.
    m_iWidth = rectangle.width();
    m_iHeight = rectangle.height();
}

// The scratch is created with width and height exchanged, the size the turned pixels need: a 6000
// by 4000 container uses a 4000 by 6000 scratch and takes over that size afterwards.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::RotateLeft(int index)
{
    if (!bCreated)
        return;
    if (m_iWidth <= 0 || m_iHeight <= 0)
        throw Helper::CExceptionInvalidParameter();
    sePaRunSizedTask(QSize(m_iHeight, m_iWidth), [&] { tPerformRotateLeft(index, m_Scratch); });
    std::swap(m_iWidth, m_iHeight);
}

template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::RotateRight(int index)
{
    if (!bCreated)
        return;
    if (m_iWidth <= 0 || m_iHeight <= 0)
        throw Helper::CExceptionInvalidParameter();
    sePaRunSizedTask(QSize(m_iHeight, m_iWidth), [&] { tPerformRotateRight(index, m_Scratch); });
    std::swap(m_iWidth, m_iHeight);
}

// Mirroring keeps the dimensions, so the scratch has the container's present size and no size
// update follows.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::Mirror(int index)
{
    if (!bCreated)
        return;
    if (m_iWidth <= 0 || m_iHeight <= 0)
        throw Helper::CExceptionInvalidParameter();
    sePaRunSizedTask(Size(), [&] { tPerformMirror(index, m_Scratch); });
}

template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::Flip(int index)
{
    if (!bCreated)
        return;
    if (m_iWidth <= 0 || m_iHeight <= 0)
        throw Helper::CExceptionInvalidParameter();
    sePaRunSizedTask(Size(), [&] { tPerformFlip(index, m_Scratch); });
}

// The order matters: the task must read the old pixels before tResize discards them, and the
// buffer must have its new size before CopyPixels accepts the scratch. An unoccupied buffer with
// memory is only recreated in the new size, which spares the transformation and the copy. When the
// task fails, nothing is copied back and the old pixels are gone.
template <typename T_BUFFER>
void CSePa_BufferContainer<T_BUFFER>::tPerformTask(int task, const QRect &rectangle, T_BUFFER &scratch,
                                                   T_BUFFER &buffer)
{
    bool done = false;
    if (buffer.GetParam()->bOccupied) {
        std::printf("CSePa_BufferContainer< T_BUFFER >::tPerformTask() -> Buffer is occupied -> Performing task.\n");
        std::fflush(stdout);
        done = buffer.tPerformTask(task, rectangle, scratch);
    }
    if (buffer.HasData())
        buffer.tResize(scratch.Size());
    if (done)
        buffer.CopyPixels(scratch);
}

// Expects the buffers to have been counted with CountBuffer already, because the log line reports
// that count and total.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::SetCreated(const QSize &size)
{
    bCreated = true;
    m_iWidth = size.width();
    m_iHeight = size.height();
    if (m_iCount != 0) {
        std::printf("%s\n", qPrintable(QStringLiteral("CSePa_BufferContainer::SetCreated() -> %1 Buffer created "
                                                      "(%2/%3 = %4).")
                                           .arg(m_iCount)
                                           .arg(m_iWidth)
                                           .arg(m_iHeight)
                                           .arg(Helper::FormatMemorySize(m_uTotal))));
        std::fflush(stdout);
    }
}

// Compares dimensions only; it tells nothing about the memory or the contents.
template <typename T_BUFFER>
bool CSePa_BufferContainer<T_BUFFER>::IsBufferValid(const T_BUFFER &buffer, const QSize &size)
{
    const bool valid = buffer.Width() == size.width() && buffer.Height() == size.height();
    std::printf("%s\n", qPrintable(QStringLiteral("CSePa_BufferContainer< T_BUFFER >::IsBufferValid() -> Buffer size "
                                                  "( %1 / %2 ) - Requested size: ( %3 / %4 ) -> %5")
                                       .arg(buffer.Width())
                                       .arg(buffer.Height())
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(valid ? QStringLiteral("Valid") : QStringLiteral("Invalid"))));
    std::fflush(stdout);
    return valid;
}

// Only reports what was counted; it frees nothing and leaves the count and total standing. With a
// count of zero it stays silent.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::CommitDestroy()
{
    if (m_iCount == 0)
        return;
    std::printf("%s\n",
                qPrintable(QStringLiteral("CSePa_BufferContainer< T_BUFFER >::CommitDestroy() -> %1 Buffer destroyed "
                                          "(%2).")
                               .arg(m_iCount)
                               .arg(Helper::FormatMemorySize(m_uTotal))));
    std::fflush(stdout);
}

// Elements are 16 bits wide, hence two bytes each: 30000 elements add 60000 bytes. It must run
// while the buffer still has its memory, since the element count is read from it.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::CountBuffer(const T_BUFFER &buffer)
{
    ++m_iCount;
    m_uTotal += quint64(buffer.ElementCount()) * 2u;
}

template <typename T_BUFFER>
QString CSePa_BufferContainer<T_BUFFER>::GetBufferFileName(const QString &folder, const QString &prefix, int index)
{
    return SePaBufferFileName(folder, prefix, index);
}

template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::ClearBufferFiles()
{
    m_DataBufferList.Clear();
    m_BufferFiles.clear();
}

// Keeps the bare pointer without taking ownership, so the buffer must outlive its entry or
// ClearBufferFiles must be called first. Its memory and size are looked up only when the list is
// filled.
template <typename T_BUFFER>
void CSePa_BufferContainer<T_BUFFER>::AddBufferFile(const QString &fileName, T_BUFFER *buffer)
{
    m_BufferFiles.push_back(SBufferFile{fileName, buffer});
}

// Rebuilt for each save and load, because a resize in between replaces a buffer's memory and would
// leave an old data pointer dangling. Having no registered files is an error and throws.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::FillDataBufferList()
{
    m_DataBufferList.Clear();
    if (m_BufferFiles.empty())
        throw Helper::CExceptionIOFailure();
    for (const SBufferFile &entry : m_BufferFiles) {
        T_BUFFER *buffer = entry.pBuffer;
        // The clear-policy access zeroes a first-use buffer once, so that neither a save
        // nor a load ever hands on memory that was never written.
        quint16 *data = buffer && buffer->HasData() ? buffer->HandleClearPolicy() : nullptr;
        const int width = buffer ? buffer->Width() : 0;
        const int height = buffer ? buffer->Height() : 0;
        // An entry without a buffer or without data is still appended, with a null data pointer,
        // so the list keeps one entry per registered file in the same order.
        m_DataBufferList.Append(entry.strFileName, reinterpret_cast<uchar *>(data), width, height,
                                T_BUFFER::kBytesPerPixel);
        std::printf("%s\n", qPrintable(QStringLiteral("%1  0x%2   %3   %4   %5")
                                           .arg(entry.strFileName)
                                           .arg(quintptr(data), 0, 16)
                                           .arg(width)
                                           .arg(height)
                                           .arg(T_BUFFER::kBytesPerPixel)));
    }
    std::fflush(stdout);
}

template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::SaveBufferFiles()
{
    FillDataBufferList();
    m_DataBufferList.Save();
}

// The list hands the loader pointers into the buffers' own memory, so the buffers must be created
// in their size before this call.
template <typename T_BUFFER> void CSePa_BufferContainer<T_BUFFER>::LoadBufferFiles()
{
    FillDataBufferList();
    SePaLoadDataBufferList(m_DataBufferList);
}

template class CSePa_BufferContainer<TSePa_MaskBuffer>;
template class CSePa_BufferContainer<TSePa_ImageBuffer>;

// ---------------------------------------------------------------------------------------
// CSePa_ImageContainer

namespace
{
// Type code of the composite image buffers' parameter records.
constexpr int kSePaImageParamType = 19;
} // namespace

// Gives each image's parameter record the common type code and its own slot index.
CSePa_ImageContainer::CSePa_ImageContainer(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < kCompositeImages; ++i)
        m_Images[size_t(i)].SetParam(kSePaImageParamType, i);
}

CSePa_ImageContainer::~CSePa_ImageContainer()
{
    Destroy();
}

// Keeps the existing images when all of them and the checkerboard already have the wanted size,
// contents included; otherwise everything is destroyed and created anew. An empty size throws
// before anything is touched.
void CSePa_ImageContainer::tCreateImages(const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw Helper::CExceptionInvalidParameter();
    if (bCreated) {
        bool valid = IsBufferValid(m_Checkerboard, size);
        // The check stands to the left of the condition so that it runs, and logs, for each image
        // even after a mismatch was found.
        for (const TSePa_ImageBuffer &image : m_Images)
            valid = IsBufferValid(image, size) && valid;
        if (valid)
            return;
    }
    Destroy();
    // Destroy leaves its count of the freed buffers behind; without this reset they would be added
    // to the new ones.
    m_iCount = 0;
    m_uTotal = 0;
    for (TSePa_ImageBuffer &image : m_Images) {
        // Clearing is put off until the first access through the clear policy, so creating the
        // images doesn't yet write to their memory. The checkerboard needs no clearing because it
        // is drawn right away.
        image.Create(size, Helper::eCP_ON_FIRST_USE);
        image.GetParam()->Reset();
        CountBuffer(image);
    }
    m_Checkerboard.Create(size, Helper::eCP_NO_CLEAR);
    m_Checkerboard.SetCheckerboard();
    m_Checkerboard.GetParam()->Reset();
    CountBuffer(m_Checkerboard);
    SetCreated(size);
}

void CSePa_ImageContainer::Init()
{
    // Dropped first, so that a failed check below leaves the container uninitialized even if an
    // earlier Init succeeded.
    m_bInitialized = false;
    if (!bCreated)
        throw CSePa_ExceptionImagesNotAvailable();
    if (m_iWidth <= 0 || m_iHeight <= 0)
        throw Helper::CExceptionInvalidParameter();
    m_bInitialized = true;
}

// Takes back only the initialized state; the images and their memory stay, and another Init is
// enough to use them again.
void CSePa_ImageContainer::Clear()
{
    m_bInitialized = false;
}

// Safe to repeat: buffers without elements are skipped, so a second call counts nothing and logs
// nothing.
void CSePa_ImageContainer::Destroy()
{
    bCreated = false;
    m_iCount = 0;
    m_uTotal = 0;
    m_iWidth = 0;
    m_iHeight = 0;
    auto destroyOne = [this](TSePa_ImageBuffer &buffer) {
        if (buffer.ElementCount() == 0)
            return;
        // Counted before Destroy, while the buffer still knows its element count.
        CountBuffer(buffer);
        buffer.Destroy();
        buffer.GetParam()->Reset();
    };
    destroyOne(m_Checkerboard);
    for (TSePa_ImageBuffer &image : m_Images)
        destroyOne(image);
    CommitDestroy();
}

// A slot out of range, or a container not created, yields an emptied placeholder instead of an
// error, so callers must check for data. The cast turns a negative slot into a large number, which
// one comparison then rejects.
TSePa_ImageBuffer &CSePa_ImageContainer::GetImage(int slot)
{
    if (bCreated && unsigned(slot) < unsigned(kCompositeImages))
        return m_Images[size_t(slot)];
    // Emptied on each use, so that whatever an earlier caller put into the shared placeholder
    // doesn't show up here. GetBackground hands out the same object.
    m_Placeholder.Destroy();
    m_Placeholder.GetParam()->Reset();
    return m_Placeholder;
}

TSePa_ImageBuffer &CSePa_ImageContainer::GetBackground()
{
    if (bCreated)
        return m_Checkerboard;
    m_Placeholder.Destroy();
    m_Placeholder.GetParam()->Reset();
    return m_Placeholder;
}

void CSePa_ImageContainer::tPerformTaskOnAll(int task, int index, const QRect &rectangle, TSePa_ImageBuffer &scratch)
{
    for (int i = 0; i < kCompositeImages; ++i)
        if (unsigned(index) >= unsigned(kCompositeImages) || index == i)
            tPerformTask(task, rectangle, scratch, m_Images[size_t(i)]);
    // The checkerboard holds no picture of the user's: it is drawn anew in the new size
    // rather than resized (its memory is never cleared and would show garbage).
    if (m_Checkerboard.HasData()) {
        m_Checkerboard.tResize(scratch.Size());
        m_Checkerboard.SetCheckerboard();
    }
}

namespace
{
void imageContainerLog(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}
} // namespace

void CSePa_ImageContainer::tPerformCrop(int index, const QRect &rectangle, TSePa_ImageBuffer &scratch)
{
    imageContainerLog("CSePa_ImageContainer::tPerformCrop()");
    tPerformTaskOnAll(eSePa_TASK_CROP, index, rectangle, scratch);
}

void CSePa_ImageContainer::tPerformMirror(int index, TSePa_ImageBuffer &scratch)
{
    imageContainerLog("CSePa_ImageContainer::tPerformMirror()");
    // The empty rectangle is a filler; a mirror doesn't read it, and neither do the flip and the
    // turns below.
    tPerformTaskOnAll(eSePa_TASK_MIRROR, index, QRect(0, 0, 0, 0), scratch);
}

void CSePa_ImageContainer::tPerformFlip(int index, TSePa_ImageBuffer &scratch)
{
    imageContainerLog("CSePa_ImageContainer::tPerformFlip()");
    tPerformTaskOnAll(eSePa_TASK_FLIP, index, QRect(0, 0, 0, 0), scratch);
}

void CSePa_ImageContainer::tPerformRotateLeft(int index, TSePa_ImageBuffer &scratch)
{
    imageContainerLog("CSePa_ImageContainer::tPerformRotateLeft()");
    tPerformTaskOnAll(eSePa_TASK_ROTATE_LEFT, index, QRect(0, 0, 0, 0), scratch);
}

void CSePa_ImageContainer::tPerformRotateRight(int index, TSePa_ImageBuffer &scratch)
{
    imageContainerLog("CSePa_ImageContainer::tPerformRotateRight()");
    tPerformTaskOnAll(eSePa_TASK_ROTATE_RIGHT, index, QRect(0, 0, 0, 0), scratch);
}
