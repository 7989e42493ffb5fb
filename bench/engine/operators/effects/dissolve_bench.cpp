#include "core/params.h"
#include "operators/effects/dissolve.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace dissolve_bench
{

// In place on a copy of the fixture, the catalogue defaults at full size (25 iterations,
// Glättung 0.25: the mixing path); arg 0 without the blend, arg 1 at opacity 70 %.
// Timed against a one-thread copy of the fixture (counter x_copy).
void BM_Dissolve(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelDissolve");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.505f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.25f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDissolve, *params);
}
BENCHMARK(BM_Dissolve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace dissolve_bench
