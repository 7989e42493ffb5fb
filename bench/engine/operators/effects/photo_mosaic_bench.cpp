#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/effects/photo_mosaic.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace photo_mosaic_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Feinheit" 0.75: tiles of
// 1.35 % of the sides for the picture's own cut-outs, 1.05 % for the theme sheet;
// "Ausschnitte" 0.56: 6 x 6 cut-outs, 720 tiles; "Tonung" 0.5; "Typ" the first sheet of
// 180 tiles), the program's theme sheets loaded as at start; arg 0 the direct path, arg 1
// the mixing path (opacity 70 %). Timed against a one-thread copy of the fixture (counter
// x_copy).
void BM_FotoMosaik(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.56f;
    params->p[2][0] = 0.5f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelFotoMosaik, *params);
}
BENCHMARK(BM_FotoMosaik)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThemeMosaik(benchmark::State &state)
{
    qm_bench::startEngine();
    static const int loaded = CTextureLoading::LoadThemeTextures({});
    benchmark::DoNotOptimize(loaded);
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.0f;
    params->p[1][0] = 0.75f;
    params->p[2][0] = 0.5f;
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelThemeMosaik, *params);
}
BENCHMARK(BM_ThemeMosaik)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace photo_mosaic_bench
