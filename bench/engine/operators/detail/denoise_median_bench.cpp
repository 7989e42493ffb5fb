#include "core/engine_state.h"
#include "core/params.h"
#include "operators/detail/denoise_median.h"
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

namespace denoise_median_bench
{

// In place on a copy of the fixture at the catalogue default ("Schärfe" 0.5, the curve at
// 1); arg 0 the direct rows, arg 1 the mixing path (opacity 70 %), arg 2 the exposure
// loader's hot-pixel run (share 1).
void BM_DeNoiseMedian(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->p[0][0] = state.range(0) == 2 ? 1.0f : 0.5f;
    qm_bench::setCurve(*params, 1, 1.0f, 0.0f);
    params->p[2][1] = state.range(0) == 1 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDeNoiseMedian, *params);
}
BENCHMARK(BM_DeNoiseMedian)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// ---- The peer: the 3 x 3 median of libvips-tools (`vips rank` taking the fifth of the
// nine values, which is vips' median) on the same image, run as a separate process with as
// many threads. Its time includes the process start and the reading and writing of the
// image in vips' own uncompressed format; the copy case (`vips copy`, the same input and
// output without the median) measures that share, and the median case's label gives the
// time without it.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

QString peerFolder()
{
    return QDir::temp().filePath(QStringLiteral("qm_median_bench"));
}

// The fixture as a 16-bit TIFF, converted once into vips' own format; empty on failure.
const QString &peerInput()
{
    static const QString path = []() -> QString {
        QDir().mkpath(peerFolder());
        const QString tiff = QDir(peerFolder()).filePath(QStringLiteral("fixture.tif"));
        const QString native = QDir(peerFolder()).filePath(QStringLiteral("fixture.v"));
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

// Runs vips with `arguments` (input and output after the operation's name); the fastest
// wall time in milliseconds, or -1 when it cannot run.
double runVips(benchmark::State &state, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips is not installed (tools/bench installs libvips-tools)");
        return -1.0;
    }
    if (peerInput().isEmpty()) {
        state.SkipWithError("the fixture could not be written for vips");
        return -1.0;
    }
    const QString output = QDir(peerFolder()).filePath(QStringLiteral("out.v"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(MP_UI_GetThreadCount()));
    double best = 1e30;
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
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    qm_bench::setFixturePixelsProcessed(state);
    return best;
}

double g_copyMs = -1.0;

void BM_PeerVipsMedianCopy(benchmark::State &state)
{
    qm_bench::startEngine();
    g_copyMs = runVips(state, {QStringLiteral("copy")});
    state.SetLabel("reading, writing and process start only");
}
BENCHMARK(BM_PeerVipsMedianCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsMedian(benchmark::State &state)
{
    qm_bench::startEngine();
    const double ms =
        runVips(state, {QStringLiteral("rank"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4")});
    if (ms > 0.0 && g_copyMs > 0.0)
        state.SetLabel("median alone " + std::to_string(int(ms - g_copyMs)) + " ms of " + std::to_string(int(ms)) +
                       " ms");
}
BENCHMARK(BM_PeerVipsMedian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace denoise_median_bench
