#include "core/params.h"
#include "operators/effects/border_solarize.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace border_solarize_bench
{

// In place on a copy of the fixture at the catalogue defaults; arg 0 the direct rows,
// arg 1 opacity alone (70 %), arg 2 the full mix (layer mode 1). Timed against a
// one-thread copy of the fixture (counter x_copy).

// "Rundung" 0.4, "Breite" 0.05, a white frame.
void BM_Border(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelBorder");
    params->p[0][0] = 0.4f;
    params->p[1][0] = 0.05f;
    for (int c = 2; c < 5; ++c)
        params->p[2][c] = 1.0f;
    params->p[3][0] = state.range(0) == 2 ? 1.0f : 0.0f;
    params->p[3][1] = state.range(0) == 1 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelBorder, *params);
}
BENCHMARK(BM_Border)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Stärke" 0.2: k = 1.999, one fold for the brightest pixels.
void BM_ColorSolarize(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelColorSolarize");
    params->p[0][0] = 0.2f;
    params->p[1][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelColorSolarize, *params);
}
BENCHMARK(BM_ColorSolarize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace border_solarize_bench
