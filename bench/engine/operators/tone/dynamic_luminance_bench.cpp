#include "core/params.h"
#include "operators/tone/dynamic_luminance.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace dynamic_luminance_bench {

// In place on the fixture, brighter with some midtone compression; range(0) is the
// opacity: 100 works in the destination, 50 through the work image and the final mix.
template <qm_bench::OperatorEntry Entry> void BM_DynamicLuminance(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.3f;
    params->p[2][1] = float(state.range(0));
    qm_bench::runOperator(state, Entry, *params);
}
BENCHMARK_TEMPLATE(BM_DynamicLuminance, MP_calcPixelDynamicLuminance)
    ->Arg(100)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_DynamicLuminance, MP_calcPixelDoubleDynamicLuminance)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace dynamic_luminance_bench
