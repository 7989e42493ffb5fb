#include "core/params.h"
#include "operators/tone/color_intensity.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// In place on a copy of the fixture with a rising mask curve; arg 0 is the fast path,
// arg 1 the mixing path (opacity 70 %).
void runInPlace(benchmark::State &state, qm_bench::OperatorEntry entry, float strength)
{
    auto params = std::make_unique<MP_Params>();
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    params->p[0][0] = strength;
    for (int i = 0; i < 6; ++i) {
        params->p[1][2 * i] = 0.2f * float(i);
        params->p[1][2 * i + 1] = 0.5f + 0.1f * float(i);
    }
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

} // namespace
