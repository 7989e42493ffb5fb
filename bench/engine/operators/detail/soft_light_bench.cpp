#include "core/params.h"
#include "operators/detail/soft_contrast.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace soft_light_bench
{

// In place on a copy of the fixture at the catalogue defaults, on the fast path; the
// counter x_copy gives the ratio to a one-thread copy of the fixture timed in the same run.
void BM_Clarity(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.3f;
    params->p[2][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSoftAstroDetail, *params);
}
BENCHMARK(BM_Clarity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoftContour(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.498f;
    params->p[1][0] = 0.25f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSoftContour, *params);
}
BENCHMARK(BM_SoftContour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IntenseGlow(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSoftRGBContrast, *params);
}
BENCHMARK(BM_IntenseGlow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BorderLight(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.05f;
    for (int row = 2; row <= 5; ++row)
        params->p[row][0] = 0.25f;
    qm_bench::setCurve(*params, 6, 1.0f, 0.0f);
    params->p[7][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSoftBorderlight, *params);
}
BENCHMARK(BM_BorderLight)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace soft_light_bench
