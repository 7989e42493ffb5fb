#include "core/params.h"
#include "operators/tone/luminance_contrast.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace luminance_contrast_bench {

// In place on the fixture at the default sliders (kernel of a quarter of the longer
// side, three blur passes) and a rising mask curve; arg 0 is the fast path, arg 1 the
// mixing path (opacity 70 %).
void BM_LuminanceContrast(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    qm_bench::setCurve(*params, 3, 0.5f, 0.1f);
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelLuminanceContrast, *params);
}
BENCHMARK(BM_LuminanceContrast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace luminance_contrast_bench
