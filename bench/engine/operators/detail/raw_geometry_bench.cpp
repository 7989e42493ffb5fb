#include "core/params.h"
#include "operators/detail/raw_geometry.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace raw_geometry_bench {

// In place on a copy of the fixture, as RAW development runs it: a little lens
// correction, vertical perspective and rotation with the automatic fit, so that every
// step of the mapping and the fit's twenty border passes are timed. x_copy: the fastest
// run over a one-thread copy of the fixture timed just before.
void BM_RAWGeometry(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.55f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.55f;
    params->p[5][0] = 0.5f;
    params->p[6][0] = params->p[6][1] = 0.5f;
    params->p[7][0] = params->p[7][1] = 0.5f;
    params->p[8][0] = 1.0f;
    for (int i = 0; i < 4; ++i)
        params->p[9][i] = 0.5f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelRAWGeometry, *params);
}
BENCHMARK(BM_RAWGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace raw_geometry_bench
