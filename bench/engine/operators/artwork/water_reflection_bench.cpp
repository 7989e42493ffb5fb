#include "core/params.h"
#include "operators/artwork/water_reflection.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace water_reflection_bench
{

// In place on a copy of the fixture at full size, timed against a one-thread copy of the
// fixture (counter x_copy), at the catalogue defaults ("Intensität" 0.5, "Winkel" 0.25,
// "Brechung" 0.25, horizon halfway): the lower half of the picture is sampled from the
// upper one. Arg 0: the direct rows with the moving waves; arg 1: the layer mix at 70 %
// opacity with the still waves.
void BM_WaterReflection(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelReflection");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.25f;
    params->p[2][0] = 0.25f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelReflection, *params);
}
BENCHMARK(BM_WaterReflection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace water_reflection_bench
