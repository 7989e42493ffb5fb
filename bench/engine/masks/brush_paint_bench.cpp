// The painter's brush at its largest size on the 24-megapixel fixture: the stamp of both
// brush types (edge detection and softness at half), then painting and smoothing a mask
// of the fixture's size with it. x_copy: fastest iteration over a one-thread copy of the
// fixture.

#include "masks/brush_paint.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace brush_paint_bench
{

constexpr int kBrushX = qm_bench::kFixtureWidth / 2, kBrushY = qm_bench::kFixtureHeight / 2;

template <class Fn> void timeAgainstCopy(benchmark::State &state, Fn &&fn)
{
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    state.counters["x_copy"] = best / copy;
}

// range(0): brush type, 1 ray cast, 2 region grow.
void BM_SPBrushShape(benchmark::State &state)
{
    qm_bench::startEngine();
    const int type = int(state.range(0));
    state.SetLabel(type == MP_SPBRUSH_RAYCAST ? "RayCast" : "RegionGrow");
    const std::vector<uint16_t> &image = qm_bench::fixtureRGB16();
    timeAgainstCopy(state, [&] {
        MP_CalcSPBrushShape(type, kBrushX, kBrushY, qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, image.data(),
                            1.0f, 1.0f, 0.5f, 0.5f);
    });
}
BENCHMARK(BM_SPBrushShape)->DenseRange(1, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 0 add, 1 smooth.
void BM_SPBrushPaint(benchmark::State &state)
{
    qm_bench::startEngine();
    const bool smooth = state.range(0) == 1;
    state.SetLabel(smooth ? "Smooth" : "Add");
    const std::vector<uint16_t> &image = qm_bench::fixtureRGB16();
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    MP_CalcSPBrushShape(MP_SPBRUSH_RAYCAST, kBrushX, kBrushY, w, h, image.data(), 1.0f, 1.0f, 0.0f, 0.0f);
    std::vector<uint16_t> mask(size_t(w) * size_t(h));
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = image[i * 3 + 1];
    timeAgainstCopy(state, [&] {
        if (smooth)
            MP_ApplySPBrushSmooth(kBrushX, kBrushY, w, h, mask.data());
        else
            MP_UI_SPPaintAdd(kBrushX, kBrushY, w, h, mask.data());
    });
}
BENCHMARK(BM_SPBrushPaint)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace brush_paint_bench

namespace brush_paint_bench
{

// The painter's everyday stroke step: a brush 200 pixels across, its stamp computed over
// the fixture and laid onto a mask of the fixture's size, as at every pointer position.
// range(0): brush type, 1 ray cast, 2 region grow.
void BM_SPBrushStroke200(benchmark::State &state)
{
    qm_bench::startEngine();
    const int type = int(state.range(0));
    state.SetLabel(type == MP_SPBRUSH_RAYCAST ? "RayCast" : "RegionGrow");
    const std::vector<uint16_t> &image = qm_bench::fixtureRGB16();
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    std::vector<uint16_t> mask(size_t(w) * size_t(h));
    const float size = 200.0f / float(MP_SPBRUSH_SIZE);
    timeAgainstCopy(state, [&] {
        MP_CalcSPBrushShape(type, kBrushX, kBrushY, w, h, image.data(), size, 1.0f, 0.5f, 0.5f);
        MP_UI_SPPaintAdd(kBrushX, kBrushY, w, h, mask.data());
    });
}
BENCHMARK(BM_SPBrushStroke200)->DenseRange(1, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace brush_paint_bench
