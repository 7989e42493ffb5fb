#include "core/params.h"
#include "operators/effects/chromatic_move.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace chromatic_move_bench
{

// In place on a copy of the fixture; arg 0 the plain worker, arg 1 the blend worker
// (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// The catalogue defaults: red drifts apart from green and blue.
void BM_ChromaticMove(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelChromaticMove");
    params->p[0][0] = 0.3f;
    params->p[1][0] = 1.0f;
    params->p[2][0] = 0.0f;
    params->p[3][0] = 0.0f;
    params->p[4][0] = 0.5f;
    params->p[4][1] = 0.5f;
    params->p[5][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelChromaticMove, *params);
}
BENCHMARK(BM_ChromaticMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A moderate barrel.
void BM_LensCorrection(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelLensCorrection");
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.5f;
    params->p[1][1] = 0.5f;
    params->p[2][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLensCorrection, *params);
}
BENCHMARK(BM_LensCorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace chromatic_move_bench
