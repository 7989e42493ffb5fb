#include "core/params.h"
#include "operators/artwork/region_painting.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace region_painting_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Pinsel" 0.5, paths of
// up to 436 pixels; "Schärfe" 0.5), the record completed as the kernel runner does at
// full size; arg 0 the direct rows, arg 1 the mixing path (opacity 70 %). Timed against a
// one-thread copy of the fixture (counter x_copy).
void BM_Painting(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPainting");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPainting, *params);
}
BENCHMARK(BM_Painting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baroque painting at its catalogue defaults ("Relief" 0.2, a wax relief of reach 10;
// "Pinsel" 0.5; "Schärfe" 0.3, 2359 grey levels; light at (0.2, 0.2)).
void BM_Oelbild(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelOelbild");
    params->p[0][0] = 0.2f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.3f;
    params->p[3][0] = 0.2f;
    params->p[3][1] = 0.2f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelOelbild");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelOelbild, *params);
}
BENCHMARK(BM_Oelbild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace region_painting_bench
