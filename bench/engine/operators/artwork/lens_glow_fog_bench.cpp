#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/artwork/lens_glow_fog.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace lens_glow_fog_bench
{

// In place on a copy of the fixture at full size at the catalogue defaults, timed
// against a one-thread copy of the fixture (counter x_copy). Arg 0 on the direct rows,
// Arg 1 mixed at 70 % opacity.

// "Intensität" 0.60, "Größe" 0.50 (a glow as wide as the shorter side), "Form" 0.50 (a
// circle), "Strahlen" 0.20, "Stärke" 0.30, the light in the middle.
void BM_LensGlow(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelLensGlow");
    params->p[0][0] = 0.60f;
    params->p[1][0] = 0.50f;
    params->p[2][0] = 0.50f;
    params->p[3][0] = 0.20f;
    params->p[4][0] = 0.30f;
    params->p[5][0] = 0.5f;
    params->p[5][1] = 0.5f;
    params->p[6][2] = 0.9f;
    params->p[6][3] = 0.9f;
    params->p[6][4] = 0.7f;
    params->p[7][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLensGlow, *params);
}
BENCHMARK(BM_LensGlow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's first fog structure, "Breite" 0.5, "Dichte" 0.80, "Struktur" 0.50, the
// band along 85 % of the height.
void BM_TiltFog(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelTiltFog");
    if (CTextureLoading::LoadNatureTextures({}) < 9) {
        state.SkipWithError("the fog structures are missing");
        return;
    }
    params->p[0][0] = 0.0f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.80f;
    params->p[3][0] = 0.50f;
    params->p[4][0] = 0.1f;
    params->p[4][1] = 0.85f;
    params->p[4][2] = 0.9f;
    params->p[4][3] = 0.85f;
    params->p[5][2] = 0.9f;
    params->p[5][3] = 0.9f;
    params->p[5][4] = 0.9f;
    params->p[6][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelTiltFog, *params);
}
BENCHMARK(BM_TiltFog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace lens_glow_fog_bench
