#include "core/engine_buffers.h"
#include "core/params.h"
#include "operators/structure/spot_firework.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace spot_firework_bench
{

// A soft white disc of the shipped size.
void fillSpotPicture()
{
    constexpr int side = MP_STRUCTURE_SPOT_SIZE;
    MP_UI_AllocTexture(MP_STRUCTURE_SPOT_FIRST_SLOT, side, side, 3, 1);
    uint8_t *texels = MP_UI_GetTextureData(MP_STRUCTURE_SPOT_FIRST_SLOT);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float r = std::hypot(float(x - side / 2), float(y - side / 2)) / float(side / 2);
            const uint8_t v = uint8_t(r < 1.0f ? 255.0f * (1.0f - r * r) : 0.0f);
            uint8_t *texel = texels + (size_t(y) * side + size_t(x)) * 3;
            texel[0] = texel[1] = texel[2] = v;
        }
}

// In place on a copy of the fixture against a one-thread copy (counter x_copy), at the
// catalogue's defaults. Arg 0: the integer fast worker; arg 1: the general worker at 70 %.
void BM_StructureSpot(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureSpot");
    for (int row = 1; row <= 4; ++row)
        params->p[row][0] = 0.5f;
    params->p[5][0] = 0.5f;
    params->p[5][1] = 0.25f;
    params->p[6][2] = params->p[6][3] = params->p[6][4] = 1.0f;
    params->p[7][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillSpotPicture();
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureSpot, *params);
}
BENCHMARK(BM_StructureSpot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A burst of the shipped size: rays of light from the middle.
void fillBurstPicture()
{
    constexpr int side = MP_STRUCTURE_FIREWORK_SIZE;
    MP_UI_AllocTexture(MP_STRUCTURE_FIREWORK_FIRST_SLOT, side, side, 3, 1);
    uint8_t *texels = MP_UI_GetTextureData(MP_STRUCTURE_FIREWORK_FIRST_SLOT);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = float(x - side / 2), dy = float(y - side / 2);
            const float ray = std::pow(std::fabs(std::cos(6.0f * std::atan2(dy, dx))), 20.0f);
            const float r = std::hypot(dx, dy) / float(side / 2);
            const uint8_t v = uint8_t(r < 1.0f ? 255.0f * ray * r : 0.0f);
            uint8_t *texel = texels + (size_t(y) * side + size_t(x)) * 3;
            texel[0] = v;
            texel[1] = uint8_t(v / 2);
            texel[2] = uint8_t(v / 4);
        }
}

// Three lays with two blurs of the light between them. Arg 0: the fast worker in every lay;
// arg 1: the general worker at 70 %.
void BM_StructureFirework(benchmark::State &state)
{
    auto params = qm_bench::kernelParams("MP_calcPixelStructureFirework");
    for (int row = 1; row <= 6; ++row)
        params->p[row][0] = 0.5f;
    params->p[7][0] = 0.5f;
    params->p[7][1] = 0.25f;
    params->p[8][1] = state.range(0) != 0 ? 70.0f : 100.0f;
    fillBurstPicture();
    qm_bench::runOperatorAgainstCopy(state, MP_calcPixelStructureFirework, *params);
}
BENCHMARK(BM_StructureFirework)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace spot_firework_bench
