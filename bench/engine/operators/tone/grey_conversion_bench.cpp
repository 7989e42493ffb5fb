#include "core/engine_init.h"
#include "core/params.h"
#include "operators/tone/grey_conversion.h"
#include "support/fixture.h"

#include <QThread>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{

void startEngine()
{
    static const bool started = [] {
        MP_UI_Init("", QThread::idealThreadCount(), 1920, 1080);
        return true;
    }();
    (void)started;
}

using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

// In place on a copy of the fixture, as the pipeline runs operators; arg 0 is the fast
// path, arg 1 the mixing path (opacity 70 %).
void runInPlace(benchmark::State &state, Entry entry, int layerRow, const float *sliders, int sliderCount)
{
    startEngine();
    auto image = qm_bench::fixtureCopy();
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    for (int i = 0; i < sliderCount; ++i)
        params->p[i][0] = sliders[i];
    params->p[layerRow][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    for (auto _ : state) {
        entry(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, image.data(), image.data(), 6, 6, params.get());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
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

} // namespace
