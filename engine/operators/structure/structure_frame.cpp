/*
 * Shared ground of the overlays: it turns a kernel name and the type slider into a checked
 * texture, makes RGB16 copies of it, upright or turned, and fills the masking curve table. An
 * overlay looks up its set by name, fetches the texture and tests it before anything else, since
 * the copying helpers read the pixels unchecked. The set table is constant; the textures belong to
 * the engine's slot table and are only pointed to here.
 */
#include "operators/structure/structure_frame.h"

#include "core/curve_tables.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/polar_transform.h"
#include "core/tone_curve.h"
#include "core/types.h"

#include <algorithm>
#include <cstring>

// The slots of every overlay: the type slider's minimum and its range, and how the loader
// holds the set: the tone and light patterns and the dust atlas as RGB16, all others as
// 8-bit RGB.
const MP_StructureTextureSet MP_StructureTextureSets[MP_STRUCTURE_TEXTURE_SET_COUNT] = {
    {"MP_calcPixelStructureTone", 140, 31, 6},      {"MP_calcPixelStructureLight", 110, 29, 6},
    {"MP_calcPixelStructureDust", 61, 6, 6},        {"MP_calcPixelStructureDouble", 280, 11, 3},
    {"MP_calcPixelStructureGlow", 600, 23, 3},      {"MP_calcPixelStructureSpot", 740, 23, 3},
    {"MP_calcPixelStructureFirework", 720, 17, 3},  {"MP_calcPixelLightBorder", 630, 23, 3},
    {"MP_calcPixelFaultExposure", 680, 9, 3},       {"MP_calcPixelStructureFilmframe", 300, 29, 3},
    {"MP_calcPixelStructureProjection", 340, 5, 3}, {"MP_calcPixelStructureVignette", 240, 20, 3},
    {"MP_calcPixelStructureCloth", 4, 6, 3},        {"MP_calcPixelStructureLinen", 46, 6, 3},
    {"MP_calcPixelStructureCrack", 11, 6, 3},       {"MP_calcPixelStructureStone", 200, 27, 3},
    {"MP_calcPixelStructurePaper", 18, 6, 3},       {"MP_calcPixelStructureMetal", 25, 6, 3},
    {"MP_calcPixelStructureWave", 400, 3, 3},       {"MP_calcPixelStructurePuzzle", 33, 6, 3},
    {"MP_calcPixelLightWindow", 790, 9, 3},         {"MP_calcPixelStructureLaser", 930, 11, 3},
    {"MP_calcPixelAddMicroStructure", 1000, 55, 3},
};

// The names are compared letter for letter. The overlays dereference the result directly, so the
// name they pass must stand in the table exactly.
const MP_StructureTextureSet *MP_FindStructureTextureSet(const char *kernel)
{
    if (!kernel)
        return nullptr;
    for (const MP_StructureTextureSet &set : MP_StructureTextureSets)
        if (std::strcmp(set.kernel, kernel) == 0)
            return &set;
    return nullptr;
}

int MP_StructureSlot(const MP_Params *params, const MP_StructureTextureSet &set)
{
    // Truncates rather than rounds; the 0.05 lifts products that float arithmetic left just under
    // a whole number. With first 140 and span 31, a value of 0.5 gives 15.55 and slot 155, and 1.0
    // gives 31.05 and slot 171, the last.
    return int(MP_Clamp01(params->p[0][0]) * float(set.span) + 0.05f) + set.first;
}

MP_StructureTexture MP_StructureFetchTexture(const MP_Params *params, const MP_StructureTextureSet &set)
{
    MP_StructureTexture texture;
    // Set before the checks, so a refused texture still names its slot; only the null pixels mark
    // it as missing.
    texture.slot = MP_StructureSlot(params, set);
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(texture.slot);
    // A slot of another pixel size would be read past its end.
    if (!slot || !slot->pixels || slot->width < 1 || slot->height < 1 || slot->channels != set.bytesPerPixel)
        return texture;
    texture.pixels = slot->pixels;
    texture.width = slot->width;
    texture.height = slot->height;
    texture.bytesPerPixel = slot->channels;
    return texture;
}

void MP_StructureWidenTexture(const MP_StructureTexture &texture, uint16_t *copy)
{
    const size_t values = texture.pixelCount() * 3;
    if (texture.bytesPerPixel == 6) {
        std::memcpy(copy, texture.pixels, values * sizeof(uint16_t));
        return;
    }
    // The low byte stays zero, so 8-bit white 255 becomes 65280 and not 65535.
    for (size_t i = 0; i < values; ++i)
        copy[i] = uint16_t(texture.pixels[i] << 8);
}

void MP_StructureTurnTexture(const MP_StructureTexture &texture, float angle, uint16_t *copy)
{
    // An RGB16 texture is turned straight from the table into the copy; an 8-bit one is
    // widened first and turned in place.
    const uint16_t *turnFrom = reinterpret_cast<const uint16_t *>(texture.pixels);
    if (texture.bytesPerPixel != 6) {
        MP_StructureWidenTexture(texture, copy);
        turnFrom = copy;
    }
    // A failed turn needs the plain copy only for an RGB16 texture, whose copy has not been filled
    // yet; an 8-bit one was already widened into it.
    if (MP_MT_TransformPolar(texture.width, texture.height, turnFrom, copy, angle, 0.5f, 0.0f, 0.5f, 0.5f, 0) !=
            MP_SUCCESS &&
        turnFrom != copy)
        MP_StructureWidenTexture(texture, copy);
}

const float *MP_StructureFillMaskingCurve(const MP_Params *params, int row, int slices)
{
    float *curve = MP_CalcCurveTable();
    const float *points = params->p[row];
    // Points alternate x and y in the row, while the spline takes the six x first and then the six
    // y. The clamps keep a slice from writing past the table.
    MP_RunTableSlices(std::max(1, slices), [curve, points](int first, int end) {
        MP_cubicSplineToLUT(std::clamp(first, 0, MP_CURVE_TABLE_SIZE), std::clamp(end, 0, MP_CURVE_TABLE_SIZE), curve,
                            points[0], points[2], points[4], points[6], points[8], points[10], points[1], points[3],
                            points[5], points[7], points[9], points[11]);
    });
    return curve;
}

int32_t MP_StructureFrame::finish() const
{
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
