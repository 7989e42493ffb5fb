/*
 * Times two tone operators, one driven by eight zone sliders and one by three values. Each case
 * builds its own record, because the row holding the opacity depends on how many slider rows come
 * before it.
 */
#include "core/params.h"
#include "operators/tone/tone_levels.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace tone_levels_bench {

// In place on the fixture; range(0) is the opacity: 100 measures the direct path, 50 the
// mixing path.
void BM_AdjustLuminance(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    // The zone values rise from row to row, from 0.09 up to 0.9.
    const float zones[8] = {0.09f, 0.2f, 0.33f, 0.47f, 0.6f, 0.7f, 0.8f, 0.9f};
    for (int k = 0; k < 8; ++k)
        params->p[k][0] = zones[k];
    params->p[8][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelAdjustLuminance, *params);
}
BENCHMARK(BM_AdjustLuminance)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_percentbwpoint(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.9f;
    // Three slider rows come first here, so the opacity is in row 3 rather than row 8.
    params->p[3][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelpercentbwpoint, *params);
}
BENCHMARK(BM_percentbwpoint)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace tone_levels_bench
