#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/embossed_materials.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace embossed_materials_bench
{

// A patterned 8-bit texture of the shipped size in `slot`.
void fillEmbossSlot(int slot)
{
    constexpr int size = MP_STRUCTURE_EMBOSS_SIZE;
    MP_UI_AllocTexture(slot, size, size, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    for (int i = 0; i < size * size * 3; ++i)
        pixels[i] = uint8_t(((i * 1337 + (i / (3 * size)) * 911) % 65536) >> 8);
}

// In place on a copy of the fixture, timed against a one-thread copy (counter x_copy), at
// the catalogue defaults through the work image. Arg 0: the fast worker; arg 1: the
// general worker at 70 % opacity.
void BM_StructureCloth(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureCloth");
    params->previewscalingfactor = 1.0f;
    params->p[1][0] = 0.3f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.1f;
    params->p[4][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillEmbossSlot(MP_STRUCTURE_CLOTH_FIRST_SLOT);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureCloth, *params);
}
BENCHMARK(BM_StructureCloth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The texture turned by 60 degrees first, then read through the 16-bit sampler.
void BM_StructureStone(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureStone");
    params->previewscalingfactor = 1.0f;
    params->p[1][0] = 0.3f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.1f;
    params->p[4][0] = 0.33f;
    params->p[5][0] = 0.5f;
    params->p[5][1] = 0.5f;
    params->p[6][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillEmbossSlot(MP_STRUCTURE_STONE_FIRST_SLOT);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureStone, *params);
}
BENCHMARK(BM_StructureStone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StructurePaper(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructurePaper");
    params->previewscalingfactor = 1.0f;
    params->p[1][0] = 0.3f;
    params->p[2][0] = 0.3f;
    for (int c = 2; c < 5; ++c)
        params->p[3][c] = 1.0f;
    params->p[4][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillEmbossSlot(MP_STRUCTURE_PAPER_FIRST_SLOT);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructurePaper, *params);
}
BENCHMARK(BM_StructurePaper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace embossed_materials_bench
