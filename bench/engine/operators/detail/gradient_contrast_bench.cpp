#include "core/params.h"
#include "operators/detail/gradient_contrast.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace gradient_contrast_bench
{

// In place on a copy of the fixture at the catalogue defaults (hidden radius 0.125,
// contours 0.5, strength 0.75, full masking curve), with the record completed as the
// kernel runner does at full size; the local-contrast run inside is most of the time.
// Against a one-thread copy of the fixture.
void gradientContrastCase(benchmark::State &state, const char *kernel, qm_bench::OperatorEntry entry)
{
    auto params = qm_bench::kernelParams(kernel);
    params->p[0][0] = 0.125f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.75f;
    params->p[3][0] = 0.223f;
    qm_bench::setCurve(*params, 4, 1.0f, 0.0f);
    params->p[5][1] = 100.0f;
    qm_bench::setKernelRows(*params, kernel);
    qm_bench::runOperatorAgainstCopy(state, entry, *params);
}

void BM_GradientHDSharpen(benchmark::State &state)
{
    gradientContrastCase(state, "MP_calcPixelGradientHDSharpen", MP_calcPixelGradientHDSharpen);
}
BENCHMARK(BM_GradientHDSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GradientSoften(benchmark::State &state)
{
    gradientContrastCase(state, "MP_calcPixelGradientSoften", MP_calcPixelGradientSoften);
}
BENCHMARK(BM_GradientSoften)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace gradient_contrast_bench
