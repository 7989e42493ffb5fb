#include "core/params.h"
#include "operators/effects/polygon_mosaic.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace polygon_mosaic_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Feinheit" 0.505, relief
// 0.5, quadrilaterals, outlines 0.25, line colour 0.1), the record completed as the
// kernel runner does at full size; arg 0 the copy at the end, arg 1 the blend pass
// (opacity 70 %), arg 2 merging at "Auflösen" 0.1 (threshold 409). Timed against a
// one-thread copy of the fixture (counter x_copy).
void BM_Polygonize(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPolygonize");
    params->p[0][0] = 0.0f;
    params->p[1][0] = 0.505f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 1.0f;
    params->p[4][0] = 0.25f;
    params->p[5][0] = 0.0f;
    params->p[6][0] = state.range(0) == 2 ? 0.1f : 0.0f;
    for (int c = 2; c < 5; ++c)
        params->p[7][c] = 0.1f;
    params->p[8][1] = state.range(0) == 1 ? 70.0f : 100.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelPolygonize");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPolygonize, *params);
}
BENCHMARK(BM_Polygonize)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace polygon_mosaic_bench
