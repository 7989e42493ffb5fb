#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/effects/cubes.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace cubes_bench
{

// In place on a copy of the fixture at the catalogue defaults (size level 4, border 1:
// 20 x 20 cells), the curve rising with the brightness; arg 0 the plain worker, arg 1 the
// blend worker (opacity 70 %). Timed against a one-thread copy of the fixture (counter
// x_copy). The cells' averages and the stamping read the cube window about twice per
// pixel, then the final pass reads picture and layer.
void BM_Cubify(benchmark::State &state)
{
    if (!CTextureLoading::LoadCubesTexture({})) {
        state.SkipWithError("the cube picture is missing");
        return;
    }
    auto params = qm_bench::kernelParams("MP_calcPixelCubify");
    params->p[0][0] = 0.43f;
    params->p[1][0] = 0.0f;
    params->p[2][0] = 0.125f;
    for (int i = 0; i < 6; ++i) {
        params->p[3][2 * i] = 0.2f * float(i);
        params->p[3][2 * i + 1] = 0.2f * float(i);
    }
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelCubify, *params);
}
BENCHMARK(BM_Cubify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace cubes_bench
