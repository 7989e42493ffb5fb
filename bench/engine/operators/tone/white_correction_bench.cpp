#include "core/params.h"
#include "operators/tone/white_correction.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace white_correction_bench {

// In place on a copy of the fixture with all four steps running; arg 0 writes the chain's
// result straight to the image, arg 1 ends with the composite's own mix (opacity 70 %).
void BM_BWcorrection(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    const float sliders[8] = {0.7f, 0.4f, 0.5f, 0.6f, 0.3f, 0.5f, 0.6f, 0.4f};
    for (int row = 0; row < 8; ++row)
        params->p[row][0] = sliders[row];
    params->p[8][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelBWcorrection, *params);
}
BENCHMARK(BM_BWcorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace white_correction_bench
