#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/artwork/moon.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace moon_bench
{

// In place on a copy of the fixture at full size with the program's moon picture, timed
// against a one-thread copy of the fixture (counter x_copy). Arg 0: the catalogue
// defaults ("Größe" 0.20, full moon, "Intensität" 0.80, "Farbe" 0.25, "Leuchten" 0.20,
// the moon high in the middle) on the direct rows. Arg 1: the largest moon with the
// widest glow, mixed at 70 % opacity.
void BM_Moon(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelMoon");
    if (CTextureLoading::LoadNatureTextures({}) < 1) {
        state.SkipWithError("the moon picture is missing");
        return;
    }
    const bool heavy = state.range(0) != 0;
    params->p[0][0] = heavy ? 1.0f : 0.20f;
    params->p[1][0] = heavy ? 0.45f : 0.50f;
    params->p[2][0] = 0.80f;
    params->p[3][0] = 0.25f;
    params->p[4][0] = heavy ? 1.0f : 0.20f;
    params->p[5][0] = 0.5f;
    params->p[5][1] = heavy ? 0.5f : 0.20f;
    params->p[6][1] = heavy ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelMoon, *params);
}
BENCHMARK(BM_Moon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace moon_bench
