#include "core/params.h"
#include "operators/artwork/fire.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace fire_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Flammen" 0.25, "Länge"
// 0.5, "Hitze" 0.4, "Aura" 0.5, no wind, "Kohäsion" 0.5), at full size with the kernel
// rows of its reach of 25. Timed against a one-thread copy of the fixture (counter x_copy).
void BM_Fire(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelFire");
    const float sliders[] = {0.25f, 0.50f, 0.40f, 0.50f, 0.50f, 0.50f, 0.0f};
    for (int r = 0; r < 7; ++r)
        params->p[r][0] = sliders[r];
    params->p[7][2] = 0.7f;
    params->p[7][3] = 0.22f;
    params->p[7][4] = 0.05f;
    params->p[8][1] = 100.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelFire");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelFire, *params);
}
BENCHMARK(BM_Fire)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace fire_bench
