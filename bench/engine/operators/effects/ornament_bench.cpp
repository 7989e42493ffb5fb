#include "core/params.h"
#include "operators/effects/ornament.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace ornament_bench
{

// In place on a copy of the fixture at the catalogue defaults (30 rays of 13126 points,
// dots up to 20.6 pixels in radius), white; arg 0 the plain worker, arg 1 the blend
// worker (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).
// The drawing evaluates six sines per point and ray and raises eight mask pixels per dot
// pixel; the colouring reads picture and mask once.
void BM_Ornament(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelOrnament");
    const float sliders[7] = {0.5f, 0.4f, 0.35f, 0.75f, 0.5f, 0.5f, 0.5f};
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = sliders[row];
    for (int c = 2; c < 5; ++c)
        params->p[7][c] = 1.0f;
    params->p[8][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelOrnament, *params);
}
BENCHMARK(BM_Ornament)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every slider at its maximum (40 rays of 75001 points, dots up to 50 pixels in radius),
// the plain worker: the heaviest drawing the controls can ask for.
void BM_OrnamentMaxima(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelOrnament");
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = 1.0f;
    for (int c = 2; c < 5; ++c)
        params->p[7][c] = 1.0f;
    params->p[8][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelOrnament, *params);
}
BENCHMARK(BM_OrnamentMaxima)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace ornament_bench
