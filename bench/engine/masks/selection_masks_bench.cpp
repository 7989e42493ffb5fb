// The mask operators of the protection presets on the 24-megapixel fixture, in place, each
// narrowing the selection mask (white at the start), with the settings of a middle-grade
// preset.

#include "core/engine_buffers.h"
#include "core/params.h"
#include "masks/selection_masks.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace selection_masks_bench {

struct MaskCase {
    qm_bench::OperatorEntry entry;
    float rows[6]; // p[r][0]
};

const MaskCase kCases[] = {
    {MP_calcPixelMaskDetail, {0.9f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f}},
    {MP_calcPixelMaskSaturation, {0.75f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f}},
    {MP_calcPixelMaskGradation, {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {MP_CalcPresetMaskDetail, {1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f}},
    {MP_calcPixelMaskProtectSkin, {0.68f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {MP_calcPixelMaskSky, {0.8f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}},
    {MP_calcPixelMaskGrass, {0.85f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}},
    {MP_calcPixelMaskVignette, {0.55f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f}},
    {MP_calcPixelMaskGradient, {0.65f, 1.0f, 0.0f, 0.2f, 0.0f, 0.0f}},
    {MP_calcPixelMaskExpVignette, {0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f}},
    {MP_CalcPresetMaskExpVignette, {0.55f, 1.0f, 1.0f, 0.0f, 0.5f, 0.875f}},
};
const char *const kNames[] = {"Detail",    "Saturation", "Gradation", "DetailWithFloor", "ProtectSkin", "Sky",
                              "Grass",     "Vignette",   "Gradient",  "ExpVignette",     "ExpVignetteWithFloor"};

// range(0): the operator, in the order of kCases.
void BM_SelectionMask(benchmark::State &state)
{
    qm_bench::startEngine();
    const MaskCase &c = kCases[state.range(0)];
    state.SetLabel(kNames[state.range(0)]);
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    for (int r = 0; r < 6; ++r)
        params->p[r][0] = c.rows[r];
    // Second values of the rows that hold a point or a line.
    params->p[3][1] = params->p[4][1] = 0.5f;
    if (c.entry == MP_calcPixelMaskGradient) {
        params->p[3][2] = 0.8f;
        params->p[3][1] = params->p[3][3] = 0.0f;
    }
    if (c.entry == MP_calcPixelMaskGradation)
        qm_bench::setCurve(*params, 4, 0.0f, 0.2f);
    MP_UI_AllocMaskBuffers(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, 1);
    qm_bench::runOperator(state, c.entry, *params);
    MP_UI_ReleaseMaskBuffers(1);
}
BENCHMARK(BM_SelectionMask)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace selection_masks_bench
