#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/channel_smooth.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace channel_smooth_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Radius" 0.5, every amount
// 0.5) with the engine's defaults (multiplier 0.5, divisor 11: reach 120 walked every
// 12th row and column); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
void BM_ChannelSmooth(benchmark::State &state)
{
    auto params = qm_bench::fixedQualityParams(0.5f);
    params->p[0][0] = 0.5f;
    params->p[1][0] = params->p[2][0] = params->p[3][0] = 0.5f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    MP_CalcKernelLx(125, params.get());
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelChannelSmooth, *params);
}
BENCHMARK(BM_ChannelSmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace channel_smooth_bench
