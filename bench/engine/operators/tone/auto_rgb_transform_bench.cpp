#include "core/params.h"
#include "operators/tone/auto_rgb_transform.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace auto_rgb_transform_bench {

// In place on a copy of the fixture, target brightness 0.5; the arg is "Iterationen" in
// percent: 0 runs 5 steps, 100 runs 11.
void BM_AutoRGBTransform(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = float(state.range(0)) * 0.01f;
    params->p[2][1] = 100.0f;
    qm_bench::runOperator(state, MP_calcPixelAutoRGBTransform, *params);
}
BENCHMARK(BM_AutoRGBTransform)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace auto_rgb_transform_bench
