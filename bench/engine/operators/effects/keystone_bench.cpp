#include "core/params.h"
#include "operators/effects/keystone.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace keystone_bench
{

// In place on a copy of the fixture; arg 0 the plain worker, arg 1 the blend worker
// (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// Both keystones at half strength and a stretch: all four steps of the mapping run.
void BM_Trapez(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelTrapez");
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.3f;
    params->p[2][0] = 0.6f;
    params->p[3][0] = 0.5f;
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelTrapez, *params);
}
BENCHMARK(BM_Trapez)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both tilts: two logarithms per pixel.
void BM_Perspective(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPerspective");
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.6f;
    params->p[2][0] = 0.1f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPerspective, *params);
}
BENCHMARK(BM_Perspective)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scissor(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelScissor");
    params->p[0][0] = 0.7f;
    params->p[1][0] = 0.4f;
    params->p[2][0] = 0.1f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelScissor, *params);
}
BENCHMARK(BM_Scissor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stretch(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStretch");
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.6f;
    params->p[2][0] = 0.0f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStretch, *params);
}
BENCHMARK(BM_Stretch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace keystone_bench
