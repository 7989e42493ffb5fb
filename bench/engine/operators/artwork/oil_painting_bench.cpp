#include "core/params.h"
#include "operators/artwork/oil_painting.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace oil_painting_bench
{

// In place on a copy of the fixture at the catalogue default ("Radius" 0.25, a reach of
// 125 pixels thinned by the engine's loop step), the record completed as the kernel
// runner does at full size; arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
// Timed against a one-thread copy of the fixture (counter x_copy).
void BM_OilPainting(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelOilpaint");
    params->p[0][0] = 0.25f;
    params->p[1][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelOilpaint");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelOilpaint, *params);
}
BENCHMARK(BM_OilPainting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace oil_painting_bench
