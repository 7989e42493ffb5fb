#pragma once
// What the selective painter hands to the calculations: the sizes and addresses of its
// mask planes and composite images. The pointers lead to the painter's own buffers; a
// pass that changes a mask changes the painter's mask. A null pointer is an absent mask.

#include <cstdint>

struct SPEffectParams {
    static constexpr int kEffectMasks = 15;
    static constexpr int kColorFilterMasks = 8;
    static constexpr int kColorizeMasks = 8;
    static constexpr int kCompositeMasks = 8;
    static constexpr int kTextureMasks = 16;

    int iMaskWidth = 0;
    int iMaskHeight = 0;
    uint16_t *pEffectMask[kEffectMasks] = {};           // mono16, mask width x height
    uint16_t *pColorFilterMask[kColorFilterMasks] = {}; // mono16
    uint16_t *pColorizeMask[kColorizeMasks] = {};       // mono16
    uint16_t *pCompositeMask[kCompositeMasks] = {};     // mono16
    uint16_t *pCompositeImage[kCompositeMasks] = {};    // RGB16 of the mask size
    uint16_t *pTextureMask[kTextureMasks] = {};         // mono16
};

class CSelectivePainter
{
public:
    // The painter's own block (not a copy).
    SPEffectParams *GetCalcParameters() { return &m_CalcParams; }

private:
    SPEffectParams m_CalcParams;
};

// The main window's painter; null while there is none.
extern CSelectivePainter *g_pSelectivePainter;
