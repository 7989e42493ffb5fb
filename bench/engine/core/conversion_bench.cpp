/*
 * Times whole-image engine operations on the shared fixture picture: conversions between 16-bit
 * RGB and FreeImage bitmaps, a copy, a flip, luminance statistics and the colour map. Each
 * benchmark starts the engine and prepares its buffers before the timed loop, so allocation stays
 * out of the figures, and reports the fixture's pixels afterwards. Results use wall-clock time,
 * because Google Benchmark's default CPU time covers only the main thread and would miss work done
 * on others.
 */
#include "core/curve_tables.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace conversion_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

void BM_RGB16ToFreeImageRGBF(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    // FIT_RGBF holds three 32-bit floats per pixel, hence 96 bits. The bitmap is a plain handle,
    // so it needs the explicit FreeImage_Unload after the loop.
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBF, W, H, 96);
    for (auto _ : state)
        MP_MT_RGB16ToFreeImageRGBF(W, H, bitmap, src.data());
    FreeImage_Unload(bitmap);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_RGB16ToFreeImageRGBF)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeImageRGBFToRGB16(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBF, W, H, 96);
    // Filled once before timing so that the reverse conversion reads picture data.
    MP_MT_RGB16ToFreeImageRGBF(W, H, bitmap, src.data());
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state)
        MP_MT_FreeImageRGBFToRGB16(W, H, bitmap, int(FreeImage_GetPitch(bitmap)), dst.data());
    FreeImage_Unload(bitmap);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_FreeImageRGBFToRGB16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeImageBitmapToRGB16(benchmark::State &state)
{
    qm_bench::startEngine();
    FIBITMAP *bitmap = FreeImage_Allocate(W, H, 24);
    std::vector<uint16_t> dst(size_t(W) * H * 3);
    // The pitch is the row length in bytes, which FreeImage rounds up to a multiple of 4, so it
    // can exceed W * 3.
    for (auto _ : state)
        MP_MT_FreeImageBitmapToRGB16(W, H, bitmap, int(FreeImage_GetPitch(bitmap)), dst.data());
    FreeImage_Unload(bitmap);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_FreeImageBitmapToRGB16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyRGB16(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state)
        MP_MT_CopyRGB16(src.data(), dst.data(), W, H);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_CopyRGB16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlipHorizontal(benchmark::State &state)
{
    qm_bench::startEngine();
    // The flip works in place, so it gets a copy and the shared fixture stays unchanged. Each
    // iteration flips the result of the one before.
    auto img = qm_bench::fixtureCopy();
    for (auto _ : state)
        MP_MT_FlipHorizontal(img.data(), W, H);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_FlipHorizontal)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AverageLuminance(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    // Argument 0 runs MP_GetAverageLuminance, 1 the MP_MT_ variant, on the same image.
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) ? MP_MT_GetAverageLuminance(W, H, src.data())
                                                : MP_GetAverageLuminance(W, H, src.data()));
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_AverageLuminance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LuminanceMinMax(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    float mn, mx;
    for (auto _ : state)
        MP_MT_GetLuminanceMinMax(W, H, src.data(), &mn, &mx);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_LuminanceMinMax)->Unit(benchmark::kMillisecond)->UseRealTime();

// The colour map: ratio pass only (k = 2), with the box filter, and with the detail mask.
void BM_ColourMap(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    // The option bits are engine state that outlives this function; without the reset to 0 after
    // the loop, later benchmarks would run with them.
    MP_UI_SetOptionBits(int(state.range(0)));
    for (auto _ : state)
        MP_TMcalcColmap(0.25f, src.data(), dst.data(), W, H, 6, 6);
    MP_UI_SetOptionBits(0);
    MP_free_TMcalcColmap();
    qm_bench::setFixturePixelsProcessed(state);
}
// Benchmark names show these arguments in decimal: 512, 8736 (0x2220) and 139808 (0x22220).
BENCHMARK(BM_ColourMap)
    ->Arg(0x200)
    ->Arg(0x200 | 0x2000 | 0x20)
    ->Arg(0x200 | 0x2000 | 0x20 | 0x20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace conversion_bench
