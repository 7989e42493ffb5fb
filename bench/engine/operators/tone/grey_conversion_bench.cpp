#include "core/params.h"
#include "operators/tone/grey_conversion.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace grey_conversion_bench {

// In place on a copy of the fixture, as the pipeline runs operators; arg 0 is the fast
// path, arg 1 the mixing path (opacity 70 %).
void runInPlace(benchmark::State &state, qm_bench::OperatorEntry entry, int layerRow, const float *sliders,
                int sliderCount)
{
    auto params = qm_bench::toneParams();
    for (int i = 0; i < sliderCount; ++i)
        params->p[i][0] = sliders[i];
    params->p[layerRow][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, entry, *params);
}

void BM_Greyscale(benchmark::State &state)
{
    const float sliders[6] = {0.3f, 0.5f, 0.6f, 0.5f, 0.4f, 0.5f};
    runInPlace(state, MP_calcPixelGreyscale, 6, sliders, 6);
}
BENCHMARK(BM_Greyscale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorFilter(benchmark::State &state)
{
    const float sliders[3] = {0.1f, 0.3f, 0.2f};
    runInPlace(state, MP_calcPixelColorFilter, 3, sliders, 3);
}
BENCHMARK(BM_ColorFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace grey_conversion_bench
