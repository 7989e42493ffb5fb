#include "core/params.h"
#include "operators/tone/colour_key.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace colour_key_bench {

// In place on the fixture with the catalogue's key colour and a diagonal grey curve;
// range(0) is the opacity: 100 measures the direct path, 50 the mixing path.
void runKey(benchmark::State &state, qm_bench::OperatorEntry entry)
{
    auto params = qm_bench::toneParams();
    qm_bench::setCurve(*params, 0, 0.0f, 0.2f);
    params->p[1][2] = 0.43f;
    params->p[1][3] = 0.2f;
    params->p[1][4] = 0.2f;
    params->p[2][1] = float(state.range(0));
    qm_bench::runOperator(state, entry, *params);
}

void BM_SinCity(benchmark::State &state)
{
    runKey(state, MP_calcPixelSinCity);
}
BENCHMARK(BM_SinCity)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InvSinCity(benchmark::State &state)
{
    runKey(state, MP_calcPixelInvSinCity);
}
BENCHMARK(BM_InvSinCity)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace colour_key_bench
