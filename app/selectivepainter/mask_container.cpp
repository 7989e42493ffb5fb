/*
 * Keeps the selective painter's 16-bit masks in slots by type and sub-type index, together with
 * the selection, one copied mask, an overlay mask and a pool of undo planes. tCreateMasks has to
 * allocate the pixels before SetAvailable opens the container for selecting. From then on an
 * operation fetches the selected mask, changes its pixels in place and redraws the display image
 * from them. The undo and redo stacks hold only pointers into the pool, and the history belongs to
 * one mask at a time. Geometry changes run through tPerformTaskOnAll, which drops history and
 * copy.
 */
#include "selectivepainter/mask_container.h"

#include "selectivepainter/side_panels.h"

#include "core/image_conversion.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "masks/mask_editing.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace
{
// Group kinds of the records: type pages 1..6, mask buffers 13..18, in type order.
constexpr int kMaskContainerTypeKind = 1;
// The type is added to the base: type 2 has its buffer record under 13 + 2 = 15 and its type
// record under 1 + 2 = 3.
constexpr int kMaskContainerBufferKind = 13;

// Update flags of SigUpdate after a selection: the canvas rebuilds its picture (0x01) and
// the mask controls re-read the selected mask's records (0x10).
constexpr quint32 kMaskContainerSelectFlags = 0x11;

// The pixels of a display buffer when it holds a picture of a size above 0, else null.
quint32 *maskContainerDisplayPixels(Helper::CARGB32Buffer &buffer)
{
    const QSize size = buffer.Size();
    // The product is formed in 64 bits, so a large width times height cannot overflow int. A
    // buffer with fewer elements than its size asks for counts as holding no picture.
    if (size.width() <= 0 || size.height() <= 0 || qint64(buffer.ElementCount()) < qint64(size.width()) * size.height())
        return nullptr;
    return buffer.HandleClearPolicy();
}

// A 32-bit ARGB view on a display buffer's memory (4 x width bytes per row).
QImage maskContainerWrap(Helper::CARGB32Buffer &buffer, quint32 *pixels)
{
    // The QImage neither copies nor owns the pixels. It has to be replaced before the buffer is
    // destroyed or created anew, or it points at freed memory.
    const QSize size = buffer.Size();
    return QImage(reinterpret_cast<uchar *>(pixels), size.width(), size.height(), 4 * size.width(),
                  QImage::Format_ARGB32);
}

void maskContainerLog(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Frees a buffer that holds memory; false when it held none.
bool maskContainerFree(TSePa_MaskBuffer &buffer)
{
    if (buffer.ElementCount() == 0)
        return false;
    buffer.Destroy();
    // The record is reset together with the pixels, so that it does not go on describing contents
    // that are gone.
    buffer.GetParam()->Reset();
    return true;
}
} // namespace

// Sets up the slots with their buffers and records but without pixels; those come with
// tCreateMasks. Slots exist for disabled sub-types too, so a sub-type's index is also its position
// in the list.
CSePa_MaskContainer::CSePa_MaskContainer(QObject *parent) : QObject(parent)
{
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type) {
        const int count = int(CSePa_MaskDescription::sGetNumSubTypes(type));
        std::vector<SSlot> &typeSlots = m_Slots[size_t(type)];
        typeSlots.resize(size_t(count));
        for (int index = 0; index < count; ++index) {
            SSlot &slot = typeSlots[size_t(index)];
            slot.pBuffer = std::make_unique<TSePa_MaskBuffer>();
            slot.pBuffer->SetParam(kMaskContainerBufferKind + type, index);
            // The 3D record belongs to no listed slot.
            slot.pType = std::make_unique<SSePa_TypeParam>(kMaskContainerTypeKind + type,
                                                           type == CSePa_MaskDescription::e3D ? -1 : index);
        }
    }
    // Has to follow the loop, which creates slot 0. The flag is handed to the renderer at each
    // drawing of this mask.
    m_Slots[CSePa_MaskDescription::e3D][0].pBuffer->bTranslucent = false;
    ResetState();
}

CSePa_MaskContainer::~CSePa_MaskContainer()
{
    // The images are views on the display buffers: they go first.
    m_MaskImage = QImage();
    m_OverlayImage = QImage();
    DestroyMasks();
}

// An empty function is allowed: maskContainerColor then falls back to sGetMaskColor(-1).
void CSePa_MaskContainer::SetMaskColorSource(std::function<QColor()> source)
{
    m_MaskColorSource = std::move(source);
}

// The panel is asked for its colour at each drawing and the answer is not kept, so a changed
// colour shows only after the next redraw, for example through RefreshMaskImage.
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

// ---- Pixel memory

void CSePa_MaskContainer::tCreateMasks(const QSize &size)
{
    // With buffers that all fit the size, the call returns below and leaves the masks untouched;
    // otherwise everything is destroyed and allocated again.
    if (bCreated) {
        // Stops at the first buffer of another size: a change of resolution throws every
        // mask, the copy and the history away.
        bool valid = IsBufferValid(m_CopyBuffer, size) && IsBufferValid(m_OverlayMask, size);
        for (size_t i = 0; valid && i < m_UndoBuffers.size(); ++i)
            valid = IsBufferValid(m_UndoBuffers[i], size);
        for (int type = 0; valid && type < CSePa_MaskDescription::eTypeCount; ++type)
            for (size_t index = 0; valid && index < m_Slots[size_t(type)].size(); ++index)
                if (CSePa_MaskDescription::sIsEnabled(type, CSePa_MaskDescription::sGetSubType(type, int(index))))
                    valid = IsBufferValid(*m_Slots[size_t(type)][index].pBuffer, size);
        if (!valid)
            DestroyMasks();
    }
    if (bCreated)
        return;

    // The counters start at zero because CountBuffer runs once per buffer created below. An empty
    // size throws only after this point, so old masks of another size are gone by then and the
    // container stays uncreated.
    bCreated = false;
    m_iCount = 0;
    m_uTotal = 0;
    m_iWidth = 0;
    m_iHeight = 0;
    if (size.width() < 1 || size.height() < 1)
        throw Helper::CExceptionInvalidParameter();
    // CountBuffer needs a buffer that holds its memory: here it comes after Create, in
    // DestroyMasks before the freeing.
    auto create = [&](TSePa_MaskBuffer &buffer, Helper::EClearPolicy policy) {
        buffer.Create(size, policy);
        buffer.GetParam()->Reset();
        CountBuffer(buffer);
    };
    create(m_CopyBuffer, Helper::eCP_ON_CREATE);
    create(m_OverlayMask, Helper::eCP_ON_CREATE);
    for (TSePa_MaskBuffer &buffer : m_UndoBuffers)
        create(buffer, Helper::eCP_ON_CREATE);
    // Only enabled sub-types get pixels. Their clearing waits for the first access, which is why
    // the code reaches mask pixels through GetDataAccess: memory read past it may not have been
    // cleared yet.
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type)
        for (size_t index = 0; index < m_Slots[size_t(type)].size(); ++index)
            if (CSePa_MaskDescription::sIsEnabled(type, CSePa_MaskDescription::sGetSubType(type, int(index))))
                create(*m_Slots[size_t(type)][index].pBuffer, Helper::eCP_ON_FIRST_USE);
    SetCreated(size);

    // Two bytes per pixel: one plane of 4000 x 3000 takes 24,000,000 bytes, which the rounding to
    // one decimal shows as 22.9 MB.
    const double undoBytes = double(kUndoBuffers) * 2.0 * size.width() * size.height();
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::tCreateMasks() -> Memory needed for UNDO/REDO: %1 MB.")
                         .arg(std::round(undoBytes / 1048576.0 * 10.0) / 10.0, 0, 'f', 1));
}

void CSePa_MaskContainer::DestroyMasks()
{
    // From here on GetMask and GetTypeParam answer with their fallbacks, while the slots are still
    // being emptied. The counters restart at zero for the CountBuffer calls on the buffers about
    // to be freed.
    bCreated = false;
    m_iCount = 0;
    m_uTotal = 0;
    m_iWidth = 0;
    m_iHeight = 0;
    auto destroy = [this](TSePa_MaskBuffer &buffer) {
        if (buffer.ElementCount() == 0)
            return;
        CountBuffer(buffer);
        maskContainerFree(buffer);
    };
    destroy(m_CopyBuffer);
    destroy(m_OverlayMask);
    // The stacks point into m_UndoBuffers, so they are emptied before those buffers lose their
    // memory; no entry without pixels is left behind.
    ClearUndoRedo(2);
    for (TSePa_MaskBuffer &buffer : m_UndoBuffers)
        destroy(buffer);
    for (std::vector<SSlot> &typeSlots : m_Slots) {
        for (SSlot &slot : typeSlots) {
            destroy(*slot.pBuffer);
            // Outside the lambda on purpose: the type record is reset even for a slot that never
            // held pixels.
            slot.pType->ResetAll();
        }
    }
    CommitDestroy();
}

// ---- Availability

void CSePa_MaskContainer::SetAvailable()
{
    // Each call starts over: selection, copy mark and history are lost, even when the masks
    // themselves stay. Without created masks it throws and leaves the container unavailable.
    ReleaseMaskImages();
    ResetState();
    if (!bCreated)
        throw CSePa_ExceptionMasksNotAvailable();
    m_MaskImageBuffer.Create(Size(), Helper::eCP_ON_CREATE);
    m_OverlayImageBuffer.Create(Size(), Helper::eCP_ON_CREATE);
    // Both displays were cleared on creation, so the first update with nothing to show can skip
    // its memset.
    m_bMaskDisplayBlank = true;
    // Set last, so IsMaskSelected stays false until both display buffers exist, also when one of
    // the creations throws.
    m_bMasksAvailable = true;
}

void CSePa_MaskContainer::ReleaseMaskImages()
{
    m_bMasksAvailable = false;
    // The views go before the memory they show.
    m_MaskImage = QImage();
    m_OverlayImage = QImage();
    m_bMaskImageValid = false;
    m_bOverlayImageValid = false;
    m_MaskImageBuffer.Destroy();
    m_OverlayImageBuffer.Destroy();
}

// Resets marks and stacks, not pixels. The copy buffer keeps its contents, for instance, but with
// m_Copied invalid HasCopiedMask is false and nothing can be pasted from it.
void CSePa_MaskContainer::ResetState()
{
    m_bMasksAvailable = false;
    m_bMaskImageValid = false;
    m_bOverlayImageValid = false;
    m_bUndoEnabled = true;
    m_Selected = CSePa_MaskDescription();
    m_Copied = CSePa_MaskDescription();
    m_History = CSePa_MaskDescription();
    m_UndoStack.clear();
    m_RedoStack.clear();
}

// ---- Lookups

TSePa_MaskBuffer *CSePa_MaskContainer::GetMaskAt(int type, int index)
{
    // The cast to unsigned lets one comparison refuse both ends: an index of -1 becomes 4294967295
    // and is beyond any list.
    if (type < 0 || type >= CSePa_MaskDescription::eTypeCount || unsigned(index) >= m_Slots[size_t(type)].size())
        return nullptr;
    return m_Slots[size_t(type)][size_t(index)].pBuffer.get();
}

SSePa_TypeParam *CSePa_MaskContainer::GetTypeParamAt(int type, int index)
{
    if (type < 0 || type >= CSePa_MaskDescription::eTypeCount || unsigned(index) >= m_Slots[size_t(type)].size())
        return nullptr;
    return m_Slots[size_t(type)][size_t(index)].pType.get();
}

// Gives a reference in every case. Before creation, or for an unknown mask, it is the one shared
// fallback, emptied again at each such lookup, so callers test HasData before they touch pixels
// and must not keep the reference.
TSePa_MaskBuffer &CSePa_MaskContainer::GetMask(const CSePa_MaskDescription &mask)
{
    if (bCreated && mask.IsValid())
        if (TSePa_MaskBuffer *buffer = GetMaskAt(mask.iType, mask.GetSubTypeIndex()))
            return *buffer;
    // Whatever a caller wrote into the fallback before is gone.
    m_FallbackMask.Destroy();
    m_FallbackMask.GetParam()->Reset();
    return m_FallbackMask;
}

SSePa_TypeParam &CSePa_MaskContainer::GetTypeParam(const CSePa_MaskDescription &mask)
{
    // The same rule as in GetMask: a failed lookup yields the shared fallback record, and what was
    // written into it is lost at the next failed lookup.
    if (bCreated && mask.IsValid())
        if (SSePa_TypeParam *param = GetTypeParamAt(mask.iType, mask.GetSubTypeIndex()))
            return *param;
    m_FallbackType.ResetAll();
    return m_FallbackType;
}

SSePa_MaskBufferParam &CSePa_MaskContainer::GetMaskParam(const CSePa_MaskDescription &mask)
{
    // Tries three records in turn: the mask's own, then the first constructed one among the listed
    // sub-types of its type, then the spare. The result can therefore belong to another mask of
    // the same type.
    SSePa_MaskBufferParam *own = GetMask(mask).GetParam();
    if (own->bConstructed)
        return *own;
    const int listed = int(mask.GetNumListedSubTypes());
    for (int index = 0; index < listed; ++index) {
        const int subType = CSePa_MaskDescription::sGetSubType(mask.iType, index);
        const CSePa_MaskDescription candidate = CSePa_MaskDescription::sIsEnabled(mask.iType, subType)
                                                    ? CSePa_MaskDescription(mask.iType, subType)
                                                    : CSePa_MaskDescription();
        SSePa_MaskBufferParam *param = GetMask(candidate).GetParam();
        if (param->bConstructed)
            return *param;
    }
    // Reset at each use, so one caller's values do not reach the next.
    m_SpareMaskParam.Reset();
    return m_SpareMaskParam;
}

// ---- Selection

bool CSePa_MaskContainer::IsMaskSelected() const
{
    // Availability counts as well: after ReleaseMaskImages m_Selected keeps its value, yet the
    // operations that ask here do nothing.
    return m_bMasksAvailable && m_Selected.IsValid();
}

bool CSePa_MaskContainer::IsSelectedMaskActive()
{
    return IsMaskSelected() && GetMask(m_Selected).GetParam()->bActive;
}

bool CSePa_MaskContainer::HasCopiedMask() const
{
    // A copy alone is not enough. The answer is false without a selected mask, since a paste would
    // have no target.
    return IsMaskSelected() && m_Copied.IsValid();
}

bool CSePa_MaskContainer::IsCopiedMaskSelected() const
{
    // True while the selection is the mask the copy was taken from, whatever has been done to its
    // pixels since.
    return HasCopiedMask() && m_Copied == m_Selected;
}

// The common entry check of the pixel operations: null without a selection and for a mask without
// memory, such as a disabled sub-type. The pointer leads straight into the slot, so changes
// through it are changes of the mask itself.
TSePa_MaskBuffer *CSePa_MaskContainer::maskContainerUsableSelection()
{
    if (!IsMaskSelected())
        return nullptr;
    TSePa_MaskBuffer &mask = GetMask(m_Selected);
    return mask.HasData() ? &mask : nullptr;
}

// ---- Undo storage

std::vector<TSePa_MaskBuffer *> &CSePa_MaskContainer::maskContainerStack(int mode)
{
    // Here every mode but 0 means redo, while UndoRedoPushBuffer takes every mode but 1 as undo.
    // The two agree for 0 and 1, the values to be used.
    return mode == 0 ? m_UndoStack : m_RedoStack;
}

bool CSePa_MaskContainer::UndoRedoPushBuffer(int mode, TSePa_MaskBuffer *buffer)
{
    if (!buffer || !buffer->HasData())
        return false;
    std::vector<TSePa_MaskBuffer *> &stack = mode == 1 ? m_RedoStack : m_UndoStack;
    // The newest entry stands at the front, so the cut below drops the oldest ones. A dropped
    // buffer needs no release: being on neither stack is what makes it free for
    // UndoRedoStoreBuffer.
    stack.insert(stack.begin(), buffer);
    if (stack.size() > size_t(kUndoRedoEntries))
        stack.resize(size_t(kUndoRedoEntries));
    return true;
}

TSePa_MaskBuffer *CSePa_MaskContainer::UndoRedoGetBuffer(int mode, bool take)
{
    std::vector<TSePa_MaskBuffer *> &stack = maskContainerStack(mode);
    if (stack.empty())
        return nullptr;
    TSePa_MaskBuffer *front = stack.front();
    // Taking an entry also returns its buffer to the pool. Its pixels have to be used before the
    // next store, which may pick the same buffer. An entry without pixels is removed as well,
    // though null is returned.
    if (take)
        stack.erase(stack.begin());
    return front && front->HasData() ? front : nullptr;
}

bool CSePa_MaskContainer::IsUndoRedoBuffer(const TSePa_MaskBuffer *buffer) const
{
    return std::find(m_UndoStack.begin(), m_UndoStack.end(), buffer) != m_UndoStack.end() ||
           std::find(m_RedoStack.begin(), m_RedoStack.end(), buffer) != m_RedoStack.end();
}

// Takes the first pool buffer that is on neither stack and puts it on the stack before its pixels
// are written; CopySelectedMaskToUndoRedo fills it right after. With every buffer in use the
// result is null and no step is recorded.
TSePa_MaskBuffer *CSePa_MaskContainer::UndoRedoStoreBuffer(int mode)
{
    for (size_t index = 0; index < m_UndoBuffers.size(); ++index) {
        TSePa_MaskBuffer *buffer = &m_UndoBuffers[index];
        if (IsUndoRedoBuffer(buffer))
            continue;
        maskContainerLog(QStringLiteral("CSePa_MaskContainer::UndoRedoStoreBuffer() -> Idx: %1").arg(index));
        return UndoRedoPushBuffer(mode, buffer) ? buffer : nullptr;
    }
    return nullptr;
}

bool CSePa_MaskContainer::CopySelectedMaskToUndoRedo(int mode)
{
    TSePa_MaskBuffer *buffer = UndoRedoStoreBuffer(mode);
    if (!buffer)
        return false;
    TSePa_MaskBuffer &selected = GetMask(m_Selected);
    if (!buffer->CopyPixels(selected)) {
        // An entry that kept another state's pixels would bring that state back on undo:
        // the buffer goes back to the pool.
        std::vector<TSePa_MaskBuffer *> &stack = mode == 1 ? m_RedoStack : m_UndoStack;
        stack.erase(std::remove(stack.begin(), stack.end(), buffer), stack.end());
        return false;
    }
    maskContainerLog(
        QStringLiteral("CSePa_MaskContainer::CopySelectedMaskToUndoRedo() -> Mode: %1 -> Done.").arg(mode));
    return true;
}

// Mode 1 drops the redo steps, mode 2 both stacks and the history's owner, and any other value
// does nothing. No memory is freed: the buffers merely count as unused again.
void CSePa_MaskContainer::ClearUndoRedo(int mode)
{
    if (mode == 1) {
        m_RedoStack.clear();
    } else if (mode == 2) {
        m_UndoStack.clear();
        m_RedoStack.clear();
        m_History = CSePa_MaskDescription();
    } else {
        return;
    }
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::ClearUndoRedo() -> Mode: %1 -> Done.").arg(mode));
}

void CSePa_MaskContainer::StoreUndo(bool clearRedo)
{
    if (!m_bUndoEnabled || !IsMaskSelected())
        return;
    // The stacks hold states of one mask only. With steps stored for mask A, the first store for
    // mask B throws A's away, because undoing them would copy A's pixels into B. A new edit also
    // passes clearRedo, as the redo steps no longer follow from the changed mask; a redo passes
    // false to keep those still waiting.
    if (m_History != m_Selected)
        ClearUndoRedo(2);
    else if (clearRedo)
        ClearUndoRedo(1);
    // The owner is set only once a state was really stored. After a cleared history and a failed
    // copy it stays invalid, and no undo is offered.
    if (CopySelectedMaskToUndoRedo(0))
        m_History = m_Selected;
}

void CSePa_MaskContainer::StoreRedo()
{
    // Only for the mask that owns the history; another mask's pixels must not get onto the redo
    // stack.
    if (m_bUndoEnabled && IsMaskSelected() && m_History == m_Selected)
        CopySelectedMaskToUndoRedo(1);
}

// Looks at the front entry without taking it. Selecting another mask does not delete the history:
// it is merely unavailable, and returns with its mask unless an undo point was stored for another
// one meanwhile.
bool CSePa_MaskContainer::IsUndoRedoAvailable(int mode)
{
    return m_bUndoEnabled && IsMaskSelected() && m_History.IsValid() && m_History == m_Selected &&
           UndoRedoGetBuffer(mode, false) != nullptr;
}

// ---- Operations

bool CSePa_MaskContainer::PerformOnSelectedMask(int operation, int strength)
{
    // Works on the mask in place and takes no undo point; the caller stores one first. True means
    // that the pixels were processed and the display redrawn.
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::PerformOnSelectedMask() -> Operation: %1   Strength: %2")
                         .arg(operation)
                         .arg(strength));
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask)
        return false;
    quint16 *data = mask->GetDataAccess();
    int32_t result = 0;
    switch (operation) {
    case 0:
        result = MP_MT_CalcSPGrey16Erode(strength, mask->Width(), mask->Height(), data);
        break;
    case 1:
        result = MP_MT_CalcSPGrey16Dilate(strength, mask->Width(), mask->Height(), data);
        break;
    case 2: {
        // The strength arrives in thousandths: 1500 gives a gamma of 1.5.
        const float gamma = float(strength) / 1000.0f;
        maskContainerLog(QStringLiteral("CSePa_MaskContainer::PerformOnSelectedMask() -> Operation: %1   fGamma: %2")
                             .arg(operation)
                             .arg(double(gamma)));
        result = MP_MT_CalcSPGrey16Gamma(gamma, mask->Width(), mask->Height(), data);
        break;
    }
    default:
        return false;
    }
    // A non-zero engine result is a failure: the display is left alone and the caller learns that
    // there is nothing to recalculate.
    if (result != 0)
        return false;
    RefreshMaskImage();
    return true;
}

bool CSePa_MaskContainer::InvertSelectedMask()
{
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask)
        return false;
    // Through the clear policy: a mask never used counts as all 0.
    mask->GetDataAccess();
    mask->Invert();
    RefreshMaskImage();
    return true;
}

bool CSePa_MaskContainer::ClearSelectedMask()
{
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask)
        return false;
    // Only bOccupied falls. bActive stays, so an active mask is still rendered, now from zeros,
    // and remains ready for painting.
    mask->GetParam()->bOccupied = false;
    // The byte count is formed in size_t, two bytes per pixel, so large masks do not overflow int.
    std::memset(mask->GetDataAccess(), 0, size_t(mask->Width()) * size_t(mask->Height()) * sizeof(quint16));
    RefreshMaskImage();
    return true;
}

bool CSePa_MaskContainer::SmoothSelectedMask(int level)
{
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask)
        return false;
    // The engine smooths in place; a non-zero result ends the call without a redraw.
    if (MP_CalcSPGrey16Smooth(level, mask->Width(), mask->Height(), mask->GetDataAccess()) != 0)
        return false;
    RefreshMaskImage();
    return true;
}

bool CSePa_MaskContainer::AddGradientToSelectedMask(int gradient, bool storeUndo)
{
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::AddGradientToSelectedMask() -> Gradient: %1").arg(gradient));
    if (gradient < 1 || gradient > kGradientCount)
        return false;
    // Without a valid selection this is the empty fallback, which the HasData test below turns
    // away.
    TSePa_MaskBuffer &mask = GetMask(m_Selected);
    if (!mask.HasData() || !m_CombineGradient)
        return false;
    // The gradient on a plane of its own first: a gradient that cannot be made takes no
    // undo point (the pool has only a few) and leaves the mask as it was.
    const size_t pixels = size_t(mask.Width()) * size_t(mask.Height());
    // The nothrow form gives null when memory runs out, and the test below treats that like a
    // gradient that cannot be made. The plane is not cleared, so m_CombineGradient has to write
    // every pixel of it.
    std::unique_ptr<quint16[]> plane(new (std::nothrow) quint16[pixels]);
    if (!plane || !m_CombineGradient(gradient, plane.get(), mask.Width(), mask.Height(), 0)) {
        maskContainerLog(QStringLiteral("CSePa_MaskContainer::AddGradientToSelectedMask() -> Gradient not available."));
        return false;
    }
    if (storeUndo)
        StoreUndo(true);
    quint16 *data = mask.GetDataAccess();
    // The larger value wins, so a gradient never lowers the mask: 20000 against 30000 becomes
    // 30000, while 40000 against 30000 stays 40000.
    for (size_t i = 0; i < pixels; ++i)
        data[i] = std::max(data[i], plane[i]);
    // Both flags are needed after drawing into an empty mask: UpdateMaskImage renders only a mask
    // whose bActive is set.
    mask.GetParam()->bOccupied = true;
    mask.GetParam()->bActive = true;
    RefreshMaskImage();
    return true;
}

void CSePa_MaskContainer::CopySelectedMask()
{
    if (!IsMaskSelected())
        return;
    // The copy is a snapshot, so later edits of the source do not reach it. The mark moves only
    // when the pixels were copied.
    if (m_CopyBuffer.CopyPixels(GetMask(m_Selected)))
        m_Copied = m_Selected;
}

bool CSePa_MaskContainer::PasteToSelectedMask(int mode)
{
    // The sizes must be equal because the engine gets a single width and height for both planes; a
    // smaller copy would be read past its end.
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask || !HasCopiedMask() || !m_CopyBuffer.HasData() || m_CopyBuffer.Size() != mask->Size())
        return false;
    const int engineMode = TranslateCopyMode(mode);
    if (MP_MT_CalcSPGrey16PasteBoolean(engineMode, mask->Width(), mask->Height(), m_CopyBuffer.GetDataAccess(),
                                       mask->GetDataAccess()) != 0)
        return false;
    mask->GetParam()->bOccupied = true;
    mask->GetParam()->bActive = true;
    RefreshMaskImage();
    return true;
}

// Undo first puts the present pixels on the redo stack, then brings back the newest undo state;
// redo runs the other way round. With A and B stored and C in the mask, an undo stores C for redo,
// restores B and leaves A as the next step.
bool CSePa_MaskContainer::UndoRedo(int mode)
{
    if (!m_bUndoEnabled || !IsMaskSelected() || !IsUndoRedoAvailable(mode))
        return false;
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask)
        return false;
    if (mode == 0)
        StoreRedo();
    else
        StoreUndo(false);
    // Taken only after the present state was stored. Taking it frees its buffer, and a store that
    // came later could pick that very buffer and overwrite the state to be restored.
    TSePa_MaskBuffer *entry = UndoRedoGetBuffer(mode, true);
    if (!entry || !mask->CopyPixels(*entry))
        return false;
    mask->GetParam()->bOccupied = true;
    RefreshMaskImage();
    return true;
}

// Writes no pixels itself: it is for a caller that has already painted the dab into the mask. The
// flags come before the update, which draws nothing for an inactive mask.
bool CSePa_MaskContainer::SetSelectedMaskPainted(const SSePa_BrushDab &dab)
{
    TSePa_MaskBuffer *mask = maskContainerUsableSelection();
    if (!mask)
        return false;
    mask->GetParam()->bOccupied = true;
    mask->GetParam()->bActive = true;
    UpdateMaskImage(dab);
    return true;
}

void CSePa_MaskContainer::OnSelectMask(const CSePa_MaskDescription &rMask)
{
    if (!m_bMasksAvailable)
        return;
    // The description is taken as it is. An invalid one works as a deselection: IsMaskSelected
    // turns false and the display is cleared.
    m_Selected = rMask;
    // A default dab stands for the whole picture. The mask image is redrawn before the
    // recalculation and the signal, so receivers already find the image of the new selection.
    const SSePa_BrushDab everything;
    UpdateMaskImage(everything);
    if (m_Recalculate)
        m_Recalculate(everything);
    emit SigUpdate(kMaskContainerSelectFlags);
}

// ---- Display

void CSePa_MaskContainer::RefreshMaskImage()
{
    UpdateMaskImage(SSePa_BrushDab());
}

void CSePa_MaskContainer::maskContainerWrapMaskImage()
{
    if (quint32 *pixels = maskContainerDisplayPixels(m_MaskImageBuffer))
        m_MaskImage = maskContainerWrap(m_MaskImageBuffer, pixels);
}

void CSePa_MaskContainer::maskContainerRender(TSePa_MaskBuffer &mask, const QColor &color)
{
    // Stays false when the method returns early, so GetMaskImage then hands out the empty image
    // and the next update tries a full rendering again.
    m_bMaskImageValid = false;
    quint32 *pixels = maskContainerDisplayPixels(m_MaskImageBuffer);
    if (!mask.HasData() || !pixels)
        return;
    // Cleared before drawing, so that a later update with nothing to show really wipes the
    // display.
    m_bMaskDisplayBlank = false;
    const QSize target = m_MaskImageBuffer.Size();
    MP_MT_RenderMono16ToARGB32(mask.Width(), mask.Height(), 0, 0, mask.Width(), mask.Height(), target.width(),
                               target.height(), mask.GetDataAccess(), pixels, mask.bTranslucent ? 1 : 0, 1.0f,
                               color.red(), color.green(), color.blue());
    maskContainerWrapMaskImage();
    m_bMaskImageValid = true;
}

// Redraws only the part of the display a dab can have changed. False means that the patch could
// not be drawn, and UpdateMaskImage then renders the whole mask.
bool CSePa_MaskContainer::maskContainerRenderPatch(TSePa_MaskBuffer &mask, const SSePa_BrushDab &dab,
                                                   const QColor &color)
{
    // The display must match the mask pixel for pixel, or the patch would land elsewhere.
    if (m_MaskImageBuffer.Size() != mask.Size())
        return false;
    // A dab of size 10 at x = 100 gives half = 5 and covers 95 to 104. A reach of 8 widens that to
    // 92 to 108, and the margin of 2 makes it 90 to 110. A negative reach leaves the brush square
    // as it is.
    const int half = Helper::Round(float(dab.iSize) * 0.5f);
    QRect square(dab.ImagePos.x() - half, dab.ImagePos.y() - half, dab.iSize, dab.iSize);
    // A soft stamp reaches beyond the brush's diameter.
    if (dab.iReach >= 0)
        square |=
            QRect(dab.ImagePos.x() - dab.iReach, dab.ImagePos.y() - dab.iReach, 2 * dab.iReach + 1, 2 * dab.iReach + 1);
    square.adjust(-2, -2, 2, 2);
    Helper::ClampRect(square, QRect(0, 0, mask.Width(), mask.Height()));
    // A dab wholly outside the mask leaves no area. That counts as done, since a full redraw would
    // show nothing new.
    if (!Helper::IsRectLargerThan(square, QSize(0, 0)))
        return true;
    quint32 *display = maskContainerDisplayPixels(m_MaskImageBuffer);
    if (!display)
        return false;
    m_bMaskDisplayBlank = false;
    // The square is rendered straight into the display, whose rows are `stride` pixels long.
    const int stride = m_MaskImageBuffer.Size().width();
    // QRect::right() and bottom() are the last pixel inside, hence the + 1 for the exclusive ends.
    // The target starts at the square's first pixel: with rows of 4000 pixels, top 10 and left 93
    // that is 10 * 4000 + 93 = 40093. The target height is cut by the rows above it, so that it
    // ends with the display.
    MP_MT_RenderMono16ToARGB32(mask.Width(), mask.Height(), square.left(), square.top(), square.right() + 1,
                               square.bottom() + 1, stride, m_MaskImageBuffer.Size().height() - square.top(),
                               mask.GetDataAccess(), display + qint64(square.top()) * stride + square.left(),
                               mask.bTranslucent ? 1 : 0, 1.0f, color.red(), color.green(), color.blue());
    // m_MaskImage lies on the same memory and shows the patch without being wrapped again.
    return true;
}

// Chooses among three ways: a patch around the dab, a full rendering, or a transparent display
// when no active mask is selected.
void CSePa_MaskContainer::UpdateMaskImage(const SSePa_BrushDab &dab)
{
    if (m_bMasksAvailable && m_Selected.IsValid() && GetMask(m_Selected).GetParam()->bActive) {
        const QColor color = maskContainerColor();
        TSePa_MaskBuffer &mask = GetMask(m_Selected);
        // A patch needs an earlier completed rendering to build on, a real dab and mask pixels. If
        // one is missing or the patch fails, the whole mask is drawn.
        if (m_bMaskImageValid && dab.IsValid() && mask.HasData() && maskContainerRenderPatch(mask, dab, color))
            return;
        maskContainerRender(mask, color);
        return;
    }
    // Nothing to show: a fully transparent display.
    if (quint32 *pixels = maskContainerDisplayPixels(m_MaskImageBuffer); pixels && !m_bMaskDisplayBlank) {
        // Done once: the blank flag spares further clearing until a rendering has written to the
        // display.
        std::memset(pixels, 0, size_t(m_MaskImageBuffer.ElementCount()) * sizeof(quint32));
        m_bMaskDisplayBlank = true;
    }
    maskContainerWrapMaskImage();
}

// The reference leads to a member whose pixels change with the next redraw; a caller that wants to
// keep a picture needs a deep copy. Without a selection or a finished rendering it is the empty
// image.
const QImage &CSePa_MaskContainer::GetMaskImage() const
{
    return IsMaskSelected() && m_bMaskImageValid ? m_MaskImage : m_EmptyImage;
}

// The overlay has its own mask and display, so it does not depend on the selection. It is drawn
// whole at each call and always with the translucent flag.
void CSePa_MaskContainer::UpdateOverlayMaskImage()
{
    m_bOverlayImageValid = false;
    quint32 *pixels = maskContainerDisplayPixels(m_OverlayImageBuffer);
    if (!m_OverlayMask.HasData() || !pixels)
        return;
    const QColor color = maskContainerColor();
    const QSize target = m_OverlayImageBuffer.Size();
    MP_MT_RenderMono16ToARGB32(m_OverlayMask.Width(), m_OverlayMask.Height(), 0, 0, m_OverlayMask.Width(),
                               m_OverlayMask.Height(), target.width(), target.height(), m_OverlayMask.GetDataAccess(),
                               pixels, 1, 1.0f, color.red(), color.green(), color.blue());
    m_OverlayImage = maskContainerWrap(m_OverlayImageBuffer, pixels);
    m_bOverlayImageValid = true;
}

bool CSePa_MaskContainer::SetOverlayMaskPainted()
{
    if (m_OverlayMask.HasData()) {
        // This mark is what lets ClearOverlayMask wipe the overlay later.
        m_OverlayMask.GetParam()->bOccupied = true;
        UpdateOverlayMaskImage();
    }
    return false;
}

void CSePa_MaskContainer::ClearOverlayMask()
{
    // An overlay that is not marked as painted is skipped, which saves the clearing and the
    // redraw.
    if (!m_OverlayMask.HasData() || !m_OverlayMask.GetParam()->bOccupied)
        return;
    m_OverlayMask.GetParam()->bOccupied = false;
    std::memset(m_OverlayMask.GetDataAccess(), 0,
                size_t(m_OverlayMask.Width()) * size_t(m_OverlayMask.Height()) * sizeof(quint16));
    UpdateOverlayMaskImage();
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::ClearOverlayMask() -> Done."));
}

int CSePa_MaskContainer::TranslateCopyMode(int copyMode)
{
    // Only 1 to 3 pass through; anything else becomes 0, so both 4 and -1 give 0.
    const int engineMode = copyMode >= 1 && copyMode <= 3 ? copyMode : 0;
    std::printf("CSePa_MaskContainer::TranslateCopyMode() -> Enum: %d   Int: %d\n", copyMode, engineMode);
    std::fflush(stdout);
    return engineMode;
}

// ---- Transforms

void CSePa_MaskContainer::tPerformTaskOnAll(int task, const QRect &rectangle, TSePa_MaskBuffer &scratch)
{
    // Undo steps and the copy still have the old geometry and could no longer be put back into the
    // transformed masks, so they go first.
    ClearUndoRedo(2);
    m_Copied = CSePa_MaskDescription();

    // The caller gives scratch the size of the result: a 4000 x 3000 picture turned by a quarter
    // needs 3000 x 4000. The size is copied here, before scratch is handed to tPerformTask.
    const QSize size = scratch.Size();
    if (size.width() < 1 || size.height() < 1)
        throw Helper::CExceptionInvalidParameter();
    // Working buffers keep their memory at the new size; their contents are dropped.
    std::vector<TSePa_MaskBuffer *> working{&m_CopyBuffer, &m_OverlayMask};
    for (TSePa_MaskBuffer &buffer : m_UndoBuffers)
        working.push_back(&buffer);
    for (TSePa_MaskBuffer *buffer : working)
        if (buffer->HasData())
            buffer->tResize(size);
    // Its contents went with the resize, so it counts as unpainted.
    m_OverlayMask.GetParam()->bOccupied = false;

    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type) {
        for (size_t index = 0; index < m_Slots[size_t(type)].size(); ++index) {
            // Disabled sub-types were never given pixels, so there is nothing to transform.
            if (!CSePa_MaskDescription::sIsEnabled(type, CSePa_MaskDescription::sGetSubType(type, int(index))))
                continue;
            SSlot &slot = m_Slots[size_t(type)][index];
            tPerformTask(task, rectangle, scratch, *slot.pBuffer);
            // A quarter turn exchanges the sides of the composite's original picture: 600 x 400
            // becomes 400 x 600. The other tasks leave the two values alone.
            if (type == CSePa_MaskDescription::eComposite &&
                (task == eSePa_TASK_ROTATE_LEFT || task == eSePa_TASK_ROTATE_RIGHT))
                std::swap(slot.pType->iCOM_OriginalWidth, slot.pType->iCOM_OriginalHeight);
        }
    }

    // The display buffers follow the mask size; the views on them are rebuilt over the new
    // memory and must be drawn anew (a partial redraw into the old size would write past
    // the new buffer).
    m_MaskImage = QImage();
    m_OverlayImage = QImage();
    m_bMaskImageValid = false;
    m_bOverlayImageValid = false;
    for (Helper::CARGB32Buffer *buffer : {&m_MaskImageBuffer, &m_OverlayImageBuffer}) {
        // A display that was never created stays that way; SetAvailable creates it.
        if (buffer->ElementCount() == 0)
            continue;
        buffer->Destroy();
        buffer->Create(size, Helper::eCP_ON_CREATE);
    }
    m_bMaskDisplayBlank = true;
    // The view is ready again, but m_bMaskImageValid stays false, so GetMaskImage gives the empty
    // image and no patch is drawn until a full rendering has run.
    maskContainerWrapMaskImage();
}

void CSePa_MaskContainer::tPerformCrop(int, const QRect &rectangle, TSePa_MaskBuffer &scratch)
{
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::tPerformCrop()"));
    // Only the crop passes a real rectangle on; the other transforms hand over an empty one.
    tPerformTaskOnAll(eSePa_TASK_CROP, rectangle, scratch);
}

void CSePa_MaskContainer::tPerformMirror(int, TSePa_MaskBuffer &scratch)
{
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::tPerformMirror()"));
    tPerformTaskOnAll(eSePa_TASK_MIRROR, QRect(0, 0, 0, 0), scratch);
}

void CSePa_MaskContainer::tPerformFlip(int, TSePa_MaskBuffer &scratch)
{
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::tPerformFlip()"));
    tPerformTaskOnAll(eSePa_TASK_FLIP, QRect(0, 0, 0, 0), scratch);
}

void CSePa_MaskContainer::tPerformRotateLeft(int, TSePa_MaskBuffer &scratch)
{
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::tPerformRotateLeft()"));
    // Besides turning the pixels, this task and its counterpart to the right make
    // tPerformTaskOnAll swap the composites' original sides.
    tPerformTaskOnAll(eSePa_TASK_ROTATE_LEFT, QRect(0, 0, 0, 0), scratch);
}

void CSePa_MaskContainer::tPerformRotateRight(int, TSePa_MaskBuffer &scratch)
{
    maskContainerLog(QStringLiteral("CSePa_MaskContainer::tPerformRotateRight()"));
    tPerformTaskOnAll(eSePa_TASK_ROTATE_RIGHT, QRect(0, 0, 0, 0), scratch);
}
