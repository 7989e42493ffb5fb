#pragma once
// The mask panel's host while the painter window has no mask container of its own: one
// mono16 plane per enabled mask at the size of the shown image, with its records, a
// selected mask, a clipboard and undo and redo lists of the last four changes. The mask
// operations run the engine's mask editing routines on the selected plane. GUI thread only.

#include "selectivepainter/mask_controls.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CSePa_PlainMaskHost : public ISePa_MaskControlsHost
{
public:
    static constexpr int kUndoDepth = 4;

    // Planes of width x height values, all 0, for every enabled mask key.
    CSePa_PlainMaskHost(int width, int height);

    CSePa_MaskDescription SelectedMask() const override { return m_Selected; }
    void SelectMask(const CSePa_MaskDescription &mask) override;
    SSePa_MaskBufferParam *MaskBufferParam(const CSePa_MaskDescription &mask) override;
    CSePa_MaskParam *MaskParam(const CSePa_MaskDescription &mask) override;
    bool RunMaskOperation(ESePa_MaskOperation operation, int argument) override;
    void Recalculate() override;

    // The plane of a mask; null for a mask the host does not have.
    std::vector<uint16_t> *Plane(const CSePa_MaskDescription &mask);
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    std::size_t UndoCount() const { return m_Undo.size(); }
    std::size_t RedoCount() const { return m_Redo.size(); }
    int Recalculations() const { return m_iRecalculations; }

    // Called by Recalculate, for the window to refresh what it shows.
    std::function<void()> m_OnRecalculate;

private:
    struct SMask {
        SSePa_MaskBufferParam buffer;
        CSePa_MaskParam param;
        std::vector<uint16_t> plane;
    };
    using CKey = std::pair<int, int>; // type, mask key
    using CSnapshot = std::pair<CSePa_MaskDescription, std::vector<uint16_t>>;

    SMask *Find(const CSePa_MaskDescription &mask);
    // Keeps the selected plane in the undo list and forgets what could be redone.
    void StoreUndo(SMask &mask);
    bool Restore(std::vector<CSnapshot> &from, std::vector<CSnapshot> &to);

    int m_iWidth;
    int m_iHeight;
    CSePa_MaskDescription m_Selected;
    std::map<CKey, std::unique_ptr<SMask>> m_Masks;
    std::vector<uint16_t> m_Clipboard;
    std::vector<CSnapshot> m_Undo; // newest first
    std::vector<CSnapshot> m_Redo;
    int m_iRecalculations = 0;
};
