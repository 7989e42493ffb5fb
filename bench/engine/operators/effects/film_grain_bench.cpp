#include "core/engine_state.h"
#include "core/params.h"
#include "operators/effects/film_grain.h"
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

namespace film_grain_bench {

// Film grain in place on a copy of the fixture at the catalogue defaults ("Körnung" 0.5,
// "Glättung" 0.1: three box passes of radius 2 at 6000 pixels); arg 0 the plain direct
// rows (mask 1 everywhere), arg 1 the masked direct rows, arg 2 the mixing path (opacity
// 70 %).
void BM_AddGrain(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.1f;
    qm_bench::setCurve(*params, 2, 1.0f, state.range(0) == 1 ? -0.1f : 0.0f);
    params->p[3][1] = state.range(0) == 2 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAddGrain, *params);
}
BENCHMARK(BM_AddGrain)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The peer: `gmic -noise` of the gmic package on the same image, run as a separate
// process with as many threads. Its time includes the process start and the reading and
// writing of the image in gmic's own uncompressed format; the copy case (the same input
// and output without the noise) measures that share, and the noise case's label gives
// the time without it.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

QString peerFolder()
{
    return QDir::temp().filePath(QStringLiteral("qm_grain_bench"));
}

// The fixture as a 16-bit TIFF, converted once into gmic's own format; empty on failure.
const QString &peerInput()
{
    static const QString path = []() -> QString {
        QDir().mkpath(peerFolder());
        const QString tiff = QDir(peerFolder()).filePath(QStringLiteral("fixture.tif"));
        const QString native = QDir(peerFolder()).filePath(QStringLiteral("fixture.cimg"));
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

// Runs gmic on the input with `commands` before the output; the fastest wall time in
// milliseconds, or -1 when it cannot run.
double runGmic(benchmark::State &state, const QStringList &commands)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gmic")).isEmpty()) {
        state.SkipWithError("gmic is not installed (tools/bench installs it)");
        return -1.0;
    }
    if (peerInput().isEmpty()) {
        state.SkipWithError("the fixture could not be written for gmic");
        return -1.0;
    }
    const QString output = QDir(peerFolder()).filePath(QStringLiteral("out.cimg"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QString::number(MP_UI_GetThreadCount()));
    double best = 1e30;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("gmic"), QStringList{QStringLiteral("-v"), QStringLiteral("-1"), peerInput()} +
                                                  commands + QStringList{QStringLiteral("-o"), output});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError(("gmic failed: " + process.readAll().right(300)).toStdString().c_str());
            return -1.0;
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    qm_bench::setFixturePixelsProcessed(state);
    return best;
}

double g_gmicCopyMs = -1.0;

void BM_PeerGmicCopy(benchmark::State &state)
{
    qm_bench::startEngine();
    g_gmicCopyMs = runGmic(state, {});
    state.SetLabel("reading, writing and process start only");
}
BENCHMARK(BM_PeerGmicCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Gaussian noise of deviation 3000 levels, about the grain's spread at the defaults.
void BM_PeerGmicNoise(benchmark::State &state)
{
    qm_bench::startEngine();
    const double ms = runGmic(state, {QStringLiteral("-noise"), QStringLiteral("3000")});
    if (ms > 0.0 && g_gmicCopyMs > 0.0)
        state.SetLabel("noise alone " + std::to_string(int(ms - g_gmicCopyMs)) + " ms of " + std::to_string(int(ms)) +
                       " ms");
}
BENCHMARK(BM_PeerGmicNoise)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace film_grain_bench
