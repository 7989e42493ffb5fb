#include "core/params.h"
#include "operators/tone/basic_tools.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace basic_tools_bench {

MP_Params basicToolsParams(float opacity)
{
    MP_Params params{};
    params.lumr = 0.2125f;
    params.lumg = 0.7154f;
    params.lumb = 0.0721f;
    params.p[0][0] = 0.6f;
    params.p[1][0] = 0.7f;
    params.p[2][0] = 0.4f;
    for (int i = 0; i < 6; ++i) {
        params.p[3][2 * i] = 0.2f * float(i);
        params.p[3][2 * i + 1] = 1.0f;
    }
    params.p[4][1] = opacity;
    return params;
}

// Brightness, contrast and gamma in place on 24 megapixels; range(0) is the opacity, so
// 100 measures the fast rows and 50 the mixing path.
void BM_BasicTools(benchmark::State &state)
{
    qm_bench::runOperator(state, MP_calcPixelBasicTools, basicToolsParams(float(state.range(0))));
}
BENCHMARK(BM_BasicTools)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace basic_tools_bench
