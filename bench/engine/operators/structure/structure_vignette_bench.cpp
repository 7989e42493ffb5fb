#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/structure_vignette.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace structure_vignette_bench
{

// In place on a copy of the fixture, timed against a one-thread copy (counter x_copy), with
// a patterned picture of the shipped size. Arg 0: the fast worker at the catalogue's
// defaults with some rounding; arg 1: the general worker at 70 % opacity.
void BM_StructureVignette(benchmark::State &state)
{
    constexpr int size = MP_STRUCTURE_VIGNETTE_SIZE;
    MP_UI_AllocTexture(MP_STRUCTURE_VIGNETTE_FIRST_SLOT, size, size, 3, 1);
    uint8_t *pixels = MP_UI_GetTextureData(MP_STRUCTURE_VIGNETTE_FIRST_SLOT);
    for (int i = 0; i < size * size * 3; ++i)
        pixels[i] = uint8_t(((i * 1337 + (i / (3 * size)) * 911) % 65536) >> 8);
    auto params = qm_bench::kernelParams("MP_calcPixelStructureVignette");
    params->p[1][0] = 0.75f;
    params->p[2][0] = 0.4f;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    params->p[4][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureVignette, *params);
}
BENCHMARK(BM_StructureVignette)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace structure_vignette_bench
