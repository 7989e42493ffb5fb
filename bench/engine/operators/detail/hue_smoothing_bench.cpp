#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/hue_smoothing.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace hue_smoothing_bench
{

// The catalogue's defaults as the pipeline's runner hands them over at full size (loop
// step 1 plus reach / 17, kernel exponent 4) at the unit multiplier 0.1: hue smoothing's
// radius 0.5 gives reach 25 (step 2, cut to 24), the sky's hidden 0.25 reach 12 (step 1).
// In place; arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
std::unique_ptr<MP_Params> hueParams(float radius, int reach, float red, float green, float blue, bool mixing)
{
    auto params = qm_bench::toneParams();
    params->loopstep = 1;
    params->cpu_loopstep_mulitplier = 17.5f;
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 0.1f;
    params->kernel_exponent = 4.0f;
    MP_CalcKernelLx(reach, params.get());
    params->p[0][0] = radius;
    params->p[1][0] = 0.5f;
    params->p[2][2] = red;
    params->p[2][3] = green;
    params->p[2][4] = blue;
    params->p[3][1] = mixing ? 70.0f : 100.0f;
    return params;
}

void BM_ColorSmooth(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelColorSmooth,
                                     *hueParams(0.5f, 24, 1.0f, 1.0f, 1.0f, state.range(0) != 0));
}
BENCHMARK(BM_ColorSmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SkySmooth(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSkySmooth,
                                     *hueParams(0.25f, 12, 0.39f, 0.5f, 0.74f, state.range(0) != 0));
}
BENCHMARK(BM_SkySmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace hue_smoothing_bench
