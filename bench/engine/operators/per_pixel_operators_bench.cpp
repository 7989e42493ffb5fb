// Every per-pixel operator on the 24-megapixel fixture, in place as the pipeline runs
// them, on its direct path and on its mixing path (opacity 60 %), beside a one-thread
// memcpy of the same image. The machine may be shared with other work, so each case
// measures the memcpy right before its own iterations and reports the ratio of the two
// (x_memcpy, from the fastest run of each) besides its time: ratios of one run compare,
// absolute times of different runs do not.

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "operators/tone/color_harmonic.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "tests/support/per_pixel_cases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace per_pixel_operators_bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The fastest of a few one-thread copies of the fixture into a buffer already faulted in.
double memcpyMilliseconds()
{
    const auto &src = qm_bench::fixtureRGB16();
    static std::vector<uint16_t> dst(src.size(), 1);
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(dst.data());
        best = std::min(best, millisecondsSince(start));
    }
    return best;
}

void BM_Memcpy24MP(benchmark::State &state)
{
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size(), 1);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * 2));
}
BENCHMARK(BM_Memcpy24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadColourSample()
{
    static const bool loaded = [] {
        MP_UI_AllocTexture(MP_COLOR_SCHEME_FIRST_SLOT, 50, 50, 6, 1);
        if (uint8_t *data = MP_UI_GetTextureData(MP_COLOR_SCHEME_FIRST_SLOT))
            qm_per_pixel::sampleColours(reinterpret_cast<uint16_t *>(data));
        return true;
    }();
    (void)loaded;
}

void runCase(benchmark::State &state, const qm_per_pixel::Case &c, qm_per_pixel::Path path)
{
    qm_bench::startEngine();
    loadColourSample();
    const int width = qm_bench::kFixtureWidth, height = qm_bench::kFixtureHeight;
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    std::vector<uint16_t> current;
    if (c.readsDestination)
        current = qm_bench::fixtureCopy();
    auto settings = std::make_unique<MP_Params>();
    qm_per_pixel::fillRecord(*settings, c, path);
    auto params = std::make_unique<MP_Params>();
    double copy = memcpyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        *params = *settings;
        const Clock::time_point start = Clock::now();
        MP_CalcPixelByName(c.name, width, height, image.data(), c.readsDestination ? current.data() : image.data(),
                           6, 6, params.get(), -1, 0.0f, 1.0f);
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        best = std::min(best, elapsed);
        benchmark::ClobberMemory();
    }
    // The copy again after the case: the fastest of both measures the machine at its
    // least loaded around the case.
    copy = std::min(copy, memcpyMilliseconds());
    state.counters["memcpy_ms"] = copy;
    state.counters["best_ms"] = best;
    state.counters["x_memcpy"] = best / copy;
    qm_bench::setFixturePixelsProcessed(state);
}

const bool registered = [] {
    for (const qm_per_pixel::Case &c : qm_per_pixel::cases()) {
        for (const qm_per_pixel::Path path : {qm_per_pixel::Path::Direct, qm_per_pixel::Path::Opacity}) {
            if (c.layerRow < 0 && path != qm_per_pixel::Path::Direct)
                continue;
            const std::string name = std::string("BM_PerPixel/") + (c.name + std::strlen("MP_calcPixel")) + "/" +
                                     qm_per_pixel::resultKey(c, path);
            benchmark::RegisterBenchmark(name.c_str(), [&c, path](benchmark::State &state) { runCase(state, c, path); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(0.5);
        }
    }
    return true;
}();

} // namespace per_pixel_operators_bench
