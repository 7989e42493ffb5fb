#include "core/params.h"
#include "operators/detail/camera_shake.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace camera_shake_bench
{

// Both shake reductions in place on a copy of the fixture at the catalogue defaults at
// full size: the scales of radii 25, 12, 6, 3 and 1, about a tenth of each kernel's cells
// kept. Beside them `vips sharpen` of libvips-tools on the same pixels at its defaults, as
// a separate process with as many threads; its copy case (`vips copy`) measures the
// process start and the file traffic, and the label gives the sharpening alone; the
// in-process case times the same sharpening inside this program on the picture in memory.
// The operators' cases run after the peer's and give their time over its whole run
// (x_vips) and over its in-process run (x_vips_inproc).

const QString kShakePeerFolder = QStringLiteral("qm_shake_sharpen_bench");

double g_shakePeerCopyMs = -1.0;
double g_shakePeerSharpenMs = -1.0;
double g_shakePeerSharpenInProcessMs = -1.0;

void BM_PeerVipsCopyForShake(benchmark::State &state)
{
    g_shakePeerCopyMs =
        qm_bench::peerCopy(state, qm_bench::runVipsOnFixture(state, kShakePeerFolder, {QStringLiteral("copy")}));
}
BENCHMARK(BM_PeerVipsCopyForShake)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsSharpenForShake(benchmark::State &state)
{
    g_shakePeerSharpenMs = qm_bench::runVipsOnFixture(state, kShakePeerFolder, {QStringLiteral("sharpen")});
    state.SetLabel(qm_bench::peerAloneLabel("sharpening", g_shakePeerSharpenMs, g_shakePeerCopyMs));
}
BENCHMARK(BM_PeerVipsSharpenForShake)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsSharpenInProcessForShake(benchmark::State &state)
{
    g_shakePeerSharpenInProcessMs = qm_bench::runVipsInProcess(state, qm_bench::fixtureVipsPicture(), "sharpen");
}
BENCHMARK(BM_PeerVipsSharpenInProcessForShake)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::unique_ptr<MP_Params> shakeDefaults()
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    const float defaults[7] = {0.5f, 0.0f, 0.5f, 0.499f, 0.4975f, 0.75f, 0.5f};
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = defaults[row];
    return params;
}

void setPeerRatio(benchmark::State &state, double ms)
{
    if (g_shakePeerSharpenMs > 0.0)
        state.counters["x_vips"] = ms / g_shakePeerSharpenMs;
    if (g_shakePeerSharpenInProcessMs > 0.0)
        state.counters["x_vips_inproc"] = ms / g_shakePeerSharpenInProcessMs;
}

// Arg 0 the direct path, arg 1 with the final mix (opacity 70 %).
void BM_KernelSharpen(benchmark::State &state)
{
    auto params = shakeDefaults();
    params->p[7][1] = state.range(0) == 1 ? 70.0f : 100.0f;
    setPeerRatio(state, qm_bench::runOperatorAgainstCopy(state, MP_calcPixelKernelSharpen, *params));
}
BENCHMARK(BM_KernelSharpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The scales once per channel: three times the grey operator's work.
void BM_KernelRGBSharpen(benchmark::State &state)
{
    auto params = shakeDefaults();
    params->p[7][1] = 100.0f;
    setPeerRatio(state, qm_bench::runOperatorAgainstCopy(state, MP_calcPixelKernelRGBSharpen, *params));
}
BENCHMARK(BM_KernelRGBSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace camera_shake_bench
