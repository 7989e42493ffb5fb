#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/artwork/brush_strokes.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace brush_strokes_bench
{

// In place on a copy of the fixture at the catalogue defaults, full size, with the
// program's brushes. No peer paints these strokes: x_copy is the fastest run over a
// one-thread copy of the fixture timed in the same run.

bool brushStrokesLoaded(benchmark::State &state)
{
    static const int loaded = CTextureLoading::LoadBrushTextures({});
    if (loaded != MP_PAINTBRUSH_COUNT + MP_AQUABRUSH_COUNT)
        state.SkipWithError("the brushes are missing");
    return loaded == MP_PAINTBRUSH_COUNT + MP_AQUABRUSH_COUNT;
}

// "Schichten" 0.5 (52 layers), "Größe" 0.40 (strokes of 152 down to 32 pixels),
// "Deckkraft" 0.60, "Zufall" 0.50, "Relief" 0.50: the strokes, then the wax relief.
void BM_Paintbrush(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPaintbrush");
    if (!brushStrokesLoaded(state))
        return;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.40f;
    params->p[3][0] = 0.60f;
    params->p[4][0] = 0.50f;
    params->p[5][0] = 0.50f;
    params->p[6][0] = 0.6f;
    params->p[6][1] = 0.4f;
    params->p[7][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPaintbrush, *params);
}
BENCHMARK(BM_Paintbrush)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Schichten" 0.5 (11 layers), "Deckkraft" 0.748, "Detail" 0.75, "Feinheit" 0.50,
// "Glätten" 0.25, "Zufall" 0.50: strokes of 256 down to a few pixels, on a grid of a
// quarter of their side.
void BM_AquaPaintbrush(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelAquaPaintbrush");
    if (!brushStrokesLoaded(state))
        return;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.748f;
    params->p[3][0] = 0.75f;
    params->p[4][0] = 0.50f;
    params->p[5][0] = 0.25f;
    params->p[6][0] = 0.50f;
    params->p[7][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAquaPaintbrush, *params);
}
BENCHMARK(BM_AquaPaintbrush)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace brush_strokes_bench
