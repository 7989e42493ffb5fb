#include "core/params.h"
#include "operators/effects/chromatic_aberration.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace chromatic_aberration_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Radius" 0.4, "Schärfe"
// 0.5) with unit multiplier 0.5 (reach 6, every row and column walked) and the kernel
// rows the kernel runner sets; arg 0 the direct rows, arg 1 the mixing path (opacity 70 %).
void BM_ChromaticAberration(benchmark::State &state)
{
    auto params = qm_bench::fixedQualityParams(0.5f);
    params->p[0][0] = 0.4f;
    params->p[1][0] = 0.5f;
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelChromaticAberration");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelChromaticAberration, *params);
}
BENCHMARK(BM_ChromaticAberration)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace chromatic_aberration_bench
