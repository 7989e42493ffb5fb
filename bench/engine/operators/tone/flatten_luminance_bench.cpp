#include "core/params.h"
#include "operators/tone/flatten_luminance.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace flatten_luminance_bench {

// In place on a copy of the fixture at mid settings with a mid-grey base colour; arg 0
// writes the chain's result straight to the image, arg 1 ends with the composite's own
// mix (opacity 70 %).
void BM_FlattenLuminance(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.7f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.4f;
    params->p[3][2] = params->p[3][3] = params->p[3][4] = 0.5f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelFlattenLuminance, *params);
}
BENCHMARK(BM_FlattenLuminance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace flatten_luminance_bench
