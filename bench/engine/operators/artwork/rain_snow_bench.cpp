#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/artwork/rain_snow.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace rain_snow_bench
{

// In place on a copy of the fixture at the catalogue defaults, full size; arg 0 the
// direct rows, arg 1 the layer mix (opacity 70 %), which also copies the unchanged
// picture. No peer draws this weather: x_copy is the fastest run over a one-thread copy
// of the fixture timed in the same run.

// "Dichte" 0.495, "Länge" 0.40, "Richtung" 0.39, "Transparenz" 0.50: about 250000
// streaks of 30 to 60 rows on the fixture.
void BM_Rain(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelRain");
    params->p[0][0] = 0.495f;
    params->p[1][0] = 0.40f;
    params->p[2][0] = 0.39f;
    params->p[3][0] = 0.50f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelRain, *params);
}
BENCHMARK(BM_Rain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Dichte" 0.495, "Größe" 0.495, "Intensität" 0.75 with the program's snow sheet: ten
// layers of 20002 flakes.
void BM_Snow(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelSnow");
    if (!CTextureLoading::LoadSnowTexture({})) {
        state.SkipWithError("the snow sheet is missing");
        return;
    }
    params->p[0][0] = 0.495f;
    params->p[1][0] = 0.495f;
    params->p[2][0] = 0.75f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSnow, *params);
}
BENCHMARK(BM_Snow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace rain_snow_bench
