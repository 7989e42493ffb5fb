#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/noise_reduction.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace noise_reduction_bench {

// The record the pipeline's runner hands over at the hidden radius 1.0: the kernel rows of
// the reach filled, loop step 1 plus reach / 17 (the runner's multiplier for a sample value
// of 1), kernel exponent 4. `scale` (unit_kernel_multiplier) sets the operator's reach,
// `reach` is that reach.
std::unique_ptr<MP_Params> noiseParams(float scale, int reach, float strength, bool mixing)
{
    auto params = qm_bench::toneParams();
    params->loopstep = 1;
    params->cpu_loopstep_mulitplier = 17.5f;
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = scale;
    params->kernel_exponent = 4.0f;
    MP_CalcKernelLx(reach, params.get());
    params->p[0][0] = 1.0f;
    params->p[1][0] = strength;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = mixing ? 70.0f : 100.0f;
    return params;
}

// In place on a copy of the fixture at the default strengths; arg 0 the direct rows, arg 1
// the mixing path (opacity 70 %). Banding at reach 25 (step 2), colour at reach 8 (step
// 4), flatten at reach 10 (step 1).
void BM_DeNoiseBanding(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseBanding,
                                     *noiseParams(0.05f, 25, 0.5f, state.range(0) != 0));
}
BENCHMARK(BM_DeNoiseBanding)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeNoiseColor(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseColor, *noiseParams(0.5f, 8, 1.0f, state.range(0) != 0));
}
BENCHMARK(BM_DeNoiseColor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeNoiseFlatten(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseFlatten,
                                     *noiseParams(0.2f, 10, 0.75f, state.range(0) != 0));
}
BENCHMARK(BM_DeNoiseFlatten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace noise_reduction_bench
