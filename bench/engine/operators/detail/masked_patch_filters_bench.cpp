#include "core/params.h"
#include "operators/detail/masked_patch_filters.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <string>

namespace masked_patch_filters_bench
{

// The peers first, each with its copy case (process start and image in and out): `gmic
// -denoise` as the patch-filter bench runs it, and `vips sharpen` at its defaults, the
// latter also inside this program on the picture in memory.
// Each peer keeps its own folder: the runners write the fixture in the peer's own format.
const QString kMaskedGmicFolder = QStringLiteral("qm_masked_patch_gmic_bench");
const QString kMaskedVipsFolder = QStringLiteral("qm_masked_patch_vips_bench");

double g_maskedGmicCopyMs = -1.0, g_maskedGmicMs = -1.0;
double g_maskedVipsCopyMs = -1.0, g_maskedVipsMs = -1.0, g_maskedVipsInProcessMs = -1.0;

void BM_MaskedPeerGmicCopy(benchmark::State &state)
{
    g_maskedGmicCopyMs = qm_bench::peerCopy(state, qm_bench::runGmicOnFixture(state, kMaskedGmicFolder, {}));
}
BENCHMARK(BM_MaskedPeerGmicCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MaskedPeerGmicDenoise(benchmark::State &state)
{
    g_maskedGmicMs = qm_bench::runGmicOnFixture(state, kMaskedGmicFolder,
                                                {QStringLiteral("-denoise"), QStringLiteral("10,1000,5,6")});
    if (g_maskedGmicMs > 0.0 && g_maskedGmicCopyMs >= 0.0)
        state.SetLabel("denoise alone about " + std::to_string(int(g_maskedGmicMs - g_maskedGmicCopyMs)) + " ms");
}
BENCHMARK(BM_MaskedPeerGmicDenoise)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MaskedPeerVipsCopy(benchmark::State &state)
{
    g_maskedVipsCopyMs =
        qm_bench::peerCopy(state, qm_bench::runVipsOnFixture(state, kMaskedVipsFolder, {QStringLiteral("copy")}));
}
BENCHMARK(BM_MaskedPeerVipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MaskedPeerVipsSharpen(benchmark::State &state)
{
    g_maskedVipsMs = qm_bench::runVipsOnFixture(state, kMaskedVipsFolder, {QStringLiteral("sharpen")});
    if (g_maskedVipsMs > 0.0 && g_maskedVipsCopyMs >= 0.0)
        state.SetLabel("sharpening alone about " + std::to_string(int(g_maskedVipsMs - g_maskedVipsCopyMs)) + " ms");
}
BENCHMARK(BM_MaskedPeerVipsSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MaskedPeerVipsSharpenInProcess(benchmark::State &state)
{
    g_maskedVipsInProcessMs = qm_bench::runVipsInProcess(state, qm_bench::fixtureVipsPicture(), "sharpen");
}
BENCHMARK(BM_MaskedPeerVipsSharpenInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Each operator in place on a copy of the fixture at its catalogue defaults (HD patch 2
// and search 3; the artefact operator patch 1 and search 2), flat masking curve, full
// opacity. x_copy is the time over a one-thread copy of the fixture in the same run,
// x_peer over the peer's whole run and x_peer_alone over its run less its copy case; the
// sharpening also x_vips_inproc over the in-process vips run.
struct MaskedCase {
    const char *name;
    qm_bench::OperatorEntry entry;
    float strength, quality, sensitivity, smoothing, invert;
    bool sharpen;
};
const MaskedCase kMaskedCases[] = {
    {"MaskDeNoiseLumHD", MP_calcPixelMaskDeNoiseLumHD, 0.3f, 0.223f, 0.5f, 0.1f, 1.0f, false},
    {"MaskDeNoiseArtifactsLumHD", MP_calcPixelMaskDeNoiseArtifactsLumHD, 0.3f, 0.112f, 0.8f, 0.0f, 0.0f, false},
    {"MaskHDLumSharpen", MP_calcPixelMaskHDLumSharpen, 0.5f, 0.223f, 0.5f, 0.1f, 0.0f, true},
};

void BM_MaskedPatchFilter(benchmark::State &state)
{
    const MaskedCase &c = kMaskedCases[state.range(0)];
    state.SetLabel(c.name);
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = c.strength;
    params->p[1][0] = c.quality;
    params->p[2][0] = c.sensitivity;
    params->p[3][0] = c.smoothing;
    params->p[4][0] = 0.5f;
    params->p[5][0] = c.invert;
    qm_bench::setCurve(*params, 7, 1.0f, 0.0f);
    params->p[8][1] = 100.0f;
    const double ms = qm_bench::runOperatorAgainstCopy(state, c.entry, *params);
    const double peer = c.sharpen ? g_maskedVipsMs : g_maskedGmicMs;
    const double peerCopy = c.sharpen ? g_maskedVipsCopyMs : g_maskedGmicCopyMs;
    if (peer > 0.0) {
        state.counters["x_peer"] = ms / peer;
        if (peer > peerCopy && peerCopy >= 0.0)
            state.counters["x_peer_alone"] = ms / (peer - peerCopy);
    }
    if (c.sharpen && g_maskedVipsInProcessMs > 0.0)
        state.counters["x_vips_inproc"] = ms / g_maskedVipsInProcessMs;
}
BENCHMARK(BM_MaskedPatchFilter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace masked_patch_filters_bench
