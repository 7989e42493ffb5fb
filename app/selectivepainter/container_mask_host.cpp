#include "selectivepainter/container_mask_host.h"

#include "selectivepainter/brush_dab.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_files.h"
#include "selectivepainter/painter.h"
#include "selectivepainter/painter_buffers.h"

#include <cstdio>

CSePa_ContainerMaskHost::CSePa_ContainerMaskHost(CSePa_MaskContainer &masks, CSePa_SubTypeLists &subTypes,
                                                 CSePa_Painter *painter, CSePa_ImageContainer *images)
    : m_Masks(masks), m_SubTypes(subTypes), m_pPainter(painter), m_pImages(images)
{
}

CSePa_MaskDescription CSePa_ContainerMaskHost::SelectedMask() const
{
    return m_Masks.GetSelectedMask();
}

void CSePa_ContainerMaskHost::SelectMask(const CSePa_MaskDescription &mask)
{
    m_Masks.OnSelectMask(mask);
}

SSePa_MaskBufferParam *CSePa_ContainerMaskHost::MaskBufferParam(const CSePa_MaskDescription &mask)
{
    // The container hands out a fallback for a mask it does not keep; the panel asks for
    // null there.
    if (!mask.IsValid() || !CSePa_MaskDescription::sIsEnabled(mask.iType, mask.iSubType))
        return nullptr;
    return m_Masks.GetMask(mask).GetParam();
}

CSePa_MaskParam *CSePa_ContainerMaskHost::MaskParam(const CSePa_MaskDescription &mask)
{
    if (!mask.IsValid() || !CSePa_MaskDescription::sIsEnabled(mask.iType, mask.iSubType))
        return nullptr;
    return &m_Masks.GetTypeParam(mask);
}

bool CSePa_ContainerMaskHost::RunMaskOperation(ESePa_MaskOperation operation, int argument)
{
    switch (operation) {
    case ESePa_MaskOperation::eUndo:
        return m_Masks.UndoRedo(0);
    case ESePa_MaskOperation::eRedo:
        return m_Masks.UndoRedo(1);
    case ESePa_MaskOperation::eCopy:
        m_Masks.CopySelectedMask();
        return false; // the mask itself is unchanged
    case ESePa_MaskOperation::eSave:
        m_Masks.SaveSelectedMask();
        return false; // the mask itself is unchanged
    case ESePa_MaskOperation::eLoad:
        // The container stores the undo point itself once the picture has been read.
        return m_Masks.LoadToSelectedMask();
    default:
        break;
    }

    if (!m_Masks.IsMaskSelected())
        return false;
    if (operation == ESePa_MaskOperation::eRemove)
        return RemoveSelectedMask();
    // The gradient takes its undo point once it is made; one that cannot be made takes none.
    if (operation == ESePa_MaskOperation::eAddGradient)
        return m_Masks.AddGradientToSelectedMask(argument, true);
    // The undo point is taken even when the operation then changes nothing.
    m_Masks.StoreUndo(true);
    switch (operation) {
    case ESePa_MaskOperation::eClear:
        return m_Masks.ClearSelectedMask();
    case ESePa_MaskOperation::eInvert:
        return m_Masks.InvertSelectedMask();
    case ESePa_MaskOperation::eErode:
        return m_Masks.PerformOnSelectedMask(0, argument);
    case ESePa_MaskOperation::eDilate:
        return m_Masks.PerformOnSelectedMask(1, argument);
    case ESePa_MaskOperation::eIntensity:
        return m_Masks.PerformOnSelectedMask(2, argument);
    case ESePa_MaskOperation::eSmooth:
        return m_Masks.SmoothSelectedMask(argument);
    case ESePa_MaskOperation::ePaste:
        return m_Masks.PasteToSelectedMask(argument);
    default:
        return false;
    }
}

void CSePa_ContainerMaskHost::Recalculate()
{
    if (m_pPainter) {
        SSePa_BrushDab whole;
        whole.Reset();
        m_pPainter->CalcResult(whole);
    }
    if (m_OnRecalculate)
        m_OnRecalculate();
}

void CSePa_ContainerMaskHost::RefreshMaskImage()
{
    m_Masks.RefreshMaskImage();
}

bool CSePa_ContainerMaskHost::IsUndoRedoAvailable(int mode)
{
    return m_Masks.IsUndoRedoAvailable(mode);
}

bool CSePa_ContainerMaskHost::HasCopiedMask()
{
    return m_Masks.HasCopiedMask();
}

bool CSePa_ContainerMaskHost::IsCopiedMaskSelected()
{
    return m_Masks.IsCopiedMaskSelected();
}

bool CSePa_ContainerMaskHost::RemoveSelectedMask()
{
    const CSePa_MaskDescription mask = m_Masks.GetSelectedMask();
    if (!mask.IsValid())
        return false;
    // A composite mask's picture goes too: its slot shows the checkerboard again.
    if (mask.iType == CSePa_MaskDescription::eComposite && m_pImages) {
        std::printf("CSePa_MaskControls::RemoveImage()\n");
        std::fflush(stdout);
        TSePa_ImageBuffer &image = m_pImages->GetImage(mask.GetSubTypeIndex());
        if (image.HasData())
            image.SetCheckerboard();
    }
    // A removal is no undo step: the whole history goes, whichever mask it belonged to.
    m_Masks.ClearUndoRedo(2);
    m_Masks.ClearSelectedMask();
    SSePa_MaskBufferParam &param = m_Masks.GetMaskParam(mask);
    param.bOccupied = false;
    param.bActive = false;
    param.fIntensityRel = 1.0f;
    param.iLayerFX = 0;
    m_Masks.GetTypeParam(mask).ResetAll();
    m_Masks.RefreshMaskImage();
    return true;
}

int CSePa_ContainerMaskHost::LoadCompositeImage(const CSePa_MaskDescription &mask, const QString &path,
                                                int *originalWidth, int *originalHeight)
{
    if (!m_pImages || mask.iType != CSePa_MaskDescription::eComposite || !mask.IsValid())
        return -2;
    return SePa_LoadCompositeImage(m_pImages->GetImage(mask.GetSubTypeIndex()), path, originalWidth, originalHeight);
}
