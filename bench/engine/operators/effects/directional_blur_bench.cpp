#include "core/params.h"
#include "operators/effects/directional_blur.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace directional_blur_bench
{

// The record of a line operator at the catalogue defaults: rows 0 (slider), 1 (line), 2
// (masking curve, flat at 1), 3 (layer effect: arg 0 the direct rows, arg 1 the mixing
// path at opacity 70 %).
std::unique_ptr<MP_Params> lineParams(benchmark::State &state, float slider, float x1, float y1, float x2, float y2)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = slider;
    params->p[1][0] = x1;
    params->p[1][1] = y1;
    params->p[1][2] = x2;
    params->p[1][3] = y2;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    return params;
}

// In place on a copy of the fixture, timed against a one-thread copy of the fixture
// (counter x_copy). The directional blur at its defaults averages 316 samples along a
// segment of 316 pixels at -18.4 degrees per pixel.
void BM_DirBlur(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDirBlur, *lineParams(state, 0.8f, 0.4f, 0.55f, 0.6f, 0.45f));
}
BENCHMARK(BM_DirBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The row blurs at their default lines: a box of 301 pixels along the rows (columns),
// with glow 0.5 so that the mix is not the source.
void BM_HorBlur(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelHorBlur, *lineParams(state, 0.5f, 0.4f, 0.5f, 0.6f, 0.5f));
}
BENCHMARK(BM_HorBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerBlur(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelVerBlur, *lineParams(state, 0.5f, 0.5f, 0.4f, 0.5f, 0.6f));
}
BENCHMARK(BM_VerBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Motion-blur reduction at its defaults: strength 0.5 along the directional blur's
// segment of 316 samples.
void BM_DirSharpen(benchmark::State &state)
{
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelDirSharpen, *lineParams(state, 0.5f, 0.4f, 0.55f, 0.6f, 0.45f));
}
BENCHMARK(BM_DirSharpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The radial blur at its defaults: "Länge" 0.3 (60 samples per pixel), "Winkel" 0.55 (a
// turn of about 2.2 degrees); arg 0 the direct rows, arg 1 the mix at opacity 70 %.
void BM_RadialBlur(benchmark::State &state)
{
    auto params = qm_bench::toneParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.55f;
    params->p[2][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelRadialBlur, *params);
}
BENCHMARK(BM_RadialBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The peer: gmic on the same image, run as a separate process with as many threads.
// Its time includes the process start and the reading and writing of the image in gmic's
// own uncompressed format; the copy case (the same input and output without an operation)
// measures that share, and each operation's label gives the time without it.

const QString kLinePeerFolder = QStringLiteral("qm_line_blur_bench");
double g_lineCopyMs = -1.0;

void BM_PeerGmicLineCopy(benchmark::State &state)
{
    g_lineCopyMs = qm_bench::peerCopy(state, qm_bench::runGmicOnFixture(state, kLinePeerFolder, {}));
}
BENCHMARK(BM_PeerGmicLineCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The directional blur's default segment as a blur along the same angle: a box of 316
// pixels spreads as far as a Gaussian of deviation 316 / sqrt(12) = 91.
void BM_PeerGmicBlurLinear(benchmark::State &state)
{
    const double ms = qm_bench::runGmicOnFixture(state, kLinePeerFolder,
                                                 {QStringLiteral("-blur_linear"), QStringLiteral("91,0,-18.43")});
    state.SetLabel(qm_bench::peerAloneLabel("blur_linear", ms, g_lineCopyMs));
}
BENCHMARK(BM_PeerGmicBlurLinear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The radial blur's default turn of about 2.2 degrees.
void BM_PeerGmicBlurRadial(benchmark::State &state)
{
    const double ms =
        qm_bench::runGmicOnFixture(state, kLinePeerFolder, {QStringLiteral("-blur_radial"), QStringLiteral("2.2")});
    state.SetLabel(qm_bench::peerAloneLabel("blur_radial", ms, g_lineCopyMs));
}
BENCHMARK(BM_PeerGmicBlurRadial)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace directional_blur_bench
