#include "core/params.h"
#include "operators/effects/focus.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace focus_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Weichzeichnung" 0.75,
// "Radius" 0.5, centre in the middle), the record completed as the kernel runner does at
// full size (loop-step divisor, unit multiplier, kernel rows of the reach); arg 0 the
// direct rows, arg 1 the mixing path (opacity 70 %). Timed against a one-thread copy of
// the fixture (counter x_copy).
void BM_Focus(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelFocus");
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[2][1] = 0.5f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelFocus");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelFocus, *params);
}
BENCHMARK(BM_Focus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace focus_bench
