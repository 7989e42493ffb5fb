#include "core/params.h"
#include "operators/detail/patch_filters.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace patch_filters_bench
{

// Each operator in place on a copy of the fixture at its catalogue defaults (strength 0.3,
// sharpening 0.5; HD patch 2 and search 3, UHD 2 and 15, U2HD 2 and 10, HD iter 1 and 3),
// flat masking curve, full opacity. The counter x_copy is the time over a one-thread copy
// of the fixture in the same run.
struct PatchCase {
    const char *name;
    qm_bench::OperatorEntry entry;
    float strength, quality;
    int curveRow, layerRow;
};
const PatchCase kPatchCases[] = {
    {"DeNoiseHD", MP_calcPixelDeNoiseHD, 0.3f, 0.223f, 2, 3},
    {"DeNoiseUHD", MP_calcPixelDeNoiseUHD, 0.3f, 0.5f, 2, 3},
    {"DeNoiseU2HD", MP_calcPixelDeNoiseU2HD, 0.3f, 0.195f, 2, 3},
    {"DeNoiseLumHD", MP_calcPixelDeNoiseLumHD, 0.3f, 0.223f, 2, 3},
    {"DeNoiseLumUHD", MP_calcPixelDeNoiseLumUHD, 0.3f, 0.5f, 2, 3},
    {"DeNoiseLumU2HD", MP_calcPixelDeNoiseLumU2HD, 0.3f, 0.195f, 2, 3},
    {"DeNoiseLumIterHD", MP_calcPixelDeNoiseLumIterHD, 0.3f, 0.223f, 3, 4},
    {"HDLumSharpen", MP_calcPixelHDLumSharpen, 0.5f, 0.223f, 2, 3},
    {"UHDLumSharpen", MP_calcPixelUHDLumSharpen, 0.5f, 0.5f, 2, 3},
    {"U2HDLumSharpen", MP_calcPixelU2HDLumSharpen, 0.5f, 0.195f, 2, 3},
};

// The fastest run of the HD noise reductions, for the peer's ratio.
double g_patchChromaHDMs = -1.0, g_patchLumHDMs = -1.0;

void BM_PatchFilter(benchmark::State &state)
{
    const PatchCase &c = kPatchCases[state.range(0)];
    state.SetLabel(c.name);
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = c.strength;
    params->p[1][0] = c.quality;
    qm_bench::setCurve(*params, c.curveRow, 1.0f, 0.0f);
    params->p[c.layerRow][1] = 100.0f;
    const double ms = qm_bench::runOperatorAgainstCopy(state, c.entry, *params);
    if (c.entry == MP_calcPixelDeNoiseHD)
        g_patchChromaHDMs = ms;
    if (c.entry == MP_calcPixelDeNoiseLumHD)
        g_patchLumHDMs = ms;
}
BENCHMARK(BM_PatchFilter)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The peer: `gmic -denoise` (non-local patch averaging) of the gmic package on the
// same image, as a separate process with as many threads: 5 x 5 patches compared over a
// 7 x 7 window (the HD default compares 13-point diamonds over a 25-point diamond), a
// spatial deviation of 10 and a value deviation of 1000 levels. Its time includes the
// process start and the reading and writing of the image in gmic's own format; the copy
// case measures that share.

const QString kPatchPeerFolder = QStringLiteral("qm_patch_bench");

double g_patchPeerCopyMs = -1.0;

void BM_PatchPeerGmicCopy(benchmark::State &state)
{
    g_patchPeerCopyMs = qm_bench::peerCopy(state, qm_bench::runGmicOnFixture(state, kPatchPeerFolder, {}));
}
BENCHMARK(BM_PatchPeerGmicCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Runs after the operators above: its label gives their times over the peer's.
void BM_PatchPeerGmicDenoise(benchmark::State &state)
{
    const double ms = qm_bench::runGmicOnFixture(state, kPatchPeerFolder,
                                                 {QStringLiteral("-denoise"), QStringLiteral("10,1000,5,6")});
    if (ms <= 0.0)
        return;
    std::string label = "denoise alone " + std::to_string(int(ms - std::max(0.0, g_patchPeerCopyMs))) + " ms";
    if (g_patchLumHDMs > 0.0)
        label += ", DeNoiseLumHD / gmic " + std::to_string(g_patchLumHDMs / ms);
    if (g_patchChromaHDMs > 0.0)
        label += ", DeNoiseHD / gmic " + std::to_string(g_patchChromaHDMs / ms);
    state.SetLabel(label);
}
BENCHMARK(BM_PatchPeerGmicDenoise)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace patch_filters_bench
