/*
 * Times the colour module's layer effects and its selection mask, both reading the shared fixture
 * and writing to a buffer of their own. Each benchmark wraps its call in a lambda for
 * colourModuleBenchRun, which keeps the fastest run and relates it to a plain copy. Since the
 * source is never the destination, every iteration does the same work.
 */
#include "operators/tone/colour_module.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace colour_module_bench
{

// Fastest run of `calc` over a one-thread copy of the fixture timed just before (x_copy).
void colourModuleBenchRun(benchmark::State &state, const std::function<void()> &calc)
{
    qm_bench::startEngine();
    // Taken before the loop, so the copy isn't part of the benchmark's own time.
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    // Larger than any real run, so the first iteration always replaces it.
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        calc();
        // The minimum is kept because interruptions can only lengthen a run.
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
    // A best run of 30 ms against a copy of 10 ms gives 3.
    state.counters["x_copy"] = best / copy;
}

// arg layers: that many active layers, each selecting a different hue sector of the
// fixture softly and moving it on; fixture to a second buffer.
void BM_ColourModuleEffects(benchmark::State &state)
{
    const auto &source = qm_bench::fixtureRGB16();
    std::vector<uint16_t> destination(source.size());
    CMEffectParams p;
    p.width = qm_bench::kFixtureWidth;
    p.height = qm_bench::kFixtureHeight;
    p.source = source.data();
    p.destination = destination.data();
    for (int i = 0; i < int(state.range(0)); ++i) {
        p.active[i] = 1;
        // Sectors are 0.08 wide and start 0.1 apart, so they don't overlap: layer 3 spans 0.30 to
        // 0.38, and layer 9 ends at 0.98, still below 1.
        p.srcHueMin[i] = float(i) * 0.1f;
        p.srcHueMax[i] = float(i) * 0.1f + 0.08f;
        p.srcSatMin[i] = 0.2f;
        p.srcSatMax[i] = 0.9f;
        p.srcValue[i] = 0.3f;
        p.srcSoftness[i] = 0.5f;
        // Hue wraps at 1: layer 9 gives 0.9 + 0.3 = 1.2, which becomes 0.2.
        p.dstHue[i] = std::fmod(float(i) * 0.1f + 0.3f, 1.0f);
        p.dstSat[i] = 0.6f;
        p.dstValue[i] = 0.5f;
        p.dstSatContrast[i] = 0.6f;
        p.dstValContrast[i] = 0.4f;
    }
    colourModuleBenchRun(state, [&] { benchmark::DoNotOptimize(MP_UI_CalcCMEffects(&p)); });
}
BENCHMARK(BM_ColourModuleEffects)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColourModuleSelectionMask(benchmark::State &state)
{
    const auto &source = qm_bench::fixtureRGB16();
    // The fixture has three values per pixel and the mask one, hence a third of the size.
    std::vector<uint16_t> mask(source.size() / 3);
    colourModuleBenchRun(state, [&] {
        benchmark::DoNotOptimize(MP_CM_CreateGrey16MaskBySelection(0.95f, 0.05f, 0.3f, 1.0f, 0.2f, 0.5f, 0,
                                                                   source.data(), mask.data(), qm_bench::kFixtureWidth,
                                                                   qm_bench::kFixtureHeight));
    });
}
BENCHMARK(BM_ColourModuleSelectionMask)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace colour_module_bench
