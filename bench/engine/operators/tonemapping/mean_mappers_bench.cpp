#include "operators/tonemapping/mean_mappers.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

namespace mean_mappers_bench {

BENCHMARK_CAPTURE(BM_TM, meandiff, "MP_calcPixelTMmeandiff", MP_calcPixelTMmeandiff)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TM, meanlog, "MP_calcPixelTMmeanlog", MP_calcPixelTMmeanlog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TM, meanlin, "MP_calcPixelTMmeanlin", MP_calcPixelTMmeanlin)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TM, meanexp, "MP_calcPixelTMmeanexp", MP_calcPixelTMmeanexp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer's bilateral mapper: like the mean family it splits the picture into an
// edge-preserving weighted local mean of the luminance and the pixel's deviation from it,
// and compresses the mean.
void BM_TMPeerDurand(benchmark::State &state)
{
    tm_bench::runPeer(state, {QStringLiteral("--tmo"), QStringLiteral("durand")});
}
BENCHMARK(BM_TMPeerDurand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace mean_mappers_bench
