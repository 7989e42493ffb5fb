#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/dust_particles.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace dust_particles_bench
{

// An atlas of the shipped size: a dark disc of 40 texels in every tile on a clean ground.
void fillDustAtlas()
{
    constexpr int side = MP_STRUCTURE_DUST_SIZE, tile = MP_STRUCTURE_DUST_TILE;
    MP_UI_AllocTexture(MP_STRUCTURE_DUST_FIRST_SLOT, side, side, 6, 0);
    auto *texels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(MP_STRUCTURE_DUST_FIRST_SLOT));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = x % tile - tile / 2, dy = y % tile - tile / 2;
            const uint16_t v = dx * dx + dy * dy < 400 ? uint16_t(8000 + 50 * (dx * dx + dy * dy)) : 65535;
            uint16_t *texel = texels + (size_t(y) * side + size_t(x)) * 3;
            texel[0] = texel[1] = texel[2] = v;
        }
}

// In place on a copy of the fixture against a one-thread copy (counter x_copy), 128 specks
// at the catalogue's size. Arg 0: drawn straight into the image; arg 1: into the work copy
// and mixed in at 70 % opacity.
void BM_StructureDust(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureDust");
    params->p[1][0] = 1.0f;
    params->p[2][0] = 0.25f;
    params->p[3][0] = 0.9f;
    params->p[4][0] = 0.5f;
    params->p[6][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillDustAtlas();
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureDust, *params);
}
BENCHMARK(BM_StructureDust)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace dust_particles_bench
