#include "core/params.h"
#include "operators/effects/radial_warp.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace radial_warp_bench
{

// In place on a copy of the fixture at the catalogue's defaults ("Länge" 0.5: up to 2510
// samples per pixel, on average about a third of that with the centre in the middle,
// "Leuchten" 0.8, the mask curve at 1); arg 0 the plain worker, arg 1 the blend worker
// (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).
void BM_Warp(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelWarp");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.8f;
    params->p[2][0] = 0.5f;
    params->p[2][1] = 0.5f;
    qm_bench::setCurve(*params, 3, 1.0f, 0.0f);
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelWarp, *params);
}
BENCHMARK(BM_Warp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace radial_warp_bench
