#include "core/params.h"
#include "operators/artwork/starry_sky.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace starry_sky_bench
{

// In place on a copy of the fixture at full size, timed against a one-thread copy of the
// fixture (counter x_copy). Arg 0: the catalogue defaults ("Dichte" 0.15: 226 stars,
// "Größe" 0.35, "Himmelschärfe" 0.50, horizon halfway) on the direct rows. Arg 1: the
// most and largest stars (10000 discs of up to 82 x 82 pixels) over the whole picture,
// mixed at 70 % opacity.
void BM_StarrySky(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStars");
    const bool heavy = state.range(0) != 0;
    params->p[0][0] = heavy ? 1.0f : 0.15f;
    params->p[1][0] = heavy ? 1.0f : 0.35f;
    params->p[2][0] = 0.50f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = heavy ? 1.0f : 0.5f;
    params->p[4][2] = 0.2f;
    params->p[4][3] = 0.3f;
    params->p[4][4] = 0.5f;
    params->p[5][1] = heavy ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStars, *params);
}
BENCHMARK(BM_StarrySky)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace starry_sky_bench
