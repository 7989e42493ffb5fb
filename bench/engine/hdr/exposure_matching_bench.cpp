#include "hdr/exposure_matching.h"

#include "core/image_statistics.h"
#include "core/resample.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace exposure_matching_bench {

// Matching the 24-megapixel fixture (with its 1500 x 1000 preview) to a luminance one
// stop above its own: the search on the quarter-size preview copy plus the final pass over
// both images, on the calling thread as one job per exposure runs.

constexpr int W = qm_bench::kFixtureWidth, H = qm_bench::kFixtureHeight;
constexpr int PW = W / 4, PH = H / 4;

void BM_MatchExposure(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto match = state.range(0) ? MP_MatchExposureGain : MP_MatchExposureCurve;
    std::vector<uint16_t> preview(size_t(PW) * PH * 3);
    MP_ResampleRGB16(PW, PH, PW, W, H, 0, 0, W, H, qm_bench::fixtureRGB16().data(), preview.data());
    const std::vector<uint16_t> original = preview;
    const float current = MP_GetAverageLuminance(PW, PH, preview.data());
    std::vector<uint16_t> full;
    for (auto _ : state) {
        state.PauseTiming();
        full = qm_bench::fixtureRGB16();
        preview = original;
        state.ResumeTiming();
        match(W, H, PW, PH, current, current * 1.6f, full.data(), nullptr, preview.data());
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.SetLabel(state.range(0) ? "gain" : "curve");
}
BENCHMARK(BM_MatchExposure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace exposure_matching_bench
