/*
 * Times three channel operators by calling their entry points directly. The fixture is copied once
 * before the loop and then processed in place, so each iteration after the first starts from the
 * previous result. runInPlace is shared by all three, which differ in entry point and layer row.
 */
#include "core/engine_init.h"
#include "core/params.h"
#include "operators/tone/channel_curves.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace channel_curves_bench {

using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

// Every slider row below the layer row at a value off its neutral position, a constant
// curve of 0.8 in row 1 for grey ink; range(0) is the opacity: 100 measures the fast rows,
// 50 the mixing path.
void runInPlace(benchmark::State &state, Entry entry, int layerRow)
{
    qm_bench::startEngine();
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    for (auto _ : state) {
        // Fresh parameters per iteration keep anything an operator writes into them from reaching
        // the next call.
        MP_Params params{};
        params.lumr = 0.2125f;
        params.lumg = 0.7154f;
        params.lumb = 0.0721f;
        // The values cycle through 0.3, 0.4 and 0.5, so neighbouring rows differ; row 4 gives 4 %
        // 3 = 1 and thus 0.4.
        for (int row = 0; row < layerRow; ++row)
            params.p[row][0] = 0.1f * float(row % 3) + 0.3f;
        if (entry == MP_calcPixelColorTint)
            for (int i = 0; i < 6; ++i) {
                // Must follow the slider loop: point 0 replaces the 0.4 that loop left in p[1][0]
                // with 0.
                params.p[1][2 * i] = 0.2f * float(i);
                params.p[1][2 * i + 1] = 0.8f;
            }
        params.p[layerRow][1] = float(state.range(0));
        entry(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, image.data(), image.data(), 6, 6, &params);
        benchmark::ClobberMemory();
    }
    // The 64-bit iteration count comes first, so the whole product is computed in 64 bits.
    state.SetItemsProcessed(state.iterations() * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}

void BM_RGBTransform(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelRGBTransform, 9);
}
void BM_WeighedRGB(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelWeighedRGB, 3);
}
void BM_ColorTint(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelColorTint, 2);
}
BENCHMARK(BM_RGBTransform)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WeighedRGB)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorTint)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace channel_curves_bench
