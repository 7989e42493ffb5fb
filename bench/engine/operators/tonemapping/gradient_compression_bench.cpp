#include "operators/tonemapping/gradient_compression.h"

#include "engine/operators/tonemapping/tone_mapping_bench.h"

namespace gradient_compression_bench {

BENCHMARK_CAPTURE(BM_TM, fattal, "MP_calcPixelTMfattal", MP_calcPixelTMfattal)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer's gradient-domain mapper at its defaults, on the same picture.
void BM_TMPeerFattal(benchmark::State &state)
{
    tm_bench::runPeer(state, {QStringLiteral("--tmo"), QStringLiteral("fattal")});
}
BENCHMARK(BM_TMPeerFattal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The peer's global operator: its reading, conversion and writing of the picture.
void BM_TMPeerDrago(benchmark::State &state)
{
    tm_bench::runPeer(state, {QStringLiteral("--tmo"), QStringLiteral("drago")});
}
BENCHMARK(BM_TMPeerDrago)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace gradient_compression_bench
