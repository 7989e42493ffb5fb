/*
 * Draws dust specks over a 16-bit RGB image from a 4-by-4 tile atlas. The entry point fetches the
 * atlas, picks where the specks land, draws every speck centre from one random sequence, and only
 * then hands the drawing to row passes, which read that setup without changing it. Specks darken
 * or lighten the pixels already in the target, so the target must hold a copy of the source before
 * the passes start. On the fast path the target is the destination itself; otherwise it is a
 * scratch buffer that the frame's run step then reads as the effect colour.
 */
#include "operators/structure/dust_particles.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"
#include "operators/structure/structure_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

constexpr int kDustDensityRow = 1, kDustSizeRow = 2, kDustIntensityRow = 3, kDustRandomRow = 4,
              kDustPositionRow = 5, kDustLayerRow = 6, kDustGeometryRow = 7;
constexpr int kDustMaxSpecks = 128;
constexpr int kDustTiles = 16;
constexpr int kDustGround = 65000; // green at or above: clean ground
constexpr int32_t kDustSeed = 305419896;

// The engine's generator (state x 214013 + 2531011, bits 16..30), a value of the call.
struct DustRandom {
    uint32_t state = uint32_t(kDustSeed);
    void seed(int32_t value) { state = uint32_t(value); }
    int next()
    {
        // Unsigned arithmetic lets the state wrap modulo 2^32. From state 1 the new state is
        // 2745024, and shifting it right by 16 returns 41.
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// Per tile and tile row: whether that row or the next one holds any dust, so the draw
// skips the clean speck rows.
using DustOccupancy = std::array<std::array<bool, MP_STRUCTURE_DUST_TILE>, kDustTiles>;

// Bilinear sampling can blend a row with the one below it, so a clean row above a dusty one must
// still be drawn. The last row of a tile looks no further, since the next atlas row belongs to
// another tile.
DustOccupancy dustOccupancy(const uint16_t *atlas, int atlasWidth, int atlasHeight)
{
    DustOccupancy flags{};
    // A texel outside a smaller atlas counts as ground.
    const auto rowHasDust = [&](int tile, int row) {
        const int y = (tile / 4) * MP_STRUCTURE_DUST_TILE + row;
        if (y >= atlasHeight)
            return false;
        const int firstColumn = (tile % 4) * MP_STRUCTURE_DUST_TILE;
        const int endColumn = std::min(atlasWidth, firstColumn + MP_STRUCTURE_DUST_TILE);
        const uint16_t *texel = atlas + (size_t(y) * size_t(atlasWidth) + size_t(firstColumn)) * 3;
        for (int x = firstColumn; x < endColumn; ++x, texel += 3)
            if (texel[1] < kDustGround)
                return true;
        return false;
    };
    for (int t = 0; t < kDustTiles; ++t) {
        for (int j = 0; j < MP_STRUCTURE_DUST_TILE; ++j)
            flags[size_t(t)][size_t(j)] =
                rowHasDust(t, j) || (j < MP_STRUCTURE_DUST_TILE - 1 && rowHasDust(t, j + 1));
    }
    return flags;
}

// Setup shared by all row passes. The centres must be filled in for the first count entries, and
// count may not exceed kDustMaxSpecks.
struct DustDraw {
    const uint16_t *atlas;
    int atlasWidth, atlasHeight;
    const DustOccupancy *occupancy;
    int count;
    int centreX[kDustMaxSpecks];
    int centreY[kDustMaxSpecks];
    int side;        // n
    float intensity; // s
    int width;
    uint16_t *target;

    // The 10-bit darkening or lightening of one pixel by the atlas value v (below the ground).
    void shade(uint16_t *px, int v) const
    {
        if (intensity >= 0.0f) {
            // Fixed point with 1024 as one. At intensity 1, m is 1024, so v = 32768 gives f = 512
            // and halves the channel, while v = 0 gives black. At intensity 0, f is 1024 and the
            // pixel is unchanged.
            const int m = int(intensity * 1024.0f);
            const int f = ((m * v) >> 16) - m + 1024;
            for (int c = 0; c < 3; ++c)
                px[c] = uint16_t((int(px[c]) * f) >> 10);
        } else {
            const int m = int(-intensity * 1024.0f);
            for (int c = 0; c < 3; ++c) {
                const int channel = px[c];
                // Adds the depth below ground, scaled by m. With intensity -0.5, channel 20000 and
                // v = 45000, the terms are 20000 and 10000, giving 30000. The sum can pass 16
                // bits, hence the cap on the next line.
                const int lifted = (((channel + kDustGround - v) * m) >> 10) + (((1024 - m) * channel) >> 10);
                px[c] = uint16_t(std::min(65535, lifted));
            }
        }
    }

    // Draws the part of each speck that falls in rows firstRow up to but excluding endRow. Every
    // band visits the specks in index order, so overlapping specks combine the same way however
    // the image is split.
    void rows(int firstRow, int endRow) const
    {
        const int n = side;
        if (n <= 0)
            return;
        const float texelsPerPixel = float(MP_STRUCTURE_DUST_TILE) / float(n);
        for (int i = 0; i < count; ++i) {
            // Must agree with the column and row below, as the occupancy table is indexed by tile:
            // speck 22 uses tile 6, which is column 2, row 1.
            const int tile = i % kDustTiles;
            const int tileColumn = i % 4, tileRow = (i / 4) % 4;
            const int top = centreY[i] - n / 2;
            const int left = centreX[i] - n / 2;
            // Clips the speck to the band and image, which also keeps the unsigned pointer offset
            // below from going negative. With top 100, n 50 and a band of 64 to 128, j runs from 0
            // to 27.
            const int firstJ = std::max(0, firstRow - top), endJ = std::min(n, endRow - top);
            const int firstC = std::max(0, -left), endC = std::min(n, width - left);
            for (int j = firstJ; j < endJ; ++j) {
                const int atlasRow = std::min(MP_STRUCTURE_DUST_TILE - 1, int(float(j) * texelsPerPixel));
                if (!(*occupancy)[size_t(tile)][size_t(atlasRow)])
                    continue;
                const float tv = float(j) / float(n) * 128.0f + float(tileRow * 128);
                uint16_t *px = target + (size_t(top + j) * size_t(width) + size_t(left + firstC)) * 3;
                for (int c = firstC; c < endC; ++c, px += 3) {
                    const float tu = float(c) * texelsPerPixel + float(tileColumn * 128);
                    const int v = MP_tex2D16intBilinearGInt(tu, tv, atlasWidth, atlasHeight, atlas);
                    if (v < kDustGround)
                        shade(px, v);
                }
            }
        }
    }
};

float dustValue(const MP_Params *params, int row, int entry = 0)
{
    return MP_Clamp01(params->p[row][entry]);
}

} // namespace

int32_t MP_calcPixelStructureDust(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureDust"));
    if (!texture)
        return MP_OUTOFMEMORY;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    MP_StructureFrame frame(width, height, source, destination, params, kDustLayerRow, kDustGeometryRow);
    const size_t values = size_t(width) * size_t(height) * 3;
    uint16_t *work = nullptr;
    if (!frame.fast()) {
        work = static_cast<uint16_t *>(MP_GetScratchBuffer(values * sizeof(uint16_t)));
        if (!work)
            return MP_OUTOFMEMORY;
        // The specks go into a copy, leaving the source intact for the frame.
        std::memcpy(work, source, values * sizeof(uint16_t));
    } else if (source != destination) {
        // The specks are drawn over the image where it lies.
        std::memcpy(destination, source, values * sizeof(uint16_t));
    }

    DustRandom random;
    const int steps = int(dustValue(params, kDustRandomRow) * 1000.0f);
    // Each step reseeds the generator from two of its own outputs, a in the high half and b in the
    // low. The same setting therefore repeats the same pattern, and 0 keeps the starting seed.
    for (int i = 0; i < steps; ++i) {
        const int a = random.next();
        const int b = random.next();
        random.seed(int32_t(((a & 0x7FFF) << 16) + (b & 0x7FFF)));
    }

    const uint16_t *atlas = reinterpret_cast<const uint16_t *>(texture.pixels);
    const DustOccupancy occupancy = dustOccupancy(atlas, texture.width, texture.height);

    DustDraw draw{};
    draw.atlas = atlas;
    draw.atlasWidth = texture.width;
    draw.atlasHeight = texture.height;
    draw.occupancy = &occupancy;
    // Gives 1 speck at density 0, 64 at 0.5 and 128 at 1. Raising the density appends specks
    // without moving the earlier ones, because centres are drawn in sequence.
    draw.count = std::clamp(int(dustValue(params, kDustDensityRow) * 127.0f + 1.0f), 1, kDustMaxSpecks);
    const float px = dustValue(params, kDustPositionRow, 0), py = dustValue(params, kDustPositionRow, 1);
    const float w = float(width), h = float(height);
    for (int i = 0; i < draw.count; ++i) {
        // The position setting shifts the whole pattern, wrapping at the edge: with width 1000, a
        // random 500 and a shift of 750 make 1250, which becomes 250. Each speck takes x before y,
        // so swapping them would change the pattern.
        int x = int(float(random.next() & 0x7FFF) / 32767.0f * w + w * px);
        if (x >= width)
            x -= width;
        int y = int(float(random.next() & 0x7FFF) / 32767.0f * h + h * py);
        if (y >= height)
            y -= height;
        draw.centreX[i] = x;
        draw.centreY[i] = y;
    }
    // Speck size follows the longer image side: 1920 pixels at size 0.5 give 192. A result of 0
    // draws nothing.
    draw.side = int(float(std::max(width, height)) * dustValue(params, kDustSizeRow) / 640.0f * 128.0f);
    // Maps the setting to -1 to 1, with 0.5 as no effect, lower values lightening and higher ones
    // darkening.
    draw.intensity = 2.0f * dustValue(params, kDustIntensityRow) - 1.0f;
    draw.width = width;
    draw.target = work ? work : destination;
    MP_RunRowPasses(height, 0, [&draw](int firstRow, int endRow) { draw.rows(firstRow, endRow); });

    if (work) {
        const auto effect = [work, width](int x, int y, const uint16_t *) {
            return MP_ColorFromRGB16(work + (size_t(y) * size_t(width) + size_t(x)) * 3);
        };
        frame.run(effect, effect);
    }
    return frame.finish();
}
