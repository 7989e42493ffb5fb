#pragma once
// The masks of the selective painter and what the canvas needs to show them: the mask
// image (the selected mask rendered in colour), the overlay (a preview of what a pick at
// the pointer would select, tinted over the canvas), the selected mask and the undo and
// redo lists.

#include "foundation/Helper/image_buffers.h"
#include "selectivepainter/mask_param.h"
#include "selectivepainter/painter_buffers.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CSePa_MaskDisplayControls;

class CSePa_MaskContainer : public QObject, public CSePa_BufferContainer<TSePa_MaskBuffer>
{
    Q_OBJECT
public:
    // The undo and the redo list each keep this many entries at most.
    static constexpr int kUndoRedoEntries = 4;

    explicit CSePa_MaskContainer(QObject *parent = nullptr);
    ~CSePa_MaskContainer() override;

    // The colour the overlay is tinted in; without a source the masks are drawn white.
    void SetMaskColorSource(std::function<QColor()> source);
    // Takes the colour of the mask display panel's current colour index.
    void SetMaskColorSource(const CSePa_MaskDisplayControls *controls);

    // Keeps everything when the container is created and every enabled mask has the size;
    // otherwise destroys the buffers and creates the overlay mask (zeroed) and every
    // enabled mask (zeroed on first use) with reset parameters. Throws
    // Helper::CExceptionInvalidParameter for an empty size.
    void tCreateMasks(const QSize &size);
    // Frees every buffer and forgets the size.
    void Destroy();

    // Start of work on an image: resets the display buffers and the state, then creates
    // the mask image and overlay image buffers in the mask size. Throws
    // CSePa_ExceptionMasksNotAvailable when the masks were never created.
    void Init();
    bool IsInitialized() const { return m_bInitialized; }
    // Clears the initialised flag (the painter is cleared).
    void Clear() { m_bInitialized = false; }

    // The mask at a position of its type (0 .. sGetNumSubTypes - 1); null outside.
    TSePa_MaskBuffer *GetMaskAt(int type, int position);
    CSePa_MaskParam *GetMaskParamAt(int type, int position);
    // The mask of a type and mask key; null when there is none.
    TSePa_MaskBuffer *GetMask(const CSePa_MaskDescription &mask);
    std::shared_ptr<TSePa_MaskBuffer> GetMaskShared(const CSePa_MaskDescription &mask);
    static bool sIsMaskEnabledAt(int type, int position);

    // Selects an enabled mask; false, with the selection unchanged, for any other.
    bool SetSelectedMask(const CSePa_MaskDescription &mask);
    const CSePa_MaskDescription &GetSelectedMask() const { return m_SelectedMask; }
    // Null when no mask is selected.
    TSePa_MaskBuffer *GetSelectedMaskBuffer();

    // Puts a buffer at the front of the undo or redo list, which is then cut to its first
    // kUndoRedoEntries entries; the mask is the one the entry belongs to.
    void StoreUndo(std::shared_ptr<TSePa_MaskBuffer> buffer, const CSePa_MaskDescription &mask);
    void StoreRedo(std::shared_ptr<TSePa_MaskBuffer> buffer, const CSePa_MaskDescription &mask);
    int UndoCount() const { return int(m_UndoList.size()); }
    int RedoCount() const { return int(m_RedoList.size()); }
    const CSePa_MaskDescription &GetUndoMask() const { return m_UndoMask; }
    const CSePa_MaskDescription &GetRedoMask() const { return m_RedoMask; }
    // True when the buffer is an entry of the undo list or of the redo list.
    bool IsInUndoRedo(const TSePa_MaskBuffer *buffer) const;

    // The preview mask of a pick, in the mask size.
    TSePa_MaskBuffer &GetOverlayMask() { return m_OverlayMask; }
    // Draws the overlay mask tinted into the overlay image; the image is valid only when
    // the overlay mask held data.
    TSePa_MaskBuffer &UpdateOverlayImage();
    // Empties an occupied overlay and redraws it; nothing happens for any other.
    void ClearOverlayMask();
    // Shows the overlay mask's contents as a new preview. Always false.
    bool MarkOverlayMask();
    // Wraps the mask image buffer as the mask image when it holds data.
    void UpdateMaskImage();

    void ResetDisplayBuffers();
    void ResetState();

    // The engine paste mode of a copy mode of the mask panel or the transfer dialog:
    // 0 copy, 1 maximum, 2 minimum, 3 absolute difference; anything else copies.
    static int TranslateCopyMode(int copyMode);

    // Both images are views on their display buffers, not copies.
    const QImage &GetMaskImage() const { return m_MaskImage; }
    const QImage &GetOverlayImage() const { return m_OverlayImage; }
    bool IsMaskImageValid() const { return m_bMaskImageValid; }
    bool IsOverlayImageValid() const { return m_bOverlayImageValid; }
    Helper::CARGB32Buffer &GetMaskImageBuffer() { return m_MaskImageBuffer; }
    Helper::CARGB32Buffer &GetOverlayImageBuffer() { return m_OverlayImageBuffer; }
    // The patch buffer of the mask display's partial updates.
    Helper::CARGB32Buffer &GetPatchBuffer() { return m_PatchBuffer; }

protected:
    void tPerformCrop(const QRect &rectangle, TSePa_MaskBuffer &scratch) override;
    void tPerformMirror(TSePa_MaskBuffer &scratch) override;
    void tPerformFlip(TSePa_MaskBuffer &scratch) override;
    void tPerformRotateLeft(TSePa_MaskBuffer &scratch) override;
    void tPerformRotateRight(TSePa_MaskBuffer &scratch) override;

private:
    struct SMask {
        std::shared_ptr<TSePa_MaskBuffer> pBuffer;
        std::unique_ptr<CSePa_MaskParam> pParam;
    };

    void maskContainerEachMask(int task, const QRect &rectangle, TSePa_MaskBuffer &scratch);
    QColor maskContainerColor() const;
    void maskContainerEmptyUndoRedo();

    bool m_bInitialized = false;
    bool m_bMaskImageValid = false;
    bool m_bOverlayImageValid = false;
    CSePa_MaskDescription m_SelectedMask;
    CSePa_MaskDescription m_UndoMask;
    CSePa_MaskDescription m_RedoMask;
    QImage m_MaskImage;
    QImage m_OverlayImage;
    Helper::CARGB32Buffer m_MaskImageBuffer;
    Helper::CARGB32Buffer m_OverlayImageBuffer;
    Helper::CARGB32Buffer m_PatchBuffer;
    TSePa_MaskBuffer m_OverlayMask;
    std::deque<std::shared_ptr<TSePa_MaskBuffer>> m_UndoList;
    std::deque<std::shared_ptr<TSePa_MaskBuffer>> m_RedoList;

    std::array<std::vector<SMask>, CSePa_MaskDescription::eTypeCount> m_Masks;
    std::function<QColor()> m_MaskColorSource;
};
