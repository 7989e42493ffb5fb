#include "core/params.h"
#include "operators/detail/artefact_reduction.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace artefact_reduction_bench
{

// In place on a copy of the fixture. Arg 0: the catalogue defaults ("Korrektur" 0.3,
// "Streuung" 0.3: scales of radius 0, 1, 3 and 7; no dither). Arg 1: the widest spread
// (ten scales, up to 507 samples a pixel) with half the dither, through the mix (opacity
// 70 %). Timed against a one-thread copy of the fixture (counter x_copy).
void BM_RemoveArtifacts(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    const bool widest = state.range(0) != 0;
    params->p[0][0] = 0.3f;
    params->p[1][0] = widest ? 1.0f : 0.3f;
    params->p[2][0] = widest ? 0.5f : 0.0f;
    params->p[3][1] = widest ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelRemoveArtifacts, *params);
}
BENCHMARK(BM_RemoveArtifacts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace artefact_reduction_bench
