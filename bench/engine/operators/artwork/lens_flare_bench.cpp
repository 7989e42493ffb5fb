#include "core/params.h"
#include "operators/artwork/lens_flare.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace lens_flare_bench
{

// In place on a copy of the fixture at full size, timed against a one-thread copy of the
// fixture (counter x_copy). Arg 0: the catalogue defaults (a circular flare, "Form" 0.5,
// whose distances need no power function) on the direct rows. Arg 1: star-shaped
// elements ("Form" 0.2), the largest size and the most streaks, mixed at 70 % opacity.
void BM_LensFlare(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelLensFlare");
    const bool heavy = state.range(0) != 0;
    params->p[0][0] = 0.60f;
    params->p[1][0] = heavy ? 1.0f : 0.50f;
    params->p[2][0] = heavy ? 0.2f : 0.50f;
    params->p[3][0] = heavy ? 1.0f : 0.15f;
    params->p[4][0] = 0.20f;
    params->p[5][0] = 0.75f;
    params->p[5][1] = 0.35f;
    params->p[6][2] = params->p[6][3] = params->p[6][4] = 1.0f;
    params->p[7][1] = heavy ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLensFlare, *params);
}
BENCHMARK(BM_LensFlare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace lens_flare_bench
