#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/tone/light_tuner.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace light_tuner_bench {

// In place on the fixture, lit from the default position with the default sharpness;
// range(0) is the radius in pixels (the catalogue default is 25 at full size), the
// neighbourhood a concave star (kernel exponent 4) as the kernel runner fills it.
void BM_LightTuner(benchmark::State &state)
{
    const int radius = int(state.range(0));
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->kernel_exponent = 4.0f;
    params->p[0][0] = float(radius) / 50.0f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.4f;
    params->p[2][1] = 0.4f;
    params->p[3][1] = 100.0f;
    MP_CalcKernelLx(radius, params.get());
    qm_bench::runOperator(state, MP_calcPixelLightTuner, *params);
}
BENCHMARK(BM_LightTuner)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace light_tuner_bench
