// The pictures drawn from a 24-megapixel result: the histogram dock's picture (the
// default dock size and a 1000-pixel-wide one), the focus-peaking overlay and the
// focus-peaking contrast histogram.

#include "support/fixture.h"
#include "support/operator_bench.h"
#include "views/focus_peaking.h"
#include "views/histogram_rendering.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace histogram_rendering_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

// Arguments: picture width and height; luminance curve only, as the dock shows it.
void BM_RenderHistogram(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::vector<uint32_t> dst(size_t(width) * size_t(height));
    for (auto _ : state) {
        MP_UI_RenderHistogram(src.data(), dst.data(), width, W, H, width, height, 1, 0, 0, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_RenderHistogram)->Args({308, 195})->Args({1000, 750})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FocusPeakingOverlay(benchmark::State &state)
{
    qm_bench::startEngine();
    auto image = qm_bench::fixtureCopy();
    for (auto _ : state) {
        MP_UI_CalcFocusPeakingOverlay(W, H, image.data(), 0, 0, 255, 6000);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_FocusPeakingOverlay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFocusPeakingHistogram(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint32_t> dst(size_t(308) * 195);
    for (auto _ : state) {
        MP_UI_RenderFocusPeakingHistogram(dst.data(), 308, 195, 308, src.data(), W, H, 0, 0, 255, 20000);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_RenderFocusPeakingHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace histogram_rendering_bench
