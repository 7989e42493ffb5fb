#include "core/params.h"
#include "operators/artwork/pencil.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace pencil_bench
{

// In place on a copy of the fixture at the catalogue defaults ("Linienstärke" 0.75,
// "Linienhärte" 0.5, the mask curve flat at 1), the record completed as the kernel runner
// does at full size (a disc of 25 rows with its kernel rows); arg 0 the direct rows, arg 1
// the mixing path (opacity 70 %). Timed against a one-thread copy of the fixture (counter
// x_copy).
void BM_PencilPaint(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelPencilPaint");
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelPencilPaint");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelPencilPaint, *params);
}
BENCHMARK(BM_PencilPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The coloured pencil drawing, direct rows only: the disc is the same walk.
void BM_ColorPencilPaint(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelColorPencilPaint");
    params->p[0][0] = 0.75f;
    params->p[1][0] = 0.5f;
    qm_bench::setCurve(*params, 2, 1.0f, 0.0f);
    params->p[3][1] = 100.0f;
    qm_bench::setKernelRows(*params, "MP_calcPixelColorPencilPaint");
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelColorPencilPaint, *params);
}
BENCHMARK(BM_ColorPencilPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace pencil_bench
