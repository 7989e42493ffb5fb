#include "core/engine_state.h"
#include "core/params.h"
#include "operators/detail/gauss_smooth.h"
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

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

QString gaussPeerFolder()
{
    return QDir::temp().filePath(QStringLiteral("qm_gauss_smooth_bench"));
}

// The fixture as a 16-bit TIFF, converted once into vips' own format; empty on failure.
const QString &gaussPeerInput()
{
    static const QString path = []() -> QString {
        QDir().mkpath(gaussPeerFolder());
        const QString tiff = QDir(gaussPeerFolder()).filePath(QStringLiteral("fixture.tif"));
        const QString native = QDir(gaussPeerFolder()).filePath(QStringLiteral("fixture.v"));
        FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGB16, W, H);
        if (!bitmap)
            return {};
        const auto &rgb = qm_bench::fixtureRGB16();
        for (int y = 0; y < H; ++y)
            std::copy_n(rgb.data() + size_t(y) * W * 3, size_t(W) * 3,
                        reinterpret_cast<uint16_t *>(FreeImage_GetScanLine(bitmap, H - 1 - y)));
        const bool saved = FreeImage_Save(FIF_TIFF, bitmap, tiff.toLocal8Bit().constData(), TIFF_NONE) != 0;
        FreeImage_Unload(bitmap);
        if (!saved || QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), tiff, native}) != 0)
            return {};
        return native;
    }();
    return path;
}

// Runs vips with `arguments` (input and output inserted after the operation's name); the
// fastest wall time in milliseconds, or -1 when it cannot run.
double runGaussPeer(benchmark::State &state, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips is not installed (tools/bench installs libvips-tools)");
        return -1.0;
    }
    if (gaussPeerInput().isEmpty()) {
        state.SkipWithError("the fixture could not be written for vips");
        return -1.0;
    }
    const QString output = QDir(gaussPeerFolder()).filePath(QStringLiteral("out.v"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(MP_UI_GetThreadCount()));
    double best = 1e30;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("vips"),
                      QStringList{arguments.front(), gaussPeerInput(), output} + arguments.mid(1));
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError(("vips failed: " + process.readAll().right(300)).toStdString().c_str());
            return -1.0;
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    qm_bench::setFixturePixelsProcessed(state);
    return best;
}

double g_gaussPeerCopyMs = -1.0;

void BM_PeerVipsCopyRGB16(benchmark::State &state)
{
    qm_bench::startEngine();
    g_gaussPeerCopyMs = runGaussPeer(state, {QStringLiteral("copy")});
    state.SetLabel("reading, writing and process start only");
}
BENCHMARK(BM_PeerVipsCopyRGB16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Deviation 28 as the plain blur's default; the kernel cut where vips cuts it by default.
void BM_PeerVipsGaussblurRGB16(benchmark::State &state)
{
    qm_bench::startEngine();
    const double ms = runGaussPeer(state, {QStringLiteral("gaussblur"), QStringLiteral("28")});
    if (ms > 0.0 && g_gaussPeerCopyMs > 0.0)
        state.SetLabel("blur alone " + std::to_string(int(ms - g_gaussPeerCopyMs)) + " ms of " +
                       std::to_string(int(ms)) + " ms");
}
BENCHMARK(BM_PeerVipsGaussblurRGB16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace gauss_smooth_bench
