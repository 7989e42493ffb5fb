#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/effects/halftone_motifs.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace halftone_motifs_bench
{

// In place on a copy of the fixture at the catalogue defaults; arg 0 the plain worker,
// arg 1 the blend worker (opacity 70 %). Timed against a one-thread copy of the fixture
// (counter x_copy).

float opacityOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? 100.0f : 70.0f;
}

// Cells 50 pixels apart, each averaged once and its dot (radius up to 36) drawn on the
// calling thread; the blend worker adds the shared mix pass.
void BM_Halftone(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelHalftone");
    params->p[0][0] = 0.49f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelHalftone, *params);
}
BENCHMARK(BM_Halftone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's first picture of each set at "Intensität" 0.25: one wrap-around bilinear
// sample of the 8-bit texture a pixel.
void runOverlay(benchmark::State &state, const char *kernel, qm_bench::OperatorEntry entry)
{
    if (CTextureLoading::LoadOverlayTextures({}) != MP_FLAG_COUNT + MP_MOTIV_COUNT + MP_HWMOTIV_COUNT) {
        state.SkipWithError("the overlay pictures are missing");
        return;
    }
    auto params = qm_bench::kernelParams(kernel);
    params->p[0][0] = 0.0f;
    params->p[1][0] = 0.25f;
    params->p[2][1] = opacityOf(state);
    qm_bench::runOperatorAgainstCopy(state, entry, *params);
}

void BM_Flags(benchmark::State &state)
{
    runOverlay(state, "MP_calcPixelFlags", MP_calcPixelFlags);
}
BENCHMARK(BM_Flags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Motiv(benchmark::State &state)
{
    runOverlay(state, "MP_calcPixelMotiv", MP_calcPixelMotiv);
}
BENCHMARK(BM_Motiv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HWMotiv(benchmark::State &state)
{
    runOverlay(state, "MP_calcPixelHWMotiv", MP_calcPixelHWMotiv);
}
BENCHMARK(BM_HWMotiv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace halftone_motifs_bench
