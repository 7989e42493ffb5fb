#include "core/engine_init.h"
#include "core/params.h"
#include "operators/tone/exposure_value.h"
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

// In place on a copy of the fixture. Arg 0 brightens (no range scan), arg 1 darkens
// (with the single-threaded range scan of the float image).
void BM_ExposureValue(benchmark::State &state)
{
    startEngine();
    auto image = qm_bench::fixtureCopy();
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->p[0][0] = state.range(0) == 0 ? 0.6f : 0.4f;
    params->p[1][0] = 0.5f;
    params->p[2][1] = 100.0f;
    for (auto _ : state) {
        MP_calcPixelExposureValue(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, image.data(), image.data(), 6, 6,
                                  params.get());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}
BENCHMARK(BM_ExposureValue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
