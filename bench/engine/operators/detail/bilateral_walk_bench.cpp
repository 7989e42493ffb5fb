#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/colour_clouds.h"
#include "operators/detail/colour_contrast.h"
#include "operators/detail/local_contour.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace bilateral_walk_bench
{

// The operators over the edge-preserving neighbourhood, in place on a copy of the fixture
// at their catalogue defaults with a full mask, the record completed as the kernel runner
// does at full size (loop step divisor, unit multiplier, kernel rows of the reach); timed
// against a one-thread copy of the fixture (counter x_copy).
std::unique_ptr<MP_Params> walkParams(const char *kernel, float radius, float strength)
{
    qm_bench::startEngine();
    auto params = qm_bench::toneParams();
    params->loopstep = 1;
    params->previewscalingfactor = 1.0f;
    params->kernel_exponent = MP_UI_GetKernelExponent();
    params->unit_kernel_multiplier = MP_UI_GetUnitKernelMultiplier();
    params->cpu_loopstep_mulitplier = MP_GetKernelLoopstepFactor(kernel) * MP_UI_GetSampleRate() * 17.5f;
    params->p[0][0] = radius;
    params->p[1][0] = strength;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    const int reach = MP_GetKernelRadius(kernel, params.get());
    MP_CalcKernelLx(std::max(1, int(float(reach) * params->unit_kernel_multiplier)), params.get());
    return params;
}

void BM_LocalContour(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLocalContour,
                                     *walkParams("MP_calcPixelLocalContour", 0.2f, 0.75f));
}
BENCHMARK(BM_LocalContour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorContrast(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelColorContrast,
                                     *walkParams("MP_calcPixelColorContrast", 0.5f, 0.5f));
}
BENCHMARK(BM_ColorContrast)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorClouds(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelColorClouds,
                                     *walkParams("MP_calcPixelColorClouds", 0.5f, 0.5f));
}
BENCHMARK(BM_ColorClouds)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bilateral_walk_bench
