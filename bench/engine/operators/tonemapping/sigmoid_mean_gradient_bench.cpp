/*
 * Times two tone mappers through the shared BM_TM, both with the same default slider settings.
 */
#include "operators/tonemapping/sigmoid_mean_gradient.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

namespace sigmoid_mean_gradient_bench {

// The string sets up the parameter record, so it must name the same kernel as the entry.
BENCHMARK_CAPTURE(BM_TM, sigmoid, "MP_calcPixelTMsigmoid", MP_calcPixelTMsigmoid)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TM, lummeangrad, "MP_calcPixelTMlummeangrad", MP_calcPixelTMlummeangrad)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace sigmoid_mean_gradient_bench
