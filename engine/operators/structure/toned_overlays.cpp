/*
 * Computes three overlays that lay a texture over the image under a masking curve: one recolours
 * it at its own luminance, one adds light, one blends in a second exposure. Each entry checks its
 * arguments, fetches the texture, builds tables of texture positions per column and row, fills a
 * job record and lets an MP_StructureFrame call the job for each pixel. The jobs hold bare
 * pointers, so the tables and texture copies made in the entry must live until the passes end. The
 * constructor of the frame rewrites the geometry row, so whatever needs that row as it came must
 * copy it first.
 */
#include "operators/structure/toned_overlays.h"

#include "core/blend_modes.h"
#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/resample.h"
#include "core/samplers.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/structure/structure_frame.h"
#include "operators/tone/bw_point.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Row 1 is the strength in all three overlays; row 0, the type slider, is read by
// MP_StructureFetchTexture. The rows after these differ from overlay to overlay.
constexpr int kStructureStrengthRow = 1;
constexpr int kStructureToneAngleRow = 2, kStructureToneHueRow = 3, kStructureToneSaturationRow = 4,
              kStructureToneShadowRow = 5, kStructureToneHighlightRow = 6, kStructureToneCurveRow = 7,
              kStructureToneLayerRow = 8, kStructureToneGeometryRow = 9;
constexpr int kStructureLightHueRow = 2, kStructureLightSaturationRow = 3, kStructureLightPositionRow = 4,
              kStructureLightCurveRow = 5, kStructureLightLayerRow = 6, kStructureLightGeometryRow = 7;
constexpr int kStructureDoubleContrastRow = 2, kStructureDoubleSaturationRow = 3, kStructureDoublePositionRow = 4,
              kStructureDoubleCurveRow = 5, kStructureDoubleLayerRow = 6, kStructureDoubleGeometryRow = 7;

// Every slider and position read through here lies in 0..1, and the ranges of the job fields rest
// on that.
float tonedValue(const MP_Params *params, int row, int entry = 0)
{
    return MP_Clamp01(params->p[row][entry]);
}

// Only the upper end is held; a negative channel passes through unchanged.
inline MP_Color tonedCap(const MP_Color &c)
{
    return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f)};
}

// ---- Struktur (Tonung)

struct TonedToneJob {
    const MP_Params *params;
    const uint16_t *texture; // the turned RGB16 copy
    int textureWidth, textureHeight;
    const float *curve;
    float invWidth, invHeight;
    // The texture position of each column and row: the middle share m of the texture
    // stretched over the image.
    const float *columnU;
    const float *rowV;
    float strength; // s
    // Hue in degrees, -180..180, and saturation -1..1; both are 0 at the middle of their sliders.
    float hueShift, satShift;
    // Each 0..1: at 0 the tone stays nearly as it is, at 1 it is drawn fully to mid grey.
    float shadowBleach, highlightBleach;

    MP_Color effect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        // The source luminance serves twice: as the brightness the toned colour must reach and, at
        // the end, as the index into the masking curve.
        const float k = MP_StructureLuminance(params, s);
        MP_Color sample;
        MP_tex2D16intBilinear(columnU[x], rowV[y], textureWidth, textureHeight, texture, &sample.r, &sample.g,
                              &sample.b);
        const MP_Color toned = MP_StructureShiftColour(sample, hueShift, satShift);
        // The toned colour brought to the source's luminance, by the strength.
        const MP_Color lit{k * toned.r, k * toned.g, k * toned.b};
        // Dividing by the luminance of the lit colour cancels the pattern's own brightness, so
        // only its colour is left. With k = 0.4 and a toned luminance of 0.5, lit has 0.2; at full
        // strength the ratio is 2 and the result is back at 0.4.
        const float litLuminance = MP_StructureLuminance(params, lit);
        // A black source pixel or black texel would divide by zero here. The lit colour is then
        // black anyway, and the source just fades by 1 - strength.
        const float ratio = litLuminance <= 0.0f ? strength : k / litLuminance * strength;
        const float keep = 1.0f - strength;
        MP_Color c{ratio * lit.r + keep * s.r, ratio * lit.g + keep * s.g, ratio * lit.b + keep * s.b};
        // Shadows and highlights drawn towards mid grey.
        const float e = MP_StructureLuminance(params, c) + 0.001f;
        // The two halves meet without a step: at e = 0.5 the factor is 0.999 whatever the bleach.
        const float bleach = e < 0.5f ? shadowBleach : highlightBleach;
        const float factor = ((1.0f - bleach) * e + bleach * 0.5f) * 0.999f / e;
        c = {(c.r + 0.001f) * factor, (c.g + 0.001f) * factor, (c.b + 0.001f) * factor};
        // The weight follows the luminance of the source, not of the toned colour; where the curve
        // is 0 the pixel keeps its source colour.
        const float w = MP_StructureMaskWeight(curve, k);
        const float rest = 1.0f - w;
        return tonedCap({w * c.r + rest * s.r, w * c.g + rest * s.g, w * c.b + rest * s.b});
    }
};

// ---- Struktur (Licht) and Struktur (Doppelbelichtung): half of the texture each way over
// the image, shifted by the position.

struct TonedPlacement {
    std::vector<float> columnU, rowV;
    // Empty tables stand for a failed allocation, so callers test this before they hand the
    // pointers to a job.
    bool ready() const { return !columnU.empty() && !rowV.empty(); }
};

// Each column's and row's texture position: (0.5 x / W + 0.5 (1 - px)) x texture width, and
// likewise down; empty when the tables cannot be had.
TonedPlacement tonedPlacement(const MP_Params *params, int positionRow, int width, int height,
                              const MP_StructureTexture &texture)
{
    TonedPlacement place;
    try {
        place.columnU.resize(size_t(width));
        place.rowV.resize(size_t(height));
    } catch (const std::bad_alloc &) {
        // Drops both tables, even when the first one was had, so that a half-built placement is
        // never returned.
        return {};
    }
    // A larger position moves the window back in the texture, and the picture therefore forward
    // over the image: 0 shows the share 0.5 to 1 of the texture, 0.5 shows 0.25 to 0.75, and 1
    // shows 0 to 0.5.
    const float px = tonedValue(params, positionRow, 0), py = tonedValue(params, positionRow, 1);
    const float w = float(width), h = float(height);
    const float tw = float(texture.width), th = float(texture.height);
    // The texture column depends on x alone and the row on y alone, so two short tables replace
    // the arithmetic for each pixel. In an image 2000 wide with a texture 1000 wide and position
    // 0.5, column 1000 reads at (0.25 + 0.25) x 1000 = 500.
    for (int x = 0; x < width; ++x)
        place.columnU[size_t(x)] = (0.5f * float(x) / w + 0.5f * (1.0f - px)) * tw;
    for (int y = 0; y < height; ++y)
        place.rowV[size_t(y)] = (0.5f * float(y) / h + 0.5f * (1.0f - py)) * th;
    return place;
}

// Adds the tinted pattern to the source, scaled by strength and masking weight.
struct TonedLightJob {
    const MP_Params *params;
    // RGB16 pixels of the slot itself, not a copy.
    const uint16_t *texture;
    int textureWidth, textureHeight;
    const float *curve;
    const float *columnU;
    const float *rowV;
    float strength, hueShift, satShift;

    MP_Color effect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        const float k = MP_StructureLuminance(params, s);
        MP_Color sample;
        MP_tex2D16intBilinear(columnU[x], rowV[y], textureWidth, textureHeight, texture, &sample.r, &sample.g,
                              &sample.b);
        MP_Color t = MP_StructureShiftColour(sample, hueShift, satShift);
        // Together with the shift above, this yields the same colour as MP_StructureLightTint. A
        // texel with a mean of 0.9 keeps nine tenths of its own colour, a dark one takes nearly
        // all of the shift.
        if (satShift > 0.0f) {
            // More saturation keeps the bright parts of the pattern closer to their own colour.
            const float m = (sample.r + sample.g + sample.b) * 0.33333f;
            const float keep = 1.0f - m;
            t = {keep * t.r + m * sample.r, keep * t.g + m * sample.g, keep * t.b + m * sample.b};
        }
        const float w = MP_StructureMaskWeight(curve, k);
        const float rest = 1.0f - w;
        // The source parts add up to s whatever the weight, so this is s + w x strength x t and
        // never darkens. A source of 0.5 with light 0.4, strength 0.5 and weight 1 gives 0.7.
        return tonedCap({rest * s.r + w * (strength * t.r + s.r), rest * s.g + w * (strength * t.g + s.g),
                         rest * s.b + w * (strength * t.b + s.b)});
    }
};

// Blends the source with a second picture whose contrast and saturation are adjusted first. Both
// workers share blend() and differ only in where they limit the result.
struct TonedDoubleJob {
    const MP_Params *params;
    const uint8_t *texture; // 8-bit RGB
    int textureWidth, textureHeight;
    const float *curve;
    const float *columnU;
    const float *rowV;
    // Strength runs 0..0.75, contrast 0..2 with 1 as unchanged, and satShift -1..1.
    float strength, contrast, satShift;

    // The masking weight and the blend of the second exposure, before the weight.
    float blend(int x, int y, const MP_Color &s, MP_Color &mix) const
    {
        MP_Color sample;
        MP_tex2D8intBilinear(columnU[x], rowV[y], textureWidth, textureHeight, texture, &sample.r, &sample.g,
                             &sample.b);
        const MP_Color t = MP_StructureShiftColour(sample, 0.0f, satShift);
        const float keep = 1.0f - strength;
        // Contrast spreads the values about 0.5: at 0 the exposure is flat mid grey, and at 2 a
        // value of 0.8 becomes 1.1 and 0.2 becomes -0.1. The blend can thus leave 0..1, and each
        // caller limits it in its own way.
        mix = {keep * s.r + strength * ((t.r - 0.5f) * contrast + 0.5f),
               keep * s.g + strength * ((t.g - 0.5f) * contrast + 0.5f),
               keep * s.b + strength * ((t.b - 0.5f) * contrast + 0.5f)};
        return MP_StructureMaskWeight(curve, MP_StructureLuminance(params, s));
    }

    // The cap comes after the weight, so an overshoot still counts in the sum. With s = 0.5, t =
    // 1, strength 0.75 and contrast 2 the blend is 1.25; at weight 0.5 this gives 0.875, where
    // fastEffect() gives 0.75.
    MP_Color effect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        MP_Color mix;
        const float w = blend(x, y, s, mix);
        const float rest = 1.0f - w;
        return tonedCap({rest * s.r + w * mix.r, rest * s.g + w * mix.g, rest * s.b + w * mix.b});
    }

    // The fast worker holds the blend to 0..1 before the weight.
    MP_Color fastEffect(int x, int y, const uint16_t *px) const
    {
        const MP_Color s = MP_ColorFromRGB16(px);
        MP_Color mix;
        const float w = blend(x, y, s, mix);
        const float rest = 1.0f - w;
        // Both parts lie in 0..1 and their weights add up to 1, so no cap is needed after the sum.
        return {rest * s.r + w * MP_Clamp01(mix.r), rest * s.g + w * MP_Clamp01(mix.g),
                rest * s.b + w * MP_Clamp01(mix.b)};
    }
};

} // namespace

// Turns a copy of the pattern, crops it to the part without black corners and recolours the image
// from it. All buffers are had before the frame is built, so running out of memory leaves the
// destination unwritten.
int32_t MP_calcPixelStructureTone(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureTone"));
    if (!texture)
        return MP_OUTOFMEMORY;
    std::unique_ptr<uint16_t[]> turned(new (std::nothrow) uint16_t[texture.pixelCount() * 3]);
    if (!turned)
        return MP_OUTOFMEMORY;
    // The helper samples at the polar angle plus its own turn, which shows the picture turned the
    // other way; passing 1 - angle reverses that. A slider of 0.75 passes 0.25, samples 90 degrees
    // back and so shows the pattern turned by +90.
    const float angle = tonedValue(params, kStructureToneAngleRow);
    // The pattern shows turned by (angle - 0.5) x 360 degrees.
    MP_StructureTurnTexture(texture, 1.0f - angle, turned.get());
    // The turned pattern's corners are black: the middle share m that stays clear of them,
    // 0.95 at a multiple of 90 degrees, 0.525 at 45 degrees in between, is stretched over
    // the image.
    const float f = std::fmod(std::fabs(0.5f - angle), 0.25f);
    // The share falls evenly between those two ends and rises again. At a slider of 0.5625, which
    // is 22.5 degrees, f is 0.0625 and the share 0.95 - 0.25 x 0.85 = 0.7375.
    const float crop = 0.95f - (0.5f - std::fabs(0.5f - 4.0f * f)) * 0.85f;
    TonedPlacement place;
    try {
        place.columnU.resize(size_t(width));
        place.rowV.resize(size_t(height));
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    const float w = float(width), h = float(height);
    const float tw = float(texture.width), th = float(texture.height);
    // Centres the share: at 0.525 the columns run from 0.2375 to just under 0.7625 of the texture
    // width.
    for (int x = 0; x < width; ++x)
        place.columnU[size_t(x)] = (float(x) / w * crop + 0.5f * (1.0f - crop)) * tw;
    for (int y = 0; y < height; ++y)
        place.rowV[size_t(y)] = (float(y) / h * crop + 0.5f * (1.0f - crop)) * th;

    MP_StructureFrame frame(width, height, source, destination, params, kStructureToneLayerRow,
                            kStructureToneGeometryRow);
    TonedToneJob tone{};
    tone.params = params;
    tone.texture = turned.get();
    tone.textureWidth = texture.width;
    tone.textureHeight = texture.height;
    tone.columnU = place.columnU.data();
    tone.rowV = place.rowV.data();
    tone.curve = MP_StructureFillMaskingCurve(params, kStructureToneCurveRow, MP_UI_GetThreadCount());
    tone.strength = tonedValue(params, kStructureStrengthRow);
    tone.hueShift = (tonedValue(params, kStructureToneHueRow) - 0.5f) * 360.0f;
    tone.satShift = 2.0f * tonedValue(params, kStructureToneSaturationRow) - 1.0f;
    tone.shadowBleach = tonedValue(params, kStructureToneShadowRow);
    tone.highlightBleach = tonedValue(params, kStructureToneHighlightRow);
    const auto effect = [&tone](int x, int y, const uint16_t *px) { return tone.effect(x, y, px); };
    frame.run(effect, effect);
    return frame.finish();
}

// Works in two steps: the light goes into the destination, then the black and white point is
// stretched there in place. The parameter record is rewritten for the second step, so the caller's
// rows are not kept.
int32_t MP_calcPixelStructureLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                   int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureLight"));
    if (!texture)
        return MP_OUTOFMEMORY;
    // The geometry row as it came: the stretch at the end prepares it again.
    std::vector<float> geometryRow(params->p[kStructureLightGeometryRow],
                                   params->p[kStructureLightGeometryRow] + MP_MAX_PARAMETERSETS);
    // Taken now because the rows are cleared before the stretch, which needs the opacity again.
    const float opacityPercent = params->p[kStructureLightLayerRow][1];
    const TonedPlacement place = tonedPlacement(params, kStructureLightPositionRow, width, height, texture);
    if (!place.ready())
        return MP_OUTOFMEMORY;

    MP_StructureFrame frame(width, height, source, destination, params, kStructureLightLayerRow,
                            kStructureLightGeometryRow);
    TonedLightJob light{};
    light.params = params;
    // The cast relies on MP_StructureFetchTexture, which lets only slots of six bytes per pixel
    // through for this set.
    light.texture = reinterpret_cast<const uint16_t *>(texture.pixels);
    light.textureWidth = texture.width;
    light.textureHeight = texture.height;
    light.curve = MP_StructureFillMaskingCurve(params, kStructureLightCurveRow, MP_UI_GetThreadCount());
    light.columnU = place.columnU.data();
    light.rowV = place.rowV.data();
    light.strength = tonedValue(params, kStructureStrengthRow);
    light.hueShift = (tonedValue(params, kStructureLightHueRow) - 0.5f) * 360.0f;
    light.satShift = 2.0f * tonedValue(params, kStructureLightSaturationRow) - 1.0f;
    const auto effect = [&light](int x, int y, const uint16_t *px) { return light.effect(x, y, px); };
    frame.run(effect, effect);
    // Stops before the stretch, which would otherwise measure and change an image whose passes
    // were cut short.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // "automatischer Schwarz/Weißpunkt" over the lit image, by the same layer effect and
    // geometry.
    const int mode = frame.layerMode();
    // The stretch reads its own row layout from the same record: layer effect in row 0, geometry
    // in row 1. Clearing must wait until the light passes are done and the values carried over
    // have been saved.
    std::memset(params->p, 0, sizeof(params->p));
    params->p[0][0] = float(mode);
    params->p[0][1] = opacityPercent;
    std::copy(geometryRow.begin(), geometryRow.end(), params->p[1]);
    // Measured on the destination, since the added light has moved the darkest and brightest
    // values away from the source's.
    MP_MT_GetLuminanceMinMax(width, height, destination, &params->lummin, &params->lummax);
    MP_ChainedStep(MP_calcPixelautomaticbwpoint(width, height, destination, destination, sourceBytesPerPixel,
                                                destinationBytesPerPixel, params));
    return frame.finish();
}

// Picks the second exposure, either a stored picture or the image itself, and blends it over the
// source with different functions for the general and the fast worker.
int32_t MP_calcPixelStructureDouble(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                    int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTextureSet &set = *MP_FindStructureTextureSet("MP_calcPixelStructureDouble");
    const MP_StructureTexture texture = MP_StructureFetchTexture(params, set);
    if (!texture)
        return MP_OUTOFMEMORY;
    const uint8_t *exposure = texture.pixels;
    std::unique_ptr<uint8_t[]> ownExposure;
    // Reached while value x 11 + 0.05 stays below 1, that is for a type slider under about 0.086.
    if (texture.slot == set.first) {
        // The first type is the image itself, scaled to the slot's size. The passes read a
        // copy of their own; the slot keeps the image for later calls.
        const size_t values = texture.pixelCount() * 3;
        std::unique_ptr<uint16_t[]> scaled(new (std::nothrow) uint16_t[values]);
        ownExposure.reset(new (std::nothrow) uint8_t[values]);
        if (!scaled || !ownExposure)
            return MP_OUTOFMEMORY;
        // Must come before the passes: source and destination may be one buffer, and the exposure
        // has to show the image as it was before the blend.
        MP_MT_ResampleRGB16(float(texture.width), float(texture.height), float(texture.width), float(width),
                            float(height), 0.0f, 0.0f, float(width), float(height), source, scaled.get());
        // Leaving here keeps both the slot and the destination as they were.
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        for (size_t i = 0; i < values; ++i)
            ownExposure[i] = uint8_t(scaled[i] >> 8);
        std::memcpy(MP_UI_GetTextureData(texture.slot), ownExposure.get(), values);
        // Tells the engine that the slot's pixels changed, so it has to follow the copy into the
        // slot.
        MP_UI_TextureWritten(texture.slot);
        exposure = ownExposure.get();
    }

    const TonedPlacement place = tonedPlacement(params, kStructureDoublePositionRow, width, height, texture);
    if (!place.ready())
        return MP_OUTOFMEMORY;
    MP_StructureFrame frame(width, height, source, destination, params, kStructureDoubleLayerRow,
                            kStructureDoubleGeometryRow);
    TonedDoubleJob twice{};
    twice.params = params;
    twice.texture = exposure;
    twice.textureWidth = texture.width;
    twice.textureHeight = texture.height;
    twice.curve = MP_StructureFillMaskingCurve(params, kStructureDoubleCurveRow, std::min(16, MP_UI_GetThreadCount()));
    twice.columnU = place.columnU.data();
    twice.rowV = place.rowV.data();
    // Even at the full slider a quarter of the source stays in the blend.
    twice.strength = 0.75f * tonedValue(params, kStructureStrengthRow);
    twice.contrast = 2.0f * tonedValue(params, kStructureDoubleContrastRow);
    twice.satShift = 2.0f * tonedValue(params, kStructureDoubleSaturationRow) - 1.0f;
    frame.run([&twice](int x, int y, const uint16_t *px) { return twice.effect(x, y, px); },
              [&twice](int x, int y, const uint16_t *px) { return twice.fastEffect(x, y, px); });
    return frame.finish();
}
