#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/micro_structure.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace micro_structure_bench
{

// One set of seven patterned textures of the shipped size, every strength at a half: the
// pass as the film-type stage runs it once (fast worker; arg 1: the general worker at 70 %
// opacity), in place on a copy of the fixture against a one-thread copy (counter x_copy).
void BM_MicroStructure(benchmark::State &state)
{
    constexpr int size = MP_MICRO_STRUCTURE_SIZE;
    for (int t = 0; t < MP_MICRO_STRUCTURE_SET_SIZE; ++t) {
        const int slot = MP_MICRO_STRUCTURE_FIRST_SLOT + t;
        MP_UI_AllocTexture(slot, size, size, 3, 1);
        uint8_t *pixels = MP_UI_GetTextureData(slot);
        for (int i = 0; i < size * size * 3; ++i)
            pixels[i] = uint8_t(((i * 1337 + (i / (3 * size)) * 911 + t * 4099) % 65536) >> 8);
    }
    auto params = qm_bench::kernelParams("MP_calcPixelAddMicroStructure");
    params->previewscalingfactor = 1.0f;
    for (int row = 1; row <= 8; ++row)
        params->p[row][0] = 0.5f;
    params->p[9][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelAddMicroStructure, *params);
}
BENCHMARK(BM_MicroStructure)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace micro_structure_bench
