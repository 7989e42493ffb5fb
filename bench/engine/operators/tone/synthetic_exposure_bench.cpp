#include "core/engine_init.h"
#include "core/params.h"
#include "operators/tone/synthetic_exposure.h"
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

// One run of an entry on the 24-megapixel fixture into a separate destination.
void runOnFixture(benchmark::State &state, Entry entry, float p0, float p1)
{
    startEngine();
    auto source = qm_bench::fixtureCopy();
    std::vector<uint16_t> destination(source.size());
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    params->p[0][0] = p0;
    params->p[1][0] = p1;
    for (auto _ : state) {
        entry(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, source.data(), destination.data(), 6, 6, params.get());
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}

void BM_SyntheticExposePicture(benchmark::State &state)
{
    runOnFixture(state, MP_calcPixelSyntheticExposePicture, 0.8f, 0.0f);
}
BENCHMARK(BM_SyntheticExposePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReExposePicture(benchmark::State &state)
{
    runOnFixture(state, MP_calcPixelReExposePicture, 0.4f, 0.7f);
}
BENCHMARK(BM_ReExposePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
