#include "operators/tonemapping/iterative_mappers.h"
#include "operators/tonemapping/retinex.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace retinex_bench {

// The retinex operators and the iterative tone mappers in place on the 24-megapixel
// fixture: retinex with three scales (sigma 2 to 127 on this size), mid strength and
// contrast and the full strength curve; the iterative mappers with the engine's four
// iterations and mid settings of their tone-mapping pass.

std::unique_ptr<MP_Params> retinexParams()
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.7f;
    params->p[2][0] = 0.5f;
    qm_bench::setCurve(*params, 5, 1.0f, 0.0f);
    params->p[6][1] = 100.0f;
    return params;
}

// The tone-mapping pass's settings as the mappers' benchmarks use them (radius 0.5), a
// final curve at 0.8.
std::unique_ptr<MP_Params> iterativeParams(const char *kernel)
{
    auto params = tm_bench::defaultParams(kernel);
    params->p[1][0] = 0.6f;
    qm_bench::setCurve(*params, 5, 0.8f, 0.0f);
    return params;
}

void BM_Retinex(benchmark::State &state, qm_bench::OperatorEntry entry)
{
    qm_bench::runOperator(state, entry, *retinexParams());
}
BENCHMARK_CAPTURE(BM_Retinex, rgb, MP_calcPixelRetinex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Retinex, luminance, MP_calcPixelLumRetinex)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TMIterative(benchmark::State &state, const char *kernel, qm_bench::OperatorEntry entry)
{
    qm_bench::runOperator(state, entry, *iterativeParams(kernel));
}
BENCHMARK_CAPTURE(BM_TMIterative, contrast, "MP_calcPixelTMitercontrast", MP_calcPixelTMitercontrast)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TMIterative, brilliance, "MP_calcPixelTMiterbrillance", MP_calcPixelTMiterbrillance)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace retinex_bench
