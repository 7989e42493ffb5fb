#include "files/crop_caption_stage.h"
#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace crop_caption_stage_bench {

// The writer's crop and caption stage on the 24-megapixel result: a crop alone (a window
// of 80 % of the rows and columns), the crop with a caption (the caption painted at the
// crop's size, its text box found, shadowed and laid over the picture) and a caption
// over the whole picture. A plain crop is a window into the picture; CropPacked adds the
// copy into packed rows that a 32-bit file needs. x_copy: the fastest run over a
// one-thread copy of the fixture.

void BM_CropCaptionStage(benchmark::State &state, bool crop, const char *caption, bool packed = false)
{
    qm_bench::guiApplication();
    qm_bench::startEngine();
    const auto &image = qm_bench::fixtureRGB16();
    SCropData description;
    if (crop)
        description.SetCrop(0.1f, 0.1f, 0.9f, 0.9f);
    description.strText = QString::fromLatin1(caption);
    description.bTextBackground = true;
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SStagedImage staged =
            RunCropCaptionScale(description, image.data(), qm_bench::kFixtureWidth, qm_bench::kFixtureHeight);
        if (packed)
            PackStagedImage(staged);
        benchmark::DoNotOptimize(staged.pixels);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["x_copy"] = best / copy;
}
BENCHMARK_CAPTURE(BM_CropCaptionStage, Crop, true, "")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CropCaptionStage, CropPacked, true, "", true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CropCaptionStage, CropAndCaption, true, "Harbour at dusk")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CropCaptionStage, CaptionOnly, false, "Harbour at dusk")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace crop_caption_stage_bench
