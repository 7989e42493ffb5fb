#include "core/params.h"
#include "operators/effects/relief_shading.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace relief_shading_bench
{

// In place on a copy of the fixture at the catalogue defaults, the record completed as
// the kernel runner does at full size (kernel rows of the reach, 25 pixels at "Radius"
// 0.5); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %). Timed against a
// one-thread copy of the fixture (counter x_copy).
void BM_WaxPaint(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelWaxPaint");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.4f;
    params->p[2][1] = 0.4f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelWaxPaint");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelWaxPaint, *params);
}
BENCHMARK(BM_WaxPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The foil at its catalogue defaults ("Details" 0.5, "Transparenz" 0.6, light at (0.75,
// 0.25)).
void BM_Plastics(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPlastics");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.6f;
    params->p[2][0] = 0.75f;
    params->p[2][1] = 0.25f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelPlastics");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPlastics, *params);
}
BENCHMARK(BM_Plastics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace relief_shading_bench
