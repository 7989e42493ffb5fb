#include "core/params.h"
#include "operators/detail/camera_shake.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace camera_shake_bench
{

// In place on a copy of the fixture at the catalogue defaults at full size: the scales of
// radii 25, 12, 6, 3 and 1, about a tenth of each kernel's cells kept; arg 0 the direct
// path, arg 1 with the final mix (opacity 70 %).
void BM_KernelSharpen(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    const float defaults[7] = {0.5f, 0.0f, 0.5f, 0.499f, 0.4975f, 0.75f, 0.5f};
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = defaults[row];
    params->p[7][1] = state.range(0) == 1 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelKernelSharpen, *params);
}
BENCHMARK(BM_KernelSharpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace camera_shake_bench
