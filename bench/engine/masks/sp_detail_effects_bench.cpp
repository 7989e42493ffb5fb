// The selective painter's neighbourhood steps through the composite, one step a case, in
// place on the 24-megapixel fixture over the whole image, with a full mask at a quarter of
// the image's side (1500 x 1000). Each iteration starts from a fresh copy of the fixture,
// which is not timed. x_copy: fastest call over a one-thread copy of the fixture.

#include "core/types.h"
#include "masks/sp_effects.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace sp_detail_effects_bench
{

constexpr SPEffectType kSPDetailBenchSteps[] = {SPEffectType::Blur,    SPEffectType::Sharpen,
                                                SPEffectType::Details, SPEffectType::Details_Neg,
                                                SPEffectType::Beauty,  SPEffectType::Redeyes};
constexpr const char *kSPDetailBenchNames[] = {"Blur", "Sharpen", "Details", "Details_Neg", "Beauty", "Redeyes"};

// range(0): the step, range(1): 0 plain, 1 smart.
void BM_SPDetailEffects(benchmark::State &state)
{
    qm_bench::startEngine();
    const int step = int(state.range(0));
    const int smart = int(state.range(1));
    state.SetLabel(std::string(kSPDetailBenchNames[step]) + (smart ? " smart" : " plain"));
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    const int mw = w / 4, mh = h / 4;
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    std::vector<uint16_t> unprocessed = qm_bench::fixtureCopy();
    std::vector<uint16_t> mask(size_t(mw) * size_t(mh), 65535);

    SPEffectParams block{};
    MP_ResetSPEffectParams(&block);
    block.out_width = w;
    block.out_height = h;
    block.mask_width = mw;
    block.mask_height = mh;
    block.unprocessed = unprocessed.data();
    block.source = image.data();
    block.destination = image.data();
    const int slot = int(kSPDetailBenchSteps[step]);
    block.effect_mask[slot] = mask.data();
    block.effect_active[slot] = 1;
    block.effect_opacity[slot] = 0.8f;
    block.effect_smart[slot] = smart;

    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(qm_bench::fixtureRGB16().begin(), qm_bench::fixtureRGB16().end(), image.begin());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (MP_UI_CalcSPEffects(&block, SP_CALC_EFFECTS) != MP_SUCCESS)
            state.SkipWithError("composite failed");
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    state.counters["x_copy"] = best / copy;
    qm_bench::setFixturePixelsProcessed(state);
}
// Blur and Redeyes have no smart variant.
BENCHMARK(BM_SPDetailEffects)
    ->Args({0, 0})
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->Args({5, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace sp_detail_effects_bench
