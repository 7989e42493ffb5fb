#include "operators/tonemapping/mean_mappers.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

namespace
{

// The mean mappers in place on 24 megapixels with the defaults of tone_mapping_bench.h.
void BM_TMMean(benchmark::State &state, const char *name, qm_bench::OperatorEntry entry)
{
    qm_bench::runOperator(state, entry, *tm_bench::defaultParams(name));
}
BENCHMARK_CAPTURE(BM_TMMean, meandiff, "MP_calcPixelTMmeandiff", MP_calcPixelTMmeandiff)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TMMean, meanlog, "MP_calcPixelTMmeanlog", MP_calcPixelTMmeanlog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TMMean, meanlin, "MP_calcPixelTMmeanlin", MP_calcPixelTMmeanlin)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TMMean, meanexp, "MP_calcPixelTMmeanexp", MP_calcPixelTMmeanexp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer's bilateral mapper: like the mean family it divides the picture into an
// edge-preserving weighted local mean of the luminance and the pixel's deviation from it,
// and compresses the mean.
void BM_TMPeerDurand(benchmark::State &state)
{
    tm_bench::runPeer(state, "--tmo durand");
}
BENCHMARK(BM_TMPeerDurand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
