#include "core/params.h"
#include "operators/effects/rotate_zoom.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace rotate_zoom_bench
{

// In place on a copy of the fixture; arg 0 the plain worker, arg 1 the blend worker
// (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// Five degrees to the left, zoomed by a tenth: black corners and every sample off the
// pixel grid.
void BM_Horizon(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelHorizon");
    params->p[0][0] = 0.25f;
    params->p[1][0] = 0.1f;
    params->p[2][0] = 0.5f;
    params->p[2][1] = 0.5f;
    params->p[3][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelHorizon, *params);
}
BENCHMARK(BM_Horizon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Thirty degrees with a twist.
void BM_Rotate(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelRotate");
    params->p[0][0] = 0.5f + 30.0f / 360.0f;
    params->p[1][0] = 0.45f;
    params->p[2][0] = 0.0f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelRotate, *params);
}
BENCHMARK(BM_Rotate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue defaults: a disc of half the shorter side twisted.
void BM_Twirl(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelTwirl");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.55f;
    params->p[2][0] = 0.0f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    params->p[4][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelTwirl, *params);
}
BENCHMARK(BM_Twirl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue defaults: shrunk to 95 % inside a black frame.
void BM_AddFrame(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelAddFrame");
    params->p[0][0] = 0.9f;
    params->p[1][0] = 0.5f;
    params->p[1][1] = 0.5f;
    params->p[2][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAddFrame, *params);
}
BENCHMARK(BM_AddFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace rotate_zoom_bench
