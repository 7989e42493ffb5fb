#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/toned_overlays.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace toned_overlays_bench
{

// A colourful pattern of the shipped size in the first slot of each set.
void fillStructureSlot(int slot, int size, int bytesPerPixel)
{
    MP_UI_AllocTexture(slot, size, size, bytesPerPixel, 1);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    for (int i = 0; i < size * size * 3; ++i) {
        const int value = (i * 1337 + (i / (3 * size)) * 911) % 65536;
        if (bytesPerPixel == 6)
            reinterpret_cast<uint16_t *>(pixels)[i] = uint16_t(value);
        else
            pixels[i] = uint8_t(value >> 8);
    }
}

// The catalogue defaults, a masking curve rising from 0.2 to 1.
std::unique_ptr<MP_Params> structureParams(const char *kernel, int curveRow, int layerRow, bool mixed)
{
    auto params = qm_bench::kernelParams(kernel);
    for (int row = 1; row < curveRow; ++row)
        params->p[row][0] = 0.5f;
    for (int i = 0; i < 6; ++i) {
        params->p[curveRow][2 * i] = 0.2f * float(i);
        params->p[curveRow][2 * i + 1] = 0.2f + 0.16f * float(i);
    }
    params->p[layerRow][1] = mixed ? 70.0f : 100.0f;
    return params;
}

// In place on a copy of the fixture, timed against a one-thread copy (counter x_copy).
// Arg 0: the fast worker; arg 1: the general worker at 70 % opacity.
void BM_StructureTone(benchmark::State &state)
{
    auto params = structureParams("MP_calcPixelStructureTone", 7, 8, state.range(0) != 0);
    params->p[5][0] = 0.1f;
    params->p[6][0] = 0.1f;
    fillStructureSlot(MP_STRUCTURE_TONE_FIRST_SLOT, MP_STRUCTURE_TONE_SIZE, 6);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureTone, *params);
}
BENCHMARK(BM_StructureTone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The light and the stretch of the luminance range that follows it.
void BM_StructureLight(benchmark::State &state)
{
    auto params = structureParams("MP_calcPixelStructureLight", 5, 6, state.range(0) != 0);
    params->p[4][1] = 0.5f;
    fillStructureSlot(MP_STRUCTURE_LIGHT_FIRST_SLOT, MP_STRUCTURE_LIGHT_SIZE, 6);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureLight, *params);
}
BENCHMARK(BM_StructureLight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The second texture of the set (the first is the image itself).
void BM_StructureDouble(benchmark::State &state)
{
    auto params = structureParams("MP_calcPixelStructureDouble", 5, 6, state.range(0) != 0);
    params->p[0][0] = 1.0f / 11.0f;
    params->p[4][1] = 0.5f;
    fillStructureSlot(MP_STRUCTURE_DOUBLE_FIRST_SLOT + 1, MP_STRUCTURE_DOUBLE_SIZE, 3);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureDouble, *params);
}
BENCHMARK(BM_StructureDouble)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace toned_overlays_bench
