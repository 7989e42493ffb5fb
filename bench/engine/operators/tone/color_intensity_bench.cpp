#include "core/engine_init.h"
#include "core/params.h"
#include "operators/tone/color_intensity.h"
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

// In place on a copy of the fixture with a rising mask curve; arg 0 is the fast path,
// arg 1 the mixing path (opacity 70 %).
void runInPlace(benchmark::State &state, Entry entry, float strength)
{
    startEngine();
    auto image = qm_bench::fixtureCopy();
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    params->p[0][0] = strength;
    for (int i = 0; i < 6; ++i) {
        params->p[1][2 * i] = 0.2f * float(i);
        params->p[1][2 * i + 1] = 0.5f + 0.1f * float(i);
    }
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    for (auto _ : state) {
        entry(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, image.data(), image.data(), 6, 6, params.get());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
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
