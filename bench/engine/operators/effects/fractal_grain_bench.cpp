#include "core/params.h"
#include "operators/effects/fractal_grain.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace fractal_grain_bench
{

// Fractal grain in place on a copy of the fixture at the catalogue defaults ("ISO" 0.125,
// "Zufall" 0.5, "Iterationen" 0.5125: 26 levels, flat mask, the direct rows); arg 0 the
// RGB grain, 1 HSV, 2 HSL. Timed against a one-thread copy of the fixture (counter
// x_copy).
void BM_FractalGrain(benchmark::State &state)
{
    static constexpr qm_bench::OperatorEntry kEntries[] = {MP_calcPixelFractalGrain, MP_calcPixelFractalHSVGrain,
                                                           MP_calcPixelFractalHSLGrain};
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.125f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5125f;
    qm_bench::setCurve(*params, 3, 1.0f, 0.0f);
    params->p[4][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, kEntries[state.range(0)], *params);
}
BENCHMARK(BM_FractalGrain)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace fractal_grain_bench
