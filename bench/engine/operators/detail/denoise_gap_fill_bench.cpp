#include "core/params.h"
#include "operators/detail/denoise_gap_fill.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace denoise_gap_fill_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Grenzwert" 0.25, three
// rounds, no smoothing, the curve at 1); arg 0 the direct copy at the end, arg 1 the mix
// (opacity 70 %) with smoothing 0.5, which also forms the block sums.
void BM_DeNoiseGapfill(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.25f;
    params->p[1][0] = 0.30f;
    params->p[2][0] = state.range(0) == 1 ? 0.5f : 0.0f;
    qm_bench::setCurve(*params, 3, 1.0f, 0.0f);
    params->p[4][1] = state.range(0) == 1 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseGapfill, *params);
}
BENCHMARK(BM_DeNoiseGapfill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace denoise_gap_fill_bench
