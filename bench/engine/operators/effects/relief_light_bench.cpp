#include "core/params.h"
#include "operators/effects/relief_light.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace relief_light_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Radius" 0.5, "Schärfe"
// 0.75, "Glättung" 0.35, "Farbtonung" 0.5, light at (0.4, 0.4), grey tint), the record
// completed as the kernel runner does at full size (kernel rows of the reach); arg 0 the
// direct rows, arg 1 the mixing path (opacity 70 %). Timed against a one-thread copy of
// the fixture (counter x_copy).
void BM_SoftRelief(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelSoftRelief");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.75f;
    params->p[2][0] = 0.35f;
    params->p[3][0] = 0.5f;
    params->p[4][0] = 0.4f;
    params->p[4][1] = 0.4f;
    params->p[5][2] = params->p[5][3] = params->p[5][4] = 0.5f;
    params->p[6][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelSoftRelief");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSoftRelief, *params);
}
BENCHMARK(BM_SoftRelief)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reflector at its catalogue defaults (position (0.25, 0.25), colour (0.9, 0.9, 0.6)).
void BM_AddReflector(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelAddReflector");
    params->p[0][0] = 0.25f;
    params->p[0][1] = 0.25f;
    params->p[1][2] = 0.9f;
    params->p[1][3] = 0.9f;
    params->p[1][4] = 0.6f;
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelAddReflector");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAddReflector, *params);
}
BENCHMARK(BM_AddReflector)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace relief_light_bench
