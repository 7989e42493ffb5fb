/*
 * Times five whole-image estimates, each on the unmodified fixture. Every benchmark wraps its
 * engine call and fixed parameters in a lambda and hands it to one shared runner, which does the
 * set-up, the timed loop and the pixel count.
 */
#include "core/image_estimates.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace image_estimates_bench {

// The estimates on the 24-megapixel fixture with the steps the optimisers pass; the
// neighbourhood compare with the focus-stack check's step 1 and 7 x 7 window.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

// Estimate is any callable that takes the image pointer and returns a value. The pointer is
// fetched before the loop, so the cost of obtaining the fixture is not timed, and DoNotOptimize
// keeps the otherwise unused result alive.
template <typename Estimate> void runEstimate(benchmark::State &state, Estimate estimate)
{
    qm_bench::startEngine();
    const uint16_t *image = qm_bench::fixtureRGB16().data();
    for (auto _ : state)
        benchmark::DoNotOptimize(estimate(image));
    qm_bench::setFixturePixelsProcessed(state);
}

void BM_EstimateDeNoise(benchmark::State &state)
{
    runEstimate(state, [](const uint16_t *image) { return MP_EstimateDeNoise(W, H, image, 2); });
}
BENCHMARK(BM_EstimateDeNoise)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateGamma(benchmark::State &state)
{
    runEstimate(state, [](const uint16_t *image) { return MP_EstimateGamma(W, H, image); });
}
BENCHMARK(BM_EstimateGamma)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateSharpen(benchmark::State &state)
{
    runEstimate(state, [](const uint16_t *image) { return MP_EstimateSharpen(W, H, 3, image); });
}
BENCHMARK(BM_EstimateSharpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateContrast(benchmark::State &state)
{
    runEstimate(state, [](const uint16_t *image) { return MP_EstimateContrast(W, H, image, 0.4f); });
}
BENCHMARK(BM_EstimateContrast)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateSharpenImageCompare(benchmark::State &state)
{
    // The step 1 goes before the image pointer and the window size 7 after it; swapped, the two
    // literals would still compile.
    runEstimate(state, [](const uint16_t *image) { return MP_EstimateSharpenImageCompare(W, H, 1, image, 7); });
}
BENCHMARK(BM_EstimateSharpenImageCompare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace image_estimates_bench
