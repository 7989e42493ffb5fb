#include "core/params.h"
#include "operators/artwork/light_drawing.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace light_drawing_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Intensität" 0.75,
// "Kontrast" 0.25, "Sättigung" 0.5, "Glätten" 0.223: three sums and two box blurs of
// 30 px, "Blenden" 0), full size. No peer draws with light: x_copy is the fastest run
// over a one-thread copy of the fixture timed in the same run.
void BM_LightPaint(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelLightPaint");
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.25f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.223f;
    params->p[4][0] = 0.0f;
    params->p[5][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLightPaint, *params);
}
BENCHMARK(BM_LightPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace light_drawing_bench
