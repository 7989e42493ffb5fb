#include "operators/tonemapping/recursive_gaussian.h"

#include "core/engine_state.h"
#include "support/fixture.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "support/vips_in_process.h"

#include <QDir>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace recursive_gaussian_bench
{

// The recursive Gaussian of the retinex on a 24-megapixel float plane (the fixture's green
// channel) at sigma 5 and 50, rows then columns on the engine's threads; beside it the box
// blurs of the blur family on the same plane (core/blur_bench.cpp) and `vips gaussblur` of
// libvips-tools on the same plane, run as a separate process with as many threads.
//
// The peer's time includes its process start and the reading and writing of the plane in
// its own uncompressed format; the copy case (`vips copy`, the same input and output
// without the blur) measures that share, and the label gives the blur's time without it.
// vips cuts its kernel where the Gaussian falls below min-ampl (0.2 by default); the
// "accurate" cases ask for 0.005, which the recursive filter's tails correspond to. The
// in-process cases time the same blurs inside this program on the plane in memory.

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

const QString kRecursivePeerFolder = QStringLiteral("qm_gauss_bench");

// The plane as a float TIFF, converted once into vips' own format; empty when that fails.
QString recursivePeerInput()
{
    static const QString path = []() -> QString {
        const QDir folder(qm_bench::peerFolder(kRecursivePeerFolder));
        const QString tiff = folder.filePath(QStringLiteral("plane.tif"));
        const QString native = folder.filePath(QStringLiteral("plane.v"));
        if (!qm_bench::saveFloatTiff(greenPlane().data(), tiff) ||
            QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), tiff, native}) != 0)
            return {};
        return native;
    }();
    return path;
}

// The mean of the runs rather than the fastest, as these cases have always reported, so
// earlier figures still compare.
double runRecursivePeer(benchmark::State &state, const QStringList &arguments)
{
    return qm_bench::runVips(state, qm_bench::vipsPeer().setKeep(qm_bench::PeerRunner::Keep::Mean), recursivePeerInput,
                             qm_bench::peerFolder(kRecursivePeerFolder), arguments, "plane");
}

double g_copyMs = -1.0;

void BM_PeerVipsCopy(benchmark::State &state)
{
    g_copyMs = qm_bench::peerCopy(state, runRecursivePeer(state, {QStringLiteral("copy")}));
}
BENCHMARK(BM_PeerVipsCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PeerVipsGaussblur(benchmark::State &state)
{
    const bool accurate = state.range(1) != 0;
    QStringList arguments{QStringLiteral("gaussblur"), QString::number(state.range(0)), QStringLiteral("--precision"),
                          QStringLiteral("float")};
    if (accurate)
        arguments << QStringLiteral("--min-ampl") << QStringLiteral("0.005");
    const double ms = runRecursivePeer(state, arguments);
    state.counters["sigma"] = double(state.range(0));
    if (ms >= 0.0 && g_copyMs >= 0.0)
        state.SetLabel(std::string(accurate ? "min-ampl 0.005" : "default min-ampl 0.2") + ", blur alone about " +
                       std::to_string(int(ms - g_copyMs)) + " ms");
}
// Sigma 5 and 50, each with the peer's default and its accurate kernel reach.
void PeerGaussblurCases(benchmark::internal::Benchmark *cases)
{
    cases->Args({5, 0})->Args({50, 0})->Args({5, 1})->Args({50, 1});
    cases->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}
BENCHMARK(BM_PeerVipsGaussblur)->Apply(PeerGaussblurCases);

void BM_PeerVipsGaussblurInProcess(benchmark::State &state)
{
    const bool accurate = state.range(1) != 0;
    std::vector<std::pair<std::string, std::string>> arguments{{"sigma", std::to_string(state.range(0))},
                                                               {"precision", "float"}};
    if (accurate)
        arguments.emplace_back("min_ampl", "0.005");
    qm_bench::runVipsInProcess(state, {greenPlane().data(), W, H, true}, "gaussblur", arguments);
    state.counters["sigma"] = double(state.range(0));
}
BENCHMARK(BM_PeerVipsGaussblurInProcess)->Apply(PeerGaussblurCases);

} // namespace recursive_gaussian_bench
