#include "hdr/reexpose_luminance.h"

#include "core/image_statistics.h"
#include "core/resample.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace reexpose_luminance_bench {

// Re-exposing one 24-megapixel exposure and its 1-megapixel preview to a darker and to a
// brighter mean luminance: the parameter search on the reduced preview, then the curve
// over both images. Runs on the calling thread, as one job per exposure of the exposure
// optimisation does.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;
constexpr int PW = 1224, PH = 816;

void BM_ReExposeToLuminance(benchmark::State &state)
{
    qm_bench::startEngine();
    const std::vector<uint16_t> &fixture = qm_bench::fixtureRGB16();
    std::vector<uint16_t> preview0(size_t(PW) * PH * 3);
    MP_ResampleRGB16(PW, PH, PW, W, H, 0, 0, W, H, fixture.data(), preview0.data());
    const float present = MP_GetAverageLuminance(PW, PH, preview0.data());
    const float target = present * float(state.range(0)) / 100.0f;
    std::vector<uint16_t> image = fixture, preview = preview0;
    for (auto _ : state) {
        state.PauseTiming();
        image = fixture;
        preview = preview0;
        state.ResumeTiming();
        MP_ReExposeToLuminance(W, H, PW, PH, present, target, image.data(), image.data(), preview.data(),
                               preview.data());
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
// Arguments: the target in percent of the present luminance.
BENCHMARK(BM_ReExposeToLuminance)->Arg(70)->Arg(130)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace reexpose_luminance_bench
