#pragma once
// The mask panel's host over the painter's own masks: the panel selects, edits and reads
// the masks of the mask container, keeps its sub-type order in the window's lists (which
// the painter reads for the layer order), and every change of mask pixels follows one
// pattern: an undo point of the selected mask, the operation, the painter's recalculation.
// GUI thread only.

#include "selectivepainter/mask_controls.h"

#include <functional>

class CSePa_MaskContainer;
class CSePa_SubTypeLists;
class CSePa_Painter;

class CSePa_ContainerMaskHost : public ISePa_MaskControlsHost
{
public:
    CSePa_ContainerMaskHost(CSePa_MaskContainer &masks, CSePa_SubTypeLists &subTypes, CSePa_Painter *painter);

    CSePa_MaskDescription SelectedMask() const override;
    void SelectMask(const CSePa_MaskDescription &mask) override;
    SSePa_MaskBufferParam *MaskBufferParam(const CSePa_MaskDescription &mask) override;
    CSePa_MaskParam *MaskParam(const CSePa_MaskDescription &mask) override;
    bool RunMaskOperation(ESePa_MaskOperation operation, int argument) override;
    void Recalculate() override;
    CSePa_SubTypeLists *SubTypeLists() override { return &m_SubTypes; }
    CSePa_ImageContainer *ImageContainer() override { return m_pImages; }

    // The painter's composite pictures, when the window has them.
    CSePa_ImageContainer *m_pImages = nullptr;

    // Called after every recalculation, for the window to refresh what it shows.
    std::function<void()> m_OnRecalculate;

private:
    CSePa_MaskContainer &m_Masks;
    CSePa_SubTypeLists &m_SubTypes;
    CSePa_Painter *m_pPainter;
};
