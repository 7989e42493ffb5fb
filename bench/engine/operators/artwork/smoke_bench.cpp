#include "core/params.h"
#include "operators/artwork/smoke.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace smoke_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Glättung" 0.25, "Dichte"
// 0.75, no wind, "Kohäsion" 0.4, "Wirbel" 0.7, "Variation" 0, dark grey smoke), at full
// size with the kernel rows of its reach of 25. Timed against a one-thread copy of the
// fixture (counter x_copy).
void BM_Smoke(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelSmoke");
    const float sliders[] = {0.25f, 0.50f, 0.75f, 0.50f, 0.40f, 0.70f, 0.0f};
    for (int r = 0; r < 7; ++r)
        params->p[r][0] = sliders[r];
    for (int k = 2; k < 5; ++k)
        params->p[7][k] = 0.1f;
    params->p[8][1] = 100.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelSmoke");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelSmoke, *params);
}
BENCHMARK(BM_Smoke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace smoke_bench
