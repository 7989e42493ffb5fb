#include "core/params.h"
#include "operators/tone/sepia_tint.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace sepia_tint_bench {

// In place on the fixture with the catalogue's tone colour under a falling mask;
// range(0) is the opacity: 100 measures the direct path, 50 the mixing path.
void BM_Sepia(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    qm_bench::setCurve(*params, 0, 1.0f, -0.15f);
    params->p[1][2] = 0.9f;
    params->p[1][3] = 0.8f;
    params->p[1][4] = 0.6f;
    params->p[2][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelSepia, *params);
}
BENCHMARK(BM_Sepia)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace sepia_tint_bench
