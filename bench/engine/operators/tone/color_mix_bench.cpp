/*
 * Times three colour operators through one loop that builds the parameters with mixParams, calls
 * the entry directly and reports pixels as items. All three share the same parameter layout, with
 * the layer row at 2. The image is copied once and keeps the result of each iteration.
 */
#include "core/engine_init.h"
#include "core/params.h"
#include "operators/tone/color_mix.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace color_mix_bench {

// Slider 0.8, a falling mask curve, the colour (0.9, 0.7, 0.3); range(0) is the opacity:
// 100 measures the fast rows, 50 the mixing path.
MP_Params mixParams(float opacity)
{
    MP_Params params{};
    params.lumr = 0.2125f;
    params.lumg = 0.7154f;
    params.lumb = 0.0721f;
    params.p[0][0] = 0.8f;
    for (int i = 0; i < 6; ++i) {
        // Six points as x, y pairs: x runs from 0 to 1 while y falls from 1.0 to 0.5.
        params.p[1][2 * i] = 0.2f * float(i);
        params.p[1][2 * i + 1] = 1.0f - 0.1f * float(i);
    }
    // The colour shares row 1 with the curve, so it has to be written after the loop. It replaces
    // point 1, (0.2, 0.9), with (0.9, 0.7) and moves the x of point 2 from 0.4 to 0.3.
    params.p[1][2] = 0.9f;
    params.p[1][3] = 0.7f;
    params.p[1][4] = 0.3f;
    params.p[2][1] = opacity;
    return params;
}

using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

void runInPlace(benchmark::State &state, Entry entry)
{
    qm_bench::startEngine();
    // Stays unchanged throughout, so the blend mixes in the same unprocessed pixels on each
    // iteration.
    std::vector<uint16_t> original = qm_bench::fixtureCopy();
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    for (auto _ : state) {
        MP_Params params = mixParams(float(state.range(0)));
        // The unprocessed-image blend reads its own source; the others run in place.
        uint16_t *source = entry == MP_calcPixelOriginalBlend ? original.data() : image.data();
        entry(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, source, image.data(), 6, 6, &params);
        // Makes the compiler treat the image as read, so the stored pixels count as used.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}

void BM_OriginalBlend(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelOriginalBlend);
}
void BM_ColorMix(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelColorMix);
}
void BM_ColorTemperature(benchmark::State &state)
{
    runInPlace(state, MP_calcPixelColorTemperature);
}
BENCHMARK(BM_OriginalBlend)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorMix)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorTemperature)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace color_mix_bench
