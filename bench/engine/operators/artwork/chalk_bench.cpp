#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/artwork/chalk.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace chalk_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Typ" 0, "Details" 0.75,
// "Feinheit" 0.50, "Bleichen" 1.00, "Blenden" 0, board (0.05, 0.25, 0.2)) with the
// program's papers, full size: stamps of up to 0.75 x 2 % of the long side. No peer draws
// chalk: x_copy is the fastest run over a one-thread copy of the fixture timed in the
// same run.
void BM_ChalkPaint(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelChalkPaint");
    if (CTextureLoading::LoadChalkTextures({}) != MP_CHALK_TEXTURE_COUNT) {
        state.SkipWithError("the chalk papers are missing");
        return;
    }
    params->p[0][0] = 0.0f;
    params->p[1][0] = 0.75f;
    params->p[2][0] = 0.50f;
    params->p[3][0] = 1.00f;
    params->p[4][0] = 0.0f;
    params->p[5][2] = 0.05f;
    params->p[5][3] = 0.25f;
    params->p[5][4] = 0.2f;
    params->p[6][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelChalkPaint, *params);
}
BENCHMARK(BM_ChalkPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace chalk_bench
