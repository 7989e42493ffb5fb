/*
 * Casts a textured light shape onto an RGB16 image in two passes. Each operator turns its slider
 * rows into an MP_LightShapeSettings record and hands it with the fetched texture to
 * MP_RunLightShape, which turns the shape, stamps it into a black light layer and runs two
 * structure frames over that layer with one LightShapePass and one set of tables. The first pass
 * needs the sharp layer and the second the blurred one, so the blur has to stay between them. The
 * first result goes to a scratch image, which keeps the destination unwritten until the last pass.
 */
#include "operators/structure/light_shapes.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"
#include "operators/structure/structure_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

float lightShapeValue(const MP_Params *params, int row, int entry = 0)
{
    return MP_Clamp01(params->p[row][entry]);
}

// One pass's light: the layer it reads, the tables and the strength c.
struct LightShapePass {
    const MP_Params *params;
    const uint16_t *layer;
    int width;
    const float *curve;
    const float *p1;
    const float *p2; // the window's darkening table, or null
    float strength, hueShift, satShift;

    // Without p2 the sum equals s + c (1 - s) + c p1, so for s in 0..1 it cannot fall below 0 even
    // when a strong glow takes c past 1, and only the upper end needs a cap. Zero light gives s
    // itself, or p2[i] for the window. With s = 0.5, light 1 and strength 0.5, p1 holds 0.5^1.6 =
    // 0.33, so lit = 0.165 + 0.25 + 0.5 = 0.915, and a mask weight of 0.5 gives about 0.71.
    float channel(float s, float light, float w) const
    {
        const float c = light * strength;
        const int i = MP_ToneIndex(s);
        const float lit = p2 ? (1.0f - c) * p2[i] + c * p1[i] + c : c * p1[i] + (1.0f - c) * s + c;
        return std::min((1.0f - w) * s + w * lit, 1.0f);
    }

    MP_Color effect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        const uint16_t *l = layer + (size_t(y) * size_t(width) + size_t(x)) * 3;
        MP_Color t{0.0f, 0.0f, 0.0f};
        // Black layer pixels skip the tint, so they count as exactly zero light whatever the hue
        // and saturation shifts are.
        if ((l[0] | l[1] | l[2]) != 0)
            t = MP_StructureLightTint(MP_ColorFromRGB16(l), hueShift, satShift);
        const float w = MP_StructureMaskWeight(curve, MP_StructureLuminance(params, s));
        return {channel(s.r, t.r, w), channel(s.g, t.g, w), channel(s.b, t.b, w)};
    }
};

// The rows [first, end) of the stamp rectangle clipped to the image.
template <bool TestColumns>
void lightShapeStampRows(const uint16_t *shape, int tw, int th, const MP_LightShapeRect &rect, uint16_t *layer,
                         int width, int height, int firstRow, int endRow)
{
    // The clipped bounds decide which pixels are written, but texture positions are still measured
    // from the unclipped corner, so a shape reaching outside the image is cut off and not
    // squeezed.
    const int x0c = std::clamp(rect.x0, 0, width), x1c = std::clamp(rect.x1, 0, width);
    const int y0c = std::clamp(rect.y0, 0, height), y1c = std::clamp(rect.y1, 0, height);
    // An empty rectangle stamps nothing (and divides by nothing).
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
        return;
    const float spanX = float(rect.x1 - rect.x0), spanY = float(rect.y1 - rect.y0);
    const float ftw = float(tw), fth = float(th);
    for (int y = std::max(firstRow, y0c); y < std::min(endRow, y1c); ++y) {
        // With th = 128 and a rectangle 256 rows high, row offset 64 reads tv = 32 and offset 254
        // reaches 127, so the last two rows stay unstamped. The limit leaves a following texture
        // row for the bilinear sample.
        const float tv = float(y - rect.y0) / spanY * fth;
        if (!(tv >= 0.0f && tv < fth - 1.0f))
            continue;
        uint16_t *out = layer + (size_t(y) * size_t(width) + size_t(x0c)) * 3;
        for (int x = x0c; x < x1c; ++x, out += 3) {
            const float tu = float(x - rect.x0) * ftw / spanX;
            // Column x0 has tu = 0 and fails this test, while row y0 with tv = 0 passes the one
            // above. The loop header advances out, so a skipped column does not displace the next.
            if (TestColumns && !(tu > 0.0f && tu < ftw - 1.0f))
                continue;
            MP_tex2D16intBilinearShort(tu, tv, tw, th, shape, out);
        }
    }
}

} // namespace

void MP_StampLightShape(const uint16_t *shape, int tw, int th, const MP_LightShapeRect &rect, uint16_t *layer,
                        int width, int height, int firstRow, int endRow)
{
    lightShapeStampRows<true>(shape, tw, th, rect, layer, width, height, firstRow, endRow);
}

void MP_StampLightShapeColumns(const uint16_t *shape, int tw, int th, const MP_LightShapeRect &rect, uint16_t *layer,
                               int width, int height, int firstRow, int endRow)
{
    lightShapeStampRows<false>(shape, tw, th, rect, layer, width, height, firstRow, endRow);
}

void MP_FillLightCurveTables(float *p1, float e1, float *p2, float e2, int first, int end)
{
    for (int i = std::max(0, first); i < std::min(end, MP_TONE_TABLE_SIZE); ++i) {
        const float v = float(i) / 65535.0f;
        p1[i] = std::pow(v, e1);
        if (p2)
            p2[i] = std::pow(v, e2);
    }
}

int32_t MP_RunLightShape(int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                         MP_Params *params, const MP_StructureTexture &texture, const MP_LightShapeSettings &settings)
{
    // The geometry row as it came: each pass prepares it anew.
    float geometryRow[MP_MAX_PARAMETERSETS];
    std::memcpy(geometryRow, params->p[settings.geometryRow], sizeof(geometryRow));

    const size_t imageValues = size_t(width) * size_t(height) * 3;
    std::unique_ptr<uint16_t[]> shape(new (std::nothrow) uint16_t[texture.pixelCount() * 3]);
    std::unique_ptr<float[]> p1(new (std::nothrow) float[MP_TONE_TABLE_SIZE]);
    // LightShapePass picks its blend by whether p2 is null, so the table exists only for the
    // window, and a null is a failed allocation only when settings.window is set.
    std::unique_ptr<float[]> p2(settings.window ? new (std::nothrow) float[MP_TONE_TABLE_SIZE] : nullptr);
    if (!shape || !p1 || (settings.window && !p2))
        return MP_OUTOFMEMORY;
    // The shape is turned before the scratch images are taken: the turn borrows a work image.
    MP_StructureTurnTexture(texture, settings.turn, shape.get());
    // A: the first pass's result; B: the light layer; C: the blur's work image.
    auto *resultA = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(imageValues) * 3 * sizeof(uint16_t)));
    if (!resultA)
        return MP_OUTOFMEMORY;
    uint16_t *layerB = resultA + imageValues;
    uint16_t *workC = layerB + imageValues;

    const float strength = settings.strength;
    // For strength 0..1 the exponents span 1..2.2 and 1..1.8; at 0.5 they are 1.6 and 1.4. They do
    // not follow secondStrength, so the glow pass reads the same tables.
    const float e1 = 1.0f + 1.2f * strength;
    const float e2 = 1.0f + 0.8f * strength;
    const float *curve = MP_StructureFillMaskingCurve(params, settings.curveRow, settings.tableSlices);
    float *power1 = p1.get();
    float *power2 = p2.get();
    MP_RunTableSlices(std::max(1, settings.tableSlices), [power1, power2, e1, e2](int first, int end) {
        MP_FillLightCurveTables(power1, e1, power2, e2, first, end);
    });

    // The stamp leaves pixels outside its range as they are, so the layer has to start black for
    // them to count as unlit.
    std::memset(layerB, 0, imageValues * sizeof(uint16_t));
    const MP_LightShapeRect rect = settings.rect;
    const int y0c = std::clamp(rect.y0, 0, height), y1c = std::clamp(rect.y1, 0, height);
    const int tw = texture.width, th = texture.height;
    const uint16_t *turned = shape.get();
    const bool columns = settings.stampColumns;
    // Bands count from 0 within the clipped rows, hence the added y0c. With no row left the layer
    // stays black and both passes still run.
    if (y1c > y0c)
        MP_RunBandPass(y1c - y0c, MP_UI_GetThreadCount(), [&](int first, int end) {
            if (columns)
                MP_StampLightShapeColumns(turned, tw, th, rect, layerB, width, height, y0c + first, y0c + end);
            else
                MP_StampLightShape(turned, tw, th, rect, layerB, width, height, y0c + first, y0c + end);
        });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorProgress(0.25f);

    LightShapePass pass{params, layerB, width, curve, power1, power2, strength, settings.hueShift, settings.satShift};
    // The lambda refers to pass and does not copy it, so the later change of pass.strength reaches
    // the second run.
    const auto effect = [&pass](int x, int y, const uint16_t *px) { return pass.effect(x, y, px); };
    {
        std::memcpy(params->p[settings.geometryRow], geometryRow, sizeof(geometryRow));
        MP_StructureFrame first(width, height, source, resultA, params, settings.layerRow, settings.geometryRow);
        first.run(effect, effect, 0);
        if (first.finish() != MP_SUCCESS)
            return MP_ABORTED;
    }
    MP_ReportOperatorProgress(0.5f);
    // The layer is blurred in place with C as work space, so the sharp shape is lost here and the
    // first pass must be complete before.
    MP_MT_BlurRGB16BufferKernelSizeTmp(settings.blurSize, settings.blurPasses, width, height, layerB, layerB, 0, 6,
                                       workC);
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorProgress(0.75f);

    // The glow: no layer mode, and full opacity unless the overlay keeps the user's.
    std::memcpy(params->p[settings.geometryRow], geometryRow, sizeof(geometryRow));
    float *layerRow = params->p[settings.layerRow];
    // The second frame is built while the row holds the glow's mode and opacity, and the user's
    // values go back before it runs, so the caller's record is restored even if the run is
    // cancelled. This order relies on the frame taking both values while it is built.
    const float userMode = layerRow[0], userOpacity = layerRow[1];
    layerRow[0] = 0.0f;
    if (!settings.secondKeepsOpacity)
        layerRow[1] = 100.0f;
    MP_StructureFrame second(width, height, resultA, destination, params, settings.layerRow, settings.geometryRow);
    layerRow[0] = userMode;
    layerRow[1] = userOpacity;
    pass.strength = settings.secondStrength;
    second.run(effect, effect, 0);
    const int32_t code = second.finish();
    if (code == MP_SUCCESS)
        MP_ReportOperatorProgress(1.0f);
    return code;
}

// ---- The operators.

namespace
{

// The shape stretched to z times the image, centred.
MP_LightShapeRect lightShapeCentred(int width, int height, float z)
{
    // A 1000 x 600 image with z = 1.5 gives x from -250 to 1250 and y from -150 to 750; the
    // conversion to int drops fractions towards zero.
    const float hw = float(width) * z / 2.0f, hh = float(height) * z / 2.0f;
    const float cx = float(width) / 2.0f, cy = float(height) / 2.0f;
    return {int(cx - hw), int(cx + hw), int(cy - hh), int(cy + hh)};
}

// For 1000 x 600 pixels and an aura of 0.25 this is 600 x 0.15 x 0.25 = 22.5, cut to 22.
int lightShapeBlurSize(int width, int height, float aura)
{
    return int(float(std::min(width, height)) * 0.3f * 0.5f * aura);
}

} // namespace

int32_t MP_calcPixelLightWindow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelLightWindow"));
    if (!texture)
        return MP_OUTOFMEMORY;
    MP_LightShapeSettings settings;
    // The window has no hue and saturation rows, so these three sit two rows before the defaults
    // and both shifts keep their default 0.
    settings.curveRow = 5;
    settings.layerRow = 6;
    settings.geometryRow = 7;
    settings.turn = 0.5f - lightShapeValue(params, 2);
    settings.rect = lightShapeCentred(width, height, 1.0f + lightShapeValue(params, 1));
    settings.strength = lightShapeValue(params, 3);
    settings.window = true;
    settings.tableSlices = MP_UI_GetThreadCount();
    // The aura sets both the blur size and the glow's strength, so a weaker glow is also tighter.
    // At 0 the second pass adds no light but still runs and applies p2 once more.
    const float aura = 0.25f * lightShapeValue(params, 4);
    settings.blurSize = lightShapeBlurSize(width, height, aura);
    settings.blurPasses = 4;
    settings.secondStrength = aura;
    return MP_RunLightShape(width, height, source, destination, params, texture, settings);
}

int32_t MP_calcPixelStructureLaser(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureLaser"));
    if (!texture)
        return MP_OUTOFMEMORY;
    MP_LightShapeSettings settings;
    settings.turn = 0.5f - lightShapeValue(params, 2);
    settings.rect = lightShapeCentred(width, height, 1.0f + 0.999f * lightShapeValue(params, 1));
    settings.strength = lightShapeValue(params, 3);
    settings.hueShift = (lightShapeValue(params, 5) - 0.5f) * 360.0f;
    settings.satShift = 2.0f * lightShapeValue(params, 6) - 1.0f;
    settings.tableSlices = MP_UI_GetThreadCount();
    // An aura of up to 3 can take the light share c past 1 in the second pass, which the cap in
    // channel absorbs.
    const float aura = 3.0f * lightShapeValue(params, 4);
    settings.blurSize = lightShapeBlurSize(width, height, aura);
    settings.blurPasses = 4;
    settings.secondStrength = aura;
    return MP_RunLightShape(width, height, source, destination, params, texture, settings);
}
