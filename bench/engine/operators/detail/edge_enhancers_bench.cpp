#include "core/kernel_shape.h"
#include "core/params.h"
#include "operators/detail/edge_enhancers.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace edge_enhancers_bench {

// A reach of 10 pixels at full size and loop step 1 (a walk of about 300 offsets per
// pixel), in place on a copy of the fixture.
std::unique_ptr<MP_Params> edgeBenchParams(int layerRow)
{
    auto params = qm_bench::toneParams();
    params->loopstep = 1;
    params->cpu_loopstep_mulitplier = 100.0f;
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->kernel_exponent = 4.0f;
    params->p[0][0] = 0.02f;
    params->p[layerRow][1] = 100.0f;
    MP_CalcKernelLx(10, params.get());
    return params;
}

void BM_Enhance(benchmark::State &state)
{
    auto params = edgeBenchParams(4);
    params->p[1][0] = 0.6f;
    params->p[2][0] = 0.1f;
    qm_bench::setCurve(*params, 3, 1.0f, 0.0f);
    qm_bench::runOperator(state, MP_calcPixelEnhance, *params);
}
BENCHMARK(BM_Enhance)->Unit(benchmark::kMillisecond)->UseRealTime();

// A warm target colour: only part of the picture is walked.
void BM_ColorEnhance(benchmark::State &state)
{
    auto params = edgeBenchParams(4);
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.2f;
    params->p[3][2] = 0.9f;
    params->p[3][3] = 0.7f;
    params->p[3][4] = 0.3f;
    qm_bench::runOperator(state, MP_calcPixelColorEnhance, *params);
}
BENCHMARK(BM_ColorEnhance)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArtworkEnhance(benchmark::State &state)
{
    auto params = edgeBenchParams(2);
    params->p[1][0] = 0.5f;
    qm_bench::runOperator(state, MP_calcPixelArtworkEnhance, *params);
}
BENCHMARK(BM_ArtworkEnhance)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace edge_enhancers_bench
