#include "core/params.h"
#include "operators/effects/two_tone.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace two_tone_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Radius" 0.5, "Weißpunkt"
// 0.5, mask curve flat at 1), the record completed as the kernel runner does at full size
// (kernel rows of the reach); arg 0 the direct rows, arg 1 the mixing path (opacity
// 70 %). Timed against a one-thread copy of the fixture (counter x_copy).
void BM_TwoTone(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelQuillmere");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelQuillmere");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelQuillmere, *params);
}
BENCHMARK(BM_TwoTone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace two_tone_bench
