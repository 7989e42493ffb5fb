#include "core/params.h"
#include "operators/detail/chroma_balance.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace chroma_balance_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Stärke" 0.5, ten rounds, a
// full masking curve); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
void BM_BalanceChroma(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.49f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelBalanceChroma, *params);
}
BENCHMARK(BM_BalanceChroma)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace chroma_balance_bench
