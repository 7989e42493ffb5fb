// A composite mask over the whole 24-megapixel fixture, in place, with a full mask and the
// picture at a quarter of the image's side (the painter's mask resolution): the neutral
// layer mixed directly, and a toned, zoomed, tiled layer through a blend mode. Each
// iteration starts from a fresh copy of the fixture, which is not timed. x_copy: fastest
// call over a one-thread copy of the RGB16 fixture.

#include "masks/sp_effects.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace sp_composite_masks_bench
{

// range(0): 0 neutral and direct, 1 toned, zoomed and tiled through a blend mode.
void BM_SPCompositeMask(benchmark::State &state)
{
    qm_bench::startEngine();
    const bool toned = state.range(0) == 1;
    state.SetLabel(toned ? "TonedTiledBlend" : "NeutralDirect");
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    const int mw = w / 4, mh = h / 4;
    const std::vector<uint16_t> &fixture = qm_bench::fixtureRGB16();
    std::vector<uint16_t> picture(size_t(mw) * size_t(mh) * 3);
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x)
            for (int c = 0; c < 3; ++c)
                picture[(size_t(y) * mw + x) * 3 + c] = fixture[((size_t(y) * 4) * w + size_t(x) * 4) * 3 + (2 - c)];
    std::vector<uint16_t> mask(size_t(mw) * size_t(mh), 65535);
    std::vector<uint16_t> image(fixture.size());

    SPEffectParams block;
    MP_ResetSPEffectParams(&block);
    block.out_width = uint32_t(w);
    block.out_height = uint32_t(h);
    block.mask_width = uint32_t(mw);
    block.mask_height = uint32_t(mh);
    block.unprocessed = image.data();
    block.source = image.data();
    block.destination = image.data();
    block.composite_mask[0] = mask.data();
    block.composite_image[0] = picture.data();
    block.composite_active[0] = 1;
    block.composite_opacity[0] = 0.8f;
    block.composite_zoom[0] = toned ? 1.2f : 1.0f;
    block.composite_aspect[0] = 1.0f;
    block.composite_luminance[0] = toned ? 0.7f : 1.0f;
    block.composite_contrast[0] = toned ? 0.7f : 0.5f;
    block.composite_saturation[0] = toned ? 0.3f : 0.5f;
    block.composite_temperature[0] = toned ? 0.6f : 0.35f;
    block.composite_scroll_h[0] = toned ? 0.3f : 0.0f;
    block.composite_tiling[0] = toned ? 1 : 0;
    block.composite_layer_fx[0] = toned ? 9 : 0;

    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(fixture.begin(), fixture.end(), image.begin());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        MP_UI_CalcSPEffects(&block, SP_CALC_COMPOSITE);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    state.counters["x_copy"] = best / copy;
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_SPCompositeMask)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace sp_composite_masks_bench
