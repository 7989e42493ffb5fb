// Flood fill of a 24-megapixel mask from its centre: an empty mask (one region, every row
// a single run) and the fixture's green channel with the level at its middle (a region
// with many branches and holes). Each iteration starts from a fresh copy of the mask,
// which is not timed. x_copy: fastest fill over a one-thread copy of the RGB16 fixture.

#include "masks/mask_fill.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace mask_fill_bench
{

// range(0): 0 empty mask, 1 the fixture's green channel.
void BM_FillMaskAtPos(benchmark::State &state)
{
    qm_bench::startEngine();
    const bool structured = state.range(0) == 1;
    state.SetLabel(structured ? "GreenChannel" : "Empty");
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    std::vector<uint16_t> original(size_t(w) * size_t(h), 0);
    if (structured) {
        const std::vector<uint16_t> &image = qm_bench::fixtureRGB16();
        for (size_t i = 0; i < original.size(); ++i)
            original[i] = image[i * 3 + 1];
    }
    std::vector<uint16_t> mask(original.size());
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(original.begin(), original.end(), mask.begin());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        MP_UI_FillMaskAtPos(w / 2, h / 2, w, h, mask.data(), 32768 + 192);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    state.counters["x_copy"] = best / copy;
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_FillMaskAtPos)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace mask_fill_bench
