#include "core/params.h"
#include "operators/tone/weighed_bw_point.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace weighed_bw_point_bench {

// In place on a copy of the fixture; arg 0 stretches straight into the image, arg 1 mixes
// by opacity (70 %) through the integer blend.
void BM_WeighedBW(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.3f;
    params->p[1][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelWeighedBW, *params);
}
BENCHMARK(BM_WeighedBW)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HalfWeighedBW(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.3f;
    params->p[1][1] = 100.0f;
    qm_bench::runOperator(state, MP_calcPixelHalfWeighedBW, *params);
}
BENCHMARK(BM_HalfWeighedBW)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace weighed_bw_point_bench
