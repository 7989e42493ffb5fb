#include "core/params.h"
#include "operators/tone/bleach_bypass.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace bleach_bypass_bench {

// In place on the fixture at the catalogue's strength and desaturation under a rising
// mask; range(0) is the opacity: 100 measures the direct path, 50 the mixing path.
void BM_BleachBypass(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.25f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 0.5f, 0.1f);
    params->p[3][1] = float(state.range(0));
    qm_bench::runOperator(state, MP_calcPixelBleachBypass, *params);
}
BENCHMARK(BM_BleachBypass)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bleach_bypass_bench
