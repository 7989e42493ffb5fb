#include "core/params.h"
#include "operators/detail/soft_contrast.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace soft_contrast_bench {

// In place on a copy of the fixture at the catalogue defaults; arg 0 is the fast path,
// arg 1 the mixing path (opacity 70 %).
void BM_SoftContrast(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.375f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelSoftContrast, *params);
}
BENCHMARK(BM_SoftContrast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same for soft detail at its catalogue defaults ("Glättung" 0.4, "Details" 0.75).
void BM_SoftDetail(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.4f;
    params->p[1][0] = 0.75f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelSoftDetail, *params);
}
BENCHMARK(BM_SoftDetail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace soft_contrast_bench
