// The pictures of the animated view windows at 1600 x 1000 from 24-megapixel images: the
// panorama viewer's view of the fixture taken as a panorama, and the sequence player's
// frame (two exposures cross-faded and weighted) and film strip. Each must stay well
// inside a playback tick.

#include "core/engine_state.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "views/panorama_rendering.h"
#include "views/sequence_rendering.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace view_windows_rendering_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

// Argument: the camera. 0 ahead at the horizon (every tile stepped between its corners),
// 1 across the seam, 2 looking down near the pole (both with exactly projected tiles).
void BM_PanoramaView(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint32_t> dst(size_t(kViewWidth) * kViewHeight);
    const float cameras[][3] = {{0.3f, 0.1f, 1.0f}, {1.5707963f, 0.0f, 1.0f}, {0.3f, 1.2f, 1.0f}};
    const float *camera = cameras[state.range(0)];
    for (auto _ : state) {
        MP_UI_RenderPanoramaView(camera[0], camera[1], camera[2], kViewWidth, kViewHeight, kViewWidth, W, H, src.data(),
                                 dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kViewWidth) * kViewHeight);
}
BENCHMARK(BM_PanoramaView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two 24-megapixel exposures with weight and de-ghost planes into the 1600 x 1000 frame,
// half cross-faded, with the player's default weighting.
void BM_SequenceFrame(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &first = qm_bench::fixtureRGB16();
    std::vector<uint16_t> second(first.rbegin(), first.rend());
    std::vector<uint16_t> weightFirst(size_t(W) * H), weightSecond(size_t(W) * H);
    for (size_t i = 0; i < weightFirst.size(); ++i) {
        weightFirst[i] = first[i * 3 + 1];
        weightSecond[i] = uint16_t(65535 - first[i * 3 + 1]);
    }
    const std::vector<int16_t> corrections(size_t(W) * H, 0);
    std::vector<uint32_t> dst(size_t(kViewWidth) * kViewHeight);
    for (auto _ : state) {
        MP_UI_RenderExposureBlend(W, H, first.data(), weightFirst.data(), corrections.data(), second.data(),
                                  weightSecond.data(), corrections.data(), kViewWidth, kViewHeight, dst.data(), 0.5f,
                                  0.75f, 1, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kViewWidth) * kViewHeight);
}
BENCHMARK(BM_SequenceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The timeline's film strip of 1600 x 62 (a 1000-row player's sixteenth) over ten frames,
// with the cross-fade; built when the player opens and when the cross-fade is switched.
void BM_SequenceFilmStrip(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &fixture = qm_bench::fixtureRGB16();
    const std::vector<const uint16_t *> frames(10, fixture.data());
    std::vector<uint32_t> dst(size_t(kViewWidth) * 62);
    for (auto _ : state) {
        MP_UI_RenderFilmStrip(W, H, kViewWidth, 62, int(frames.size()), frames.data(), dst.data(), 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SequenceFilmStrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace view_windows_rendering_bench
