#include "core/params.h"
#include "operators/tone/manual_white_balance.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace manual_white_balance_bench {

// In place on the fixture, a warm cast removed; range(0) is the opacity: 100 measures the
// direct path, 50 the mixing path.
void BM_Whitebalance(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][2] = 0.9f;
    params->p[0][3] = 0.75f;
    params->p[0][4] = 0.6f;
    params->p[1][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelWhitebalance, *params);
}
BENCHMARK(BM_Whitebalance)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace manual_white_balance_bench
