#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/veiling_glare.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace veiling_glare_bench {

// In place on a copy of the fixture at the catalogue defaults (radius 0.75, strength 0.5,
// full mask), the record completed as the kernel runner does at full size. Arg 0 the
// direct path, arg 1 the mixing path (opacity 70 %).
void BM_VeilingGlare(benchmark::State &state)
{
    qm_bench::startEngine();
    auto params = qm_bench::toneParams();
    params->loopstep = 1;
    params->previewscalingfactor = 1.0f;
    params->kernel_exponent = MP_UI_GetKernelExponent();
    params->unit_kernel_multiplier = MP_UI_GetUnitKernelMultiplier();
    params->cpu_loopstep_mulitplier =
        MP_GetKernelLoopstepFactor("MP_calcPixelVeilingGlare") * MP_UI_GetSampleRate() * 17.5f;
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    const int reach = MP_GetKernelRadius("MP_calcPixelVeilingGlare", params.get());
    MP_CalcKernelLx(std::max(1, int(float(reach) * params->unit_kernel_multiplier)), params.get());
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelVeilingGlare, *params);
}
BENCHMARK(BM_VeilingGlare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace veiling_glare_bench
