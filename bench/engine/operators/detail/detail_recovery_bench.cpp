#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/detail_recovery.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace detail_recovery_bench
{

// The catalogue's defaults as the pipeline's runner hands them over at full size: the
// hidden radius 1.0 at the unit multiplier 0.5 gives reach 25, cut to 24 on the grid of
// 4; intensity 0.5, a flat mask. In place (the reference is the working image, which
// costs the same walk); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
void BM_DeNoiseRecover(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 0.5f;
    params->kernel_exponent = 4.0f;
    MP_CalcKernelLx(24, params.get());
    params->p[0][0] = 1.0f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseRecover, *params);
}
BENCHMARK(BM_DeNoiseRecover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace detail_recovery_bench
