#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/film_frame_projection.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace film_frame_projection_bench
{

// A patterned 8-bit texture of the shipped size in `slot`.
void fillFilmSlot(int slot, int size)
{
    MP_UI_AllocTexture(slot, size, size, 3, 1);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    for (int i = 0; i < size * size * 3; ++i)
        pixels[i] = uint8_t(((i * 1337 + (i / (3 * size)) * 911) % 65536) >> 8);
}

// In place on a copy of the fixture, timed against a one-thread copy (counter x_copy).
// Arg 0: the fast worker; arg 1: the general worker at 70 % opacity.
void BM_StructureFilmframe(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureFilmframe");
    params->p[1][0] = 0.7f;
    params->p[2][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillFilmSlot(MP_STRUCTURE_FILMFRAME_FIRST_SLOT, MP_STRUCTURE_FILMFRAME_SIZE);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureFilmframe, *params);
}
BENCHMARK(BM_StructureFilmframe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalogue defaults: the picture turned and drawn into the room, through the work
// image.
void BM_StructureProjection(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureProjection");
    params->p[1][0] = 0.498f;
    params->p[2][0] = 0.7f;
    params->p[3][0] = 1.0f;
    params->p[4][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillFilmSlot(MP_STRUCTURE_OBSCURA_FIRST_SLOT, MP_STRUCTURE_OBSCURA_SIZE);
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureProjection, *params);
}
BENCHMARK(BM_StructureProjection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace film_frame_projection_bench
