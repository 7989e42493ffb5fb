#include "core/params.h"
#include "operators/detail/dither.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace dither_bench
{

// In place on a copy of the fixture at the catalogue default ("Intensität" 0.5, about 77
// levels); arg 0 the direct path, arg 1 the mixing path (opacity 70 %). One sweep on the
// calling thread. Timed against a one-thread copy of the fixture (counter x_copy).
void BM_DitherFS(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDitherFS, *params);
}
BENCHMARK(BM_DitherFS)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace dither_bench
