#pragma once
// The buffers of the selective painter and the containers that hold them: masks (one
// 16-bit value per pixel) and composite images (16-bit red, green, blue), each with its
// parameter record. The containers keep every buffer aligned with the photograph when
// the main window crops, mirrors, flips or rotates it, and gather the buffer files of a
// project save or load.

#include "foundation/Helper/image_buffers.h"
#include "selectivepainter/mask_param.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

class CSePa_ExceptionMasksNotAvailable : public std::exception
{
public:
    const char *what() const noexcept override { return "Masks are not available"; }
};

class CSePa_ExceptionImagesNotAvailable : public std::exception
{
public:
    const char *what() const noexcept override { return "Images are not available"; }
};

// Task ids of CSePa_Buffer::tPerformTask and CSePa_BufferContainer::tPerformTask.
enum ESePa_BufferTask : int {
    eSePa_TASK_CROP = 0,
    eSePa_TASK_MIRROR = 1,
    eSePa_TASK_FLIP = 2,
    eSePa_TASK_ROTATE_LEFT = 3,
    eSePa_TASK_ROTATE_RIGHT = 4,
};

// An image buffer of the Helper family joined with its parameter record. A new buffer is
// empty, (0, 0), with the clear policy eCP_ON_CREATE, shown by the mask display, and its
// parameter has type code 0 and index -1.
template <typename T_BUFFER, typename T_PARAM> class CSePa_Buffer : public T_BUFFER
{
public:
    using Param = T_PARAM;
    static constexpr int kElementsPerPixel = std::is_same_v<T_BUFFER, Helper::CRGB48Buffer> ? 3 : 1;
    static constexpr int kBytesPerPixel = kElementsPerPixel * 2;

    CSePa_Buffer() : m_pParam(std::make_unique<T_PARAM>(0, -1)) {}

    T_PARAM *GetParam() { return m_pParam.get(); }
    const T_PARAM *GetParam() const { return m_pParam.get(); }
    // Gives the buffer its own type code and index; the record's values are reset.
    void SetParam(int type, int index) { m_pParam = std::make_unique<T_PARAM>(type, index); }

    // True when the buffer holds pixels of a size above 0 (as many elements as its size needs).
    bool HasData() const;
    int Width() const { return this->m_Size.width(); }
    int Height() const { return this->m_Size.height(); }

    // Throws the pixels away and makes room for `size`, with the policy the buffer had;
    // the parameter is kept. Throws Helper::CExceptionInvalidParameter for an empty size.
    void tResize(const QSize &size);

    // Each copies this buffer's pixels, transformed, into `destination`, which must have
    // the size the task gives (crop: the rectangle's, rotations: the swapped size, else
    // the same). False, with the destination untouched, when this buffer holds no data,
    // the destination's size differs, or the crop rectangle (inclusive) is not inside.
    bool tCrop(const QRect &rectangle, CSePa_Buffer &destination);
    bool tMirror(CSePa_Buffer &destination);
    bool tFlip(CSePa_Buffer &destination);
    bool tRotateLeft(CSePa_Buffer &destination);
    bool tRotateRight(CSePa_Buffer &destination);
    // The task of the id (ESePa_BufferTask); false for an id outside 0..4.
    bool tPerformTask(int task, const QRect &rectangle, CSePa_Buffer &destination);

    // Copies the source's pixels over this buffer's when both hold data of the same
    // element count; false, nothing changed, otherwise. Parameters are not touched.
    bool CopyPixels(CSePa_Buffer &source);

    // The pixels through the clear policy (a first-use buffer is zeroed once, with its log
    // line); null when the buffer holds no data.
    quint16 *GetDataAccess() { return HasData() ? this->HandleClearPolicy() : nullptr; }
    // Marks the buffer occupied; when it holds data, every element v becomes 65535 - v.
    // The memory is read as it is: only a buffer whose clear policy has been handled (or
    // one zeroed at creation) inverts to defined values.
    void Invert();

    // How the mask display draws the buffer: true a translucent overlay whose opacity is
    // the mask value, false an opaque tinted grey picture (the 3D mask).
    bool bTranslucent = true;

private:
    // The destination's pixels when it has the wanted size and room for them, else null.
    quint16 *sePaTaskDestination(CSePa_Buffer &destination, const QSize &wanted);
    template <typename F> bool sePaCopyEach(CSePa_Buffer &destination, const QSize &wanted, F target);

    std::unique_ptr<T_PARAM> m_pParam;
};

using TSePa_MaskBuffer = CSePa_Buffer<Helper::CMono16Buffer, SSePa_MaskBufferParam>;
using TSePa_ImageBuffer = CSePa_Buffer<Helper::CRGB48Buffer, SSePa_BufferParam>;

extern template class CSePa_Buffer<Helper::CMono16Buffer, SSePa_MaskBufferParam>;
extern template class CSePa_Buffer<Helper::CRGB48Buffer, SSePa_BufferParam>;

// The base that the mask and image containers share: creation and destruction
// bookkeeping, the container-wide crop, mirror, flip and rotations, and the buffer files
// of a save or load. T_BUFFER is TSePa_MaskBuffer or TSePa_ImageBuffer.
template <typename T_BUFFER> class CSePa_BufferContainer
{
public:
    struct SBufferFile {
        QString strFileName;
        T_BUFFER *pBuffer = nullptr; // not owned
    };

    CSePa_BufferContainer();
    virtual ~CSePa_BufferContainer() = default;
    CSePa_BufferContainer(const CSePa_BufferContainer &) = delete;
    CSePa_BufferContainer &operator=(const CSePa_BufferContainer &) = delete;

    bool IsCreated() const { return bCreated; }
    QSize Size() const { return QSize(m_iWidth, m_iHeight); }

    // The index picks one composite image (0..7) of the image container; any other value
    // means all. The mask container transforms every mask whatever the index.
    // The rectangle as left, top, right, bottom, right and bottom exclusive. Nothing
    // happens when the container is not created. Throws Helper::CExceptionInvalidParameter,
    // with nothing changed, when the rectangle is empty or does not lie inside the
    // container.
    void Crop(int left, int top, int right, int bottom, int index = -1);
    // Nothing happens when the container is not created; Helper::CExceptionInvalidParameter
    // when its size is empty.
    void RotateLeft(int index = -1);
    void RotateRight(int index = -1);
    // Mirror and flip keep the size.
    void Mirror(int index = -1);
    void Flip(int index = -1);

    // Sets bCreated and the size; reports the count and total of the creation pass.
    void SetCreated(const QSize &size);
    static bool IsBufferValid(const T_BUFFER &buffer, const QSize &size);
    // Reports the count and total of a destruction pass.
    void CommitDestroy();

    // Buffer files (saved and loaded in one parallel pass).
    static QString GetBufferFileName(const QString &folder, const QString &prefix, int index);
    void ClearBufferFiles();
    void AddBufferFile(const QString &fileName, T_BUFFER *buffer);
    int BufferFileCount() const { return int(m_BufferFiles.size()); }
    // Fills the data-buffer list from the buffer files; first-use buffers are zeroed on
    // the way. Throws Helper::CExceptionIOFailure when no buffer file is listed.
    void FillDataBufferList();
    // Both throw Helper::CExceptionIOFailure. A load changes no buffer unless every listed
    // file holds exactly its buffer's bytes and reads back whole.
    void SaveBufferFiles();
    void LoadBufferFiles();

protected:
    // Each applies tPerformTask to the buffers of the container the index selects.
    virtual void tPerformCrop(int index, const QRect &rectangle, T_BUFFER &scratch) = 0;
    virtual void tPerformMirror(int index, T_BUFFER &scratch) = 0;
    virtual void tPerformFlip(int index, T_BUFFER &scratch) = 0;
    virtual void tPerformRotateLeft(int index, T_BUFFER &scratch) = 0;
    virtual void tPerformRotateRight(int index, T_BUFFER &scratch) = 0;

    // An occupied buffer is transformed into the scratch and copied back after its
    // resize; an unoccupied buffer holding data is only resized (and loses its pixels).
    void tPerformTask(int task, const QRect &rectangle, T_BUFFER &scratch, T_BUFFER &buffer);

    // Adds a buffer that holds data to the count and total of a creation or destruction.
    void CountBuffer(const T_BUFFER &buffer);
    // Empties the scratch, its size and its parameter.
    void EmptyScratch();

    bool bCreated = false;
    int m_iWidth = 0;
    int m_iHeight = 0;
    T_BUFFER m_Scratch;
    Helper::CDataBufferList m_DataBufferList;
    std::vector<SBufferFile> m_BufferFiles;
    int m_iCount = 0;
    quint64 m_uTotal = 0;

private:
    template <typename F> void sePaRunSizedTask(const QSize &scratchSize, F perform);
};

extern template class CSePa_BufferContainer<TSePa_MaskBuffer>;
extern template class CSePa_BufferContainer<TSePa_ImageBuffer>;

// The composite images of the eight composite masks and the checkerboard shown for a
// composite mask without a picture.
class CSePa_ImageContainer : public QObject, public CSePa_BufferContainer<TSePa_ImageBuffer>
{
    Q_OBJECT
public:
    static constexpr int kCompositeImages = 8;

    explicit CSePa_ImageContainer(QObject *parent = nullptr);
    ~CSePa_ImageContainer() override;

    // Keeps the buffers when every one already has the size; otherwise destroys them and
    // creates the composite images (zeroed on first use) and the checkerboard (filled at
    // once). Throws Helper::CExceptionInvalidParameter for an empty size.
    void tCreateImages(const QSize &size);
    // Start of work on an image: CSePa_ExceptionImagesNotAvailable when the container is
    // not created, Helper::CExceptionInvalidParameter when its size is empty.
    void Init();
    bool IsInitialized() const { return m_bInitialized; }
    // Frees every buffer and forgets the size.
    void Destroy();
    // Clears the initialised flag (the painter is cleared).
    void Clear();

    // The composite image of a slot (0..7) when the container is created; otherwise the
    // spare buffer, emptied and with its record reset, so callers always get a buffer.
    TSePa_ImageBuffer &GetImage(int slot);
    // The checkerboard when the container is created, else the spare buffer, emptied.
    TSePa_ImageBuffer &GetBackground();

protected:
    void tPerformCrop(int index, const QRect &rectangle, TSePa_ImageBuffer &scratch) override;
    void tPerformMirror(int index, TSePa_ImageBuffer &scratch) override;
    void tPerformFlip(int index, TSePa_ImageBuffer &scratch) override;
    void tPerformRotateLeft(int index, TSePa_ImageBuffer &scratch) override;
    void tPerformRotateRight(int index, TSePa_ImageBuffer &scratch) override;

private:
    // The selected composite images (index 0..7 one, any other all), then the background.
    void tPerformTaskOnAll(int task, int index, const QRect &rectangle, TSePa_ImageBuffer &scratch);

    bool m_bInitialized = false;
    std::array<TSePa_ImageBuffer, kCompositeImages> m_Images;
    TSePa_ImageBuffer m_Checkerboard;
    TSePa_ImageBuffer m_Placeholder;
};
