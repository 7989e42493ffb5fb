#include "core/params.h"
#include "operators/effects/film_grain.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <string>

namespace film_grain_bench {

// Film grain in place on a copy of the fixture at the catalogue defaults ("Körnung" 0.5,
// "Glättung" 0.1: three box passes of radius 2 at 6000 pixels); arg 0 the plain direct
// rows (mask 1 everywhere), arg 1 the masked direct rows, arg 2 the mixing path (opacity
// 70 %).
void BM_AddGrain(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.1f;
    qm_bench::setCurve(*params, 2, 1.0f, state.range(0) == 1 ? -0.1f : 0.0f);
    params->p[3][1] = state.range(0) == 2 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAddGrain, *params);
}
BENCHMARK(BM_AddGrain)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The peer: `gmic -noise` of the gmic package on the same image, run as a separate
// process with as many threads. Its time includes the process start and the reading and
// writing of the image in gmic's own uncompressed format; the copy case (the same input
// and output without the noise) measures that share, and the noise case's label gives
// the time without it.

const QString kGrainPeerFolder = QStringLiteral("qm_grain_bench");

double g_gmicCopyMs = -1.0;

void BM_PeerGmicCopy(benchmark::State &state)
{
    g_gmicCopyMs = qm_bench::peerCopy(state, qm_bench::runGmicOnFixture(state, kGrainPeerFolder, {}));
}
BENCHMARK(BM_PeerGmicCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Gaussian noise of deviation 3000 levels, about the grain's spread at the defaults.
void BM_PeerGmicNoise(benchmark::State &state)
{
    const double ms =
        qm_bench::runGmicOnFixture(state, kGrainPeerFolder, {QStringLiteral("-noise"), QStringLiteral("3000")});
    state.SetLabel(qm_bench::peerAloneLabel("noise", ms, g_gmicCopyMs));
}
BENCHMARK(BM_PeerGmicNoise)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace film_grain_bench
