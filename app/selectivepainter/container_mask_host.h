#pragma once
// The mask panel's host over the painter's own masks: the panel selects, edits and reads
// the masks of the mask container, keeps its sub-type order in the window's lists (which
// the painter reads for the layer order), and every change of mask pixels follows one
// pattern: an undo point of the selected mask, the operation, the painter's recalculation.
// GUI thread only.

#include "selectivepainter/mask_controls.h"

#include <functional>

class CSePa_ImageContainer;
class CSePa_MaskContainer;
class CSePa_SubTypeLists;
class CSePa_Painter;

class CSePa_ContainerMaskHost : public ISePa_MaskControlsHost
{
public:
    // Images: the composite images, whose slot a removed composite mask turns into the
    // checkerboard; null when there are none.
    CSePa_ContainerMaskHost(CSePa_MaskContainer &masks, CSePa_SubTypeLists &subTypes, CSePa_Painter *painter,
                            CSePa_ImageContainer *images = nullptr);

    CSePa_MaskDescription SelectedMask() const override;
    void SelectMask(const CSePa_MaskDescription &mask) override;
    SSePa_MaskBufferParam *MaskBufferParam(const CSePa_MaskDescription &mask) override;
    CSePa_MaskParam *MaskParam(const CSePa_MaskDescription &mask) override;
    bool RunMaskOperation(ESePa_MaskOperation operation, int argument) override;
    void Recalculate() override;
    void RefreshMaskImage() override;
    bool IsUndoRedoAvailable(int mode) override;
    bool HasCopiedMask() override;
    bool IsCopiedMaskSelected() override;
    bool IsPanelUsable() override { return !m_PanelUsable || m_PanelUsable(); }
    int PerspectivePickMode() override { return m_PickMode ? m_PickMode() : 0; }
    int CanvasImageShortSide() override { return m_CanvasShortSide ? m_CanvasShortSide() : 0; }
    CSePa_SubTypeLists *SubTypeLists() override { return &m_SubTypes; }
    int LoadCompositeImage(const CSePa_MaskDescription &mask, const QString &path, int *originalWidth,
                           int *originalHeight) override;
    CSePa_ImageContainer *ImageContainer() override { return m_pImages; }

    // Called after every recalculation, for the window to refresh what it shows.
    std::function<void()> m_OnRecalculate;
    // Whether the centre leaves the panel usable; unset: always.
    std::function<bool()> m_PanelUsable;
    // The centre's perspective pick mode and the canvas's picture size; unset: 0.
    std::function<int()> m_PickMode;
    std::function<int()> m_CanvasShortSide;

private:
    CSePa_MaskContainer &m_Masks;
    CSePa_SubTypeLists &m_SubTypes;
    CSePa_Painter *m_pPainter;
    CSePa_ImageContainer *m_pImages;

    // The whole selected slot back to empty, without an undo point.
    bool RemoveSelectedMask();
};
