#include "core/params.h"
#include "operators/effects/magnet_airbag.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace magnet_airbag_bench
{

// In place on a copy of the fixture; arg 0 the plain worker, arg 1 the blend worker
// (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// The catalogue's defaults: the ring covers the middle half of the shorter side.
void BM_Magnet(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelMagnet");
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelMagnet, *params);
}
BENCHMARK(BM_Magnet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The radial table, then one root and one look-up per pixel.
void BM_Airbag(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelAirbag");
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.2f;
    params->p[3][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAirbag, *params);
}
BENCHMARK(BM_Airbag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace magnet_airbag_bench
