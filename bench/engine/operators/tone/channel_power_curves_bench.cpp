#include "core/params.h"
#include "operators/tone/channel_power_curves.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace channel_power_curves_bench {

// In place on the fixture with the three channels bent apart; range(0) is the opacity:
// 100 measures the direct path, 50 the mixing path.
void runCurves(benchmark::State &state, qm_bench::OperatorEntry entry)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.45f;
    params->p[2][0] = 0.4f;
    params->p[3][1] = float(state.range(0));
    qm_bench::runOperator(state, entry, *params);
}

void BM_GammaColor(benchmark::State &state)
{
    runCurves(state, MP_calcPixelGammaColor);
}
BENCHMARK(BM_GammaColor)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorBalance(benchmark::State &state)
{
    runCurves(state, MP_calcPixelColorBalance);
}
BENCHMARK(BM_ColorBalance)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// Evaluated per pixel (powers and exponentials), no table.
void BM_SigmoidColor(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    for (int row = 0; row < 6; ++row)
        params->p[row][0] = 0.2f + 0.1f * float(row);
    params->p[6][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelSigmoidColor, *params);
}
BENCHMARK(BM_SigmoidColor)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace channel_power_curves_bench
