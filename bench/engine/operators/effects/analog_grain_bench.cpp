#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/effects/analog_grain.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace analog_grain_bench {

// Analog grain in place on a copy of the fixture with the program's first grain texture
// at the catalogue defaults ("ISO" 0.125, "Größe" 0.251: stamps of half-size 1.6 to 2.1
// pixels, "Zufall" 0.5), white colour; arg 0 the RGB form, 1 HSV, 2 HSL, each on its
// direct rows with a half-height masking curve, and arg 3 the RGB form's mixing path
// (opacity 70 %). No peer makes this grain: x_copy is the fastest run over a one-thread
// copy of the fixture timed in the same run.
void BM_AnalogGrain(benchmark::State &state)
{
    qm_bench::startEngine();
    if (CTextureLoading::LoadGrainTextures({}) != MP_GRAIN_TEXTURE_COUNT) {
        state.SkipWithError("the grain textures are missing");
        return;
    }
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.0f;
    params->p[1][0] = 0.125f;
    params->p[2][0] = 0.251f;
    params->p[3][0] = 0.5f;
    qm_bench::setCurve(*params, 4, 0.5f, 0.0f);
    params->p[5][2] = params->p[5][3] = params->p[5][4] = 1.0f;
    params->p[6][1] = state.range(0) == 3 ? 70.0f : 100.0f;
    const qm_bench::OperatorEntry entries[] = {MP_calcPixelAnalogGrain, MP_calcPixelAnalogHSVGrain,
                                               MP_calcPixelAnalogHSLGrain, MP_calcPixelAnalogGrain};
    qm_bench::runOperatorAgainstCopy(state, entries[state.range(0)], *params);
}
BENCHMARK(BM_AnalogGrain)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace analog_grain_bench
