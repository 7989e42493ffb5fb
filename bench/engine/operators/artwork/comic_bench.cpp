#include "core/params.h"
#include "operators/artwork/comic.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace comic_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Radius" 0.5, a reach of
// 25 pixels at full size; "Linienstärke" 0.2, "Solarisierung" 0.15, "Abstufungen" 0.48,
// outline colour 0.01), the record completed as the kernel runner does at full size
// (kernel rows of the reach); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
// Timed against a one-thread copy of the fixture (counter x_copy).
void BM_ComicPaint(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelComicPaint");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.2f;
    params->p[2][0] = 0.15f;
    params->p[3][0] = 0.48f;
    for (int c = 2; c < 5; ++c)
        params->p[4][c] = 0.01f;
    params->p[5][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelComicPaint");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelComicPaint, *params);
}
BENCHMARK(BM_ComicPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace comic_bench
