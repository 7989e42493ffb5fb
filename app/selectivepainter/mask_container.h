#pragma once
// The masks of the selective painter: one 16-bit plane for every slot of every mask type,
// all at the mask resolution, with the settings record of every slot, and what works on
// them: the copy buffer, the overlay mask of a pick preview, a pool of five undo buffers
// shared by an undo and a redo stack, the selected mask with its operations, and the
// 32-bit display images of the selected mask and of the overlay.
//
// Lookups never return null: an invalid description, or any lookup while the masks are
// not created, yields the fallback mask (emptied) or the fallback record (reset), so a
// stale description reads as an empty, inactive mask with default settings. Everything
// here runs on the GUI thread.

#include "foundation/Helper/image_buffers.h"
#include "selectivepainter/brush_dab.h"
#include "selectivepainter/mask_param.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/type_param.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CSePa_MaskDisplayControls;
class QWidget;

class CSePa_MaskContainer : public QObject, public CSePa_BufferContainer<TSePa_MaskBuffer>
{
    Q_OBJECT
public:
    // The undo and the redo stack each keep this many entries at most; the pool has one
    // buffer more, so the push before every undo or redo step always finds a free one.
    static constexpr int kUndoRedoEntries = 4;
    static constexpr int kUndoBuffers = 5;
    // Gradients of the gradient dialog: 1..56.
    static constexpr int kGradientCount = 56;

    // Combines gradient `gradient` into a mask plane (mode 0: the gradient replaces the
    // values, 1: each value becomes the maximum of itself and the gradient); true on
    // success, and the plane unchanged on failure.
    using GradientCombiner = std::function<bool(int gradient, quint16 *mask, int width, int height, int mode)>;
    // Asks the painter to recalculate its result round a dab (an empty dab: everything).
    using RecalculateHook = std::function<void(const SSePa_BrushDab &)>;

    explicit CSePa_MaskContainer(QObject *parent = nullptr);
    ~CSePa_MaskContainer() override;

    // The colour the masks are tinted in; without a source they are drawn white.
    void SetMaskColorSource(std::function<QColor()> source);
    // Takes the colour of the mask display panel's current colour index.
    void SetMaskColorSource(const CSePa_MaskDisplayControls *controls);
    void SetRecalculateHook(RecalculateHook hook) { m_Recalculate = std::move(hook); }
    void SetGradientCombiner(GradientCombiner combiner) { m_CombineGradient = std::move(combiner); }

    // ---- Pixel memory
    // Keeps every buffer when the container is created at this size; otherwise destroys
    // everything and reserves the copy buffer, the overlay mask and the undo pool (zeroed
    // at once) and every enabled slot (zeroed on first use). Throws
    // Helper::CExceptionInvalidParameter for a width or height below 1.
    void tCreateMasks(const QSize &size);
    // Frees the memory of every buffer, resets every record and empties the history. The
    // selection, the copied description and the display images stay.
    void DestroyMasks();

    // ---- Availability
    // Activation: resets the state and the display, creates the two display buffers at
    // the resolution and lets the operations run. Throws CSePa_ExceptionMasksNotAvailable
    // when the masks are not created.
    void SetAvailable();
    // Masks unavailable; the display images and their buffers are freed.
    void ReleaseMaskImages();
    // Masks unavailable, both images invalid, undo enabled, nothing selected, copied or
    // remembered, both stacks empty.
    void ResetState();
    bool IsAvailable() const { return m_bMasksAvailable; }

    // ---- Lookups (never null)
    TSePa_MaskBuffer &GetMask(const CSePa_MaskDescription &mask);
    SSePa_TypeParam &GetTypeParam(const CSePa_MaskDescription &mask);
    SSePa_MaskBufferParam &GetMaskParam(const CSePa_MaskDescription &mask);
    // The slot of a type by index, created or not; null outside the type's slots.
    TSePa_MaskBuffer *GetMaskAt(int type, int index);
    SSePa_TypeParam *GetTypeParamAt(int type, int index);

    // ---- Selection
    bool IsMaskSelected() const;
    bool IsSelectedMaskActive();
    const CSePa_MaskDescription &GetSelectedMask() const { return m_Selected; }
    const CSePa_MaskDescription &GetCopiedMask() const { return m_Copied; }
    const CSePa_MaskDescription &GetHistoryMask() const { return m_History; }
    bool HasCopiedMask() const;
    bool IsCopiedMaskSelected() const;
    TSePa_MaskBuffer &GetCopyBuffer() { return m_CopyBuffer; }

    // ---- Undo storage; mode 0 the undo stack, 1 the redo stack
    bool UndoRedoPushBuffer(int mode, TSePa_MaskBuffer *buffer);
    TSePa_MaskBuffer *UndoRedoGetBuffer(int mode, bool take);
    bool IsUndoRedoBuffer(const TSePa_MaskBuffer *buffer) const;
    TSePa_MaskBuffer *UndoRedoStoreBuffer(int mode);
    bool CopySelectedMaskToUndoRedo(int mode);
    // Mode 1 empties the redo stack, mode 2 both stacks and the history mask.
    void ClearUndoRedo(int mode);
    // Before every change of the selected mask: an undo point of its present state.
    void StoreUndo(bool clearRedo);
    void StoreRedo();
    bool IsUndoRedoAvailable(int mode);
    void SetUndoEnabled(bool enabled) { m_bUndoEnabled = enabled; }
    int UndoCount() const { return int(m_UndoStack.size()); }
    int RedoCount() const { return int(m_RedoStack.size()); }
    TSePa_MaskBuffer &GetUndoBuffer(int index) { return m_UndoBuffers[size_t(index)]; }

    // ---- Operations on the selected mask; false, nothing changed, without a selected
    // mask that holds data. Each ends with a full redraw.
    // 0 erode (strength = passes), 1 dilate (passes), 2 intensity (gamma strength / 1000).
    bool PerformOnSelectedMask(int operation, int strength);
    bool InvertSelectedMask();
    bool ClearSelectedMask();
    // Level 0 light, 1 strong, 2 very strong.
    bool SmoothSelectedMask(int level);
    // Gradient 1..56 combined in by maximum. The gradient is made first: when it cannot be
    // (no combiner, no pattern, no memory) the result is false, the mask is unchanged and,
    // with storeUndo, no undo point is taken; otherwise the undo point precedes the change.
    bool AddGradientToSelectedMask(int gradient, bool storeUndo = false);
    void CopySelectedMask();
    // 0 copy, 1 maximum, 2 minimum, 3 absolute difference; any other value copies.
    bool PasteToSelectedMask(int mode);
    // 0 undo, 1 redo.
    bool UndoRedo(int mode);
    bool SetSelectedMaskPainted(const SSePa_BrushDab &dab);

    // ---- Single-mask files (mask_files.cpp)
    // Writes the selected mask as a grey picture through the main window's mask writer,
    // which asks for the file; nothing without a selected mask that holds data.
    void SaveSelectedMask();
    // Asks for a picture and loads it, stretched to the mask's size and averaged to grey,
    // into the selected mask, which becomes occupied and active. The undo point is stored
    // only once the picture has been read, so a cancel or an unreadable file changes
    // neither the mask nor the history (the unreadable file is reported). True when loaded.
    bool LoadToSelectedMask(QWidget *dialogParent = nullptr);

    // ---- Display
    void RefreshMaskImage();
    // Redraws the selected mask's display: only round a valid dab when the image is valid,
    // otherwise in full.
    void UpdateMaskImage(const SSePa_BrushDab &dab);
    // The mask image while a mask is selected and the image is valid; else a null image.
    const QImage &GetMaskImage() const;
    bool IsMaskImageValid() const { return m_bMaskImageValid; }
    Helper::CARGB32Buffer &GetMaskImageBuffer() { return m_MaskImageBuffer; }

    // The preview mask of a pick, in the mask size.
    TSePa_MaskBuffer &GetOverlayMask() { return m_OverlayMask; }
    // Draws the overlay mask tinted into the overlay image; valid only when the overlay
    // mask holds data and the display buffer exists.
    void UpdateOverlayMaskImage();
    // Marks the overlay occupied and redraws it when it holds data. Always false.
    bool SetOverlayMaskPainted();
    // Empties an occupied overlay and redraws it; nothing happens for any other.
    void ClearOverlayMask();
    const QImage &GetOverlayImage() const { return m_OverlayImage; }
    bool IsOverlayImageValid() const { return m_bOverlayImageValid; }
    Helper::CARGB32Buffer &GetOverlayImageBuffer() { return m_OverlayImageBuffer; }

    // The engine paste mode of a copy mode: 1, 2 and 3 stay, anything else copies (0).
    static int TranslateCopyMode(int copyMode);

signals:
    void SigUpdate(quint32 flags);

public slots:
    // Selects a mask (not validated) while masks are available, redraws, lets the painter
    // recalculate and emits SigUpdate(17).
    void OnSelectMask(const CSePa_MaskDescription &rMask);

protected:
    // The index is ignored: every mask follows the photograph.
    void tPerformCrop(int index, const QRect &rectangle, TSePa_MaskBuffer &scratch) override;
    void tPerformMirror(int index, TSePa_MaskBuffer &scratch) override;
    void tPerformFlip(int index, TSePa_MaskBuffer &scratch) override;
    void tPerformRotateLeft(int index, TSePa_MaskBuffer &scratch) override;
    void tPerformRotateRight(int index, TSePa_MaskBuffer &scratch) override;
    void tPerformTaskOnAll(int task, const QRect &rectangle, TSePa_MaskBuffer &scratch);

private:
    struct SSlot {
        std::unique_ptr<TSePa_MaskBuffer> pBuffer;
        std::unique_ptr<SSePa_TypeParam> pType;
    };

    // The selected mask when one is selected and it holds data; else null.
    TSePa_MaskBuffer *maskContainerUsableSelection();
    QColor maskContainerColor() const;
    void maskContainerRender(TSePa_MaskBuffer &mask, const QColor &color);
    bool maskContainerRenderPatch(TSePa_MaskBuffer &mask, const SSePa_BrushDab &dab, const QColor &color);
    void maskContainerWrapMaskImage();
    std::vector<TSePa_MaskBuffer *> &maskContainerStack(int mode);

    bool m_bMasksAvailable = false;
    bool m_bMaskImageValid = false;
    bool m_bOverlayImageValid = false;
    // The mask display holds zeros only (as created, or cleared since): it need not be
    // cleared again for a mask that shows nothing.
    bool m_bMaskDisplayBlank = false;
    bool m_bUndoEnabled = true;
    CSePa_MaskDescription m_Selected;
    CSePa_MaskDescription m_Copied;
    CSePa_MaskDescription m_History;
    QImage m_MaskImage;
    QImage m_OverlayImage;
    const QImage m_EmptyImage;
    Helper::CARGB32Buffer m_MaskImageBuffer;
    Helper::CARGB32Buffer m_OverlayImageBuffer;
    TSePa_MaskBuffer m_CopyBuffer;
    TSePa_MaskBuffer m_OverlayMask;
    std::array<TSePa_MaskBuffer, kUndoBuffers> m_UndoBuffers;
    std::vector<TSePa_MaskBuffer *> m_UndoStack; // newest first
    std::vector<TSePa_MaskBuffer *> m_RedoStack; // newest first
    std::array<std::vector<SSlot>, CSePa_MaskDescription::eTypeCount> m_Slots;
    TSePa_MaskBuffer m_FallbackMask;
    SSePa_TypeParam m_FallbackType{0, -1};
    SSePa_MaskBufferParam m_SpareMaskParam{0, -1};

    std::function<QColor()> m_MaskColorSource;
    RecalculateHook m_Recalculate;
    GradientCombiner m_CombineGradient;
};
