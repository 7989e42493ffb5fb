#include "core/params.h"
#include "operators/detail/chroma_sharpen.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <string>

namespace chroma_sharpen_bench
{

// The HD chroma sharpening in place on a copy of the fixture at the catalogue defaults
// (strength 0.5, quality 0.223: 13-point patches over a 25-point window), flat masking
// curve, full opacity, beside `vips sharpen` of libvips-tools on the same pixels at its
// defaults, run as a separate process with as many threads. The peer's time includes its
// process start and the reading and writing of the image in its own uncompressed format;
// the copy case (`vips copy`) measures that share, and the in-process case times the same
// sharpening inside this program on the picture in memory. The operator's case runs last:
// x_copy is its time over a one-thread copy of the fixture, x_vips over the peer's whole
// run and x_vips_inproc over its in-process run.

const QString kChromaSharpenPeerFolder = QStringLiteral("qm_chroma_sharpen_bench");

double g_chromaSharpenPeerCopyMs = -1.0;
double g_chromaSharpenPeerMs = -1.0;
double g_chromaSharpenPeerInProcessMs = -1.0;

void BM_ChromaSharpenPeerVipsCopy(benchmark::State &state)
{
    g_chromaSharpenPeerCopyMs = qm_bench::peerCopy(
        state, qm_bench::runVipsOnFixture(state, kChromaSharpenPeerFolder, {QStringLiteral("copy")}));
}
BENCHMARK(BM_ChromaSharpenPeerVipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChromaSharpenPeerVipsSharpen(benchmark::State &state)
{
    g_chromaSharpenPeerMs = qm_bench::runVipsOnFixture(state, kChromaSharpenPeerFolder, {QStringLiteral("sharpen")});
    state.SetLabel(qm_bench::peerAloneLabel("sharpening", g_chromaSharpenPeerMs, g_chromaSharpenPeerCopyMs));
}
BENCHMARK(BM_ChromaSharpenPeerVipsSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChromaSharpenPeerVipsSharpenInProcess(benchmark::State &state)
{
    g_chromaSharpenPeerInProcessMs = qm_bench::runVipsInProcess(state, qm_bench::fixtureVipsPicture(), "sharpen");
}
BENCHMARK(BM_ChromaSharpenPeerVipsSharpenInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChromaSharpen(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.223f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    const double ms = qm_bench::runOperatorAgainstCopy(state, MP_calcPixelHDSharpen, *params);
    if (g_chromaSharpenPeerMs > 0.0)
        state.counters["x_vips"] = ms / g_chromaSharpenPeerMs;
    if (g_chromaSharpenPeerInProcessMs > 0.0)
        state.counters["x_vips_inproc"] = ms / g_chromaSharpenPeerInProcessMs;
}
// Three runs: the first takes its float planes fresh from the system, the others from the
// engine's pool, as a run again on a picture of the same size does.
BENCHMARK(BM_ChromaSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace chroma_sharpen_bench
