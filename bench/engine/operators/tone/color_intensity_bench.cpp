#include "core/params.h"
#include "operators/tone/color_intensity.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace color_intensity_bench {

// In place on a copy of the fixture with a rising mask curve; arg 0 is the fast path,
// arg 1 the mixing path (opacity 70 %).
void runInPlace(benchmark::State &state, qm_bench::OperatorEntry entry, float strength)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = strength;
    qm_bench::setCurve(*params, 1, 0.5f, 0.1f);
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, entry, *params);
}

void BM_ColorIntensity(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelColorIntensity, 0.7f);
}
BENCHMARK(BM_ColorIntensity)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorVibrance(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelColorVibrance, 0.7f);
}
BENCHMARK(BM_ColorVibrance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmartColorVibrance(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelSmartColorVibrance, 0.7f);
}
BENCHMARK(BM_SmartColorVibrance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace color_intensity_bench
