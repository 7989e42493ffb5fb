#include "operators/artwork/lens_flare.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kFlareIntensityRow = 0, kFlareSizeRow = 1, kFlareShapeRow = 2, kFlareStreakCountRow = 3,
              kFlareStreakDepthRow = 4, kFlareLightRow = 5, kFlareColourRow = 6, kFlareLayerRow = 7,
              kFlareGeometryRow = 8;
// Progress after every pass.
constexpr int kFlareProgressInterval = 1;
constexpr int kFlareElementCount = 20;

// Profiles: 1 a disc bright near its rim, 2 a soft disc, 3 a disc of steep falloff bright
// near its rim, 4 a thin ring between 0.85 r and r, 5 a bright core.
struct FlareElementKind {
    float place; // t on the line: 0 at the light source, 1 at the picture's centre
    float size;  // D, in halves of the picture's shorter side (at z = 1)
    int profile;
    float streakShare; // N
    float weight[3];
};

constexpr FlareElementKind kFlareElementKinds[kFlareElementCount] = {
    {-0.72f, 0.11f, 3, 0.5f, {0.12f, 0.12f, 0.26f}}, {-0.55f, 0.04f, 2, 0.2f, {0.12f, 0.28f, 0.16f}},
    {-0.30f, 0.15f, 1, 0.2f, {0.16f, 0.15f, 0.10f}}, {0.0f, 2.0f, 2, 1.0f, {0.8f, 0.8f, 0.8f}},
    {0.0f, 2.0f, 5, 0.0f, {0.8f, 0.8f, 0.8f}},       {0.0f, 0.43f, 4, 0.3f, {0.08f, 0.04f, 0.04f}},
    {0.55f, 0.10f, 3, 0.5f, {0.10f, 0.10f, 0.26f}},  {0.60f, 0.20f, 3, 0.5f, {0.12f, 0.12f, 0.26f}},
    {0.65f, 0.13f, 3, 0.5f, {0.15f, 0.20f, 0.25f}},  {0.90f, 0.11f, 3, 0.5f, {0.18f, 0.17f, 0.12f}},
    {1.05f, 0.01f, 2, 0.2f, {0.10f, 0.30f, 0.10f}},  {1.20f, 0.02f, 2, 0.2f, {0.10f, 0.20f, 0.10f}},
    {1.38f, 0.12f, 3, 0.5f, {0.18f, 0.17f, 0.12f}},  {1.53f, 0.17f, 3, 0.5f, {0.18f, 0.17f, 0.12f}},
    {1.58f, 0.08f, 3, 0.5f, {0.18f, 0.17f, 0.12f}},  {1.82f, 0.09f, 3, 0.5f, {0.08f, 0.14f, 0.06f}},
    {1.85f, 0.04f, 2, 0.2f, {0.06f, 0.08f, 0.16f}},  {2.30f, 0.28f, 3, 0.5f, {0.19f, 0.17f, 0.04f}},
    {2.70f, 0.50f, 4, 0.3f, {0.10f, 0.10f, 0.10f}},  {3.30f, 0.90f, 4, 0.3f, {0.09f, 0.05f, 0.03f}},
};

// One element as a picture of this size places it.
struct FlareElement {
    float x, y, radius;
    float colour[3];
    float outer;                 // G = r^e: the element covers the pixels with inner < |dx|^e + |dy|^e < outer
    float inner;                 // (0.85 r)^e for a ring, else 0
    float invOuter;              // 1 / G (1 when G is 0)
    int firstColumn, lastColumn; // trunc(x - r) .. trunc(x + r), both included
    int profile;
    float streakShare;
};

struct FlareRun {
    FlareElement elements[kFlareElementCount];
    float exponent;
    bool circular; // e exactly 2: the distances need no power function
    float streaks; // ns
    float depth;   // P
};

using FlareChunk = float[3][MP_MixChunk::kSize];

FlareRun flareMake(int width, int height, const MP_Params *params)
{
    FlareRun run{};
    const float k = MP_Clamp01(params->p[kFlareIntensityRow][0]) * 2.0f;
    const float z = MP_Clamp01(params->p[kFlareSizeRow][0]) * 2.0f;
    float e = ((MP_Clamp01(params->p[kFlareShapeRow][0]) - 0.5f) * 0.8f + 0.5f) * 4.0f;
    if (std::fabs(e - 2.0f) < 0.001f)
        e = 2.0f;
    run.exponent = e;
    run.circular = e == 2.0f;
    run.streaks = float(int((MP_Clamp01(params->p[kFlareStreakCountRow][0]) + 0.01f) * 47.0f) + 3);
    run.depth = MP_Clamp01(params->p[kFlareStreakDepthRow][0]);
    const float lightX = float(width) * MP_Clamp01(params->p[kFlareLightRow][0]);
    const float lightY = float(height) * MP_Clamp01(params->p[kFlareLightRow][1]);

    // The colour sets the hue only; its brightness comes from "Intensität". The 0.001
    // keeps black from having no direction: it gives a neutral grey.
    float hue[3], direction[3];
    for (int c = 0; c < 3; ++c)
        hue[c] = MP_Clamp01(params->p[kFlareColourRow][2 + c]) + 0.001f;
    MP_Normalize3(direction, hue);

    const float halfSide = MP_MinF(float(width), float(height)) * 0.5f;
    for (int j = 0; j < kFlareElementCount; ++j) {
        const FlareElementKind &kind = kFlareElementKinds[j];
        FlareElement &element = run.elements[j];
        element.x = lightX + kind.place * (float(width) * 0.5f - lightX);
        element.y = lightY + kind.place * (float(height) * 0.5f - lightY);
        element.radius = halfSide * kind.size * z;
        for (int c = 0; c < 3; ++c)
            element.colour[c] = direction[c] * k * kind.weight[c];
        element.outer = std::pow(element.radius, e);
        element.inner = kind.profile == 4 ? std::pow(element.radius * 0.85f, e) : 0.0f;
        element.invOuter = element.outer > 0.0f ? 1.0f / element.outer : 1.0f;
        // Held to just outside the picture before the truncation, so that an element far
        // off the picture cannot overflow the column index.
        const float columnHigh = float(width);
        element.firstColumn = int(std::clamp(element.x - element.radius, -1.0f, columnHigh));
        element.lastColumn = int(std::clamp(element.x + element.radius, -1.0f, columnHigh));
        element.profile = kind.profile;
        element.streakShare = kind.streakShare;
    }
    return run;
}

// The profile of an element at a pixel from its streaked falloff s (0..1). Negative: the
// element adds nothing there (the inside of a ring).
inline float flareProfile(int profile, float s)
{
    const float u = 1.0f - s;
    switch (profile) {
    case 1:
        return u < 0.9f ? u / 0.9f : 1.0f - (u - 0.9f) * 10.0f;
    case 2:
        return s * s;
    case 3: {
        const float v = 1.0f - std::sqrt(std::sqrt(s * s * s));
        return v < 0.9f ? v / 0.9f : 1.0f - (v - 0.9f) * 10.0f;
    }
    case 4:
        if (!(u >= 0.9f))
            return -1.0f;
        return u < 0.95f ? (u - 0.9f) * 20.0f : 1.0f - (u - 0.95f) * 20.0f;
    default:
        return s * s * s * s;
    }
}

// The flare colours (0..1, unclamped) of `count` pixels of row y from x0 on; the source
// colours are in[c][i] x scale. The elements are added in their order, each pixel
// visited only by the elements whose rows and columns reach it.
void flareChunk(const FlareRun &run, int x0, int y, const FlareChunk &in, FlareChunk &out, int count, float scale)
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < count; ++i)
            out[c][i] = in[c][i] * scale;

    // Elements on one centre (those at the light source, or all of them with the light at
    // the picture's centre) share each pixel's distance and streak weight: both are kept
    // for the last centre walked, -1 where not yet computed.
    float shape[MP_MixChunk::kSize], streak[MP_MixChunk::kSize];
    bool cached = false;
    float cachedX = 0.0f, cachedY = 0.0f;

    const float row = float(y);
    const int chunkLast = x0 + count - 1;
    for (const FlareElement &element : run.elements) {
        if (!(element.y - element.radius <= row && row <= element.y + element.radius))
            continue;
        const int first = std::max(element.firstColumn, x0), last = std::min(element.lastColumn, chunkLast);
        if (first > last)
            continue;
        if (!cached || element.x != cachedX || element.y != cachedY) {
            std::fill_n(shape, count, -1.0f);
            std::fill_n(streak, count, -1.0f);
            cached = true;
            cachedX = element.x;
            cachedY = element.y;
        }
        const float dy = element.y - row;
        const float rowPart = std::pow(std::fabs(dy), run.exponent);
        const float share = element.streakShare;
        for (int x = first; x <= last; ++x) {
            const int i = x - x0;
            const float dx = element.x - float(x);
            if (shape[i] < 0.0f)
                shape[i] = (run.circular ? dx * dx : std::pow(std::fabs(dx), run.exponent)) + rowPart;
            const float m = shape[i];
            if (!(element.inner < m && m < element.outer))
                continue;
            if (streak[i] < 0.0f)
                streak[i] = std::sin(std::atan2(dy, dx) * run.streaks) * run.depth * 0.5f + 0.5f;
            const float s = (streak[i] * share + (1.0f - share)) * (1.0f - std::sqrt(m * element.invOuter));
            const float profile = flareProfile(element.profile, s);
            if (profile < 0.0f)
                continue;
            for (int c = 0; c < 3; ++c)
                out[c][i] += profile * element.colour[c];
        }
    }
}

} // namespace

int32_t MP_calcPixelLensFlare(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    MP_OperatorFrame frame(width, height, source, destination, params, kFlareLayerRow, kFlareGeometryRow);
    const FlareRun run = flareMake(width, height, params);

    if (frame.mixNeeded()) {
        // The flare as a finished 16-bit picture would hold it, mixed with the source.
        MP_RunEffectMixedChunks(
            frame, source, destination,
            [&run](int x0, int y, const FlareChunk &in, FlareChunk &out, int pixels) {
                flareChunk(run, x0, y, in, out, pixels, 1.0f);
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < pixels; ++i)
                        out[c][i] = float(MP_StoreUnit(out[c][i])) * MP_INV_65535;
            },
            kFlareProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&run, source, destination, width](int firstRow, int endRow) {
                MP_SampleBlockRows(
                    source, destination, width, firstRow, endRow,
                    [&run](int x0, int y, const FlareChunk &in, FlareChunk &out, int pixels) {
                        flareChunk(run, x0, y, in, out, pixels, MP_INV_65535);
                    },
                    MP_StoreUnit);
            },
            kFlareProgressInterval);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
