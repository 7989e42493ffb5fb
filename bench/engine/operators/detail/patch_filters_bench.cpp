#include "core/engine_state.h"
#include "core/params.h"
#include "operators/detail/patch_filters.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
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

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

QString patchPeerFolder()
{
    return QDir::temp().filePath(QStringLiteral("qm_patch_bench"));
}

// The fixture in gmic's own format, written once; empty on failure.
const QString &patchPeerInput()
{
    static const QString path = []() -> QString {
        QDir().mkpath(patchPeerFolder());
        const QString tiff = QDir(patchPeerFolder()).filePath(QStringLiteral("fixture.tif"));
        const QString native = QDir(patchPeerFolder()).filePath(QStringLiteral("fixture.cimg"));
        FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGB16, W, H);
        if (!bitmap)
            return {};
        const auto &rgb = qm_bench::fixtureRGB16();
        for (int y = 0; y < H; ++y)
            std::copy_n(rgb.data() + size_t(y) * W * 3, size_t(W) * 3,
                        reinterpret_cast<uint16_t *>(FreeImage_GetScanLine(bitmap, H - 1 - y)));
        const bool saved = FreeImage_Save(FIF_TIFF, bitmap, tiff.toLocal8Bit().constData(), TIFF_NONE) != 0;
        FreeImage_Unload(bitmap);
        if (!saved || QProcess::execute(QStringLiteral("gmic"), {QStringLiteral("-v"), QStringLiteral("-1"), tiff,
                                                                 QStringLiteral("-o"), native}) != 0)
            return {};
        return native;
    }();
    return path;
}

// The fastest wall time of gmic with `commands` between input and output, in
// milliseconds, or -1 when it cannot run.
double runPatchPeer(benchmark::State &state, const QStringList &commands)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gmic")).isEmpty()) {
        state.SkipWithError("gmic is not installed (tools/bench installs it)");
        return -1.0;
    }
    if (patchPeerInput().isEmpty()) {
        state.SkipWithError("the fixture could not be written for gmic");
        return -1.0;
    }
    const QString output = QDir(patchPeerFolder()).filePath(QStringLiteral("out.cimg"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QString::number(MP_UI_GetThreadCount()));
    double best = 1e30;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("gmic"),
                      QStringList{QStringLiteral("-v"), QStringLiteral("-1"), patchPeerInput()} + commands +
                          QStringList{QStringLiteral("-o"), output});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError(("gmic failed: " + process.readAll().right(300)).toStdString().c_str());
            return -1.0;
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    qm_bench::setFixturePixelsProcessed(state);
    return best;
}

double g_patchPeerCopyMs = -1.0;

void BM_PatchPeerGmicCopy(benchmark::State &state)
{
    qm_bench::startEngine();
    g_patchPeerCopyMs = runPatchPeer(state, {});
    state.SetLabel("reading, writing and process start only");
}
BENCHMARK(BM_PatchPeerGmicCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Runs after the operators above: its label gives their times over the peer's.
void BM_PatchPeerGmicDenoise(benchmark::State &state)
{
    qm_bench::startEngine();
    const double ms = runPatchPeer(state, {QStringLiteral("-denoise"), QStringLiteral("10,1000,5,6")});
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
