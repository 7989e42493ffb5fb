#include "core/params.h"
#include "operators/detail/local_kernel_sharpen.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace local_kernel_sharpen_bench
{

// The local kernel sharpening in place on a copy of the fixture at search radius 2 (5 x 5
// window of 5 x 5 patches), strength one half, the shake operators' damping and noise
// weight, beside `vips sharpen` at its defaults on the same pixels (see
// camera_shake_bench.cpp), as a separate process and inside this program on the picture in
// memory; the operator's case gives its time over the peer's whole run (x_vips) and over
// its in-process run (x_vips_inproc).

double g_localPeerSharpenMs = -1.0;
double g_localPeerSharpenInProcessMs = -1.0;

void BM_PeerVipsSharpenForLocalKernel(benchmark::State &state)
{
    g_localPeerSharpenMs =
        qm_bench::runVipsOnFixture(state, QStringLiteral("qm_shake_sharpen_bench"), {QStringLiteral("sharpen")});
}
BENCHMARK(BM_PeerVipsSharpenForLocalKernel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsSharpenInProcessForLocalKernel(benchmark::State &state)
{
    g_localPeerSharpenInProcessMs = qm_bench::runVipsInProcess(state, qm_bench::fixtureVipsPicture(), "sharpen");
}
BENCHMARK(BM_PeerVipsSharpenInProcessForLocalKernel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LocalKernelSharpen(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.1f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.75f;
    params->p[3][0] = 0.5f;
    params->p[4][1] = 100.0f;
    const double ms = qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLocalKernelSharpen, *params);
    if (g_localPeerSharpenMs > 0.0)
        state.counters["x_vips"] = ms / g_localPeerSharpenMs;
    if (g_localPeerSharpenInProcessMs > 0.0)
        state.counters["x_vips_inproc"] = ms / g_localPeerSharpenInProcessMs;
}
BENCHMARK(BM_LocalKernelSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace local_kernel_sharpen_bench
