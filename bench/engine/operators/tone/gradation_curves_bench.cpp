/*
 * Times four curve operators on the shared fixture, two taking one curve and two taking three.
 * Each case hands its entry point and curve count to one helper, which fills a fresh parameter
 * record, picks the opacity from the benchmark argument and passes the record to the shared
 * runner.
 */
#include "core/params.h"
#include "operators/tone/gradation_curves.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace gradation_curves_bench {

// In place on a copy of the fixture with a lifting curve; arg 0 is the fast path, arg 1
// the mixing path (opacity 70 %).
void runCurves(benchmark::State &state, qm_bench::OperatorEntry entry, int curves)
{
    auto params = qm_bench::toneParams();
    // Each row gets a slightly different curve: the third argument is 0.00, 0.02 and 0.04 for rows
    // 0, 1 and 2.
    for (int row = 0; row < curves; ++row)
        qm_bench::setCurve(*params, row, 0.02f * float(row), 0.19f);
    // The opacity sits in the row after the curves: row 1 for one curve, row 3 for three. Another
    // curve count would need its own case here.
    params->p[curves == 1 ? 1 : 3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, entry, *params);
}

void BM_GradationLagrange(benchmark::State &state)
{
    runCurves(state, MP_calcPixelGradationLagrange, 1);
}
BENCHMARK(BM_GradationLagrange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogGradationLagrange(benchmark::State &state)
{
    runCurves(state, MP_calcPixelLogGradationLagrange, 1);
}
BENCHMARK(BM_LogGradationLagrange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorGradation(benchmark::State &state)
{
    runCurves(state, MP_calcPixelColorGradation, 3);
}
BENCHMARK(BM_ColorGradation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogColorGradation(benchmark::State &state)
{
    runCurves(state, MP_calcPixelLogColorGradation, 3);
}
BENCHMARK(BM_LogColorGradation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace gradation_curves_bench
