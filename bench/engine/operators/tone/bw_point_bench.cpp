/*
 * Times black and white point operators in place on the fixture. Every benchmark takes its own
 * parameters from stretchParams, which supplies the luminance weights and range, and the manual
 * and automatic ones add sliders or an opacity before handing them to runOperator.
 */
#include "core/params.h"
#include "operators/tone/bw_point.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace bw_point_bench {

// Returns a new object per call, so sliders set by one benchmark can't leak into another. The
// three weights add up to 1.
std::unique_ptr<MP_Params> stretchParams()
{
    auto params = std::make_unique<MP_Params>();
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    params->lummin = 0.1f;
    params->lummax = 0.85f;
    return params;
}

// In place on a copy of the fixture; where an operator has a layer effect, arg 0 is the
// fast path and arg 1 the mixing path (opacity 70 %).
void BM_BWPoint(benchmark::State &state)
{
    // The temporary owner lives until the full expression ends, so the parameters outlast the
    // whole run.
    qm_bench::runOperator(state, MP_calcPixelbwpoint, *stretchParams());
}
BENCHMARK(BM_BWPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HalfBWPoint(benchmark::State &state)
{
    qm_bench::runOperator(state, MP_CalcHalfBWPoint, *stretchParams());
}
BENCHMARK(BM_HalfBWPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManualBWPoint(benchmark::State &state)
{
    auto params = stretchParams();
    params->p[0][0] = 0.2f;
    params->p[1][0] = 0.7f;
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelmanualbwpoint, *params);
}
BENCHMARK(BM_ManualBWPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutomaticBWPoint(benchmark::State &state)
{
    auto params = stretchParams();
    // This operator gets no sliders, so its layer row is row 0.
    params->p[0][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelautomaticbwpoint, *params);
}
BENCHMARK(BM_AutomaticBWPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManualRGBPoint(benchmark::State &state)
{
    auto params = stretchParams();
    // Six sliders alternating low and high fill rows 0 to 5, hence layer row 6.
    const float sliders[6] = {0.2f, 0.8f, 0.1f, 0.6f, 0.3f, 0.9f};
    for (int row = 0; row < 6; ++row)
        params->p[row][0] = sliders[row];
    params->p[6][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelManualRGBpoint, *params);
}
BENCHMARK(BM_ManualRGBPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bw_point_bench
