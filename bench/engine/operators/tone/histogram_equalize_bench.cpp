#include "core/params.h"
#include "operators/tone/histogram_equalize.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace histogram_equalize_bench {

// In place on the fixture at full strength (the sampled histogram and the curve run).
void BM_HistogramEqualize(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 1.0f;
    params->p[1][1] = 100.0f;
    qm_bench::runOperator(state, MP_calcPixelHistogramEqualize, *params);
}
BENCHMARK(BM_HistogramEqualize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace histogram_equalize_bench
