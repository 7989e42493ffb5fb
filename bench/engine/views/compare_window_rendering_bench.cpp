// The compare window's view picture at 1600 x 1000 from a 24-megapixel processed image
// and its 6-megapixel original (half the size each way), at one view pixel per image
// pixel around the middle: split with nearest sampling (what the window draws on every
// mouse move while panning), side by side, and split with bilinear sampling.

#include "support/fixture.h"
#include "support/operator_bench.h"
#include "views/compare_window_rendering.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace compare_window_rendering_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

// Every other pixel of every other row of the fixture.
const std::vector<uint16_t> &halfFixture()
{
    static const std::vector<uint16_t> half = [] {
        const auto &full = qm_bench::fixtureRGB16();
        std::vector<uint16_t> out(size_t(W / 2) * size_t(H / 2) * 3);
        for (int y = 0; y < H / 2; ++y)
            for (int x = 0; x < W / 2; ++x)
                for (int c = 0; c < 3; ++c)
                    out[(size_t(y) * (W / 2) + size_t(x)) * 3 + size_t(c)] =
                        full[(size_t(2 * y) * W + size_t(2 * x)) * 3 + size_t(c)];
        return out;
    }();
    return half;
}

// Arguments: display mode (1 split, 3 side by side) and sampling (0 nearest, 1 bilinear).
void BM_CompareWindowView(benchmark::State &state)
{
    qm_bench::startEngine();
    const int mode = int(state.range(0));
    std::vector<uint32_t> dst(size_t(kViewWidth) * kViewHeight);
    SSRCompareData record;
    record.m_pOriginal = halfFixture().data();
    record.m_iOriginalWidth = W / 2;
    record.m_iOriginalHeight = H / 2;
    record.m_pProcessed = qm_bench::fixtureRGB16().data();
    record.m_iProcessedWidth = W;
    record.m_iProcessedHeight = H;
    record.m_pOutput = dst.data();
    record.m_iOutputWidth = kViewWidth;
    record.m_iOutputHeight = kViewHeight;
    record.m_iDisplayMode = mode;
    record.m_iSampling = int(state.range(1));
    // Side by side each half shows 800 columns of the same region.
    const int columns = mode == 3 ? kViewWidth / 2 : kViewWidth;
    record.m_iSplitColumn = kViewWidth / 2;
    record.m_fLeft = float(W / 2 - columns / 2) / float(W);
    record.m_fRight = record.m_fLeft + float(mode == 3 ? 2 * columns : columns) / float(W);
    record.m_fTop = float(H / 2 - kViewHeight / 2) / float(H);
    record.m_fBottom = record.m_fTop + float(kViewHeight) / float(H);
    for (auto _ : state) {
        MP_UI_RenderCompareImage(&record);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kViewWidth) * kViewHeight);
}
BENCHMARK(BM_CompareWindowView)
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->ArgNames({"mode", "bilinear"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace compare_window_rendering_bench
