#include "core/params.h"
#include "operators/effects/kaleidoscope.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace kaleidoscope_bench
{

// In place on a copy of the fixture at the catalogue defaults at full size; arg 0 without
// the final blend, arg 1 at opacity 70 %. Timed against a one-thread copy of the fixture
// (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// Six corners: six stages of one wrap-around bilinear sample a pixel, then the weighed
// black and white point.
void BM_Kaleidoskop(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelKaleidoskop");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.25f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.0f;
    params->p[3][0] = 0.5f;
    params->p[4][0] = 0.5f;
    params->p[4][1] = 0.5f;
    params->p[5][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelKaleidoskop, *params);
}
BENCHMARK(BM_Kaleidoskop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Pinsel" 0.505: 25 iterations of one neighbour look-up a pixel, with "Glättung" 0 (a
// copy of the chosen colour) and 0.5 (the mix with the own colour).
void BM_Pointilize(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPointilize");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.505f;
    params->p[1][0] = state.range(0) == 0 ? 0.0f : 0.5f;
    params->p[2][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPointilize, *params);
}
BENCHMARK(BM_Pointilize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace kaleidoscope_bench
