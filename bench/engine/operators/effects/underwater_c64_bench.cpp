#include "core/params.h"
#include "operators/effects/underwater_c64.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace underwater_c64_bench
{

// In place on a copy of the fixture; arg 0 the plain worker, arg 1 the blend worker
// (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// The catalogue default.
void BM_UnderWater(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelUnderWater");
    params->p[0][0] = 0.3f;
    params->p[1][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelUnderWater, *params);
}
BENCHMARK(BM_UnderWater)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue default: blocks of 6 x 3, on the calling thread.
void BM_C64(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelC64");
    params->p[0][0] = 0.2222f;
    params->p[1][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelC64, *params);
}
BENCHMARK(BM_C64)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace underwater_c64_bench
