/*
 * Times two reductions of the fixture and a polar transform, each writing to a destination buffer
 * allocated once before the loop. The benchmark argument selects threaded or calling-thread work
 * for the preview and the edge handling for the polar transform, and a label names the choice in
 * the output. Throughput is counted in source pixels for the preview but in destination pixels for
 * the bilinear case, so those two rates are not directly comparable.
 */
#include "core/polar_transform.h"
#include "core/resample.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace resample_bench {

// Scaling the 24-megapixel fixture to a 1.5-megapixel preview (1500 x 1000, the area
// average) and to a mild reduction (4000 x 2667, bilinear), and the polar transform.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

void BM_ResamplePreview(benchmark::State &state)
{
    qm_bench::startEngine();
    const bool threaded = state.range(0) != 0;
    const auto &src = qm_bench::fixtureRGB16();
    // A quarter of 6000 x 4000 in each direction, so one preview pixel stands for 4 x 4 = 16
    // source pixels.
    const int w = 1500, h = 1000;
    std::vector<uint16_t> dst(size_t(w) * h * 3);
    for (auto _ : state) {
        if (threaded)
            MP_MT_ResampleRGB16(w, h, w, W, H, 0, 0, W, H, src.data(), dst.data());
        else
            MP_ResampleRGB16(w, h, w, W, H, 0, 0, W, H, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(W) * H);
    state.SetLabel(threaded ? "threads" : "calling thread");
}
BENCHMARK(BM_ResamplePreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResampleBilinear(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    const int w = 4000, h = 2667;
    std::vector<uint16_t> dst(size_t(w) * h * 3);
    for (auto _ : state) {
        MP_MT_ResampleRGB16(w, h, w, W, H, 0, 0, W, H, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    // Counts the pixels written, 4000 x 2667 = 10,668,000 per iteration, not the 24 million of the
    // source.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(w) * h);
}
BENCHMARK(BM_ResampleBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransformPolar(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        // The last argument comes straight from the benchmark: 0 is labelled clamp, 1 wrap.
        MP_MT_TransformPolar(W, H, src.data(), dst.data(), 0.6f, 0.45f, 0.1f, 0.5f, 0.5f, int(state.range(0)));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(W) * H);
    state.SetLabel(state.range(0) ? "wrap" : "clamp");
}
BENCHMARK(BM_TransformPolar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace resample_bench
