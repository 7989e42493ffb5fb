#include "core/params.h"
#include "operators/effects/tilt_filters.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace tilt_filters_bench
{

// In place on a copy of the fixture at the catalogue defaults, the record completed as the
// kernel runner does at full size; arg 0 the direct rows, arg 1 the mixing path (opacity
// 70 %). Timed against a one-thread copy of the fixture (counter x_copy).

void setLine(MP_Params &params, int row, float x1, float y1, float x2, float y2)
{
    params.p[row][0] = x1;
    params.p[row][1] = y1;
    params.p[row][2] = x2;
    params.p[row][3] = y2;
}

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// "Radius" 0.35, "Breite" 0.5, "Farbe" 0.5, the line from (0.1, 0.4) to (0.9, 0.6).
void BM_TiltShift(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelTiltShift");
    params->p[0][0] = 0.35f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    setLine(*params, 3, 0.1f, 0.4f, 0.9f, 0.6f);
    params->p[4][1] = opacityOf(state);
    qm_bench::setKernelRows(*params, "MP_calcPixelTiltShift");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelTiltShift, *params);
}
BENCHMARK(BM_TiltShift)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Breite" 0.5, "Intensität" 0.5, the line from (0.1, 0.4) to (0.9, 0.6), tint (0.9, 0.8,
// 0.45).
void BM_TiltColor(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelTiltColor");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    setLine(*params, 2, 0.1f, 0.4f, 0.9f, 0.6f);
    params->p[3][2] = 0.9f;
    params->p[3][3] = 0.8f;
    params->p[3][4] = 0.45f;
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelTiltColor, *params);
}
BENCHMARK(BM_TiltColor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Helligkeit" 0.25, "Weichheit" 0.5, the line from (0.1, 1) to (0.9, 1).
void BM_TiltGamma(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelTiltGamma");
    params->p[0][0] = 0.25f;
    params->p[1][0] = 0.5f;
    setLine(*params, 2, 0.1f, 1.0f, 0.9f, 1.0f);
    params->p[3][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelTiltGamma, *params);
}
BENCHMARK(BM_TiltGamma)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace tilt_filters_bench
