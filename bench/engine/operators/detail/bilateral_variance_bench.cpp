#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/bilateral_variance.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace bilateral_variance_bench {

// In place on a copy of the fixture, "Schärfe" at its default. The noise reduction at
// its default radius 0.2 (reach 10 at full size, every offset); the smoothing at its
// default radius 0.5 with the engine's defaults (multiplier 0.5, divisor 11: reach 120
// walked every 12th row and column).
void BM_DeNoiseVariance(benchmark::State &state)
{
    auto params = qm_bench::fixedQualityParams(1.0f);
    params->p[0][0] = 0.2f;
    params->p[1][0] = 0.25f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    MP_CalcKernelLx(10, params.get());
    qm_bench::runOperator(state, MP_calcPixelDeNoiseVariance, *params);
}
BENCHMARK(BM_DeNoiseVariance)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageSmooth(benchmark::State &state)
{
    auto params = qm_bench::fixedQualityParams(0.5f);
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.25f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    MP_CalcKernelLx(125, params.get());
    qm_bench::runOperator(state, MP_calcPixelImageSmooth, *params);
}
BENCHMARK(BM_ImageSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bilateral_variance_bench
