#include "core/params.h"
#include "operators/detail/sharpen.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace sharpen_bench {

// In place on a copy of the fixture at the catalogue defaults ("Stärke" 0.5, a mask that is
// 1 everywhere); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
void BM_Sharpen(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    qm_bench::setCurve(*params, 1, 1.0f, 0.0f);
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSharpen, *params);
}
BENCHMARK(BM_Sharpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pipeline's step after a tone mapper: strength 0.6, extremes at half weight.
void BM_SubSharpen(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.5f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSubSharpen, *params);
}
BENCHMARK(BM_SubSharpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace sharpen_bench
