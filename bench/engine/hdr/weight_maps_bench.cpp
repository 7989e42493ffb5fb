#include "hdr/detail_weight_maps.h"
#include "hdr/table_weight_maps.h"
#include "hdr/weight_map_frame.h"

#include "core/kernel_shape.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

// Each weight map of the 24-megapixel fixture into a plane of its own, with the settings
// of a middle preset: halo, strength and day-night at 0.5, exponent 1. The detail maps run
// in their five-point form (radius 0) and with the window of radius 0.1 x 50 = 5 pixels.

namespace
{

std::unique_ptr<MP_Params> weightParams(float radius)
{
    auto params = qm_bench::toneParams();
    params->loopstep = 1;
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->cpu_loopstep_mulitplier = 100.0f;
    params->kernel_exponent = 4.0f;
    params->p[0][0] = radius;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.5f;
    params->p[5][0] = 1.0f;
    MP_CalcKernelLx(MP_HDRWeightRadius(params.get()), params.get());
    return params;
}

void BM_HDRWeightMap(benchmark::State &state, qm_bench::OperatorEntry entry, float radius)
{
    qm_bench::runOperator(state, entry, *weightParams(radius), qm_bench::Target::SeparateDestination);
}

BENCHMARK_CAPTURE(BM_HDRWeightMap, average, MP_calcPixelHDRaverage, 0.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, entropy, MP_calcPixelFastHDRentropy, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, maxentropy, MP_calcPixelFastHDRmaxentropy, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, absdist, MP_calcPixelFastHDRabsdist, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgbabsdist, MP_calcPixelFastHDRrgbabsdist, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, distance, MP_calcPixelFastHDRdistance, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgrbgb, MP_calcPixelFastHDRrgrbgb, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, detail_cross, MP_calcPixelHDRdetail, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, detail_radius5, MP_calcPixelHDRdetail, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgbdetail_cross, MP_calcPixelHDRrgbdetail, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgbdetail_radius5, MP_calcPixelHDRrgbdetail, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
