/*
 * Registers three mappers as captured cases of the shared BM_TM body, each passing its operator's
 * name as a string beside the entry point, so the two must stay matched.
 */
#include "operators/tonemapping/gradient_luminance.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

namespace gradient_luminance_bench {

BENCHMARK_CAPTURE(BM_TM, intense, "MP_calcPixelTMintense", MP_calcPixelTMintense)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TM, gradlum, "MP_calcPixelTMgradlum", MP_calcPixelTMgradlum)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TM, constgradlum, "MP_calcPixelTMconstgradlum", MP_calcPixelTMconstgradlum)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace gradient_luminance_bench
