#include "operators/tonemapping/sigmoid_mean_gradient.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

namespace
{

void BM_TMSigmoidMeanGradient(benchmark::State &state, const char *name, qm_bench::OperatorEntry entry)
{
    qm_bench::runOperator(state, entry, *tm_bench::defaultParams(name));
}
BENCHMARK_CAPTURE(BM_TMSigmoidMeanGradient, sigmoid, "MP_calcPixelTMsigmoid", MP_calcPixelTMsigmoid)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TMSigmoidMeanGradient, lummeangrad, "MP_calcPixelTMlummeangrad", MP_calcPixelTMlummeangrad)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
