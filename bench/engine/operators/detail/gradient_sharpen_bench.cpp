#include "core/params.h"
#include "operators/detail/gradient_sharpen.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <string>

namespace gradient_sharpen_bench {

// The adaptive sharpening in place on a copy of the fixture at the catalogue defaults,
// beside `vips sharpen` of libvips-tools on the same pixels (a 16-bit RGB image) at its
// defaults, run as a separate process with as many threads. The peer's time includes its
// process start and the reading and writing of the image in its own uncompressed format;
// the copy case (`vips copy`) measures that share, and the label gives the sharpening's
// time without it. The in-process case times the same sharpening inside this program on
// the picture in memory. The operator's case runs last and gives its time over the peer's
// whole run (x_vips), over its run less the copy (x_vips_alone) and over its in-process
// run (x_vips_inproc).

const QString kSharpenPeerFolder = QStringLiteral("qm_sharpen_bench");

double g_peerCopyMs = -1.0;
double g_peerSharpenMs = -1.0;
double g_peerSharpenInProcessMs = -1.0;

void BM_PeerVipsSharpenCopy(benchmark::State &state)
{
    g_peerCopyMs =
        qm_bench::peerCopy(state, qm_bench::runVipsOnFixture(state, kSharpenPeerFolder, {QStringLiteral("copy")}));
}
BENCHMARK(BM_PeerVipsSharpenCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsSharpen(benchmark::State &state)
{
    g_peerSharpenMs = qm_bench::runVipsOnFixture(state, kSharpenPeerFolder, {QStringLiteral("sharpen")});
    if (g_peerSharpenMs >= 0.0 && g_peerCopyMs >= 0.0)
        state.SetLabel("sharpening alone about " + std::to_string(int(g_peerSharpenMs - g_peerCopyMs)) + " ms");
}
BENCHMARK(BM_PeerVipsSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsSharpenInProcess(benchmark::State &state)
{
    g_peerSharpenInProcessMs = qm_bench::runVipsInProcess(state, qm_bench::fixtureVipsPicture(), "sharpen");
}
BENCHMARK(BM_PeerVipsSharpenInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GradientSharpen(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.75f;
    params->p[4][0] = 0.75f;
    params->p[5][0] = 0.5f;
    params->p[6][1] = 100.0f;
    const double ms = qm_bench::runOperatorAgainstCopy(state, MP_calcPixelGradientSharpen, *params);
    if (g_peerSharpenMs > 0.0) {
        state.counters["x_vips"] = ms / g_peerSharpenMs;
        if (g_peerSharpenMs > g_peerCopyMs && g_peerCopyMs >= 0.0)
            state.counters["x_vips_alone"] = ms / (g_peerSharpenMs - g_peerCopyMs);
    }
    if (g_peerSharpenInProcessMs > 0.0)
        state.counters["x_vips_inproc"] = ms / g_peerSharpenInProcessMs;
}
// Three runs: the first takes its work planes fresh from the system, the others from the
// engine's pool, as a run again on a picture of the same size does.
BENCHMARK(BM_GradientSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace gradient_sharpen_bench
