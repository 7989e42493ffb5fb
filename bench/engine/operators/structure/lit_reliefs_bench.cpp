/*
 * Times three relief operators, each at full and at 70 % opacity. Every benchmark fills a
 * parameter record, writes a synthetic relief into the operator's first texture slot, then hands
 * both to the shared runner. The texture slots are shared engine state, so the relief has to be in
 * place before the runner starts.
 */
#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/lit_reliefs.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace lit_reliefs_bench
{

// A patterned 8-bit relief of width x height in `slot`.
void fillReliefBenchSlot(int slot, int width, int height)
{
    // Three bytes per pixel, matching the width * height * 3 bytes written below.
    MP_UI_AllocTexture(slot, width, height, 3, 1);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    for (int i = 0; i < width * height * 3; ++i)
        pixels[i] = uint8_t(((i * 1337 + (i / (3 * width)) * 911) % 65536) >> 8);
}

// In place on a copy of the fixture, timed against a one-thread copy (counter x_copy), at
// the catalogue defaults. Arg 0: the fast worker; arg 1: the general worker at 70 %
// opacity.
void BM_StructureMetal(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureMetal");
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.25f;
    params->p[4][0] = 0.75f;
    params->p[4][1] = 0.25f;
    params->p[5][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    // Filled ahead of the runner, so this cost stays out of the operator's timing; both args get
    // the same pattern.
    fillReliefBenchSlot(MP_STRUCTURE_METAL_FIRST_SLOT, MP_STRUCTURE_METAL_SIZE, MP_STRUCTURE_METAL_SIZE);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureMetal, *params);
}
// Wall-clock time, because the library's default CPU time covers the calling thread and would miss
// work done on others.
BENCHMARK(BM_StructureMetal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One parameter row fewer than the metal case: the 0.75/0.25 pair sits in row 3 and the opacity in
// row 4, so row indices don't carry over between the two.
void BM_StructureWave(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureWave");
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.25f;
    params->p[3][0] = 0.75f;
    params->p[3][1] = 0.25f;
    params->p[4][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillReliefBenchSlot(MP_STRUCTURE_WAVE_FIRST_SLOT, MP_STRUCTURE_WAVE_SIZE, MP_STRUCTURE_WAVE_SIZE);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureWave, *params);
}
BENCHMARK(BM_StructureWave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Row 1 is not set here and keeps what kernelParams gave it.
void BM_StructurePuzzle(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructurePuzzle");
    params->p[2][0] = 0.5f;
    params->p[3][0] = 0.9f;
    params->p[3][1] = 0.1f;
    params->p[4][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    // Width and height come from separate tables and must use the same index, here 0 for the first
    // slot.
    fillReliefBenchSlot(MP_STRUCTURE_PUZZLE_FIRST_SLOT, MP_STRUCTURE_PUZZLE_WIDTHS[0], MP_STRUCTURE_PUZZLE_HEIGHTS[0]);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructurePuzzle, *params);
}
BENCHMARK(BM_StructurePuzzle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace lit_reliefs_bench
