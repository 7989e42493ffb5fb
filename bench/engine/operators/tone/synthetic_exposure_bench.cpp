/*
 * Times two exposure operators that write to a destination apart from their source. Both go
 * through one helper that takes the entry point and two slider values. No benchmark argument is
 * registered, so each operator has a single case.
 */
#include "core/params.h"
#include "operators/tone/synthetic_exposure.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace synthetic_exposure_bench {

// One run of an entry on the 24-megapixel fixture into a separate destination.
void runOnFixture(benchmark::State &state, qm_bench::OperatorEntry entry, float p0, float p1)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = p0;
    params->p[1][0] = p1;
    qm_bench::runOperator(state, entry, *params, qm_bench::Target::SeparateDestination);
}

void BM_SyntheticExposePicture(benchmark::State &state)
{
    // The helper writes row 1 for either entry, so this case passes 0 there.
    runOnFixture(state, MP_calcPixelSyntheticExposePicture, 0.8f, 0.0f);
}
BENCHMARK(BM_SyntheticExposePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReExposePicture(benchmark::State &state)
{
    runOnFixture(state, MP_calcPixelReExposePicture, 0.4f, 0.7f);
}
BENCHMARK(BM_ReExposePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace synthetic_exposure_bench
