#include "selectivepainter/plain_mask_host.h"

#include "masks/mask_editing.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The type code of a standard mask buffer's record; the other types follow it.
constexpr int kPlainMaskBufferTypeCode = 13;
} // namespace

CSePa_PlainMaskHost::CSePa_PlainMaskHost(int width, int height)
    : m_iWidth(std::max(width, 0)), m_iHeight(std::max(height, 0))
{
    const std::size_t elements = std::size_t(m_iWidth) * std::size_t(m_iHeight);
    for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type) {
        const std::vector<int> &keys = CSePa_MaskDescription::sGetSubTypes(type);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto mask = std::unique_ptr<SMask>(new SMask{SSePa_MaskBufferParam(kPlainMaskBufferTypeCode + type, int(i)),
                                                         CSePa_MaskParam(type + 1, int(i)),
                                                         std::vector<uint16_t>(elements, 0)});
            mask->buffer.Reset();
            mask->param.Reset();
            m_Masks.emplace(CKey(type, keys[i]), std::move(mask));
        }
    }
}

CSePa_PlainMaskHost::SMask *CSePa_PlainMaskHost::Find(const CSePa_MaskDescription &mask)
{
    const auto found = m_Masks.find(CKey(mask.iType, mask.iSubType));
    return found == m_Masks.end() ? nullptr : found->second.get();
}

void CSePa_PlainMaskHost::SelectMask(const CSePa_MaskDescription &mask)
{
    if (Find(mask))
        m_Selected = mask;
}

SSePa_MaskBufferParam *CSePa_PlainMaskHost::MaskBufferParam(const CSePa_MaskDescription &mask)
{
    SMask *found = Find(mask);
    return found ? &found->buffer : nullptr;
}

CSePa_MaskParam *CSePa_PlainMaskHost::MaskParam(const CSePa_MaskDescription &mask)
{
    SMask *found = Find(mask);
    return found ? &found->param : nullptr;
}

std::vector<uint16_t> *CSePa_PlainMaskHost::Plane(const CSePa_MaskDescription &mask)
{
    SMask *found = Find(mask);
    return found ? &found->plane : nullptr;
}

void CSePa_PlainMaskHost::Recalculate()
{
    ++m_iRecalculations;
    if (m_OnRecalculate)
        m_OnRecalculate();
}

void CSePa_PlainMaskHost::StoreUndo(SMask &mask)
{
    m_Undo.insert(m_Undo.begin(), CSnapshot(m_Selected, mask.plane));
    if (m_Undo.size() > std::size_t(kUndoDepth))
        m_Undo.resize(std::size_t(kUndoDepth));
    m_Redo.clear();
}

bool CSePa_PlainMaskHost::Restore(std::vector<CSnapshot> &from, std::vector<CSnapshot> &to)
{
    if (from.empty())
        return false;
    CSnapshot snapshot = std::move(from.front());
    from.erase(from.begin());
    SMask *mask = Find(snapshot.first);
    if (!mask)
        return false;
    to.insert(to.begin(), CSnapshot(snapshot.first, mask->plane));
    if (to.size() > std::size_t(kUndoDepth))
        to.resize(std::size_t(kUndoDepth));
    mask->plane = std::move(snapshot.second);
    mask->buffer.bOccupied = true;
    m_Selected = snapshot.first;
    return true;
}

bool CSePa_PlainMaskHost::RunMaskOperation(ESePa_MaskOperation operation, int argument)
{
    if (operation == ESePa_MaskOperation::eUndo)
        return Restore(m_Undo, m_Redo);
    if (operation == ESePa_MaskOperation::eRedo)
        return Restore(m_Redo, m_Undo);

    SMask *mask = Find(m_Selected);
    if (!mask || mask->plane.empty())
        return false;
    uint16_t *plane = mask->plane.data();
    int32_t result = 0;
    switch (operation) {
    case ESePa_MaskOperation::eCopy:
        m_Clipboard = mask->plane;
        return false; // the mask itself is unchanged
    case ESePa_MaskOperation::eSave:
    case ESePa_MaskOperation::eLoad:
        // Mask files need the painter's buffer files, which this host does not keep.
        std::printf("CSePa_PlainMaskHost::RunMaskOperation() -> Mask files are not available.\n");
        std::fflush(stdout);
        return false;
    case ESePa_MaskOperation::ePaste:
        if (m_Clipboard.size() != mask->plane.size())
            return false;
        break;
    case ESePa_MaskOperation::eAddGradient:
        if (argument < 1 || argument > 56)
            return false;
        break;
    default:
        break;
    }

    StoreUndo(*mask);
    switch (operation) {
    case ESePa_MaskOperation::eRemove:
        std::fill(mask->plane.begin(), mask->plane.end(), uint16_t(0));
        mask->buffer.bOccupied = false;
        mask->buffer.bActive = false;
        return true;
    case ESePa_MaskOperation::eClear:
        std::fill(mask->plane.begin(), mask->plane.end(), uint16_t(0));
        return true;
    case ESePa_MaskOperation::eInvert:
        SePa_InvertMask(SSePa_ElementBuffer{plane, mask->plane.size(), m_iWidth, m_iHeight}, mask->buffer);
        return true;
    case ESePa_MaskOperation::eErode:
        result = MP_MT_CalcSPGrey16Erode(argument, m_iWidth, m_iHeight, plane);
        break;
    case ESePa_MaskOperation::eDilate:
        result = MP_MT_CalcSPGrey16Dilate(argument, m_iWidth, m_iHeight, plane);
        break;
    case ESePa_MaskOperation::eIntensity:
        result = MP_MT_CalcSPGrey16Gamma(float(argument) / 1000.0f, m_iWidth, m_iHeight, plane);
        break;
    case ESePa_MaskOperation::eSmooth:
        result = MP_CalcSPGrey16Smooth(argument, m_iWidth, m_iHeight, plane);
        break;
    case ESePa_MaskOperation::ePaste: {
        const int mode = argument >= 1 && argument <= 3 ? argument : 0;
        result = MP_MT_CalcSPGrey16PasteBoolean(mode, m_iWidth, m_iHeight, m_Clipboard.data(), plane);
        mask->buffer.bOccupied = true;
        break;
    }
    case ESePa_MaskOperation::eAddGradient:
        // A ramp from transparent on the left to fully selected on the right, whatever
        // the gradient: the gradient shapes come with the painter's mask container.
        for (int y = 0; y < m_iHeight; ++y)
            for (int x = 0; x < m_iWidth; ++x)
                plane[std::size_t(y) * std::size_t(m_iWidth) + std::size_t(x)] =
                    uint16_t(m_iWidth > 1 ? (65535LL * x) / (m_iWidth - 1) : 65535);
        mask->buffer.bOccupied = true;
        mask->buffer.bActive = true;
        return true;
    default:
        return false;
    }
    if (result != 0) { // the engine left the plane as it was
        m_Undo.erase(m_Undo.begin());
        return false;
    }
    return true;
}
