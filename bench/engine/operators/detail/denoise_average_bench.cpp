#include "core/params.h"
#include "operators/detail/denoise_average.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace denoise_average_bench {

// In place on a copy of the fixture at the catalogue default; arg 0 is the fast path,
// arg 1 the mixing path (opacity 70 %).
void BM_DeNoiseAverage(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.1f;
    qm_bench::setCurve(*params, 1, 1.0f, 0.0f);
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelDeNoiseAverage, *params);
}
BENCHMARK(BM_DeNoiseAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pipeline's sub-step variant at a middle share and balance.
void BM_SubDeNoiseAverage(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    qm_bench::runOperator(state, MP_calcPixelSubDeNoiseAverage, *params);
}
BENCHMARK(BM_SubDeNoiseAverage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace denoise_average_bench
