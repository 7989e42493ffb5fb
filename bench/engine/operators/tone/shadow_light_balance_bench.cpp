#include "core/params.h"
#include "operators/tone/shadow_light_balance.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace shadow_light_balance_bench {

// In place on a copy of the fixture at the default amounts; the statistics run on the
// calling thread over every fourth row and column. Arg 0 is the table path, arg 1 the
// mixing path (opacity 70 %).
void BM_BalanceShadowLight(benchmark::State &state)
{
    auto params = std::make_unique<MP_Params>();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelBalanceShadowLight, *params);
}
BENCHMARK(BM_BalanceShadowLight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BalanceRGBShadowLight(benchmark::State &state)
{
    auto params = std::make_unique<MP_Params>();
    for (int row = 0; row < 6; ++row)
        params->p[row][0] = 0.5f;
    params->p[6][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelBalanceRGBShadowLight, *params);
}
BENCHMARK(BM_BalanceRGBShadowLight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace shadow_light_balance_bench
