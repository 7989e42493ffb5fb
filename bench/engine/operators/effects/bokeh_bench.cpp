#include "addons/texture_loading.h"
#include "core/params.h"
#include "operators/effects/bokeh.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace bokeh_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Typ" the first aperture,
// a disc; "Unschärfe" 50 %, "Winkel" 0°, "Sättigung" 0 %, "Präzision" 50 %, "Leuchten"
// 50 % and 125 %) at full size, the program's apertures loaded as at start; arg 0 the
// direct path, arg 1 the mixing path (opacity 70 %). Timed against a one-thread copy of
// the fixture (counter x_copy).
void runBokeh(benchmark::State &state, qm_bench::OperatorEntry entry, float glow)
{
    qm_bench::startEngine();
    static const int loaded = CTextureLoading::LoadApertureTextures({});
    benchmark::DoNotOptimize(loaded);
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = glow;
    params->p[4][0] = 0.5f;
    params->p[5][0] = 0.5f;
    params->p[6][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, entry, *params);
}

void BM_BokehBlur(benchmark::State &state)
{
    runBokeh(state, MP_calcPixelBokehBlur, 0.25f);
}
BENCHMARK(BM_BokehBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BokehLight(benchmark::State &state)
{
    runBokeh(state, MP_calcPixelBokehLight, 0.625f);
}
BENCHMARK(BM_BokehLight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bokeh_bench
