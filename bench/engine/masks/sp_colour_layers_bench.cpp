// The colour layers of the local-effect composite on the 24-megapixel fixture, in place,
// under one full mask at a quarter of the image's side (as the painter keeps its masks),
// against a one-thread copy of the fixture (counter x_copy).

#include "masks/sp_effects.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace sp_colour_layers_bench
{

enum class ColourLayerCase { Filter, ColorizeDirect, ColorizeBlend };

// range(0): the case, in the order of ColourLayerCase.
void BM_SPColourLayer(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto which = ColourLayerCase(state.range(0));
    const char *const names[] = {"ColorFilter", "Colorize", "ColorizeMultiply"};
    state.SetLabel(names[state.range(0)]);

    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    const int mw = qm_bench::kFixtureWidth / 4;
    const int mh = qm_bench::kFixtureHeight / 4;
    std::vector<uint16_t> mask(size_t(mw) * size_t(mh), 65535);

    SPEffectParams block;
    MP_ResetSPEffectParams(&block);
    block.out_width = qm_bench::kFixtureWidth;
    block.out_height = qm_bench::kFixtureHeight;
    block.mask_width = uint32_t(mw);
    block.mask_height = uint32_t(mh);
    block.unprocessed = block.source = block.destination = image.data();
    unsigned flags = SP_CALC_COLORIZE;
    if (which == ColourLayerCase::Filter) {
        flags = SP_CALC_COLORFILTER;
        block.filter_mask[1] = mask.data();
        block.filter_active[1] = 1;
        block.filter_opacity[1] = 0.8f;
    } else {
        block.colorize_mask[0] = mask.data();
        block.colorize_active[0] = 1;
        block.colorize_opacity[0] = 0.8f;
        block.colorize_layer_fx[0] = which == ColourLayerCase::ColorizeBlend ? 3 : 0;
        block.colorize_red[0] = 0.9f;
        block.colorize_green[0] = 0.6f;
        block.colorize_blue[0] = 0.3f;
        block.colorize_luminance[0] = 0.5f;
        block.colorize_brightness[0] = 0.4f;
        block.colorize_contrast[0] = 0.7f;
    }

    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MP_UI_CalcSPEffects(&block, flags);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["x_copy"] = best / copy;
}
BENCHMARK(BM_SPColourLayer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace sp_colour_layers_bench
