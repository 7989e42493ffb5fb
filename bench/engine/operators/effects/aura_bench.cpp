#include "core/params.h"
#include "operators/effects/aura.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace aura_bench {

int32_t auraOfFourPasses(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBpp,
                         int32_t destinationBpp, MP_Params *params)
{
    return MP_calcPixelGaussAura(4, width, height, source, destination, sourceBpp, destinationBpp, params);
}

// In place on a copy of the fixture at the catalogue defaults (Radius 0.2, "Intensität"
// 0.5, "Abdunkeln" 0), with the dispatcher's four box passes and the final stretch; arg 0
// the direct rows, arg 1 the mixing path (opacity 70 %).
void BM_GaussAura(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.2f;
    params->p[1][0] = 0.5f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, auraOfFourPasses, *params);
}
BENCHMARK(BM_GaussAura)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace aura_bench
