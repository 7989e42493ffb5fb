/*
 * Times photo style operators one at a time with Google Benchmark, each on parameters filled by
 * hand in the matrix p. Styles whose sliders each need one value in column 0 go through runStyle;
 * those that also carry a colour or a second column fill their parameters themselves. Either way
 * the layer row comes right after the last parameter row, and runOperatorAgainstCopy does the
 * timing. Row numbers and slider order must follow the layout the operator reads, so a change
 * there has to be repeated here.
 */
#include "core/params.h"
#include "operators/styles/photo_styles.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <initializer_list>

namespace photo_styles_bench
{

// Each style in place on a copy of the fixture at its catalogue defaults, through the
// copy of the chain's result (layer mode 0, opacity 100). Timed against a one-thread copy
// of the fixture (counter x_copy). The chains run at full size: the kernel reaches of
// their steps are those of a full-size preview.

void runStyle(benchmark::State &state, const char *kernel, qm_bench::OperatorEntry entry,
              std::initializer_list<float> sliders, int layerRow)
{
    // The kernel name and the entry point are passed separately and must belong to the same
    // operator.
    auto params = qm_bench::kernelParams(kernel);
    params->previewscalingfactor = 1.0f;
    int row = 0;
    // The order of the list is the row order: {0.5, 0.5, 0.1} sets p[0][0], p[1][0] and p[2][0],
    // which makes 3 the layer row.
    for (float value : sliders)
        params->p[row++][0] = value;
    // Opacity is column 1 of the layer row. An index one too low would put it into a slider's row
    // and leave the real layer row without it.
    params->p[layerRow][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, entry, *params);
}

// A colour takes columns 2 to 4 of its row; columns 0 and 1 keep what they held.
void setColour(MP_Params &params, int row, float r, float g, float b)
{
    params.p[row][2] = r;
    params.p[row][3] = g;
    params.p[row][4] = b;
}

void BM_StyleButtercream(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStyleButtercream");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.1f;
    // The colour occupies row 3 after the three sliders, which pushes the layer row to 4.
    setColour(*params, 3, 0.63f, 0.40f, 0.40f);
    params->p[4][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStyleButtercream, *params);
}
// Wall-clock time is measured, since the CPU time of the calling thread would leave out work done
// on other threads.
BENCHMARK(BM_StyleButtercream)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleHolga(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStyleHolga");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.25f;
    // Row 3 needs columns 0 and 1 both set; runStyle writes column 0 alone, so the parameters are
    // filled here.
    params->p[3][0] = params->p[3][1] = 0.5f;
    params->p[4][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStyleHolga, *params);
}
BENCHMARK(BM_StyleHolga)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleOrton(benchmark::State &state)
{
    runStyle(state, "MP_calcPixelStyleOrton", MP_calcPixelStyleOrton, {0.5f, 0.5f, 0.1f}, 3);
}
BENCHMARK(BM_StyleOrton)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleLomo(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStyleLomo");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.15f;
    params->p[3][0] = params->p[3][1] = 0.5f;
    params->p[4][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStyleLomo, *params);
}
BENCHMARK(BM_StyleLomo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleRizora(benchmark::State &state)
{
    runStyle(state, "MP_calcPixelStyleRizora", MP_calcPixelStyleRizora, {0.5f, 0.5f, 0.5f, 0.5f}, 4);
}
BENCHMARK(BM_StyleRizora)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleLithPrint(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStyleLithPrint");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.4f;
    setColour(*params, 3, 0.98f, 0.82f, 0.63f);
    params->p[4][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStyleLithPrint, *params);
}
BENCHMARK(BM_StyleLithPrint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleInfrared(benchmark::State &state)
{
    runStyle(state, "MP_calcPixelStyleInfrared", MP_calcPixelStyleInfrared, {0.6f, 0.5f, 0.0f}, 3);
}
BENCHMARK(BM_StyleInfrared)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleHighKey(benchmark::State &state)
{
    // Five sliders fill rows 0 to 4. The final 0.0 is still listed, so that the count matches
    // layer row 5.
    runStyle(state, "MP_calcPixelStyleHighKey", MP_calcPixelStyleHighKey, {0.5f, 0.25f, 0.15f, 0.5f, 0.0f}, 5);
}
BENCHMARK(BM_StyleHighKey)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleLowKey(benchmark::State &state)
{
    runStyle(state, "MP_calcPixelStyleLowKey", MP_calcPixelStyleLowKey, {0.5f, 0.25f, 0.4f, 0.5f}, 4);
}
BENCHMARK(BM_StyleLowKey)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleCross(benchmark::State &state)
{
    runStyle(state, "MP_calcPixelStyleCross", MP_calcPixelStyleCross, {0.5f, 0.5f, 0.5f, 0.55f, 0.2f, 0.3f}, 6);
}
BENCHMARK(BM_StyleCross)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Leuchten" and "Körnung" at 0 by default: the hue pass alone; here with both at 0.3,
// so that the bloom and the grain run too.
void BM_StyleIndianSummer(benchmark::State &state)
{
    // The two 0.3 values land in rows 3 and 4, just below layer row 5.
    runStyle(state, "MP_calcPixelStyleIndianSummer", MP_calcPixelStyleIndianSummer, {0.6f, 0.55f, 0.65f, 0.3f, 0.3f},
             5);
}
BENCHMARK(BM_StyleIndianSummer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Aging(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelAging");
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    // With two sliders the colour sits in row 2 here, not 3, and the layer row is 3.
    setColour(*params, 2, 0.55f, 0.50f, 0.45f);
    params->p[3][1] = 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAging, *params);
}
BENCHMARK(BM_Aging)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace photo_styles_bench
