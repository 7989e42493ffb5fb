#include "core/params.h"
#include "operators/effects/offset_mirrors.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace offset_mirrors_bench
{

// In place on a copy of the fixture; arg 0 the plain worker, arg 1 the blend worker
// (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// "Horizontal" 0.8, "Vertikal" 0.35: a shift off the pixel grid, so every sample mixes
// four pixels.
void BM_Offset(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelOffset");
    params->p[0][0] = 0.8f;
    params->p[1][0] = 0.35f;
    params->p[2][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelOffset, *params);
}
BENCHMARK(BM_Offset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue defaults: the left half mirrored from the right.
void BM_HorMirror(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelHorMirror");
    params->p[0][0] = 0.0f;
    params->p[1][0] = 0.5f;
    params->p[1][1] = 0.5f;
    params->p[2][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelHorMirror, *params);
}
BENCHMARK(BM_HorMirror)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue defaults: the lower half mirrored from the upper.
void BM_VerMirror(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelVerMirror");
    params->p[0][0] = 1.0f;
    params->p[1][0] = 0.5f;
    params->p[1][1] = 0.5f;
    params->p[2][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelVerMirror, *params);
}
BENCHMARK(BM_VerMirror)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace offset_mirrors_bench
