#include "core/params.h"
#include "operators/detail/veiling_glare.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace veiling_glare_bench {

// In place on a copy of the fixture at the catalogue defaults (radius 0.75, strength 0.5,
// full mask), the record completed as the kernel runner does at full size. Arg 0 the
// direct path, arg 1 the mixing path (opacity 70 %).
void BM_VeilingGlare(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelVeilingGlare");
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelVeilingGlare");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelVeilingGlare, *params);
}
BENCHMARK(BM_VeilingGlare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace veiling_glare_bench
