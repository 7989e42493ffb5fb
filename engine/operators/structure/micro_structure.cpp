#include "operators/structure/micro_structure.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/structure/structure_frame.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{

constexpr int kMicroStrengthRow = 1, kMicroGeneralRow = 2, kMicroFirstBandRow = 3, kMicroLayerRow = 9,
              kMicroGeometryRow = 10;
constexpr int kMicroTextures = MP_MICRO_STRUCTURE_SET_SIZE;

// The three scales each texture is read at: the general one, then red, yellow, green, cyan,
// blue and magenta.
constexpr float kMicroScales[kMicroTextures][3] = {
    {1.01f, 0.43f, 2.71f}, {0.97f, 0.59f, 2.93f}, {1.07f, 0.53f, 2.77f}, {1.03f, 0.47f, 2.63f},
    {0.89f, 0.37f, 3.13f}, {1.09f, 0.31f, 2.91f}, {1.13f, 0.61f, 3.07f},
};

// The weight of hue band `band` (1 red .. 6 magenta) at hue h in degrees; 0 outside the
// band, whose textures are then not read.
float microBandWeight(int band, float h)
{
    if (band == 1) {
        float w = 0.0f;
        if (h > 305.0f)
            w = 1.0f - (360.0f - h) / 55.0f;
        else if (h < 55.0f)
            w = 1.0f - h / 55.0f;
        return w >= 0.001f ? w : 0.0f;
    }
    const float centre = 60.0f * float(band - 1);
    if (h <= centre - 55.0f || h >= centre + 55.0f)
        return 0.0f;
    return 1.0f - std::fabs(centre - h) / 55.0f;
}

struct MicroStructureJob {
    const uint8_t *textures[kMicroTextures];
    int textureWidth, textureHeight;
    const uint16_t *source;
    int width, height;
    // The texture positions of every column and row at each texture's three scales,
    // f x sx - W / 2 x sx (and the same for rows), brought into the texture once per call:
    // entry (i x 3 + k) x n + x for texture i, scale k, column (row) x of n.
    const float *columnU;
    const float *rowV;
    float overall;               // R
    float gains[kMicroTextures]; // g0 (general) and g1..g6 (the hue bands)

    float channelMean(int x, int y) const
    {
        const uint16_t *px = source + (size_t(y) * size_t(width) + size_t(x)) * 3;
        const MP_Color c = MP_ColorFromRGB16(px);
        return (c.r + c.g + c.b) * 0.333333f;
    }

    // The sum of the texture's three samples about 32768 each: -98304..97536.
    float texture3(int index, int x, int y) const
    {
        int sum = 0;
        for (int k = 0; k < 3; ++k) {
            const size_t scale = size_t(index * 3 + k);
            sum += MP_tex2D8intBilinearSeemlessGInt(columnU[scale * size_t(width) + size_t(x)],
                                                    rowV[scale * size_t(height) + size_t(y)], textureWidth,
                                                    textureHeight, textures[index]);
        }
        return float(sum - 98304);
    }

    MP_Color effect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        // Local contrast: the spread of the neighbours' channel means about the pixel's.
        const float m = (s.r + s.g + s.b) * 0.333333f;
        float spread = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                const float d = channelMean(std::clamp(x + dx, 0, width - 1), std::clamp(y + dy, 0, height - 1)) - m;
                spread += d * d;
            }
        const float deviation = std::sqrt(spread / 8.0f);
        const float a = std::sqrt(std::max(0.0f, 1.0f - 2.0f * std::fabs(0.5f - deviation)));

        float hue, sat, v;
        MP_RGBtoHSV(s.r, s.g, s.b, &hue, &sat, &v);
        const float h = hue * 360.0f;

        float terms = overall * gains[0] * (1.0f - std::pow(sat, 0.125f)) * texture3(0, x, y);
        const float satRoot = std::sqrt(sat);
        for (int band = 1; band < kMicroTextures; ++band) {
            const float w = microBandWeight(band, h);
            if (w > 0.0f)
                terms += overall * gains[band] * w * satRoot * texture3(band, x, y);
        }
        const float v1 = v + std::sqrt(v) * a * terms / 65535.0f;
        // A soft limit: the larger the change, the more of it is taken back.
        const float e = std::sqrt(std::fabs(v1 - v));
        const float v2 = std::clamp((1.0f - e) * v1 + e * v, 0.0f, 1.0f);
        MP_Color out;
        MP_HSVtoRGB(h / 360.0f, sat, v2, &out.r, &out.g, &out.b);
        return out;
    }
};

} // namespace

int32_t MP_calcPixelAddMicroStructure(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture first =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelAddMicroStructure"));
    if (!first)
        return MP_OUTOFMEMORY;
    MicroStructureJob job{};
    job.textures[0] = first.pixels;
    // All seven are read with the first one's size: a set of mixed sizes would be read past
    // the end of a smaller texture, so it counts as missing.
    for (int i = 1; i < kMicroTextures; ++i) {
        const MP_TextureSlot *slot = MP_UI_GetTextureSlot(first.slot + i);
        if (!slot || !slot->pixels || slot->channels != first.bytesPerPixel || slot->width != first.width ||
            slot->height != first.height)
            return MP_OUTOFMEMORY;
        job.textures[i] = slot->pixels;
    }
    std::vector<float> columns, rows;
    try {
        columns.resize(size_t(width) * kMicroTextures * 3);
        rows.resize(size_t(height) * kMicroTextures * 3);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(destinationBytesPerPixel);
    auto *result = static_cast<uint16_t *>(MP_GetScratchBuffer(bytes));
    // The work image must be one of its own: the passes read the source around each pixel.
    if (!result || result == source || result == destination)
        return MP_OUTOFMEMORY;

    const float w = float(width), h = float(height);
    const float k = std::max(w, h) / 2000.0f;
    job.textureWidth = first.width;
    job.textureHeight = first.height;
    job.source = source;
    job.width = width;
    job.height = height;
    const float sx = float(first.width) * k / std::min(w, h);
    const float sy = float(first.height) * k / std::min(w, h);
    const float originX = w / 2.0f * sx, originY = h / 2.0f * sy;
    // Wrapped here as the sampler would wrap them, so that the pixels' reads find them in
    // the texture already.
    for (int i = 0; i < kMicroTextures; ++i)
        for (int s = 0; s < 3; ++s) {
            const float f = kMicroScales[i][s];
            float *u = columns.data() + size_t(i * 3 + s) * size_t(width);
            float *v = rows.data() + size_t(i * 3 + s) * size_t(height);
            for (int x = 0; x < width; ++x)
                u[x] = mp_sampler::wrapCoordinate(f * float(x) * sx - originX, first.width);
            for (int y = 0; y < height; ++y)
                v[y] = mp_sampler::wrapCoordinate(f * float(y) * sy - originY, first.height);
        }
    job.columnU = columns.data();
    job.rowV = rows.data();
    job.overall = 3.0f * std::pow(MP_Clamp01(params->p[kMicroStrengthRow][0]), 1.5f);
    const float previewRoot = std::sqrt(MP_Clamp01(params->previewscalingfactor));
    job.gains[0] = 6.0f * MP_Clamp01(params->p[kMicroGeneralRow][0]) * previewRoot;
    for (int band = 1; band < kMicroTextures; ++band)
        job.gains[band] = 6.0f * MP_Clamp01(params->p[kMicroFirstBandRow + band - 1][0]) * previewRoot;

    MP_StructureFrame frame(width, height, source, result, params, kMicroLayerRow, kMicroGeometryRow);
    const auto effect = [&job](int x, int y, const uint16_t *px) { return job.effect(x, y, px); };
    frame.run(effect, effect);
    return MP_CopyBuiltResult(destination, result, size_t(width) * size_t(height));
}
