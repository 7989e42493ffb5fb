#include "core/params.h"
#include "operators/effects/posterize.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace posterize_bench
{

// In place on a copy of the fixture at the catalogue defaults; arg 0 the direct rows,
// arg 1 the mixing path (opacity 70 %). Timed against a one-thread copy of the fixture
// (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// "Abstufungen" 0.48: levels at the multiples of 0.15944.
void BM_Posterize(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPosterize");
    params->p[0][0] = 0.48f;
    params->p[1][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPosterize, *params);
}
BENCHMARK(BM_Posterize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Four tiles, hue and saturation unshifted, about 200 levels.
void BM_Popart(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPopart");
    params->p[0][0] = 0.12f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.0f;
    params->p[4][0] = 1.0f;
    params->p[5][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPopart, *params);
}
BENCHMARK(BM_Popart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Hue and saturation unshifted, "Farbabstand" 0.25, the mask curve flat at 1.
void BM_Psycho(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPsycho");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.25f;
    qm_bench::setCurve(*params, 3, 1.0f, 0.0f);
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPsycho, *params);
}
BENCHMARK(BM_Psycho)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace posterize_bench
