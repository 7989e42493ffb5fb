// The selective painter's tone effects on the 24-megapixel fixture, in place as the
// pipeline runs them, each alone under a full mask at a quarter of the image's side
// (1500 x 1000), against a one-thread copy of the fixture (counter x_copy).

#include "masks/sp_effects.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sp_tone_effects_bench
{

constexpr SPEffectType kToneBenchSlots[] = {
    SPEffectType::OriginalBlend,  SPEffectType::Expose_Neg,         SPEffectType::Expose,
    SPEffectType::ColorIntensity, SPEffectType::ColorIntensity_Neg, SPEffectType::ColorShift,
    SPEffectType::Contrast,       SPEffectType::Contrast_Neg,       SPEffectType::EffectBlend,
};
const char *const kToneBenchNames[] = {"OriginalBlend",  "Expose_Neg",         "Expose",
                                       "ColorIntensity", "ColorIntensity_Neg", "ColorShift",
                                       "Contrast",       "Contrast_Neg",       "EffectBlend"};

// range(0): the step, in the order of kToneBenchSlots; range(1): smart mode.
void BM_SPToneEffect(benchmark::State &state)
{
    qm_bench::startEngine();
    const int slot = int(kToneBenchSlots[state.range(0)]);
    state.SetLabel(std::string(kToneBenchNames[state.range(0)]) + (state.range(1) ? " smart" : ""));

    const int maskWidth = qm_bench::kFixtureWidth / 4;
    const int maskHeight = qm_bench::kFixtureHeight / 4;
    // Painted in full but at 0.8 opacity, so every step works on every pixel.
    std::vector<uint16_t> mask(size_t(maskWidth) * maskHeight, 65535);
    const std::vector<uint16_t> &original = qm_bench::fixtureRGB16();
    std::vector<uint16_t> image = qm_bench::fixtureCopy();

    SPEffectParams block{};
    MP_ResetSPEffectParams(&block);
    block.out_width = qm_bench::kFixtureWidth;
    block.out_height = qm_bench::kFixtureHeight;
    block.mask_width = uint32_t(maskWidth);
    block.mask_height = uint32_t(maskHeight);
    block.unprocessed = const_cast<uint16_t *>(original.data()); // only read
    block.source = image.data();
    block.destination = image.data();
    block.effect_mask[slot] = mask.data();
    block.effect_active[slot] = 1;
    block.effect_opacity[slot] = 0.8f;
    block.effect_smart[slot] = int32_t(state.range(1));

    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(original.begin(), original.end(), image.begin());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        MP_UI_CalcSPEffects(&block, SP_CALC_EFFECTS);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["x_copy"] = best / copy;
}
// Both variants of the steps that have two, the single one of the others.
void spToneBenchArgs(benchmark::internal::Benchmark *bench)
{
    for (int step = 0; step < 9; ++step) {
        bench->Args({step, 0});
        const SPEffectType type = kToneBenchSlots[step];
        if (type != SPEffectType::OriginalBlend && type != SPEffectType::ColorShift &&
            type != SPEffectType::EffectBlend)
            bench->Args({step, 1});
    }
}
BENCHMARK(BM_SPToneEffect)->Apply(spToneBenchArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The painter's recalculation of a stack of tone layers, as when a stroke ends: the
// original blend and both smart exposures, each under its own mask of the picture's size
// (a ramp, so that every pixel is worked), from the current picture into the result over
// the whole picture (range(0) 0) or a 1414-pixel brush's square (1).
void BM_SPToneStack(benchmark::State &state)
{
    qm_bench::startEngine();
    const bool square = state.range(0) == 1;
    state.SetLabel(square ? "brush square" : "whole picture");
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    const std::vector<uint16_t> &original = qm_bench::fixtureRGB16();
    std::vector<uint16_t> result(original.size());
    std::vector<uint16_t> masks[3];
    SPEffectParams block{};
    MP_ResetSPEffectParams(&block);
    block.out_width = uint32_t(w);
    block.out_height = uint32_t(h);
    block.mask_width = uint32_t(w);
    block.mask_height = uint32_t(h);
    block.unprocessed = const_cast<uint16_t *>(original.data()); // only read
    block.source = const_cast<uint16_t *>(original.data());
    block.destination = result.data();
    const SPEffectType layers[] = {SPEffectType::OriginalBlend, SPEffectType::Expose_Neg, SPEffectType::Expose};
    for (int k = 0; k < 3; ++k) {
        masks[k].resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            std::fill(masks[k].begin() + ptrdiff_t(y) * w, masks[k].begin() + ptrdiff_t(y + 1) * w,
                      uint16_t((y * 65535 / h) >> k));
        const int slot = int(layers[k]);
        block.effect_mask[slot] = masks[k].data();
        block.effect_active[slot] = 1;
        block.effect_opacity[slot] = 0.8f;
        block.effect_smart[slot] = 1;
    }
    if (square) {
        block.brush_x = w / 2;
        block.brush_y = h / 2;
        block.brush_scale = 1.0f;
    }
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MP_UI_CalcSPEffects(&block, SP_CALC_ALL);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_copy"] = best / copy;
}
BENCHMARK(BM_SPToneStack)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace sp_tone_effects_bench
