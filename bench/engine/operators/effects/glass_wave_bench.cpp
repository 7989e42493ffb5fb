#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/effects/glass_wave.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace glass_wave_bench
{

// In place on a copy of the fixture at the catalogue defaults; arg 0 the plain worker,
// arg 1 the blend worker (opacity 70 %). Timed against a one-thread copy of the fixture
// (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// The program's glass structure, "Struktur" 0.2, "Brechung" 0.5, light from the upper
// right: one wrap-around texture sample and one picture sample a pixel.
void BM_GlasStruct(benchmark::State &state)
{
    if (!CTextureLoading::LoadStructureTexture({})) {
        state.SkipWithError("the glass structure is missing");
        return;
    }
    auto params = qm_bench::kernelParams("MP_calcPixelGlasStruct");
    params->p[0][0] = 0.2f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.9f;
    params->p[2][1] = 0.1f;
    params->p[3][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelGlasStruct, *params);
}
BENCHMARK(BM_GlasStruct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The defaults with the reflection curve at 1, so that every pixel takes the highlight:
// the three tables, one picture sample and five table look-ups a pixel.
void BM_WaveDistort(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelWaveDistort");
    for (int row = 0; row < 4; ++row)
        params->p[row][0] = 0.3f;
    params->p[4][0] = 0.0f;
    for (int i = 0; i < 6; ++i) {
        params->p[5][2 * i] = 0.2f * float(i);
        params->p[5][2 * i + 1] = 1.0f;
    }
    params->p[6][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelWaveDistort, *params);
}
BENCHMARK(BM_WaveDistort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace glass_wave_bench
