#include "core/params.h"
#include "operators/tone/vignette_reduction.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace vignette_reduction_bench {

// In place on a copy of the fixture at the catalogue defaults (strength 50 %, six
// iterations of a blur of radius 779 on the 4000-pixel side): the blur carries the cost.
void BM_ReduceVignette(benchmark::State &state)
{
    auto params = std::make_unique<MP_Params>();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.251f;
    params->p[2][1] = 100.0f;
    qm_bench::runOperator(state, MP_calcPixelReduceVignette, *params);
}
BENCHMARK(BM_ReduceVignette)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace vignette_reduction_bench
