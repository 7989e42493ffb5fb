#include "operators/artwork/moon.h"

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

constexpr int kMoonSizeRow = 0, kMoonPhaseRow = 1, kMoonIntensityRow = 2, kMoonColourRow = 3, kMoonGlowRow = 4,
              kMoonPositionRow = 5, kMoonLayerRow = 6, kMoonGeometryRow = 7;
constexpr int kMoonProgressInterval = 8;
constexpr float kMoonTwoPi = 6.28318531f;

// What the layer rows need: the disc, its glow and the light.
struct MoonShape {
    const uint8_t *texture; // 8-bit RGB, textureWidth x textureHeight
    int textureWidth, textureHeight;
    int width;
    int cx, cy;
    float rho;     // disc radius in pixels
    int reach;     // I: the disc's square is -I .. I - 1 around the centre
    float glowRho; // glow radius
    int glowReach;
    float lx, ly, lz, lightLength2;
    float colour[3];    // the moon's colour, 0..1
    float glowStrength; // G
    float glowPhase;    // (1 - |phase - 0.5| x 2) x 1.5: the glow vanishes at new moon
    bool panorama;
};

// The moon's colour along the slider's gradient white -> (255, 240, 96) -> (255, 96, 32).
void moonColour(float f, float (&colour)[3])
{
    if (f < 1.0f) {
        colour[0] = (f * 255.0f + (1.0f - f) * 255.0f) / 255.0f;
        colour[1] = (f * 240.0f + (1.0f - f) * 255.0f) / 255.0f;
        colour[2] = (f * 96.0f + (1.0f - f) * 255.0f) / 255.0f;
    } else {
        const float F = f - 1.0f;
        colour[0] = ((1.0f - F) * 255.0f + F * 255.0f) / 255.0f;
        colour[1] = ((1.0f - F) * 240.0f + F * 96.0f) / 255.0f;
        colour[2] = ((1.0f - F) * 96.0f + F * 32.0f) / 255.0f;
    }
}

// The column offsets -reach .. reach - 1 of row offset dy that can lie inside a circle of
// `radius`: the chord widened by two pixels each side (the per-pixel test decides), and
// outside a panorama only the columns of the picture.
void moonColumns(const MoonShape &shape, int reach, float radius, int dy, int &first, int &end)
{
    first = -reach;
    end = reach;
    const float rest = radius * radius - float(dy) * float(dy);
    if (!(rest > 0.0f)) {
        end = first;
        return;
    }
    const int half = int(std::sqrt(rest)) + 2;
    first = std::max(first, -half);
    end = std::min(end, half + 1);
    if (!shape.panorama) {
        first = std::max(first, -shape.cx);
        end = std::min(end, shape.width - shape.cx);
    }
}

// The picture column of column offset dx: wrapped modulo the width in a panorama;
// otherwise moonColumns has kept the offsets inside the picture.
inline int moonColumn(const MoonShape &shape, int dx)
{
    const int x = shape.cx + dx;
    if (!shape.panorama)
        return x;
    const int wrapped = x % shape.width;
    return wrapped < 0 ? wrapped + shape.width : wrapped;
}

// How brightly the bulge's point at (dx, dy) is lit, for a circle of `radius`: -1 where it
// lies outside the circle or faces the light's way; otherwise the shading term
// -(K / |n| |L|) z 0.99 + 0.01 and the distance r in radii.
inline float moonShade(const MoonShape &shape, float radius, float dx, float dy, float &r)
{
    r = std::sqrt(dx * dx + dy * dy) / radius;
    if (!(r < 1.0f))
        return -1.0f;
    // The bulge falls off with the square root of the distance, not as a sphere.
    const float z = std::sqrt(1.0f - r);
    const float nx = dx / radius, ny = dy / radius;
    const float k = nx * shape.lx + ny * shape.ly + z * shape.lz;
    if (!(k < 0.0f))
        return -1.0f;
    return -(k / std::sqrt((nx * nx + ny * ny + z * z) * shape.lightLength2)) * z * 0.99f + 0.01f;
}

// Layer row y (RGB16, width pixels): zeroed, the disc drawn over it, the glow added.
void moonLayerRow(const MoonShape &shape, uint16_t *row, int y)
{
    const int width = shape.width;
    std::memset(row, 0, size_t(width) * 3 * sizeof(uint16_t));
    const int dy = y - shape.cy;
    const float fdy = float(dy);
    if (dy >= -shape.reach && dy < shape.reach) {
        int first, end;
        moonColumns(shape, shape.reach, shape.rho, dy, first, end);
        const float reach = float(shape.reach);
        const float ty = float(shape.textureHeight) * (fdy / reach * 0.5f + 0.5f);
        for (int dx = first; dx < end; ++dx) {
            const float fdx = float(dx);
            float r;
            const float a = moonShade(shape, shape.rho, fdx, fdy, r);
            if (a < 0.0f)
                continue;
            float t[3];
            MP_tex2D8intBilinear(float(shape.textureWidth) * (fdx / reach * 0.5f + 0.5f), ty, shape.textureWidth,
                                 shape.textureHeight, shape.texture, &t[0], &t[1], &t[2]);
            uint16_t *px = row + size_t(moonColumn(shape, dx)) * 3;
            for (int c = 0; c < 3; ++c)
                px[c] = uint16_t(std::min(65535, int(t[c] * (shape.colour[c] * 65535.0f) * a)));
        }
    }
    if (dy >= -shape.glowReach && dy < shape.glowReach) {
        int first, end;
        moonColumns(shape, shape.glowReach, shape.glowRho, dy, first, end);
        float add[3];
        for (int c = 0; c < 3; ++c)
            add[c] = shape.colour[c] * 65535.0f * shape.glowStrength * 0.25f;
        for (int dx = first; dx < end; ++dx) {
            float r;
            const float shade = moonShade(shape, shape.glowRho, float(dx), fdy, r);
            if (shade < 0.0f)
                continue;
            const float a = shape.glowPhase * (1.0f - r) * shade;
            uint16_t *px = row + size_t(moonColumn(shape, dx)) * 3;
            for (int c = 0; c < 3; ++c)
                px[c] = uint16_t(std::min(65535, int(px[c]) + int(a * add[c])));
        }
    }
}

using MoonChunk = float[3][MP_MixChunk::kSize];

} // namespace

int32_t MP_calcPixelMoon(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(MP_MOON_TEXTURE_SLOT);
    if (!slot || !slot->pixels || slot->channels != 3 || slot->width < 1 || slot->height < 1)
        return MP_OUTOFMEMORY;

    const float size = MP_Clamp01(params->p[kMoonSizeRow][0]);
    const float phase = MP_Clamp01(params->p[kMoonPhaseRow][0]);
    const float intensity = MP_Clamp01(params->p[kMoonIntensityRow][0]);
    const float glow = MP_Clamp01(params->p[kMoonGlowRow][0]) * 3.0f;

    MoonShape shape{};
    shape.texture = slot->pixels;
    shape.textureWidth = slot->width;
    shape.textureHeight = slot->height;
    shape.width = width;
    shape.cx = int(float(width) * MP_Clamp01(params->p[kMoonPositionRow][0]));
    shape.cy = int(float(height) * MP_Clamp01(params->p[kMoonPositionRow][1]));
    // The size is scaled by the preview scale and back, so the disc is the same share of
    // the picture at every preview size; a scale that is no positive number counts as 1.
    float previewScale = params->previewscalingfactor;
    if (!(previewScale > 0.0f) || !std::isfinite(previewScale))
        previewScale = 1.0f;
    shape.rho = std::min(float(width), float(height)) * (size * previewScale) / previewScale * 0.5f + 1.0f;
    shape.reach = int(shape.rho) + 1;
    shape.glowRho = shape.rho * (glow * 2.0f + 1.0f);
    shape.glowReach = int(shape.glowRho) + 1;
    const double phi = double(phase * kMoonTwoPi);
    shape.lx = float(2.0 * std::sin(phi));
    shape.ly = float(-0.4 * std::sin(phi));
    shape.lz = float(2.0 * std::cos(phi));
    shape.lightLength2 = shape.lx * shape.lx + shape.ly * shape.ly + shape.lz * shape.lz;
    moonColour(MP_Clamp01(params->p[kMoonColourRow][0]) * 2.0f, shape.colour);
    shape.glowStrength = glow;
    shape.glowPhase = (1.0f - std::fabs(phase - 0.5f) * 2.0f) * 1.5f;
    shape.panorama = MP_UI_GetPanoramaMode() != 0;

    // The layer covers the rows the glow (never smaller than the disc) can reach; every
    // other row of the layer would be black.
    const int layerFirst = std::max(0, shape.cy - shape.glowReach);
    const int layerEnd = std::min(height, shape.cy + shape.glowReach);
    const int layerRows = std::max(0, layerEnd - layerFirst);
    const MP_WorkBuffer layerBuffer = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(layerRows) * 3);
    if (layerRows > 0 && !layerBuffer)
        return MP_OUTOFMEMORY;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    MP_OperatorFrame frame(width, height, source, destination, params, kMoonLayerRow, kMoonGeometryRow);
    uint16_t *layer = layerBuffer.as<uint16_t>();
    const size_t rowValues = size_t(width) * 3;
    if (layerRows > 0) {
        MP_RunQueuedPass(layerRows, [&shape, layer, layerFirst, rowValues](int firstRow, int endRow) {
            for (int i = firstRow; i < endRow; ++i)
                moonLayerRow(shape, layer + size_t(i) * rowValues, layerFirst + i);
        });
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
    }

    if (frame.mixNeeded()) {
        MP_RunEffectMixedChunks(
            frame, source, destination,
            [=](int x0, int y, const MoonChunk &in, MoonChunk &out, int count) {
                const uint16_t *moon = y >= layerFirst && y < layerEnd
                                           ? layer + size_t(y - layerFirst) * rowValues + size_t(x0) * 3
                                           : nullptr;
                for (int i = 0; i < count; ++i)
                    for (int c = 0; c < 3; ++c) {
                        const float s = in[c][i];
                        const float l = moon ? float(moon[3 * i + c]) * MP_INV_65535 : 0.0f;
                        out[c][i] = std::min(1.0f, (1.0f - intensity) * s + (l + s) * intensity);
                    }
            },
            kMoonProgressInterval);
    } else {
        // S + b L in 14-bit fixed point, held to 65535.
        const int weight = int(intensity * 16384.0f);
        MP_RunEffectRows(
            frame,
            [=](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t at = size_t(y) * rowValues;
                    if (y < layerFirst || y >= layerEnd) {
                        // No moon in this row: S + b x 0 is S.
                        if (source != destination)
                            std::memcpy(destination + at, source + at, rowValues * sizeof(uint16_t));
                        continue;
                    }
                    const uint16_t *moon = layer + size_t(y - layerFirst) * rowValues;
                    for (size_t i = 0; i < rowValues; ++i) {
                        const int sum = 16384 * int(source[at + i]) + weight * int(moon[i]);
                        destination[at + i] = sum > 0x3FFFFFFF ? uint16_t(65535) : uint16_t(sum >> 14);
                    }
                }
            },
            kMoonProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
