#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/effects/bubbles.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace bubbles_bench
{

// In place on a copy of the fixture at the catalogue defaults, full size (preview scale
// 1); arg 0 the direct path, arg 1 the layer mix (opacity 70 %). No peer draws bubbles:
// x_copy is the fastest run over a one-thread copy of the fixture timed in the same run.

// "Raster" 0.25: cells of 53 pixels, about 8600 spheres, each pixel under about five
// spheres' boxes; "Struktur" 0.5, light at (0.65, 0.35).
void BM_Bubble(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.25f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.65f;
    params->p[2][1] = 0.35f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelBubble, *params);
}
BENCHMARK(BM_Bubble)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's bubble pictures; `airy` the air bubbles' defaults ("Dichte" 0.495: 500
// bubbles of up to 63 pixels' radius, "Intensität" 0.3, "Emitter" 0.1), otherwise the
// soap bubbles' (500 of up to 203 pixels, "Intensität" 0.5, "Emitter" 0.85).
void runBubbles(benchmark::State &state, qm_bench::OperatorEntry entry, bool airy)
{
    qm_bench::startEngine();
    if (CTextureLoading::LoadBubbleTextures({}) != MP_BUBBLE_PICTURE_COUNT) {
        state.SkipWithError("the bubble pictures are missing");
        return;
    }
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.495f;
    params->p[1][0] = airy ? 0.495f : 0.80f;
    params->p[2][0] = airy ? 0.3f : 0.5f;
    params->p[3][0] = airy ? 0.1f : 0.85f;
    params->p[4][0] = 0.5f;
    params->p[4][1] = 0.5f;
    params->p[5][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, entry, *params);
}

void BM_AirBubbles(benchmark::State &state)
{
    runBubbles(state, MP_calcPixelAirBubbles, true);
}
BENCHMARK(BM_AirBubbles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoapBubbles(benchmark::State &state)
{
    runBubbles(state, MP_calcPixelSoapBubbles, false);
}
BENCHMARK(BM_SoapBubbles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bubbles_bench
