#include "core/params.h"
#include "operators/detail/local_contrast.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace local_contrast_bench {

// In place on a copy of the fixture at the catalogue defaults (radius 0.5, strength 0.5,
// full mask), with the record completed as the kernel runner does at full size: loop step
// divisor, unit multiplier and the kernel rows of the reach. Arg 0 is the fast path,
// arg 1 the mixing path (opacity 70 %).
void BM_LocalContrast(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelLocalContrast");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelLocalContrast");
    qm_bench::runOperator(state, MP_calcPixelLocalContrast, *params);
}
BENCHMARK(BM_LocalContrast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Local Contrast (Mask)" at its catalogue defaults (details 0.5, mask smoothing 0.2, no
// brightness term, no inversion, no display) on the same record, against a one-thread copy.
void BM_MaskLocalContrast(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelMaskLocalContrast");
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.2f;
    params->p[4][0] = 0.5f;
    qm_bench::setCurve(*params, 7, 1.0f, 0.0f);
    params->p[8][1] = 100.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelMaskLocalContrast");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelMaskLocalContrast, *params);
}
BENCHMARK(BM_MaskLocalContrast)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace local_contrast_bench
