#include "core/params.h"
#include "operators/detail/colour_clouds.h"
#include "operators/detail/colour_contrast.h"
#include "operators/detail/local_contour.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace bilateral_walk_bench
{

// The operators over the edge-preserving neighbourhood, in place on a copy of the fixture
// at their catalogue defaults with a full mask, the record completed as the kernel runner
// does at full size (loop step divisor, unit multiplier, kernel rows of the reach); timed
// against a one-thread copy of the fixture (counter x_copy).
std::unique_ptr<MP_Params> walkParams(const char *kernel, float radius, float strength)
{
    auto params = qm_bench::kernelParams(kernel);
    params->p[0][0] = radius;
    params->p[1][0] = strength;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    qm_bench::setKernelRows(*params, kernel);
    return params;
}

void BM_LocalContour(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLocalContour,
                                     *walkParams("MP_calcPixelLocalContour", 0.2f, 0.75f));
}
BENCHMARK(BM_LocalContour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorContrast(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelColorContrast,
                                     *walkParams("MP_calcPixelColorContrast", 0.5f, 0.5f));
}
BENCHMARK(BM_ColorContrast)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorClouds(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelColorClouds,
                                     *walkParams("MP_calcPixelColorClouds", 0.5f, 0.5f));
}
BENCHMARK(BM_ColorClouds)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bilateral_walk_bench
