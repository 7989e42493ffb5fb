#include "core/params.h"
#include "operators/detail/gauss_smooth.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <string>

namespace gauss_smooth_bench
{

// In place on a copy of the fixture. "Radius" 0.1 (the default of the plain blur) on the
// 4000-pixel shorter side is a size of 96: four box passes of radius 24, a Gaussian of
// deviation sqrt(4 x (49^2 - 1) / 12) = 28.3. Arg 0 the direct path, arg 1 the mixing
// path (opacity 70 %).
void BM_GaussSmooth(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.1f;
    params->p[1][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelGaussSmooth, *params);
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

// ---- The peer: `vips gaussblur` of libvips-tools on the same 16-bit RGB fixture at the
// same deviation, run as a separate process with as many threads. Its time includes the
// process start and the reading and writing of the image in vips' own uncompressed
// format; the copy case (`vips copy`) measures that share, and the blur case's label gives
// the time without it.

const QString kGaussPeerFolder = QStringLiteral("qm_gauss_smooth_bench");

double g_gaussPeerCopyMs = -1.0;

void BM_PeerVipsCopyRGB16(benchmark::State &state)
{
    g_gaussPeerCopyMs =
        qm_bench::peerCopy(state, qm_bench::runVipsOnFixture(state, kGaussPeerFolder, {QStringLiteral("copy")}));
}
BENCHMARK(BM_PeerVipsCopyRGB16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Deviation 28 as the plain blur's default; the kernel cut where vips cuts it by default.
void BM_PeerVipsGaussblurRGB16(benchmark::State &state)
{
    const double ms =
        qm_bench::runVipsOnFixture(state, kGaussPeerFolder, {QStringLiteral("gaussblur"), QStringLiteral("28")});
    state.SetLabel(qm_bench::peerAloneLabel("blur", ms, g_gaussPeerCopyMs));
}
BENCHMARK(BM_PeerVipsGaussblurRGB16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace gauss_smooth_bench
