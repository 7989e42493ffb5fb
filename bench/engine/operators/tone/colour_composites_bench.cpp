#include "core/params.h"
#include "operators/tone/colour_composites.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace colour_composites_bench {

// In place on a copy of the fixture at mid settings; arg 0 writes the chain's result
// straight to the image, arg 1 ends with the composite's own mix (opacity 70 %).
void runComposite(benchmark::State &state, qm_bench::OperatorEntry entry)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.4f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, entry, *params);
}

void BM_Polfilter(benchmark::State &state)
{
    runComposite(state, MP_calcPixelPolfilter);
}
BENCHMARK(BM_Polfilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pastell(benchmark::State &state)
{
    runComposite(state, MP_calcPixelPastell);
}
BENCHMARK(BM_Pastell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace colour_composites_bench
