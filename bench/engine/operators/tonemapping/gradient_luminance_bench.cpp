#include "operators/tonemapping/gradient_luminance.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

namespace
{

void BM_TMGradientLuminance(benchmark::State &state, const char *name, qm_bench::OperatorEntry entry)
{
    qm_bench::runOperator(state, entry, *tm_bench::defaultParams(name));
}
BENCHMARK_CAPTURE(BM_TMGradientLuminance, intense, "MP_calcPixelTMintense", MP_calcPixelTMintense)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TMGradientLuminance, gradlum, "MP_calcPixelTMgradlum", MP_calcPixelTMgradlum)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TMGradientLuminance, constgradlum, "MP_calcPixelTMconstgradlum", MP_calcPixelTMconstgradlum)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
