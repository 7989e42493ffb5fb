#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/denoise_iterative.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace denoise_iterative_bench
{

// In place on a copy of the fixture at the catalogue defaults: "Radius" 0.2 (reach 10 at
// full size with the multiplier 1, as the variance noise reduction's case), four rounds,
// "Schärfe" 0.25, a full masking curve.
void BM_DeNoiseIterative(benchmark::State &state)
{
    auto params = qm_bench::fixedQualityParams(1.0f);
    params->p[0][0] = 0.2f;
    params->p[1][0] = 0.334f;
    params->p[2][0] = 0.25f;
    qm_bench::setCurve(*params, 3, 1.0f, 0.0f);
    params->p[4][1] = 100.0f;
    MP_CalcKernelLx(10, params.get());
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseIterative, *params);
}
BENCHMARK(BM_DeNoiseIterative)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace denoise_iterative_bench
