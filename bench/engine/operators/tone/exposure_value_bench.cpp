#include "core/params.h"
#include "operators/tone/exposure_value.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace exposure_value_bench {

// In place on a copy of the fixture. Arg 0 brightens (no range scan), arg 1 darkens
// (with the single-threaded range scan of the float image).
void BM_ExposureValue(benchmark::State &state)
{
    auto params = std::make_unique<MP_Params>();
    params->p[0][0] = state.range(0) == 0 ? 0.6f : 0.4f;
    params->p[1][0] = 0.5f;
    params->p[2][1] = 100.0f;
    qm_bench::runOperator(state, MP_calcPixelExposureValue, *params);
}
BENCHMARK(BM_ExposureValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace exposure_value_bench
