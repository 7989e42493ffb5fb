// One texture mask over the whole 24-megapixel fixture, its mask fully painted at a
// quarter of the image's resolution (1500 x 1000), a 512 x 512 texture: the shared
// planes, the Phong table, the UV map and the layer. range(0) is the quality (0: one
// sample a pixel, 4: 21 samples). Each iteration starts from a fresh copy of the fixture,
// which is not timed. x_copy: fastest call over a one-thread copy of the RGB16 fixture.

#include "core/engine_buffers.h"
#include "masks/sp_effects.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace sp_texture_masks_bench
{

constexpr int kTextureBenchSlot = 1279;

void BM_SPTextureMask(benchmark::State &state)
{
    qm_bench::startEngine();
    const int quality = int(state.range(0));
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    const int mw = w / 4, mh = h / 4;
    const int side = 512;
    MP_UI_AllocTexture(kTextureBenchSlot, side, side, 3, 0);
    uint8_t *texels = MP_UI_GetTextureData(kTextureBenchSlot);
    for (int i = 0; i < side * side * 3; ++i)
        texels[i] = uint8_t((i * 37 + (i / (side * 3)) * 11) & 255);

    const std::vector<uint16_t> &fixture = qm_bench::fixtureRGB16();
    std::vector<uint16_t> image(fixture.size());
    std::vector<uint16_t> mask(size_t(mw) * size_t(mh), 65535);
    SPEffectParams block;
    MP_ResetSPEffectParams(&block);
    block.out_width = uint32_t(w);
    block.out_height = uint32_t(h);
    block.mask_width = uint32_t(mw);
    block.mask_height = uint32_t(mh);
    block.unprocessed = block.source = block.destination = image.data();
    block.texture_mask[0] = mask.data();
    block.texture_active[0] = 1;
    block.texture_opacity[0] = 0.8f;
    block.texture_index[0] = kTextureBenchSlot;
    block.texture_quality[0] = quality;
    block.texture_scale[0] = 4.0f;
    block.texture_perspective_h[0] = 0.3f;
    block.texture_luminance[0] = 1.0f;
    block.texture_gamma_r[0] = block.texture_gamma_g[0] = block.texture_gamma_b[0] = 0.5f;
    block.texture_color_source[0] = 0.5f;
    block.texture_specularity[0] = 32.0f;
    block.texture_structure[0] = 1.0f;
    block.texture_distort_h[0] = 0.2f;

    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(fixture.begin(), fixture.end(), image.begin());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    MP_UI_FreeTexture(kTextureBenchSlot);
    state.counters["x_copy"] = best / copy;
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_SPTextureMask)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace sp_texture_masks_bench
