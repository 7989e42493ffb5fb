/*
 * Times two operators that read the same record layout, so one helper builds the parameters for
 * both and only the entry point differs between the cases.
 */
#include "core/params.h"
#include "operators/tone/hue_sectors.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace hue_sectors_bench {

// All six sectors set; range(0) is the opacity: 100 measures the fast rows, 70 the
// mixing path.
std::unique_ptr<MP_Params> sectorParams(float opacity)
{
    auto params = qm_bench::toneParams();
    const float sliders[6] = {0.9f, 0.2f, 0.7f, 0.1f, 0.6f, 0.35f};
    for (int i = 0; i < 6; ++i)
        params->p[i][0] = sliders[i];
    // The opacity follows the six slider rows 0 to 5, so it goes in row 6.
    params->p[6][1] = opacity;
    return params;
}

void BM_HueShift(benchmark::State &state)
{
    // The temporary record lives until the end of this full expression, so it stays valid for the
    // whole run.
    qm_bench::runOperator(state, MP_calcPixelHueShift, *sectorParams(float(state.range(0))));
}
BENCHMARK(BM_HueShift)->Arg(100)->Arg(70)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HueExpose(benchmark::State &state)
{
    qm_bench::runOperator(state, MP_calcPixelHueExpose, *sectorParams(float(state.range(0))));
}
BENCHMARK(BM_HueExpose)->Arg(100)->Arg(70)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace hue_sectors_bench
