#include "operators/tonemapping/recursive_gaussian.h"

#include "core/engine_state.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace recursive_gaussian_bench {

// The recursive Gaussian of the retinex on a 24-megapixel float plane (the fixture's green
// channel) at sigma 5 and 50, rows then columns on the engine's threads; beside it the box
// blurs of the blur family on the same plane (core/blur_bench.cpp) and `vips gaussblur` of
// libvips-tools on the same plane, run as a separate process with as many threads.
//
// The peer's time includes its process start and the reading and writing of the plane in
// its own uncompressed format; the copy case (`vips copy`, the same input and output
// without the blur) measures that share, and the label gives the blur's time without it.
// vips cuts its kernel where the Gaussian falls below min-ampl (0.2 by default); the
// "accurate" cases ask for 0.005, which the recursive filter's tails correspond to.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

const std::vector<float> &greenPlane()
{
    static const std::vector<float> plane = [] {
        const auto &rgb = qm_bench::fixtureRGB16();
        std::vector<float> p(size_t(W) * H);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = float(rgb[i * 3 + 1]);
        return p;
    }();
    return plane;
}

void BM_RecursiveGauss2D(benchmark::State &state)
{
    qm_bench::startEngine();
    std::vector<float> plane = greenPlane(), temporary(plane.size());
    const int bands = MP_UI_GetThreadCount();
    MP_GaussCoef coef;
    MP_RecursiveGaussCoefficients(&coef, float(state.range(0)));
    for (auto _ : state) {
        MP_MT_RecursiveGauss2D(plane.data(), temporary.data(), W, H, &coef, bands);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["sigma"] = double(state.range(0));
    state.SetLabel(std::to_string(bands) + " threads");
}
BENCHMARK(BM_RecursiveGauss2D)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The peer.

QString peerFolder()
{
    return QDir::temp().filePath(QStringLiteral("qm_gauss_bench"));
}

// The plane as a float TIFF, converted once into vips' own format; empty when that fails.
const QString &peerInput()
{
    static const QString path = []() -> QString {
        QDir().mkpath(peerFolder());
        const QString tiff = QDir(peerFolder()).filePath(QStringLiteral("plane.tif"));
        const QString native = QDir(peerFolder()).filePath(QStringLiteral("plane.v"));
        FIBITMAP *bitmap = FreeImage_AllocateT(FIT_FLOAT, W, H);
        if (!bitmap)
            return {};
        for (int y = 0; y < H; ++y)
            std::copy_n(greenPlane().data() + size_t(y) * W, W,
                        reinterpret_cast<float *>(FreeImage_GetScanLine(bitmap, H - 1 - y)));
        const bool saved = FreeImage_Save(FIF_TIFF, bitmap, tiff.toLocal8Bit().constData(), TIFF_NONE) != 0;
        FreeImage_Unload(bitmap);
        if (!saved || QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), tiff, native}) != 0)
            return {};
        return native;
    }();
    return path;
}

// Runs vips with `arguments` (input and output appended) once per iteration; returns the
// mean wall time in milliseconds, or -1 when it cannot run.
double runVips(benchmark::State &state, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips is not installed (tools/bench installs libvips-tools)");
        return -1.0;
    }
    if (peerInput().isEmpty()) {
        state.SkipWithError("the plane could not be written for vips");
        return -1.0;
    }
    const QString output = QDir(peerFolder()).filePath(QStringLiteral("out.v"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(MP_UI_GetThreadCount()));
    double total = 0.0;
    int runs = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("vips"), QStringList{arguments.front(), peerInput(), output} + arguments.mid(1));
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError(("vips failed: " + process.readAll().right(300)).toStdString().c_str());
            return -1.0;
        }
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
    }
    qm_bench::setFixturePixelsProcessed(state);
    return runs ? total / runs : -1.0;
}

double g_copyMs = -1.0;

void BM_PeerVipsCopy(benchmark::State &state)
{
    qm_bench::startEngine();
    g_copyMs = runVips(state, {QStringLiteral("copy")});
    state.SetLabel("reading, writing and process start only");
}
BENCHMARK(BM_PeerVipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsGaussblur(benchmark::State &state)
{
    qm_bench::startEngine();
    const bool accurate = state.range(1) != 0;
    QStringList arguments{QStringLiteral("gaussblur"), QString::number(state.range(0)), QStringLiteral("--precision"),
                          QStringLiteral("float")};
    if (accurate)
        arguments << QStringLiteral("--min-ampl") << QStringLiteral("0.005");
    const double ms = runVips(state, arguments);
    state.counters["sigma"] = double(state.range(0));
    if (ms >= 0.0 && g_copyMs >= 0.0)
        state.SetLabel(std::string(accurate ? "min-ampl 0.005" : "default min-ampl 0.2") + ", blur alone about " +
                       std::to_string(int(ms - g_copyMs)) + " ms");
}
BENCHMARK(BM_PeerVipsGaussblur)
    ->Args({5, 0})
    ->Args({50, 0})
    ->Args({5, 1})
    ->Args({50, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace recursive_gaussian_bench
