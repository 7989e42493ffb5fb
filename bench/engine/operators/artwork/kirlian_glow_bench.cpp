#include "core/params.h"
#include "operators/artwork/kirlian_glow.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace kirlian_glow_bench
{

// In place on a copy of the fixture at the catalogue defaults (straight streaks from the
// smoothed picture, white tint), the record completed as the kernel runner does at full
// size; arg 1 with "Unruhe" 0.5 and "Kohäsion" 0.8, which bend every streak. Timed
// against a one-thread copy of the fixture (counter x_copy).
void BM_KirlianGlow(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelKirlian");
    const float sliders[7] = {0.40f, 0.50f, 0.35f, 1.00f, 1.00f, 0.50f, 0.00f};
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = sliders[row];
    if (state.range(0) == 1) {
        params->p[5][0] = 0.8f;
        params->p[6][0] = 0.5f;
    }
    params->p[7][2] = params->p[7][3] = params->p[7][4] = 1.0f;
    params->p[8][1] = 100.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelKirlian");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelKirlian, *params);
}
BENCHMARK(BM_KirlianGlow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace kirlian_glow_bench
