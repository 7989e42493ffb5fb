#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/effects/image_bloom.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace image_bloom_bench
{

// In place on a copy of the fixture; arg 0 the direct rows, arg 1 the mixing path
// (opacity 70 %). x_copy is the fastest run over a one-thread copy of the fixture.
//
// The bloom at the default "Radius" 0.5 with a unit multiplier of 0.1: reach 25, loop
// step 1 + 25 / 11 = 3, so reach 24 over the kernel rows of exponent 4; "Stärke" 0.5,
// 7000 K, a flat mask.
void BM_ImageBloom(benchmark::State &state)
{
    auto params = qm_bench::fixedQualityParams(0.1f);
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.387097f;
    qm_bench::setCurve(*params, 3, 1.0f, 0.0f);
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    MP_CalcKernelLx(25, params.get());
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelImageBloom, *params);
}
BENCHMARK(BM_ImageBloom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The neon light at the catalogue defaults ("Stärke" 0.5, "Weichheit" 0.5, "Abdunkeln"
// 0.1, glow colour (1, 0.2, 0.2)): its blur costs the same at any softness.
void BM_NeonLight(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.1f;
    params->p[3][2] = 1.0f;
    params->p[3][3] = 0.2f;
    params->p[3][4] = 0.2f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelNeonLight, *params);
}
BENCHMARK(BM_NeonLight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace image_bloom_bench
