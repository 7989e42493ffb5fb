/*
 * Times two HSL operators that share their first three slider values but differ in the rows that
 * follow. A common helper builds the record and sets the opacity, then each case adds its own
 * remaining rows before the run.
 */
#include "core/params.h"
#include "operators/tone/hsv_adjust.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace hsv_adjust_bench {

// range(0) is the opacity: 100 measures the fast rows, 70 the mixing path.
std::unique_ptr<MP_Params> shiftParams(int layerRow, float opacity)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.7f;
    params->p[2][0] = 0.45f;
    // The caller names the row because the layouts differ: BM_HSL has its curve in row 3 and the
    // opacity in row 4, while BM_AdjustHSL fills rows 3 and 4 and has it in row 5.
    params->p[layerRow][1] = opacity;
    return params;
}

void BM_HSL(benchmark::State &state)
{
    auto params = shiftParams(4, float(state.range(0)));
    qm_bench::setCurve(*params, 3, 0.5f, 0.1f);
    qm_bench::runOperator(state, MP_calcPixelHSL, *params);
}
BENCHMARK(BM_HSL)->Arg(100)->Arg(70)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AdjustHSL(benchmark::State &state)
{
    auto params = shiftParams(5, float(state.range(0)));
    params->p[3][0] = 0.3f;
    params->p[4][2] = 0.9f;
    params->p[4][3] = 0.5f;
    params->p[4][4] = 0.2f;
    qm_bench::runOperator(state, MP_calcPixelAdjustHSL, *params);
}
BENCHMARK(BM_AdjustHSL)->Arg(100)->Arg(70)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace hsv_adjust_bench
