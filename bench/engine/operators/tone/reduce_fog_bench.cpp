#include "core/params.h"
#include "operators/tone/reduce_fog.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace reduce_fog_bench {

// In place on a copy of the fixture at strength 0.6 and full size (the local contrast
// step then reaches 125 pixels); arg 0 writes the chain's result straight to the image,
// arg 1 ends with the composite's own mix (opacity 70 %).
void BM_ReduceFog(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelReduceFog");
    params->p[0][0] = 0.6f;
    params->p[1][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelReduceFog, *params);
}
BENCHMARK(BM_ReduceFog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace reduce_fog_bench
