#include "core/params.h"
#include "operators/tone/colour_palette.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace colour_palette_bench {

// In place on the fixture with the anchor weights spread over their range; range(0) is
// the opacity: 100 measures the direct path, 50 the mixing path.
template <qm_bench::OperatorEntry Entry> void BM_ColourLook(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    for (int k = 0; k < 8; ++k)
        params->p[k][0] = 0.2f + 0.08f * float(k);
    params->p[8][1] = float(state.range(0));
    qm_bench::runOperator(state, Entry, *params);
}
BENCHMARK_TEMPLATE(BM_ColourLook, MP_calcPixelColorPalette)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ColourLook, MP_calcPixelColorSpectrum)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ColourLook, MP_calcPixelExtendedColorSpectrum)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace colour_palette_bench
