#include "core/params.h"
#include "operators/detail/denoise_median.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <string>

namespace denoise_median_bench
{

// ---- The peer: the 3 x 3 median of libvips-tools (`vips rank` taking the fifth of the
// nine values, which is vips' median) on the same image, run as a separate process with as
// many threads. Its time includes the process start and the reading and writing of the
// image in vips' own uncompressed format; the copy case (`vips copy`, the same input and
// output without the median) measures that share, and the median case's label gives the
// time without it. The in-process case times the same median inside this program on the
// picture in memory. The peers run first, so that the operator's direct case gives its
// time over the peer's whole run (x_vips) and over its in-process run (x_vips_inproc).

const QString kMedianPeerFolder = QStringLiteral("qm_median_bench");

double g_copyMs = -1.0;
double g_medianPeerMs = -1.0;
double g_medianPeerInProcessMs = -1.0;

void BM_PeerVipsMedianCopy(benchmark::State &state)
{
    g_copyMs =
        qm_bench::peerCopy(state, qm_bench::runVipsOnFixture(state, kMedianPeerFolder, {QStringLiteral("copy")}));
}
BENCHMARK(BM_PeerVipsMedianCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsMedian(benchmark::State &state)
{
    g_medianPeerMs = qm_bench::runVipsOnFixture(
        state, kMedianPeerFolder,
        {QStringLiteral("rank"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4")});
    state.SetLabel(qm_bench::peerAloneLabel("median", g_medianPeerMs, g_copyMs));
}
BENCHMARK(BM_PeerVipsMedian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsMedianInProcess(benchmark::State &state)
{
    g_medianPeerInProcessMs = qm_bench::runVipsInProcess(state, qm_bench::fixtureVipsPicture(), "rank",
                                                         {{"width", "3"}, {"height", "3"}, {"index", "4"}});
}
BENCHMARK(BM_PeerVipsMedianInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);


// In place on a copy of the fixture at the catalogue default ("Schärfe" 0.5, the curve at
// 1); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %), arg 2 the exposure
// loader's hot-pixel run (share 1).
void BM_DeNoiseMedian(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = state.range(0) == 2 ? 1.0f : 0.5f;
    qm_bench::setCurve(*params, 1, 1.0f, 0.0f);
    params->p[2][1] = state.range(0) == 1 ? 70.0f : 100.0f;
    const double ms = qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseMedian, *params);
    if (state.range(0) != 0)
        return;
    if (g_medianPeerMs > 0.0)
        state.counters["x_vips"] = ms / g_medianPeerMs;
    if (g_medianPeerInProcessMs > 0.0)
        state.counters["x_vips_inproc"] = ms / g_medianPeerInProcessMs;
}
BENCHMARK(BM_DeNoiseMedian)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace denoise_median_bench
