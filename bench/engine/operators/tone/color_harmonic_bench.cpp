#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/tone/color_harmonic.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace color_harmonic_bench {

// A colourful 50 x 50 sample in the first scheme slot, as the texture loader leaves it.
void loadSample()
{
    qm_bench::startEngine();
    MP_UI_AllocTexture(MP_COLOR_SCHEME_FIRST_SLOT, 50, 50, 6, 1);
    auto *pixels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(MP_COLOR_SCHEME_FIRST_SLOT));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            uint16_t *px = pixels + (y * 50 + x) * 3;
            px[0] = uint16_t(x * 1337);
            px[1] = uint16_t(y * 1000 + 5000);
            px[2] = uint16_t((x + y) * 300);
        }
}

// In place on the fixture with the default sliders; arg 0 maps the image directly, arg 1
// maps a copy and mixes it at 70 % opacity.
void BM_ColorHarmonic(benchmark::State &state)
{
    loadSample();
    auto params = qm_bench::toneParams();
    const float sliders[7] = {0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f};
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = sliders[row];
    params->p[7][1] = state.range(0) == 0 ? 100.0f : 70.0f;
    qm_bench::runOperator(state, MP_calcPixelColorHarmonic, *params);
}
BENCHMARK(BM_ColorHarmonic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace color_harmonic_bench
