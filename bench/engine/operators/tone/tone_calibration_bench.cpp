#include "core/params.h"
#include "operators/tone/tone_calibration.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace tone_calibration_bench {

// In place on a copy of the fixture, each curve moved, picked colour (0.6, 0.5, 0.4); arg
// 0 writes the chain's result straight to the image, arg 1 draws the curves and ends with
// the composite's own mix (opacity 70 %).
void BM_ToneCalibrate(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    const float sliders[5] = {0.6f, 0.45f, 0.55f, 0.7f, 0.5f};
    for (int row = 0; row < 5; ++row)
        params->p[row][0] = sliders[row];
    params->p[5][0] = state.range(0) == 0 ? 0.0f : 1.0f;
    params->p[6][2] = 0.6f;
    params->p[6][3] = 0.5f;
    params->p[6][4] = 0.4f;
    params->p[7][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelToneCalibrate, *params);
}
BENCHMARK(BM_ToneCalibrate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace tone_calibration_bench
