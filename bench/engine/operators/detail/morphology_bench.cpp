#include "core/params.h"
#include "operators/detail/morphology.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace morphology_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Radius" 0.1: one full
// iteration; "Schärfe" 0.75; a mask that is 1 everywhere); arg 0 the direct copy of the
// result, arg 1 the mixing path (opacity 70 %). Timed against a one-thread copy of the
// fixture (counter x_copy).
void BM_Erode(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.1f;
    params->p[1][0] = 0.75f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelErode, *params);
}
BENCHMARK(BM_Erode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Dilate(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.1f;
    params->p[1][0] = 0.75f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDilate, *params);
}
BENCHMARK(BM_Dilate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue defaults ("Qualität" 0.223: a 7 x 7 window; "Schärfe" 0.3); arg 0 the
// direct rows, arg 1 the mixing path (opacity 70 %).
void BM_Doppler(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.223f;
    params->p[1][0] = 0.3f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDoppler, *params);
}
BENCHMARK(BM_Doppler)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace morphology_bench
