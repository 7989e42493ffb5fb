/*
 * Two operators share this code: one adds a glow around a light point, the other blends a fog
 * colour in along a line. Both check their arguments, hold the settings to their ranges, gather
 * them in a plain struct (GlowShape or FogBand) and run over the rows with workers that only read
 * it. When MP_OperatorFrame asks for mixing, a lambda returns the changed colour and
 * MP_RunEffectMixed combines it with the source; otherwise the rows go straight to the
 * destination. Source and destination may be one buffer, so a pixel's source must be read before
 * its place is written.
 */
#include "operators/artwork/lens_glow_fog.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Rows index the first dimension of params->p; the layer and geometry rows are not read here but
// handed to MP_OperatorFrame.
constexpr int kGlowAmountRow = 0, kGlowSizeRow = 1, kGlowShapeRow = 2, kGlowRaysRow = 3, kGlowRayStrengthRow = 4,
              kGlowSourceRow = 5, kGlowColourRow = 6, kGlowLayerRow = 7, kGlowGeometryRow = 8;
constexpr int kFogTypeRow = 0, kFogWidthRow = 1, kFogDensityRow = 2, kFogStructureRow = 3, kFogLineRow = 4,
              kFogColourRow = 5, kFogLayerRow = 6, kFogGeometryRow = 7;
constexpr int kFogProgressInterval = 8;
// A preset's line point far outside the picture changes nothing but the fog's distance;
// beyond this many picture sides it is held, so that no sum overflows into infinities.
constexpr float kFogLineReach = 100.0f;

// What the glow needs per pixel.
struct GlowShape {
    float radiusPower; // R^P: a pixel is inside while R^P > |dx|^P + |dy|^P
    float inverseRadiusPower;
    const float *columnTerms; // |Lx - x|^P, width entries
    const float *rowTerms;    // |Ly - y|^P, height entries
    // Light position in pixels; at slider value 1 it equals width or height, one past the last
    // pixel.
    float lx, ly;
    float rays, rayStrength;
    float amplitude[3]; // the unit colour x amount x 65535
};

// The glow's value of source channel S at (x, y), D its superellipse term (inside).
inline void glowPixel(const GlowShape &shape, int x, int y, float d, const uint16_t *px, uint16_t *out)
{
    // The ray factor swings around 0.5 by at most 0.5 x strength and so stays within 0..1; at
    // strength 0 it is a flat 0.5 and the costly atan2 and sine are skipped.
    float e = 0.5f;
    if (shape.rayStrength > 0.0f)
        e = 0.5f +
            0.5f * shape.rayStrength * std::sin(std::atan2(shape.ly - float(y), shape.lx - float(x)) * shape.rays);
    // q falls from 1 at the light to 0 on the outline. For a circle (P 2, R 100), 50 pixels away d
    // is 2500, so q = 1 - sqrt(0.25) = 0.5; with e 0.5, v = 0.0625 + 0.0625 = 0.125. At the light
    // itself that e gives v = 1.25.
    const float q = 1.0f - std::sqrt(d * shape.inverseRadiusPower);
    const float qe = q * e, q2 = q * q;
    const float v = qe * qe + q2 * q2;
    for (int c = 0; c < 3; ++c) {
        // Both summands are at least 0, so only the upper end needs holding; the cast truncates.
        const float value = float(px[c]) + v * shape.amplitude[c];
        out[c] = uint16_t(int(value > 65535.0f ? 65535.0f : value));
    }
}

// |a - b|^P, the difference taken in double precision and the power in single.
inline float glowTerm(float a, int b, float power)
{
    // The power is at least 0.4, so a distance of 0 gives 0.
    return std::pow(float(std::fabs(double(a) - double(b))), power);
}

float fogLinePoint(float value)
{
    return std::isfinite(value) ? std::clamp(value, -kFogLineReach, kFogLineReach) : 0.0f;
}

// What the fog needs per pixel.
struct FogBand {
    // Borrowed from the texture slot, not owned.
    const uint8_t *texture; // 8-bit RGB
    int textureWidth, textureHeight;
    int width, height;
    // Start and direction of the line in fractions of width and height; length2 is its squared
    // length and must be above 0, as fogDistance divides by it.
    float x1, y1, dx, dy, length2;
    float falloff; // k
    float density, structure;
    float colour[3]; // 0..1
    float lumr, lumg, lumb;
};

// q = 2 k x the distance of pixel (x, y) from the line, in fractions of width and height.
inline float fogDistance(const FogBand &fog, int x, int y)
{
    const float u = float(x) / float(fog.width), v = float(y) / float(fog.height);
    // t is the foot of the perpendicular, 0 at the first point and 1 at the second. It is not held
    // to 0..1, so the band runs on past both points.
    const float t = ((u - fog.x1) * fog.dx + (v - fog.y1) * fog.dy) / fog.length2;
    const float ex = fog.x1 + t * fog.dx - u, ey = fog.y1 + t * fog.dy - v;
    // The band ends where q reaches 1, at a distance of 1 / (2 k): k 4 gives 0.125, k 2 gives
    // 0.25, and k 0 makes q 0 everywhere, so the band covers the whole picture.
    return 2.0f * fog.falloff * std::sqrt(ex * ex + ey * ey);
}

// The share of fog at pixel (x, y) of source px, q below 1.
inline float fogAmount(const FogBand &fog, int x, int y, float q, const uint16_t *px)
{
    // x / width stays below 1, so the sample position stays below the last column: with width 1024
    // and a texture 512 wide, x 512 reads at 255.5.
    const float tex = MP_tex2D8intBilinearSeemlessG(float(x) * float(fog.textureWidth - 1) / float(fog.width),
                                                    float(y) * float(fog.textureHeight - 1) / float(fog.height),
                                                    fog.textureWidth, fog.textureHeight, fog.texture);
    const float lum = (float(px[0]) * fog.lumr + float(px[1]) * fog.lumg + float(px[2]) * fog.lumb) / 65535.0f;
    // The callers must have ruled out q above 1, or the third factor would turn negative. With lum
    // 0.8, structure 0.5 and q 0.5 the middle factors are 0.6 and 0.75, which leaves 0.45 of
    // texture x density.
    return tex * (1.0f - lum * fog.structure) * (1.0f - q * q) * fog.density;
}

} // namespace

int32_t MP_calcPixelLensGlow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const float amount = MP_Clamp01(params->p[kGlowAmountRow][0]);
    const float size = MP_Clamp01(params->p[kGlowSizeRow][0]);
    const float power = ((MP_Clamp01(params->p[kGlowShapeRow][0]) - 0.5f) * 0.8f + 0.5f) * 4.0f;

    // The powers of the column and row distances, for the call: each pixel outside the
    // glow then costs one addition and one comparison.
    const MP_WorkBuffer terms = MP_GetWorkBuffer<float>(size_t(width) + size_t(height));
    if (!terms)
        return MP_OUTOFMEMORY;
    // Checked before the destination is written, so an abort that is already set leaves it
    // untouched.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    GlowShape shape{};
    shape.lx = float(width) * MP_Clamp01(params->p[kGlowSourceRow][0]);
    shape.ly = float(height) * MP_Clamp01(params->p[kGlowSourceRow][1]);
    shape.rays = 47.0f * MP_Clamp01(params->p[kGlowRaysRow][0]) + 3.0f;
    shape.rayStrength = MP_Clamp01(params->p[kGlowRayStrengthRow][0]);
    // The colour normalised to unit length; a black colour gives an even grey.
    float colour[3], length2 = 0.0f;
    // The 0.001 keeps the length above 0 for the division below. Dividing by the length leaves
    // only the hue: a half-bright red glows almost as strongly as a full one, and the brightness
    // comes from amount.
    for (int c = 0; c < 3; ++c) {
        colour[c] = MP_Clamp01(params->p[kGlowColourRow][2 + c]) + 0.001f;
        length2 += colour[c] * colour[c];
    }
    const float length = std::sqrt(length2);
    for (int c = 0; c < 3; ++c)
        shape.amplitude[c] = colour[c] / length * amount * 65535.0f;
    // Size 0.25 on 800 x 600 gives R = 300, so 90000 at P 2. Size 0 gives 0, and no pixel passes
    // the inside test; the inverse is then 1 merely to avoid a division by 0.
    shape.radiusPower = std::pow(2.0f * size * std::min(float(width), float(height)), power);
    shape.inverseRadiusPower = shape.radiusPower > 0.0f ? 1.0f / shape.radiusPower : 1.0f;
    // One buffer holds both tables, columns first. The shape keeps pointers into it, so terms must
    // live until the run has ended.
    float *columnTerms = terms.as<float>();
    float *rowTerms = columnTerms + width;
    for (int x = 0; x < width; ++x)
        columnTerms[x] = glowTerm(shape.lx, x, power);
    for (int y = 0; y < height; ++y)
        rowTerms[y] = glowTerm(shape.ly, y, power);
    shape.columnTerms = columnTerms;
    shape.rowTerms = rowTerms;

    MP_OperatorFrame frame(width, height, source, destination, params, kGlowLayerRow, kGlowGeometryRow);
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&shape](int x, int y, const uint16_t *px) {
                const float d = shape.rowTerms[y] + shape.columnTerms[x];
                if (!(shape.radiusPower > d))
                    return MP_ColorFromRGB16(px);
                // The glow is cut to 16 bits as in the direct path, so the mix starts from the
                // values that path would store.
                uint16_t glow[3];
                glowPixel(shape, x, y, d, px, glow);
                return MP_ColorFromRGB16(glow);
            },
            0);
    } else {
        const size_t rowValues = size_t(width) * 3;
        MP_RunEffectRows(
            frame,
            [&shape, source, destination, width, rowValues](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t at = size_t(y) * rowValues;
                    // In place the row already holds the source, and memcpy must not be given
                    // overlapping ranges.
                    if (source != destination)
                        std::memcpy(destination + at, source + at, rowValues * sizeof(uint16_t));
                    const float rowTerm = shape.rowTerms[y];
                    // Column terms are at least 0, so a row term that reaches R^P rules out the
                    // entire row.
                    if (!(shape.radiusPower > rowTerm))
                        continue;
                    for (int x = 0; x < width; ++x) {
                        const float d = rowTerm + shape.columnTerms[x];
                        if (shape.radiusPower > d)
                            glowPixel(shape, x, y, d, source + at + size_t(x) * 3, destination + at + size_t(x) * 3);
                    }
                }
            },
            0);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelTiltFog(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // The 0.05 keeps slider steps of 1/7 from being rounded down a slot: 3/7 gives 3.05, truncated
    // to 3. Slider 1 gives 7, the last of the eight slots.
    const int slotIndex = MP_FOG_TEXTURE_FIRST_SLOT + int(7.0f * MP_Clamp01(params->p[kFogTypeRow][0]) + 0.05f);
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(slotIndex);
    if (!slot || !slot->pixels || slot->channels != 3 || slot->width < 1 || slot->height < 1) {
        // No structure, no fog: the picture stays as it is, in a second buffer too.
        if (source != destination)
            std::memcpy(destination, source, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
        return MP_SUCCESS;
    }

    FogBand fog{};
    fog.texture = slot->pixels;
    fog.textureWidth = slot->width;
    fog.textureHeight = slot->height;
    fog.width = width;
    fog.height = height;
    fog.falloff = 4.0f - 4.0f * MP_Clamp01(params->p[kFogWidthRow][0]);
    fog.density = MP_Clamp01(params->p[kFogDensityRow][0]);
    fog.structure = MP_Clamp01(params->p[kFogStructureRow][0]);
    const float *line = params->p[kFogLineRow];
    fog.x1 = fogLinePoint(line[0]);
    fog.y1 = fogLinePoint(line[1]);
    fog.dx = fogLinePoint(line[2]) - fog.x1;
    fog.dy = fogLinePoint(line[3]) - fog.y1;
    fog.length2 = fog.dx * fog.dx + fog.dy * fog.dy;
    // Two equal points make dx and dy 0. The substitute avoids 0 / 0; t is then 0 and the distance
    // is measured from the first point.
    if (!(fog.length2 > 0.0f))
        fog.length2 = 0.001f;
    for (int c = 0; c < 3; ++c)
        fog.colour[c] = MP_Clamp01(params->p[kFogColourRow][2 + c]);
    fog.lumr = params->lumr;
    fog.lumg = params->lumg;
    fog.lumb = params->lumb;

    MP_OperatorFrame frame(width, height, source, destination, params, kFogLayerRow, kFogGeometryRow);
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&fog](int x, int y, const uint16_t *px) {
                const MP_Color s = MP_ColorFromRGB16(px);
                // Beyond the band q is held to 1, where the fog is 0.
                const float q = fogDistance(fog, x, y);
                if (!(q < 1.0f))
                    return s;
                const float fa = fogAmount(fog, x, y, q, px);
                // The blend is returned as it is, without the 16-bit step the glow takes before
                // its mix.
                return MP_Color{(1.0f - fa) * s.r + fa * fog.colour[0], (1.0f - fa) * s.g + fa * fog.colour[1],
                                (1.0f - fa) * s.b + fa * fog.colour[2]};
            },
            kFogProgressInterval);
    } else {
        // The direct path works in 16-bit units, so the fog colour is scaled once for the whole
        // run.
        float scaled[3];
        for (int c = 0; c < 3; ++c)
            scaled[c] = fog.colour[c] * 65535.0f;
        MP_RunEffectRows(
            frame,
            [&fog, scaled, source, destination, width](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        // Widened before multiplying, so that the index of a large picture does
                        // not overflow int.
                        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                        const uint16_t *px = source + at;
                        uint16_t *out = destination + at;
                        const float q = fogDistance(fog, x, y);
                        if (!(q < 1.0f)) {
                            if (source != destination)
                                std::copy(px, px + 3, out);
                            continue;
                        }
                        // fa depends on all three source channels and so must be computed before
                        // out is written: in place, px and out are the same memory.
                        const float fa = fogAmount(fog, x, y, q, px);
                        float value[3];
                        for (int c = 0; c < 3; ++c)
                            value[c] = (1.0f - fa) * float(px[c]) + fa * scaled[c];
                        // Fog of 0.25 in white over a value of 40000 gives 30000 + 16383.75,
                        // stored truncated as 46383.
                        for (int c = 0; c < 3; ++c)
                            out[c] = uint16_t(int(std::clamp(value[c], 0.0f, 65535.0f)));
                    }
            },
            kFogProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
