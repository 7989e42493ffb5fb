#include "core/params.h"
#include "operators/tone/highlights.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace highlights_bench {

// Highlight recovery in place on the fixture at the catalogue defaults (strength and
// smoothing 0.5, contrast 1); arg 0 is the direct path, arg 1 the mix (opacity 70 %).
void BM_HighlightRecover(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 1.0f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelHighlightRecover, *params);
}
BENCHMARK(BM_HighlightRecover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Highlight protection in place, one pass (arg 0) and ten compounding passes (arg 1).
void BM_HighlightProtect(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = state.range(0) == 0 ? 0.0f : 1.0f;
    params->p[1][0] = 0.8f;
    params->p[2][0] = 0.5f;
    params->p[3][1] = 100.0f;
    qm_bench::runOperator(state, MP_calcPixelHighlightProtect, *params);
}
BENCHMARK(BM_HighlightProtect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace highlights_bench
