#include "core/params.h"
#include "operators/artwork/hatching.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace hatching_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Dichte" 0.495, "Länge"
// 0.70, "Richtung" 0.28, "Intensität" 0.50: about 1.25 million strokes of 100 to 200 rows
// on the fixture), full size; arg 0 the direct rows, arg 1 the layer mix (opacity 70 %),
// which also copies the unchanged picture. Timed against a one-thread copy of the
// fixture (counter x_copy).
void BM_Hatching(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelHatching");
    params->p[0][0] = 0.495f;
    params->p[1][0] = 0.70f;
    params->p[2][0] = 0.28f;
    params->p[3][0] = 0.50f;
    params->p[4][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelHatching, *params);
}
BENCHMARK(BM_Hatching)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace hatching_bench
