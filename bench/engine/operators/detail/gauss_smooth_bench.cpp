#include "core/params.h"
#include "operators/detail/gauss_smooth.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <string>

namespace gauss_smooth_bench
{

// ---- The peer: `vips gaussblur` of libvips-tools on the same 16-bit RGB fixture at the
// same deviation, run as a separate process with as many threads. Its time includes the
// process start and the reading and writing of the image in vips' own uncompressed
// format; the copy case (`vips copy`) measures that share, and the blur case's label gives
// the time without it. The in-process case times the same blur inside this program on the
// picture in memory. The peers run first, so that the plain blur's case gives its time
// over the peer's whole run (x_vips) and over its in-process run (x_vips_inproc).

const QString kGaussPeerFolder = QStringLiteral("qm_gauss_smooth_bench");

double g_gaussPeerCopyMs = -1.0;
double g_gaussPeerMs = -1.0;
double g_gaussPeerInProcessMs = -1.0;

void BM_PeerVipsCopyRGB16(benchmark::State &state)
{
    g_gaussPeerCopyMs =
        qm_bench::peerCopy(state, qm_bench::runVipsOnFixture(state, kGaussPeerFolder, {QStringLiteral("copy")}));
}
BENCHMARK(BM_PeerVipsCopyRGB16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Deviation 28 as the plain blur's default; the kernel cut where vips cuts it by default.
void BM_PeerVipsGaussblurRGB16(benchmark::State &state)
{
    g_gaussPeerMs =
        qm_bench::runVipsOnFixture(state, kGaussPeerFolder, {QStringLiteral("gaussblur"), QStringLiteral("28")});
    state.SetLabel(qm_bench::peerAloneLabel("blur", g_gaussPeerMs, g_gaussPeerCopyMs));
}
BENCHMARK(BM_PeerVipsGaussblurRGB16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsGaussblurRGB16InProcess(benchmark::State &state)
{
    g_gaussPeerInProcessMs =
        qm_bench::runVipsInProcess(state, qm_bench::fixtureVipsPicture(), "gaussblur", {{"sigma", "28"}});
}
BENCHMARK(BM_PeerVipsGaussblurRGB16InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);


// In place on a copy of the fixture. "Radius" 0.1 (the default of the plain blur) on the
// 4000-pixel shorter side is a size of 96: four box passes of radius 24, a Gaussian of
// deviation sqrt(4 x (49^2 - 1) / 12) = 28.3. Arg 0 the direct path, arg 1 the mixing
// path (opacity 70 %).
void BM_GaussSmooth(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.1f;
    params->p[1][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    const double ms = qm_bench::runOperatorAgainstCopy(state, MP_calcPixelGaussSmooth, *params);
    if (g_gaussPeerMs > 0.0)
        state.counters["x_vips"] = ms / g_gaussPeerMs;
    if (g_gaussPeerInProcessMs > 0.0)
        state.counters["x_vips_inproc"] = ms / g_gaussPeerInProcessMs;
}
BENCHMARK(BM_GaussSmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The colour variant at its default "Radius" 0.25 (size surely above the plain blur's).
void BM_GaussSaturationSmooth(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.25f;
    params->p[1][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelGaussSaturationSmooth, *params);
}
BENCHMARK(BM_GaussSaturationSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace gauss_smooth_bench
