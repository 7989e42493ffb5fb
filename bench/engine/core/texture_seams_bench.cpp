/*
 * Times four texture seam passes through one function, with the pass chosen by a captured enum
 * value. Besides the library's own timing, each iteration is clocked by hand to find the fastest
 * pass, which is then divided by a one-thread copy time scaled to the same number of pixels.
 */
#include "core/texture_seams.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace texture_seams_bench
{

// The seam passes of texture creation on the 24-megapixel fixture (the radial blend on
// the largest square it holds, 4000 x 4000). x_copy: the fastest pass over the fastest
// one-thread copy of as many pixels.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

enum class SeamPass { Shift, MirrorRows, MirrorColumns, Radial };

void BM_TextureSeams(benchmark::State &state, SeamPass pass)
{
    qm_bench::startEngine();
    const auto &source = qm_bench::fixtureRGB16();
    std::vector<uint16_t> destination(source.size());
    const double pixels = pass == SeamPass::Radial ? double(H) * H : double(W) * H;
    // The copy time is for the whole fixture, so it is scaled by pixel count. For the radial pass
    // that is 16 of 24 million pixels: a 12 ms copy counts as 8 ms, and a best pass of 16 ms gives
    // x_copy 2.
    const double copy = qm_bench::oneThreadCopyMilliseconds() * pixels / (double(W) * H);
    // Larger than any real duration, so the first iteration replaces it.
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        switch (pass) {
        case SeamPass::Shift:
            MP_TextureShift(W, H, source.data(), destination.data(), W / 2, H / 2);
            break;
        case SeamPass::MirrorRows:
            MP_TextureMirrorRows(W, H, source.data(), destination.data());
            break;
        case SeamPass::MirrorColumns:
            MP_TextureMirrorColumns(W, H, source.data(), destination.data());
            break;
        case SeamPass::Radial:
            // Unlike the other three passes, this one takes the destination before the source, and
            // a single side length.
            MP_TextureRadialBlend(H, destination.data(), source.data());
            break;
        }
        benchmark::DoNotOptimize(destination.data());
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
    state.counters["x_copy"] = best / copy;
}
BENCHMARK_CAPTURE(BM_TextureSeams, Shift, SeamPass::Shift)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextureSeams, MirrorRows, SeamPass::MirrorRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TextureSeams, MirrorColumns, SeamPass::MirrorColumns)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TextureSeams, Radial, SeamPass::Radial)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace texture_seams_bench
