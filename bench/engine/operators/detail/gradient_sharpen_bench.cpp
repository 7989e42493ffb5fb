#include "core/engine_state.h"
#include "core/params.h"
#include "operators/detail/gradient_sharpen.h"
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

namespace gradient_sharpen_bench {

// The adaptive sharpening in place on a copy of the fixture at the catalogue defaults,
// beside `vips sharpen` of libvips-tools on the same pixels (a 16-bit RGB image) at its
// defaults, run as a separate process with as many threads. The peer's time includes its
// process start and the reading and writing of the image in its own uncompressed format;
// the copy case (`vips copy`) measures that share, and the label gives the sharpening's
// time without it. The operator's case runs last and gives its time over the peer's.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

QString sharpenPeerFolder()
{
    return QDir::temp().filePath(QStringLiteral("qm_sharpen_bench"));
}

// The fixture as a 16-bit TIFF, converted once into vips' own format; empty when that
// fails.
const QString &sharpenPeerInput()
{
    static const QString path = []() -> QString {
        QDir().mkpath(sharpenPeerFolder());
        const QString tiff = QDir(sharpenPeerFolder()).filePath(QStringLiteral("fixture.tif"));
        const QString native = QDir(sharpenPeerFolder()).filePath(QStringLiteral("fixture.v"));
        FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGB16, W, H);
        if (!bitmap)
            return {};
        const auto &rgb = qm_bench::fixtureRGB16();
        for (int y = 0; y < H; ++y) {
            auto *line = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(bitmap, H - 1 - y));
            const uint16_t *row = rgb.data() + size_t(y) * W * 3;
            for (int x = 0; x < W; ++x)
                line[x] = FIRGB16{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        }
        const bool saved = FreeImage_Save(FIF_TIFF, bitmap, tiff.toLocal8Bit().constData(), TIFF_NONE) != 0;
        FreeImage_Unload(bitmap);
        if (!saved || QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), tiff, native}) != 0)
            return {};
        return native;
    }();
    return path;
}

// Runs `vips operation input output` once per iteration; the fastest wall time in
// milliseconds, or -1 when it cannot run.
double runSharpenPeer(benchmark::State &state, const QString &operation)
{
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips is not installed (tools/bench installs libvips-tools)");
        return -1.0;
    }
    if (sharpenPeerInput().isEmpty()) {
        state.SkipWithError("the fixture could not be written for vips");
        return -1.0;
    }
    const QString output = QDir(sharpenPeerFolder()).filePath(QStringLiteral("out.v"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(MP_UI_GetThreadCount()));
    double best = 1e30;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("vips"), {operation, sharpenPeerInput(), output});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError(("vips failed: " + process.readAll().right(300)).toStdString().c_str());
            return -1.0;
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    qm_bench::setFixturePixelsProcessed(state);
    return best;
}

double g_peerCopyMs = -1.0;
double g_peerSharpenMs = -1.0;

void BM_PeerVipsSharpenCopy(benchmark::State &state)
{
    qm_bench::startEngine();
    g_peerCopyMs = runSharpenPeer(state, QStringLiteral("copy"));
    state.SetLabel("reading, writing and process start only");
}
BENCHMARK(BM_PeerVipsSharpenCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsSharpen(benchmark::State &state)
{
    qm_bench::startEngine();
    g_peerSharpenMs = runSharpenPeer(state, QStringLiteral("sharpen"));
    if (g_peerSharpenMs >= 0.0 && g_peerCopyMs >= 0.0)
        state.SetLabel("sharpening alone about " + std::to_string(int(g_peerSharpenMs - g_peerCopyMs)) + " ms");
}
BENCHMARK(BM_PeerVipsSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
}
// Three runs: the first takes its work planes fresh from the system, the others from the
// engine's pool, as a run again on a picture of the same size does.
BENCHMARK(BM_GradientSharpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace gradient_sharpen_bench
