#include "shell/frame_stacking.h"
#include "shell/light_frame_matching.h"

#include "model/alignment_thread.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "hdr/align_settings.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace frame_stacking_bench {

// Stacking eight 24-megapixel frames as the stacking of bias, dark and flat frames does:
// each frame added to the 32-bit sums, then the 16-bit and the float average. Loading and
// saving are not measured. The eight frames share the fixture's pixels, which does not
// change the work but keeps the memory to one frame.

constexpr int kFrames = 8;
constexpr size_t kValues = size_t(qm_bench::kFixtureWidth) * qm_bench::kFixtureHeight * 3;

void BM_StackEightFrames(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &frame = qm_bench::fixtureRGB16();
    const auto average = std::make_unique<uint16_t[]>(kValues);
    const auto averageFloat = std::make_unique<float[]>(kValues);
    CFrameStack stack;
    for (auto _ : state) {
        if (!stack.Create(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight)) {
            state.SkipWithError("no memory for the sums");
            break;
        }
        for (int k = 0; k < kFrames; ++k)
            stack.Add(frame.data());
        stack.Average(average.get(), averageFloat.get());
        benchmark::DoNotOptimize(average[kValues / 2]);
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_StackEightFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a light frame costs on top of the summing: its brightness matched to the
// reference, the turn test and its alignment job (shift, rotation and zoom search). The
// frame is the fixture moved by a few pixels; the copy that restores it is measured too.
void BM_MatchLightFrame(benchmark::State &state)
{
    qm_bench::startEngine();
    MP_UI_SetAlignQuality(1);
    MP_UI_CalcZoomTable(1);
    MP_UI_SetLuminanceWeights(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
    const auto &fixture = qm_bench::fixtureRGB16();
    std::vector<uint16_t> reference = fixture;
    // The later frame: the fixture moved 5 pixels right and 3 down, edges repeated.
    std::vector<uint16_t> moved(kValues);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::copy_n(&fixture[(size_t(std::max(0, y - 3)) * w + size_t(std::max(0, x - 5))) * 3], 3,
                        &moved[(size_t(y) * w + x) * 3]);
    std::vector<uint16_t> frame(kValues);

    CLightFrameMatcher::SSettings settings;
    settings.workerCount = 1;
    qm_bench::QuietStdout quiet;
    CLightFrameMatcher matcher(settings);
    {
        CAlignmentThreadSet unused(1);
        matcher.Process(reference.data(), w, h, -1.0f, QStringLiteral("reference.tif"), 0, unused);
    }
    for (auto _ : state) {
        std::copy(moved.begin(), moved.end(), frame.begin());
        CAlignmentThreadSet alignments(1);
        matcher.Process(frame.data(), w, h, -1.0f, QStringLiteral("frame.tif"), 1, alignments);
        alignments.Run();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_MatchLightFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace frame_stacking_bench
