#include "operators/structure/structure_vignette.h"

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
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kVignetteStrengthRow = 1, kVignetteRoundingRow = 2, kVignettePositionRow = 3, kVignetteLayerRow = 4,
              kVignetteGeometryRow = 5;

// The centred coordinate a = 2 (i / n - 0.5) in -1..1 of column or row i of n.
float vignetteCentred(int i, int n)
{
    return 2.0f * (float(i) / float(n) - 0.5f);
}

struct VignetteJob {
    const uint8_t *texture;
    int textureWidth, textureHeight;
    const float *columnU; // texture column of each image column
    const float *rowV;    // texture row of each image row
    float strength;       // s, -2..2

    MP_Color effect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        const int t = MP_tex2D8intBilinearGInt(columnU[x], rowV[y], textureWidth, textureHeight, texture);
        const float f = 1.0f - strength * (1.0f - float(t) / 65535.0f);
        return {s.r * f, s.g * f, s.b * f};
    }
};

} // namespace

int32_t MP_calcPixelStructureVignette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureVignette"));
    if (!texture)
        return MP_OUTOFMEMORY;
    std::vector<float> exponentTable, columns, rows;
    try {
        exponentTable.resize(65536);
        columns.resize(size_t(width));
        rows.resize(size_t(height));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(destinationBytesPerPixel);
    auto *result = static_cast<uint16_t *>(MP_GetScratchBuffer(bytes));
    // The work image must be one of its own: a mixed run is copied out of it at the end.
    if (!result || result == source || result == destination)
        return MP_OUTOFMEMORY;

    const float strength = 4.0f * MP_Clamp01(params->p[kVignetteStrengthRow][0]) - 2.0f;
    const float q = 1.0f + MP_Clamp01(params->p[kVignetteRoundingRow][0]);
    const float ox = (1.0f - MP_Clamp01(params->p[kVignettePositionRow][0])) * 0.25f;
    const float oy = (1.0f - MP_Clamp01(params->p[kVignettePositionRow][1])) * 0.25f;

    // The column exponent from a table, (i / 65535)^q; the row exponent once per row.
    float *exponent = exponentTable.data();
    MP_RunTableSlices(MP_UI_GetThreadCount(), [exponent, q](int first, int end) {
        for (int i = std::max(0, first); i < std::min(end, 65536); ++i)
            exponent[i] = std::pow(float(i) / 65535.0f, q);
    });
    const float tw = float(texture.width), th = float(texture.height);
    for (int x = 0; x < width; ++x) {
        const float ax = vignetteCentred(x, width);
        const float mx = ax >= 0.0f ? exponent[int(ax * 65535.0f)] : -exponent[int(-ax * 65535.0f)];
        columns[size_t(x)] = ((mx * 0.5f + 0.5f) * 0.75f + ox) * tw;
    }
    for (int y = 0; y < height; ++y) {
        const float ay = vignetteCentred(y, height);
        const float my = ay >= 0.0f ? std::pow(ay, q) : -std::pow(-ay, q);
        rows[size_t(y)] = ((my * 0.5f + 0.5f) * 0.75f + oy) * th;
    }

    // Both workers write into the work image, which goes to the destination only when the
    // run was not cancelled: a cancel leaves the destination as it was.
    MP_StructureFrame frame(width, height, source, result, params, kVignetteLayerRow, kVignetteGeometryRow);
    VignetteJob job{};
    job.texture = texture.pixels;
    job.textureWidth = texture.width;
    job.textureHeight = texture.height;
    job.columnU = columns.data();
    job.rowV = rows.data();
    job.strength = strength;
    const auto effect = [&job](int x, int y, const uint16_t *px) { return job.effect(x, y, px); };
    frame.run(effect, effect);
    return MP_CopyBuiltResult(destination, result, size_t(width) * size_t(height));
}
