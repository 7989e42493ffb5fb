/*
 * Times the weight map operators one by one through a single benchmark function, which receives
 * the operator and its radius from the registration. weightParams turns the radius into a complete
 * parameter block, including the kernel derived from it, and runOperator then runs the operator
 * with that block. Since the other settings are the same for every case, times differ only by
 * operator and radius. The case names are fixed text, so a changed radius needs a changed suffix
 * as well.
 */
#include "hdr/colour_weight_maps.h"
#include "hdr/detail_weight_maps.h"
#include "hdr/focus_stacking.h"
#include "hdr/table_weight_maps.h"
#include "hdr/weight_map_frame.h"
#include "hdr/windowed_weight_maps.h"

#include "core/kernel_shape.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace weight_maps_bench {

// Each weight map of the 24-megapixel fixture into a plane of its own, with the settings
// of a middle preset: halo, strength and day-night at 0.5, exponent 1. The detail,
// windowed and focus-stacking maps run in their four-neighbour (or smallest) form (radius 0)
// and with the window of radius 0.1 x 50 = 5 pixels, sampled at every pixel; the
// point-spread members, whose cost grows with the square of the radius, at radius 2.

std::unique_ptr<MP_Params> weightParams(float radius)
{
    // Starts from the common tone parameters and overrides only what is set below; p[4][0], for
    // one, keeps the value it has there.
    auto params = qm_bench::toneParams();
    params->loopstep = 1;
    // Scale 1, as the fixture is processed at its full size.
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->cpu_loopstep_mulitplier = 100.0f;
    params->kernel_exponent = 4.0f;
    // A fraction, not a pixel count: with the factor 50, 0.1 stands for 5 pixels and 0.04 for 2.
    params->p[0][0] = radius;
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.5f;
    params->p[5][0] = 1.0f;
    // Both calls take the parameter block, so they come after the radius and the kernel settings
    // have been filled in. Moved further up, they would work on the values from toneParams.
    MP_CalcKernelLx(MP_HDRWeightRadius(params.get()), params.get());
    return params;
}

void BM_HDRWeightMap(benchmark::State &state, qm_bench::OperatorEntry entry, float radius)
{
    // The temporary returned by weightParams lives until the end of this full expression, so the
    // dereferenced block stays valid for the whole run. It is built before runOperator starts,
    // which keeps the kernel calculation out of the timed part.
    qm_bench::runOperator(state, entry, *weightParams(radius), qm_bench::Target::SeparateDestination);
}

// The seven maps from here to rgrbgb are registered with radius 0 only, so each has a single case.
BENCHMARK_CAPTURE(BM_HDRWeightMap, average, MP_calcPixelHDRaverage, 0.0f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, entropy, MP_calcPixelFastHDRentropy, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, maxentropy, MP_calcPixelFastHDRmaxentropy, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, absdist, MP_calcPixelFastHDRabsdist, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgbabsdist, MP_calcPixelFastHDRrgbabsdist, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, distance, MP_calcPixelFastHDRdistance, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgrbgb, MP_calcPixelFastHDRrgrbgb, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// From here to satlig_radius5 each map is registered twice with the same operator, first as cross
// with radius 0 and then with 0.1. The difference between the two times is the cost of the larger
// window. A benchmark filter on "cross" selects the eight small forms.
BENCHMARK_CAPTURE(BM_HDRWeightMap, detail_cross, MP_calcPixelHDRdetail, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, detail_radius5, MP_calcPixelHDRdetail, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgbdetail_cross, MP_calcPixelHDRrgbdetail, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, rgbdetail_radius5, MP_calcPixelHDRrgbdetail, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_HDRWeightMap, linear_cross, MP_calcPixelHDRlinear, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, linear_radius5, MP_calcPixelHDRlinear, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, loglinear_cross, MP_calcPixelHDRloglinear, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, loglinear_radius5, MP_calcPixelHDRloglinear, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, quadriclinear_cross, MP_calcPixelHDRquadriclinear, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, quadriclinear_radius5, MP_calcPixelHDRquadriclinear, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, lumentropy_cross, MP_calcPixelHDRlumentropy, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, lumentropy_radius5, MP_calcPixelHDRlumentropy, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, lumrgb_cross, MP_calcPixelHDRlumrgb, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, lumrgb_radius5, MP_calcPixelHDRlumrgb, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, satlig_cross, MP_calcPixelHDRsatlig, 0.0f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, satlig_radius5, MP_calcPixelHDRsatlig, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The ten focus-stacking cases from here to focusstacklum run with the 5-pixel window only and
// have no cross form to compare with.
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackmce_radius5, MP_calcPixelHDRfocusstackmce, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackmse_radius5, MP_calcPixelHDRfocusstackmse, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackvar_radius5, MP_calcPixelHDRfocusstackvar, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackrgb_radius5, MP_calcPixelHDRfocusstackrgb, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The pyramid forms repeat the four suffixes above (mce, mse, var, rgb) at the same radius, so
// each can be read against its plain counterpart.
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackpyramidmce_radius5, MP_calcPixelHDRfocusstackpyramidmce, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackpyramidmse_radius5, MP_calcPixelHDRfocusstackpyramidmse, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackpyramidvar_radius5, MP_calcPixelHDRfocusstackpyramidvar, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackpyramidrgb_radius5, MP_calcPixelHDRfocusstackpyramidrgb, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstacklin_radius5, MP_calcPixelHDRfocusstacklin, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstacklum_radius5, MP_calcPixelHDRfocusstacklum, 0.1f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// 0.04 x 50 = 2 pixels. With a cost that grows with the square of the radius, 5 pixels would take
// about (5 / 2) x (5 / 2) = 6.25 times as long, so these two times are not directly comparable
// with the radius 5 cases above.
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackpsflum_radius2, MP_calcPixelHDRfocusstackpsflum, 0.04f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRWeightMap, focusstackpsfrgb_radius2, MP_calcPixelHDRfocusstackpsfrgb, 0.04f)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace weight_maps_bench
