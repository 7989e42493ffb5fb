#include "operators/effects/posterize.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace
{

constexpr int kPosterizeStepRow = 0, kPosterizeLayerRow = 1, kPosterizeGeometryRow = 2;
constexpr int kPopartCountRow = 0, kPopartHueRow = 1, kPopartSaturationRow = 2, kPopartDistanceRow = 3,
              kPopartStepRow = 4, kPopartLayerRow = 5, kPopartGeometryRow = 6;
constexpr int kPsychoHueRow = 0, kPsychoSaturationRow = 1, kPsychoDistanceRow = 2, kPsychoMaskRow = 3,
              kPsychoLayerRow = 4, kPsychoGeometryRow = 5;
static_assert(kPsychoMaskRow == 3, "the shared spline table task reads row 3");

// A slider of the record held to 0..1: a preset's value beyond it would index past the
// tables or turn the hue without end; one that is no number counts as 0.
float posterizeSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// The ratio table of a step s: entry i the share (b - fmod(b, s)) / b of the luminance
// b = i / 65535 that remains when it is lowered to the multiple of s below it, mapped to
// 0.005..0.995; entry 0 is 0.
void posterizeRatioTable(float *table, float step)
{
    MP_RunTableSlices(MP_UI_GetThreadCount(), [table, step](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float b = float(i) * (1.0f / 65535.0f);
            table[i] = i == 0 ? 0.0f : (b - std::fmod(b, step)) / b * 0.99f + 0.005f;
        }
    });
}

// ---- Hue, saturation and value (hue in degrees).

struct PosterizeHsv {
    float hue, saturation, value;
};

inline PosterizeHsv posterizeToHsv(float r, float g, float b)
{
    const float highest = std::max(r, std::max(g, b));
    const float lowest = std::min(r, std::min(g, b));
    float delta = highest - lowest;
    if (!(delta > 0.0f))
        delta = 0.001f;
    if (!(highest > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    float hue;
    if (r == highest)
        hue = (g - b) / delta;
    else if (g == highest)
        hue = (b - r) / delta + 2.0f;
    else
        hue = (r - g) / delta + 4.0f;
    hue *= 60.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    return {hue, delta / highest, MP_Clamp01(highest)};
}

inline MP_Color posterizeFromHsv(const PosterizeHsv &c)
{
    const float h6 = c.hue * 0.016666666f;
    const float i = std::floor(h6);
    const float f = h6 - i;
    const float sat = c.saturation, val = c.value;
    const float p = (1.0f - sat) * val;
    const float q = (1.0f - f * sat) * val;
    const float t = (1.0f - (1.0f - f) * sat) * val;
    // A hue a hair below 360 may round to sector 6, which is sector 0 again.
    const int sector = i >= 0.0f && i < 6.0f ? int(i) : 0;
    switch (sector) {
    case 0:
        return {val, t, p};
    case 1:
        return {q, val, p};
    case 2:
        return {p, val, t};
    case 3:
        return {p, q, val};
    case 4:
        return {t, p, val};
    default:
        return {val, p, q};
    }
}

// The hue turned by `turn` and then by `shift` degrees and brought back into 0..360 (a
// bounded number of steps: every turn here stays within a few thousand degrees), the
// saturation raised by `saturationShift` and held to 0.001..1.
inline MP_Color posterizeTurned(const MP_Color &c, float turn, float shift, float saturationShift)
{
    PosterizeHsv hsv = posterizeToHsv(c.r, c.g, c.b);
    hsv.saturation = std::clamp(hsv.saturation + saturationShift, 0.001f, 1.0f);
    float hue = hsv.hue + turn + shift;
    while (hue >= 360.0f)
        hue -= 360.0f;
    while (hue < 0.0f)
        hue += 360.0f;
    hsv.hue = hue;
    return posterizeFromHsv(hsv);
}

// ---- Pop-Art.

struct PopartLook {
    int tiles;      // per side, 1..10
    float hueShift; // degrees
    float saturationShift;
    float tileHueStep; // f = dist x 0.8 / n^2
    const float *ratio;
    float lumr, lumg, lumb;
    // Per column and per row: the tile's column or row and the sample position.
    std::vector<int> tileColumn, tileRow;
    std::vector<float> sampleX, sampleY;

    // The tile index along a side of `side` pixels: the number of k in 1..9 with
    // at x n >= k x side, in single precision.
    int tileAlong(int at, int side) const
    {
        int count = 0;
        for (int k = 1; k <= 9; ++k)
            if (float(at) * float(tiles) >= float(k) * float(side))
                ++count;
        return count;
    }
    // at x n, less the side while it exceeds it (at most n - 1 times).
    float sampleAlong(int at, int side) const
    {
        float position = float(at) * float(tiles);
        while (position > float(side))
            position -= float(side);
        return position;
    }

    bool prepare(int width, int height)
    {
        try {
            tileColumn.resize(size_t(width));
            sampleX.resize(size_t(width));
            tileRow.resize(size_t(height));
            sampleY.resize(size_t(height));
        } catch (const std::bad_alloc &) {
            return false;
        }
        for (int x = 0; x < width; ++x) {
            tileColumn[size_t(x)] = tileAlong(x, width);
            sampleX[size_t(x)] = sampleAlong(x, width);
        }
        for (int y = 0; y < height; ++y) {
            tileRow[size_t(y)] = tileAlong(y, height);
            sampleY[size_t(y)] = sampleAlong(y, height);
        }
        return true;
    }

    MP_Color colour(int x, int y, int width, int height, const uint16_t *source) const
    {
        MP_Color c;
        MP_tex2D16intBilinearSeemless(sampleX[size_t(x)], sampleY[size_t(y)], width, height, source, &c.r, &c.g, &c.b);
        const int tile = tileColumn[size_t(x)] + tileRow[size_t(y)] * tiles;
        const float tileHue = (float(tile) * tileHueStep - 0.4f) * 360.0f;
        const MP_Color turned = posterizeTurned(c, tileHue, hueShift, saturationShift);
        const float k = ratio[MP_ToneIndex(lumr * c.r + lumg * c.g + lumb * c.b)];
        return {std::min(k * turned.r, 1.0f), std::min(k * turned.g, 1.0f), std::min(k * turned.b, 1.0f)};
    }
};

// ---- Psychedelic.

struct PsychoLook {
    float hueShift; // degrees
    float saturationShift;
    float luminanceHue; // dist
    const float *mask;
    float lumr, lumg, lumb;

    MP_Color colour(const MP_Color &c) const
    {
        const float lum = lumr * c.r + lumg * c.g + lumb * c.b;
        const float turn = (lum - 0.5f) * luminanceHue * 360.0f;
        const MP_Color turned = posterizeTurned(c, turn, hueShift, saturationShift);
        const float m = mask[MP_ToneIndex(lum)];
        return {(1.0f - m) * c.r + m * turned.r, (1.0f - m) * c.g + m * turned.g, (1.0f - m) * c.b + m * turned.b};
    }
};

// The common checks of the three entries; false with the code to return.
bool posterizeAccepts(int32_t width, int32_t height, const uint16_t *source, const uint16_t *destination,
                      int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, const MP_Params *params,
                      int32_t &code)
{
    code = MP_SUCCESS;
    if (!source || !destination || !params)
        code = MP_ZEROPOINTER;
    else if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        code = MP_BADSIZE;
    else if (width <= 0 || height <= 0)
        return false;
    return code == MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelPosterize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!posterizeAccepts(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                          code))
        return code;
    MP_EffectTable ratio;
    if (!ratio.allocate())
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kPosterizeLayerRow, kPosterizeGeometryRow);
    const float step = (0.3f - posterizeSlider(params, kPosterizeStepRow) * 0.3f) * 0.99f + 0.005f;
    posterizeRatioTable(ratio.data(), step);

    const float *table = ratio.data();
    const int64_t wr = int64_t(params->lumr * 16384.0f), wg = int64_t(params->lumg * 16384.0f),
                  wb = int64_t(params->lumb * 16384.0f);
    // 64-bit and held to the table: weights from a record may add up to more than 1.
    const auto ratioOf = [table, wr, wg, wb](const uint16_t *px) {
        return table[std::clamp<int64_t>((wr * px[0] + wg * px[1] + wb * px[2]) >> 14, 0, 65535)];
    };
    constexpr int kProgressInterval = 4;
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [ratioOf](int, int, const uint16_t *px) {
                const float k = ratioOf(px);
                return MP_Color{std::min(float(px[0]) * k / 65535.0f, 1.0f),
                                std::min(float(px[1]) * k / 65535.0f, 1.0f),
                                std::min(float(px[2]) * k / 65535.0f, 1.0f)};
            },
            kProgressInterval);
    } else {
        const size_t rowValues = size_t(width) * 3;
        MP_RunEffectRows(
            frame,
            [ratioOf, source, destination, rowValues](int firstRow, int endRow) {
                for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; i += 3) {
                    const float k = ratioOf(source + i);
                    for (int c = 0; c < 3; ++c)
                        destination[i + c] = uint16_t(int(std::min(float(source[i + c]) * k, 65535.0f)));
                }
            },
            kProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelPopart(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!posterizeAccepts(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                          code))
        return code;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    MP_EffectTable ratio;
    PopartLook look{};
    look.tiles = int(posterizeSlider(params, kPopartCountRow) * 9.01f + 1.0f);
    if (!result || !ratio.allocate() || !look.prepare(width, height))
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kPopartLayerRow, kPopartGeometryRow);
    posterizeRatioTable(ratio.data(), (0.5f - posterizeSlider(params, kPopartStepRow) * 0.5f) * 0.99f + 0.005f);

    look.hueShift = (posterizeSlider(params, kPopartHueRow) - 0.5f) * 360.0f;
    look.saturationShift = posterizeSlider(params, kPopartSaturationRow) * 2.0f - 1.0f;
    const float distance = posterizeSlider(params, kPopartDistanceRow) * 10.0f + 1.0f;
    look.tileHueStep = 1.0f / float(look.tiles * look.tiles) * distance * 0.8f;
    look.ratio = ratio.data();
    look.lumr = params->lumr;
    look.lumg = params->lumg;
    look.lumb = params->lumb;

    constexpr int kProgressInterval = 8;
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&look, width, height, source](int x, int y, const uint16_t *) {
                return look.colour(x, y, width, height, source);
            },
            kProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&look, width, height, source, built](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    uint16_t *px = built + size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x, px += 3) {
                        const MP_Color c = look.colour(x, y, width, height, source);
                        px[0] = MP_StoreUnit(c.r);
                        px[1] = MP_StoreUnit(c.g);
                        px[2] = MP_StoreUnit(c.b);
                    }
                }
            },
            kProgressInterval);
    }
    return MP_CopyBuiltResult(destination, built, pixels);
}

int32_t MP_calcPixelPsycho(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!posterizeAccepts(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                          code))
        return code;
    MP_EffectTable mask;
    if (!mask.allocate())
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kPsychoLayerRow, kPsychoGeometryRow);
    MP_MT_RunEffectTable(MP_calcSplineTableTask, mask.data(), 0.0f, MP_UI_GetThreadCount(), params);

    const PsychoLook look{(posterizeSlider(params, kPsychoHueRow) - 0.5f) * 360.0f,
                          posterizeSlider(params, kPsychoSaturationRow) * 2.0f - 1.0f,
                          posterizeSlider(params, kPsychoDistanceRow) * 10.0f,
                          mask.data(),
                          params->lumr,
                          params->lumg,
                          params->lumb};
    // Each pixel depends on itself alone: the result goes straight to the destination.
    constexpr int kProgressInterval = 8;
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&look](int, int, const uint16_t *px) { return look.colour(MP_ColorFromRGB16(px)); }, kProgressInterval);
    } else {
        const size_t rowValues = size_t(width) * 3;
        MP_RunEffectRows(
            frame,
            [&look, source, destination, rowValues](int firstRow, int endRow) {
                for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; i += 3) {
                    const MP_Color c = look.colour(MP_ColorFromRGB16(source + i));
                    destination[i] = MP_StoreUnit(c.r);
                    destination[i + 1] = MP_StoreUnit(c.g);
                    destination[i + 2] = MP_StoreUnit(c.b);
                }
            },
            kProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
