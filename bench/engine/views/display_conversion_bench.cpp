// Turning a 24-megapixel result into what the central view shows: the full-size picture
// that the view is handed, and the scaled preview of the whole result for a 1600 x 1000
// view, on the workers and on the calling thread.

#include "core/engine_state.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "views/display_conversion.h"
#include "views/preview_rendering.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace display_conversion_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

void BM_ConvertRGB48ToARGB32(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint32_t> dst(size_t(W) * H);
    for (auto _ : state) {
        MP_UI_ConvertRGB48ToARGB32(W, H, src.data(), dst.data());
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_ConvertRGB48ToARGB32)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: 1 on the workers, 0 on the calling thread. The display gamma is on; its
// table is built once, on the first run.
void BM_RenderPreviewToView(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint32_t> dst(size_t(kViewWidth) * kViewHeight);
    const auto render = state.range(0) ? MP_MT_RenderPreviewARGB32 : MP_UI_RenderPreviewARGB32;
    for (auto _ : state) {
        render(kViewWidth, kViewHeight, kViewWidth, W, H, 0, 0, W, H, src.data(), dst.data(), 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kViewWidth) * kViewHeight);
}
BENCHMARK(BM_RenderPreviewToView)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace display_conversion_bench
