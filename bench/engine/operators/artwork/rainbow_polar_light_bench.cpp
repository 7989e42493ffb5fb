#include "core/params.h"
#include "operators/artwork/rainbow_polar_light.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace rainbow_polar_light_bench
{

// In place on a copy of the fixture at full size, timed against a one-thread copy of the
// fixture (counter x_copy). Arg 0: the catalogue defaults on the direct rows (a band of
// about 6 million pixels). Arg 1: the widest band (about 11 million pixels) over the
// whole upper half, mixed at 70 % opacity.
void BM_Rainbow(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelRegenbogen");
    const bool heavy = state.range(0) != 0;
    params->p[0][0] = 0.50f;
    params->p[1][0] = 0.50f;
    params->p[2][0] = heavy ? 1.0f : 0.40f;
    params->p[3][0] = heavy ? 0.0f : 0.10f;
    params->p[4][0] = heavy ? 1.0f : 0.90f;
    params->p[5][0] = 0.5f;
    params->p[5][1] = 0.5f;
    params->p[6][1] = heavy ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelRegenbogen, *params);
}
BENCHMARK(BM_Rainbow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: the catalogue defaults on the direct rows. Arg 1: tall rays along the picture's
// diagonal, mixed at 70 % opacity.
void BM_PolarLight(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPolarLight");
    const bool heavy = state.range(0) != 0;
    params->p[0][0] = 0.5f;
    params->p[1][0] = heavy ? 1.0f : 0.25f;
    params->p[2][0] = 0.7f;
    params->p[3][0] = 0.3f;
    const float line[4] = {0.1f, 0.15f, 0.9f, 0.35f}, diagonal[4] = {0.0f, 0.2f, 1.0f, 0.9f};
    for (int i = 0; i < 4; ++i)
        params->p[4][i] = heavy ? diagonal[i] : line[i];
    params->p[5][2] = 0.55f;
    params->p[5][3] = 0.98f;
    params->p[5][4] = 0.69f;
    params->p[6][1] = heavy ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPolarLight, *params);
}
BENCHMARK(BM_PolarLight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace rainbow_polar_light_bench
