// The global weights of a series' exposures, with which the fusion scales each exposure's
// share of the HDR image as a whole, set at once by one of four rules. All rules measure
// the previews: brightness as the mean luminance, congruence as the share of equal pixels
// between an exposure's threshold bitmap and the master's.

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace
{

// Threshold bitmaps of the congruence rules always have 4 levels, whatever the alignment uses.
constexpr int kBitmapLevels = 4;

bool Flagged(const CExposure *e)
{
    return e->m_bMaster || e->m_bSynthetic;
}

// Congruence with the master for the rules that use it. Runs weigh(exposure, E) for each
// exposure that is neither master nor synthetic and has a preview, and gives the others
// weight 1. Nothing changes when the bitmaps cannot be allocated or the master has no
// preview. Without a flagged master the first exposure is the reference, and so its own
// congruence is 1.
template <class Weigh> void WeighByCongruence(CExposureSeries &series, Weigh weigh)
{
    std::printf("_____________________________________________________________\nGlobal HDR Weights\n");
    std::fflush(stdout);
    if (series.m_Exposures.isEmpty())
        return;
    const int width = int(series.m_iWidthPrev), height = int(series.m_iHeightPrev);
    if (width <= 0 || height <= 0)
        return;
    CExposure *master = nullptr;
    for (CExposure *e : std::as_const(series.m_Exposures))
        if (e->m_bMaster)
            master = e;
    const bool standIn = !master;
    if (standIn)
        master = series.m_Exposures.front();
    if (!master->m_pImagePrev)
        return;
    const size_t pixels = size_t(width) * size_t(height);
    std::unique_ptr<uint8_t[]> masterBitmap(new (std::nothrow) uint8_t[pixels]);
    std::unique_ptr<uint8_t[]> bitmap(new (std::nothrow) uint8_t[pixels]);
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[pixels]);
    if (!masterBitmap || !bitmap || !scratch)
        return;
    MP_CalcAlignMTB(0, master->m_pImagePrev, masterBitmap.get(), width, height, nullptr, nullptr, nullptr);
    MP_SmoothAlignMTB(0, 2, width, height, masterBitmap.get(), scratch.get());
    for (CExposure *e : std::as_const(series.m_Exposures)) {
        if (Flagged(e) && !(standIn && e == master)) {
            e->m_fGlobalWeight = 1.0f;
            continue;
        }
        if (!e->m_pImagePrev)
            continue;
        MP_CalcAlignMTB(0, e->m_pImagePrev, bitmap.get(), width, height, nullptr, nullptr, nullptr);
        MP_SmoothAlignMTB(0, 2, width, height, bitmap.get(), scratch.get());
        weigh(e, MP_CalcMTBEqualitySubsampled(masterBitmap.get(), bitmap.get(), width, height));
    }
}

} // namespace

void CExposureSeries::CalcGlobalHDRWeights(int index)
{
    const double stamp = MP_GetTimeStamp();
    const int levels = MP_UI_GetAlignMTBSize();
    if (levels != kBitmapLevels)
        MP_UI_SetAlignMTBSize(kBitmapLevels);
    switch (index) {
    case 1:
        CalcWeightsEqual();
        break;
    case 2:
        CalcWeightsLuminance();
        break;
    case 3:
        CalcWeightsCongruence();
        break;
    case 4:
        CalcWeightsLuminanceCongruence();
        break;
    default: // 0 keeps the weights the user set
        break;
    }
    if (levels != kBitmapLevels)
        MP_UI_SetAlignMTBSize(levels);
    if (MP_UI_GetLogOutput()) {
        std::printf("%11.4f ms - CalcGlobalHDRWeights, Index %d \r\n", MP_GetElapsedMs(stamp), index);
        std::fflush(stdout);
    }
}

void CExposureSeries::CalcWeightsEqual()
{
    for (CExposure *e : std::as_const(m_Exposures))
        e->m_fGlobalWeight = 0.5f;
}

// Exposures of middle brightness weigh most: 1 at a luminance of 0.4.
void CExposureSeries::CalcWeightsLuminance()
{
    const int width = int(m_iWidthPrev), height = int(m_iHeightPrev);
    for (CExposure *e : std::as_const(m_Exposures)) {
        if (!e->m_pImagePrev)
            continue;
        const float luminance = MP_MT_GetAverageLuminance(width, height, e->m_pImagePrev);
        e->m_fGlobalWeight = std::clamp(1.0f - std::pow(std::fabs(0.4f - luminance), 0.5f), 0.0f, 1.0f);
    }
}

void CExposureSeries::CalcWeightsCongruence()
{
    WeighByCongruence(*this, [](CExposure *e, float congruence) { e->m_fGlobalWeight = congruence * congruence; });
}

// Congruence, raised for exposures far from the middle brightness, which hold the detail
// of the shadows or the lights.
void CExposureSeries::CalcWeightsLuminanceCongruence()
{
    const int width = int(m_iWidthPrev), height = int(m_iHeightPrev);
    WeighByCongruence(*this, [width, height](CExposure *e, float congruence) {
        const float luminance = MP_MT_GetAverageLuminance(width, height, e->m_pImagePrev);
        const float spread = std::pow(2.0f * std::fabs(0.5f - luminance), 0.25f) * 0.5f + 0.5f;
        e->m_fGlobalWeight = spread * congruence * congruence;
    });
}
