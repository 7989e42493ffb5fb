#include "core/params.h"
#include "operators/tone/chromatic_zoom.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace chromatic_zoom_bench {

// In place on the fixture, green spread outward and blue inward about the centre;
// range(0) is the opacity: 100 measures the direct path, 50 the mixing path.
void BM_ChromaticZoom(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.8f;
    params->p[1][0] = 0.3f;
    params->p[2][0] = 0.5f;
    params->p[4][0] = 0.5f;
    params->p[4][1] = 0.5f;
    params->p[5][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelChromaticZoom, *params);
}
BENCHMARK(BM_ChromaticZoom)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace chromatic_zoom_bench
