#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/glow_light_frame.h"
#include "operators/structure/light_shapes.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace light_shapes_bench
{

// A light pattern of the shipped size in the first slot of a set (the type slider at 0).
void fillLightShapeSlot(int slot)
{
    constexpr int size = MP_LIGHT_SHAPE_TEXTURE_SIZE;
    MP_UI_AllocTexture(slot, size, size, 3, 1);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    for (int i = 0; i < size * size * 3; ++i)
        pixels[i] = uint8_t((i * 1337 + (i / (3 * size)) * 911) % 256);
}

// Every slider at its middle, a masking curve rising from 0.2 to 1.
std::unique_ptr<MP_Params> lightShapeParams(const char *kernel, int curveRow, int layerRow, bool mixed)
{
    auto params = qm_bench::kernelParams(kernel);
    for (int row = 1; row < curveRow; ++row) {
        params->p[row][0] = 0.5f;
        params->p[row][1] = 0.5f;
    }
    for (int i = 0; i < 6; ++i) {
        params->p[curveRow][2 * i] = 0.2f * float(i);
        params->p[curveRow][2 * i + 1] = 0.2f + 0.16f * float(i);
    }
    params->p[layerRow][1] = mixed ? 70.0f : 100.0f;
    return params;
}

// In place on a copy of the fixture, timed against a one-thread copy (counter x_copy).
// Arg 0: the fast worker; arg 1: the general worker at 70 % opacity.
void BM_LightLaser(benchmark::State &state)
{
    auto params = lightShapeParams("MP_calcPixelStructureLaser", 7, 8, state.range(0) != 0);
    fillLightShapeSlot(MP_LIGHT_LASER_FIRST_SLOT);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureLaser, *params);
}
BENCHMARK(BM_LightLaser)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LightWindow(benchmark::State &state)
{
    auto params = lightShapeParams("MP_calcPixelLightWindow", 5, 6, state.range(0) != 0);
    fillLightShapeSlot(MP_LIGHT_WINDOW_FIRST_SLOT);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLightWindow, *params);
}
BENCHMARK(BM_LightWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LightGlow(benchmark::State &state)
{
    auto params = lightShapeParams("MP_calcPixelStructureGlow", 7, 8, state.range(0) != 0);
    fillLightShapeSlot(MP_LIGHT_GLOW_FIRST_SLOT);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureGlow, *params);
}
BENCHMARK(BM_LightGlow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LightFrame(benchmark::State &state)
{
    auto params = lightShapeParams("MP_calcPixelLightBorder", 7, 8, state.range(0) != 0);
    fillLightShapeSlot(MP_LIGHT_BORDER_FIRST_SLOT);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelLightBorder, *params);
}
BENCHMARK(BM_LightFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace light_shapes_bench
