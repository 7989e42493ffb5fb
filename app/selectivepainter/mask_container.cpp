#include "selectivepainter/mask_container.h"

#include "selectivepainter/side_panels.h"

#include "core/image_conversion.h"

#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
// Type codes of the records: mask parameters 1..6, mask buffer parameters 13..18, each in
// the order of the mask types.
constexpr int kMaskContainerParamType = 1;
constexpr int kMaskContainerBufferType = 13;

// The pixels of a display buffer when it holds a picture of a size above 0, else null.
quint32 *maskContainerDisplayPixels(Helper::CARGB32Buffer &buffer)
{
    const QSize size = buffer.Size();
    if (size.width() <= 0 || size.height() <= 0 || qint64(buffer.ElementCount()) < qint64(size.width()) * size.height())
        return nullptr;
    return buffer.HandleClearPolicy();
}

// A 32-bit ARGB view on a display buffer's memory (4 x width bytes per row).
QImage maskContainerWrap(Helper::CARGB32Buffer &buffer, quint32 *pixels)
{
    const QSize size = buffer.Size();
    return QImage(reinterpret_cast<uchar *>(pixels), size.width(), size.height(), 4 * size.width(),
                  QImage::Format_ARGB32);
}

void maskContainerLog(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}
} // namespace

CSePa_MaskContainer::CSePa_MaskContainer(QObject *parent) : QObject(parent)
{
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type) {
        const int count = int(CSePa_MaskDescription::sGetNumSubTypes(unsigned(type)));
        std::vector<SMask> &masks = m_Masks[size_t(type)];
        masks.resize(size_t(count));
        for (int position = 0; position < count; ++position) {
            SMask &mask = masks[size_t(position)];
            mask.pBuffer = std::make_shared<TSePa_MaskBuffer>();
            mask.pBuffer->SetParam(kMaskContainerBufferType + type, position);
            mask.pParam = std::make_unique<CSePa_MaskParam>(kMaskContainerParamType + type, position);
        }
    }
}

CSePa_MaskContainer::~CSePa_MaskContainer()
{
    // The images are views on the display buffers: they go first.
    m_MaskImage = QImage();
    m_OverlayImage = QImage();
    Destroy();
}

void CSePa_MaskContainer::SetMaskColorSource(std::function<QColor()> source)
{
    m_MaskColorSource = std::move(source);
}

void CSePa_MaskContainer::SetMaskColorSource(const CSePa_MaskDisplayControls *controls)
{
    if (!controls) {
        m_MaskColorSource = nullptr;
        return;
    }
    // The panel may go before the container; then the masks are drawn white again.
    QPointer<const CSePa_MaskDisplayControls> guarded(controls);
    m_MaskColorSource = [guarded] {
        return guarded ? guarded->GetMaskColor() : CSePa_MaskDisplayControls::sGetMaskColor(-1);
    };
}

QColor CSePa_MaskContainer::maskContainerColor() const
{
    return m_MaskColorSource ? m_MaskColorSource() : CSePa_MaskDisplayControls::sGetMaskColor(-1);
}

bool CSePa_MaskContainer::sIsMaskEnabledAt(int type, int position)
{
    const int key = CSePa_MaskDescription::sGetMaskKey(type, position);
    if (key < 0)
        return false;
    const std::vector<int> &keys = CSePa_MaskDescription::sGetMaskKeys(type);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TSePa_MaskBuffer *CSePa_MaskContainer::GetMaskAt(int type, int position)
{
    if (type < 0 || type >= CSePa_MaskDescription::eTypeCount || position < 0 ||
        size_t(position) >= m_Masks[size_t(type)].size())
        return nullptr;
    return m_Masks[size_t(type)][size_t(position)].pBuffer.get();
}

CSePa_MaskParam *CSePa_MaskContainer::GetMaskParamAt(int type, int position)
{
    if (type < 0 || type >= CSePa_MaskDescription::eTypeCount || position < 0 ||
        size_t(position) >= m_Masks[size_t(type)].size())
        return nullptr;
    return m_Masks[size_t(type)][size_t(position)].pParam.get();
}

std::shared_ptr<TSePa_MaskBuffer> CSePa_MaskContainer::GetMaskShared(const CSePa_MaskDescription &mask)
{
    if (mask.iType < 0 || mask.iType >= CSePa_MaskDescription::eTypeCount)
        return nullptr;
    const int position = CSePa_MaskDescription::sGetPosition(mask.iType, mask.iMaskKey);
    if (position < 0 || size_t(position) >= m_Masks[size_t(mask.iType)].size())
        return nullptr;
    return m_Masks[size_t(mask.iType)][size_t(position)].pBuffer;
}

TSePa_MaskBuffer *CSePa_MaskContainer::GetMask(const CSePa_MaskDescription &mask)
{
    return GetMaskShared(mask).get();
}

bool CSePa_MaskContainer::SetSelectedMask(const CSePa_MaskDescription &mask)
{
    const int position = CSePa_MaskDescription::sGetPosition(mask.iType, mask.iMaskKey);
    if (!sIsMaskEnabledAt(mask.iType, position))
        return false;
    m_SelectedMask = mask;
    return true;
}

TSePa_MaskBuffer *CSePa_MaskContainer::GetSelectedMaskBuffer()
{
    return GetMask(m_SelectedMask);
}

void CSePa_MaskContainer::tCreateMasks(const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw Helper::CExceptionInvalidParameter();
    if (bCreated) {
        bool valid = IsBufferValid(m_OverlayMask, size);
        for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
            for (size_t position = 0; position < m_Masks[size_t(type)].size(); ++position)
                if (sIsMaskEnabledAt(type, int(position)))
                    valid = IsBufferValid(*m_Masks[size_t(type)][position].pBuffer, size) && valid;
        if (valid)
            return;
    }
    Destroy();
    m_iCount = 0;
    m_uTotal = 0;
    m_OverlayMask.Create(size, Helper::eCP_ON_CREATE);
    m_OverlayMask.GetParam()->Reset();
    CountBuffer(m_OverlayMask);
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type) {
        for (size_t position = 0; position < m_Masks[size_t(type)].size(); ++position) {
            if (!sIsMaskEnabledAt(type, int(position)))
                continue;
            TSePa_MaskBuffer &mask = *m_Masks[size_t(type)][position].pBuffer;
            mask.Create(size, Helper::eCP_ON_FIRST_USE);
            mask.GetParam()->Reset();
            CountBuffer(mask);
        }
    }
    SetCreated(size);
}

void CSePa_MaskContainer::Destroy()
{
    bCreated = false;
    m_iCount = 0;
    m_uTotal = 0;
    m_iWidth = 0;
    m_iHeight = 0;
    auto destroyOne = [this](TSePa_MaskBuffer &buffer) {
        if (buffer.ElementCount() == 0)
            return;
        CountBuffer(buffer);
        buffer.Destroy();
        buffer.GetParam()->Reset();
    };
    destroyOne(m_OverlayMask);
    for (std::vector<SMask> &masks : m_Masks)
        for (SMask &mask : masks)
            destroyOne(*mask.pBuffer);
    CommitDestroy();
    // Undo entries hold buffers of the old size.
    maskContainerEmptyUndoRedo();
}

void CSePa_MaskContainer::Init()
{
    ResetDisplayBuffers();
    ResetState();
    if (!bCreated)
        throw CSePa_ExceptionMasksNotAvailable();
    const QSize size = Size();
    m_MaskImageBuffer.Create(size, Helper::eCP_ON_CREATE);
    m_OverlayImageBuffer.Create(size, Helper::eCP_ON_CREATE);
    m_bInitialized = true;
}

void CSePa_MaskContainer::ResetDisplayBuffers()
{
    // The views go before the memory they show.
    m_MaskImage = QImage();
    m_OverlayImage = QImage();
    m_MaskImageBuffer.Destroy();
    m_OverlayImageBuffer.Destroy();
    m_PatchBuffer.Destroy();
    m_bInitialized = false;
}

void CSePa_MaskContainer::maskContainerEmptyUndoRedo()
{
    m_UndoList.clear();
    m_RedoList.clear();
    m_UndoMask = CSePa_MaskDescription();
    m_RedoMask = CSePa_MaskDescription();
}

void CSePa_MaskContainer::ResetState()
{
    m_bInitialized = false;
    m_bMaskImageValid = false;
    m_bOverlayImageValid = false;
    m_SelectedMask = CSePa_MaskDescription();
    maskContainerEmptyUndoRedo();
}

void CSePa_MaskContainer::StoreUndo(std::shared_ptr<TSePa_MaskBuffer> buffer, const CSePa_MaskDescription &mask)
{
    if (!buffer)
        return;
    m_UndoList.push_front(std::move(buffer));
    if (m_UndoList.size() > size_t(kUndoRedoEntries))
        m_UndoList.resize(size_t(kUndoRedoEntries));
    m_UndoMask = mask;
}

void CSePa_MaskContainer::StoreRedo(std::shared_ptr<TSePa_MaskBuffer> buffer, const CSePa_MaskDescription &mask)
{
    if (!buffer)
        return;
    m_RedoList.push_front(std::move(buffer));
    if (m_RedoList.size() > size_t(kUndoRedoEntries))
        m_RedoList.resize(size_t(kUndoRedoEntries));
    m_RedoMask = mask;
}

bool CSePa_MaskContainer::IsInUndoRedo(const TSePa_MaskBuffer *buffer) const
{
    if (!buffer)
        return false;
    auto holds = [buffer](const std::deque<std::shared_ptr<TSePa_MaskBuffer>> &list) {
        return std::any_of(list.begin(), list.end(),
                           [buffer](const std::shared_ptr<TSePa_MaskBuffer> &entry) { return entry.get() == buffer; });
    };
    return holds(m_UndoList) || holds(m_RedoList);
}

TSePa_MaskBuffer &CSePa_MaskContainer::UpdateOverlayImage()
{
    const QColor color = maskContainerColor();
    m_bOverlayImageValid = false;
    if (!m_OverlayMask.HasData())
        return m_OverlayMask;
    // Without the display buffer (the painter was not started) there is nothing to draw
    // into, and a view on it would show freed or missing memory.
    quint32 *pixels = maskContainerDisplayPixels(m_OverlayImageBuffer);
    if (!pixels)
        return m_OverlayMask;
    const int width = m_OverlayMask.Width();
    const int height = m_OverlayMask.Height();
    const QSize target = m_OverlayImageBuffer.Size();
    // The tinting mode: the mask value's high byte is the alpha and scales each colour
    // component by value / 256.
    MP_MT_RenderMono16ToARGB32(width, height, 0, 0, width, height, target.width(), target.height(),
                               m_OverlayMask.HandleClearPolicy(), pixels, 1, 1.0f, color.red(), color.green(),
                               color.blue());
    m_OverlayImage = maskContainerWrap(m_OverlayImageBuffer, pixels);
    m_bOverlayImageValid = true;
    return m_OverlayMask;
}

void CSePa_MaskContainer::ClearOverlayMask()
{
    if (!m_OverlayMask.HasData() || !m_OverlayMask.GetParam()->bOccupied)
        return;
    m_OverlayMask.GetParam()->bOccupied = false;
    quint16 *data = m_OverlayMask.HandleClearPolicy();
    std::memset(data, 0, size_t(m_OverlayMask.Width()) * size_t(m_OverlayMask.Height()) * sizeof(quint16));
    UpdateOverlayImage();
    // The redraw empties the shown picture; the preview itself is over.
    m_bOverlayImageValid = false;
    maskContainerLog("CSePa_MaskContainer::ClearOverlayMask() -> Done.");
}

bool CSePa_MaskContainer::MarkOverlayMask()
{
    if (m_OverlayMask.HasData()) {
        m_OverlayMask.GetParam()->bOccupied = true;
        UpdateOverlayImage();
    }
    return false;
}

void CSePa_MaskContainer::UpdateMaskImage()
{
    quint32 *pixels = maskContainerDisplayPixels(m_MaskImageBuffer);
    if (pixels)
        m_MaskImage = maskContainerWrap(m_MaskImageBuffer, pixels);
}

int CSePa_MaskContainer::TranslateCopyMode(int copyMode)
{
    const int engineMode = copyMode >= 0 && copyMode <= 3 ? copyMode : 0;
    std::printf("CSePa_MaskContainer::TranslateCopyMode() -> Enum: %d   Int: %d\n", copyMode, engineMode);
    std::fflush(stdout);
    return engineMode;
}

void CSePa_MaskContainer::maskContainerEachMask(int task, const QRect &rectangle, TSePa_MaskBuffer &scratch)
{
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
        for (size_t position = 0; position < m_Masks[size_t(type)].size(); ++position)
            if (sIsMaskEnabledAt(type, int(position)))
                tPerformTask(task, rectangle, scratch, *m_Masks[size_t(type)][position].pBuffer);

    const QSize size = scratch.Size();
    // A preview of the old geometry means nothing in the new one.
    if (m_OverlayMask.HasData()) {
        m_OverlayMask.tResize(size);
        m_OverlayMask.GetParam()->bOccupied = false;
    }
    // The display buffers follow the mask size; the views on them are rebuilt over the new
    // memory and must be drawn anew.
    m_MaskImage = QImage();
    m_OverlayImage = QImage();
    m_bMaskImageValid = false;
    m_bOverlayImageValid = false;
    for (Helper::CARGB32Buffer *buffer : {&m_MaskImageBuffer, &m_OverlayImageBuffer}) {
        if (buffer->ElementCount() == 0)
            continue;
        buffer->Destroy();
        buffer->Create(size, Helper::eCP_ON_CREATE);
    }
    m_PatchBuffer.Destroy();
    UpdateMaskImage();

    // A stored entry has the old geometry: undoing it would bring back a stale mask.
    maskContainerEmptyUndoRedo();

    if (task == eSePa_TASK_ROTATE_LEFT || task == eSePa_TASK_ROTATE_RIGHT) {
        for (SMask &mask : m_Masks[size_t(CSePa_MaskDescription::eComposite)])
            std::swap(mask.pParam->iCOM_OriginalWidth, mask.pParam->iCOM_OriginalHeight);
    }
}

void CSePa_MaskContainer::tPerformCrop(const QRect &rectangle, TSePa_MaskBuffer &scratch)
{
    maskContainerEachMask(eSePa_TASK_CROP, rectangle, scratch);
}

void CSePa_MaskContainer::tPerformMirror(TSePa_MaskBuffer &scratch)
{
    maskContainerEachMask(eSePa_TASK_MIRROR, QRect(), scratch);
}

void CSePa_MaskContainer::tPerformFlip(TSePa_MaskBuffer &scratch)
{
    maskContainerEachMask(eSePa_TASK_FLIP, QRect(), scratch);
}

void CSePa_MaskContainer::tPerformRotateLeft(TSePa_MaskBuffer &scratch)
{
    maskContainerEachMask(eSePa_TASK_ROTATE_LEFT, QRect(), scratch);
}

void CSePa_MaskContainer::tPerformRotateRight(TSePa_MaskBuffer &scratch)
{
    maskContainerEachMask(eSePa_TASK_ROTATE_RIGHT, QRect(), scratch);
}
