/*
 * Times a vignette and a centre light operator that have rows 2 and 3 in common. One helper fills
 * those shared rows, and each case then adds its own first two rows and the opacity.
 */
#include "core/params.h"
#include "operators/tone/vignette_center_light.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace vignette_center_light_bench {

// Leaves rows 0 and 1 and the opacity to the caller, which must set them before the run.
std::unique_ptr<MP_Params> radialParams()
{
    auto params = qm_bench::toneParams();
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.45f;
    params->p[3][1] = 0.55f;
    return params;
}

// Darkening with a coloured tint; range(0) is the opacity: 100 measures the fast rows,
// 70 the mixing path.
void BM_Vignette(benchmark::State &state)
{
    auto params = radialParams();
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.1f;
    params->p[4][2] = 1.0f;
    params->p[4][3] = 0.7f;
    params->p[4][4] = 0.4f;
    // Row 4 holds the tint in columns 2 to 4, so the opacity moves to row 5; BM_CenterLight has no
    // tint and uses row 4.
    params->p[5][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelVignette, *params);
}
BENCHMARK(BM_Vignette)->Arg(100)->Arg(70)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CenterLight(benchmark::State &state)
{
    auto params = radialParams();
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.4f;
    params->p[4][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelCenterLight, *params);
}
BENCHMARK(BM_CenterLight)->Arg(100)->Arg(70)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace vignette_center_light_bench
