#include "core/params.h"
#include "operators/styles/mandelbrot.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace mandelbrot_bench
{

// In place on a copy of the fixture with the engine's start-up settings (256 iterations,
// the whole set in view, one sample per pixel); arg 0 the direct rows, arg 1 the mixing
// path (opacity 70 %). Timed against a one-thread copy of the fixture (counter x_copy).
void BM_Mandelbrot(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    auto &p = params->p;
    p[0][0] = 0.0241f;
    p[2][0] = 0.25f;
    p[3][0] = 0.25f;
    p[4][0] = 0.5f;
    p[6][0] = p[6][1] = 0.5f;
    p[7][2] = 0.5f;
    p[7][3] = 0.7f;
    p[7][4] = 0.7f;
    p[8][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelMandelbrot, *params);
}
BENCHMARK(BM_Mandelbrot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace mandelbrot_bench
