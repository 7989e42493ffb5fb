#include "core/params.h"
#include "operators/tone/light_shadow.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace light_shadow_bench {

// In place on a copy of the fixture with both clips and both curves at work; arg 0 is the
// fast path, arg 1 the mixing path (opacity 70 %).
void BM_LightShadow(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.9f;
    params->p[1][0] = 0.05f;
    params->p[2][0] = 0.3f;
    params->p[3][0] = 0.7f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelLightShadow, *params);
}
BENCHMARK(BM_LightShadow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorLightShadow(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.8f;
    params->p[1][0] = 0.3f;
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelColorLightShadow, *params);
}
BENCHMARK(BM_ColorLightShadow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace light_shadow_bench
