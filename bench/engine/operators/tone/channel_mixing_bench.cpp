#include "core/params.h"
#include "operators/tone/channel_mixing.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace channel_mixing_bench {

// In place on the fixture; range(0) is the opacity: 100 measures the direct path, 50 the
// mixing path.
void BM_Negative(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelNegative, *params);
}
BENCHMARK(BM_Negative)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorExchange(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.2f;
    params->p[2][0] = 0.6f;
    params->p[3][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelColorExchange, *params);
}
BENCHMARK(BM_ColorExchange)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace channel_mixing_bench
