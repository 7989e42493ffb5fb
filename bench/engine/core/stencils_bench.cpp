#include "core/engine_state.h"
#include "core/stencils.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace stencils_bench
{

// Stencils on the 24-megapixel fixture: a full table of 500 spot corrections applied in
// place, the variation view, and one source search at the quality the painter starts with
// (level 1; scale 1, the whole image is searched), first and following.

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

MP_StencilTable spotTable(float radiusPixels)
{
    MP_StencilTable table;
    table.count = MP_MAX_STENCILS;
    for (int i = 0; i < MP_MAX_STENCILS; ++i) {
        table.dstX[i] = 0.05f + 0.9f * float(i % 25) / 25.0f;
        table.dstY[i] = 0.05f + 0.9f * float(i / 25) / 20.0f;
        table.srcX[i] = table.dstX[i] + 0.02f;
        table.srcY[i] = table.dstY[i] + 0.01f;
        table.radius[i] = radiusPixels / float(H);
    }
    return table;
}

void BM_ApplyStencils(benchmark::State &state)
{
    qm_bench::startEngine();
    const MP_StencilTable table = spotTable(float(state.range(0)));
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    for (auto _ : state) {
        MP_ApplyStencils(table.count, table.dstX, table.dstY, table.radius, table.srcX, table.srcY, W, H, image.data(),
                         image.data());
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["radius"] = double(state.range(0));
}
BENCHMARK(BM_ApplyStencils)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StencilVariation(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &source = qm_bench::fixtureRGB16();
    std::vector<uint16_t> destination(source.size());
    for (auto _ : state) {
        MP_CalcStencilVariation(0.5f, W, H, source.data(), destination.data());
        benchmark::DoNotOptimize(destination.data());
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_StencilVariation)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): the radius in pixels; range(1): 0 the destination in the smooth sky near the
// top, 1 in the fine texture near the bottom, where many candidates cost nearly the same.
// 100 pixels is the painter's default for a new correction on this fixture, 200 its largest.
// range(2): 0 the first search on the picture, which makes its planes (colour directions);
// 1 a following one, as the painter's after a move of the destination by a pixel, which
// finds them kept.
void BM_StencilFindBestMatch(benchmark::State &state)
{
    qm_bench::startEngine();
    MP_UI_SetStencilMatchQuality(1);
    MP_StencilTable table = spotTable(float(state.range(0)));
    if (state.range(1) == 1)
        table.dstY[7] = 0.85f;
    const bool kept = state.range(2) == 1;
    const float home = table.dstX[7];
    const uint16_t *image = qm_bench::fixtureRGB16().data();
    MP_StencilReleaseSearchPlanes();
    float x = 0.0f, y = 0.0f;
    if (kept)
        MP_StencilFindBestMatch(1.0f, 20, 7, table.dstX, table.dstY, table.radius, W, H, image, &x, &y);
    int step = 0;
    for (auto _ : state) {
        if (kept)
            table.dstX[7] = home + float(++step % 2) / float(W);
        else
            MP_StencilReleaseSearchPlanes();
        benchmark::DoNotOptimize(
            MP_StencilFindBestMatch(1.0f, 20, 7, table.dstX, table.dstY, table.radius, W, H, image, &x, &y));
    }
    MP_StencilReleaseSearchPlanes();
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["radius"] = double(state.range(0));
}
BENCHMARK(BM_StencilFindBestMatch)
    ->ArgsProduct({{10, 40, 100, 200}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace stencils_bench
