#include "core/params.h"
#include "operators/artwork/daylight.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace daylight_bench
{

// In place on a copy of the fixture at the catalogue defaults; arg 0 the direct rows,
// arg 1 the mixing path (opacity 70 %). Timed against a one-thread copy of the fixture
// (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// "Uhrzeit" 0.65 (15.6 o'clock), the mask curve rising from 0 to 1.
void BM_Daytime(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelDaytime");
    params->p[0][0] = 0.65f;
    qm_bench::setCurve(*params, 1, 0.0f, 0.2f);
    params->p[2][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDaytime, *params);
}
BENCHMARK(BM_Daytime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Tag" 0.5: the chain of colour palette, colour temperature and light and shadow.
void BM_Yeartime(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelYeartime");
    params->p[0][0] = 0.5f;
    params->p[1][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelYeartime, *params);
}
BENCHMARK(BM_Yeartime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace daylight_bench
