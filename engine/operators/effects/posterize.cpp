#include "operators/effects/posterize.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>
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
// tables or turn the hue further than the whole turns taken off again; one that is no
// number counts as 0.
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

// Written with selects rather than branches (every candidate computed, one kept): the
// pixel loops over a chunk then vectorise, with the same results lane by lane.
inline PosterizeHsv posterizeToHsv(float r, float g, float b)
{
    const float highest = MP_FMax(r, MP_FMax(g, b));
    const float lowest = MP_FMin(r, MP_FMin(g, b));
    const float spread = highest - lowest;
    const float delta = spread > 0.0f ? spread : 0.001f;
    const float fromRed = (g - b) / delta;
    const float fromGreen = (b - r) / delta + 2.0f;
    const float fromBlue = (r - g) / delta + 4.0f;
    float hue = (r == highest ? fromRed : (g == highest ? fromGreen : fromBlue)) * 60.0f;
    hue = hue < 0.0f ? hue + 360.0f : hue;
    const bool black = !(highest > 0.0f);
    return {black ? 0.0f : hue, black ? 0.0f : delta / highest, black ? 0.0f : MP_Clamp01(highest)};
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
    // A hue a hair below 360 may round to sector 6, which is sector 0 again. Sectors 0..5
    // give (val, t, p), (q, val, p), (p, val, t), (p, q, val), (t, p, val), (val, p, q):
    // each channel is the sum of the candidates times 1 for its sector and 0 for the
    // others, exact as all of them are finite and not negative. (A chain of selects over
    // six sectors is more than the compiler turns into vector code.)
    const float sector = (i >= 0.0f) & (i < 6.0f) ? i : 0.0f;
    const float in[6] = {sector == 0.0f ? 1.0f : 0.0f, sector == 1.0f ? 1.0f : 0.0f, sector == 2.0f ? 1.0f : 0.0f,
                         sector == 3.0f ? 1.0f : 0.0f, sector == 4.0f ? 1.0f : 0.0f, sector == 5.0f ? 1.0f : 0.0f};
    const float red = val * (in[0] + in[5]) + q * in[1] + p * (in[2] + in[3]) + t * in[4];
    const float green = t * in[0] + val * (in[1] + in[2]) + q * in[3] + p * (in[4] + in[5]);
    const float blue = p * (in[0] + in[1]) + t * in[2] + val * (in[3] + in[4]) + q * in[5];
    return {red, green, blue};
}

// Whole turns taken off or added: every hue here lies within ten turns of the circle (at
// most 360 + 2992 + 180 degrees for the finest pop-art grid, 360 + 1800 + 180 for the
// psychedelic turn while the luminance weights add up to 1).
constexpr int kPosterizeHueTurns = 10;

// Written out rather than as loops, which would keep a chunk's pixel loop from being
// vectorised.
template <size_t... Turn> inline float posterizeWholeTurns(float hue, std::index_sequence<Turn...>)
{
    ((hue = hue >= 360.0f ? hue - 360.0f : hue, void(Turn)), ...);
    ((hue = hue < 0.0f ? hue + 360.0f : hue, void(Turn)), ...);
    return hue;
}

// The hue turned by `turn` and then by `shift` degrees and brought back into 0..360 by
// whole turns, the saturation raised by `saturationShift` and held to 0.001..1.
inline MP_Color posterizeTurned(const MP_Color &c, float turn, float shift, float saturationShift)
{
    PosterizeHsv hsv = posterizeToHsv(c.r, c.g, c.b);
    const float saturation = hsv.saturation + saturationShift;
    hsv.saturation = saturation > 0.001f ? (saturation < 1.0f ? saturation : 1.0f) : 0.001f;
    hsv.hue = posterizeWholeTurns(hsv.hue + turn + shift, std::make_index_sequence<kPosterizeHueTurns>());
    return posterizeFromHsv(hsv);
}

// ---- Pop-Art.

// One axis of the wrap-around bilinear sample at a position, as
// MP_tex2D16intBilinearSeemless takes it: the first and second pixel and the weight of
// the second (0..16384). The sample positions depend on the column alone and on the row
// alone, so they are worked out once per column and row.
struct PopartAxisTap {
    int first, second, weight;
};

PopartAxisTap popartAxisTap(float at, int count)
{
    const float position = mp_sampler::wrapCoordinate(at, count);
    const int whole = int(position);
    const int first = mp_sampler::wrapIndex(whole, count);
    return {first, first + 1 < count ? first + 1 : 0, mp_sampler::directWeight(position - float(whole))};
}

struct PopartLook {
    int tiles;      // per side, 1..10
    float hueShift; // degrees
    float saturationShift;
    float tileHueStep; // f = dist x 0.8 / n^2
    const float *ratio;
    float lumr, lumg, lumb;
    // Per column and per row: the tile's column or row and the taps of the sample there.
    std::vector<int> tileColumn, tileRow;
    std::vector<PopartAxisTap> columnTaps, rowTaps;
    size_t rowValues = 0;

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
            columnTaps.resize(size_t(width));
            tileRow.resize(size_t(height));
            rowTaps.resize(size_t(height));
        } catch (const std::bad_alloc &) {
            return false;
        }
        for (int x = 0; x < width; ++x) {
            tileColumn[size_t(x)] = tileAlong(x, width);
            columnTaps[size_t(x)] = popartAxisTap(sampleAlong(x, width), width);
        }
        for (int y = 0; y < height; ++y) {
            tileRow[size_t(y)] = tileAlong(y, height);
            rowTaps[size_t(y)] = popartAxisTap(sampleAlong(y, height), height);
        }
        rowValues = size_t(width) * 3;
        return true;
    }

    // MP_tex2D16intBilinearSeemless at the sample position of (x, y), from the taps.
    MP_Color sample(int x, int y, const uint16_t *source) const
    {
        const PopartAxisTap &cx = columnTaps[size_t(x)], &cy = rowTaps[size_t(y)];
        const uint16_t *upper = source + size_t(cy.first) * rowValues, *lower = source + size_t(cy.second) * rowValues;
        const size_t left = size_t(cx.first) * 3, right = size_t(cx.second) * 3;
        float out[3];
        for (size_t c = 0; c < 3; ++c) {
            const int a = (int(upper[left + c]) * (16384 - cy.weight) + int(lower[left + c]) * cy.weight) >> 14;
            const int b = (int(upper[right + c]) * (16384 - cy.weight) + int(lower[right + c]) * cy.weight) >> 14;
            out[c] = float((a * (16384 - cx.weight) + b * cx.weight) >> 14) * MP_SAMPLER_K;
        }
        return {out[0], out[1], out[2]};
    }
    float tileHue(int x, int y) const
    {
        return (float(tileColumn[size_t(x)] + tileRow[size_t(y)] * tiles) * tileHueStep - 0.4f) * 360.0f;
    }
    // The colour of a sample c of the tile of hue turn `tileTurn`.
    MP_Color fromSample(const MP_Color &c, float tileTurn) const
    {
        const MP_Color turned = posterizeTurned(c, tileTurn, hueShift, saturationShift);
        const float k = ratio[MP_ToneIndex(lumr * c.r + lumg * c.g + lumb * c.b)];
        return {MP_FMin(k * turned.r, 1.0f), MP_FMin(k * turned.g, 1.0f), MP_FMin(k * turned.b, 1.0f)};
    }
    MP_Color colour(int x, int y, const uint16_t *source) const
    {
        return fromSample(sample(x, y, source), tileHue(x, y));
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

using PosterizeChunk = float[3][MP_MixChunk::kSize];

} // namespace

int32_t MP_calcPixelPosterize(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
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
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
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
        MP_RunEffectMixedChunks(
            frame, source, built,
            [&look, source](int x0, int y, const PosterizeChunk &, PosterizeChunk &out, int count) {
                alignas(64) float turns[MP_MixChunk::kSize];
                for (int i = 0; i < count; ++i) {
                    const MP_Color c = look.sample(x0 + i, y, source);
                    out[0][i] = c.r;
                    out[1][i] = c.g;
                    out[2][i] = c.b;
                    turns[i] = look.tileHue(x0 + i, y);
                }
                MP_CHUNK_LOOP_INDEPENDENT
                for (int i = 0; i < count; ++i) {
                    const MP_Color c = look.fromSample({out[0][i], out[1][i], out[2][i]}, turns[i]);
                    out[0][i] = c.r;
                    out[1][i] = c.g;
                    out[2][i] = c.b;
                }
            },
            kProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&look, width, source, built](int firstRow, int endRow) {
                // The samples of a chunk first, then its colours in a loop of their own,
                // which vectorises.
                constexpr int kSize = MP_MixChunk::kSize;
                alignas(64) float samples[3][kSize];
                alignas(64) float turns[kSize];
                for (int y = firstRow; y < endRow; ++y) {
                    for (int x0 = 0; x0 < width; x0 += kSize) {
                        const int count = std::min(kSize, width - x0);
                        for (int i = 0; i < count; ++i) {
                            const MP_Color c = look.sample(x0 + i, y, source);
                            samples[0][i] = c.r;
                            samples[1][i] = c.g;
                            samples[2][i] = c.b;
                            turns[i] = look.tileHue(x0 + i, y);
                        }
                        uint16_t *px = built + (size_t(y) * size_t(width) + size_t(x0)) * 3;
                        MP_CHUNK_LOOP_INDEPENDENT
                        for (int i = 0; i < count; ++i) {
                            const MP_Color c = look.fromSample({samples[0][i], samples[1][i], samples[2][i]}, turns[i]);
                            px[3 * i] = MP_StoreUnit(c.r);
                            px[3 * i + 1] = MP_StoreUnit(c.g);
                            px[3 * i + 2] = MP_StoreUnit(c.b);
                        }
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
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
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
        MP_RunEffectMixedChunks(
            frame, source, destination,
            [&look](int, int, const PosterizeChunk &in, PosterizeChunk &out, int count) {
                MP_CHUNK_LOOP_INDEPENDENT
                for (int i = 0; i < count; ++i) {
                    const MP_Color c = look.colour({in[0][i], in[1][i], in[2][i]});
                    out[0][i] = c.r;
                    out[1][i] = c.g;
                    out[2][i] = c.b;
                }
            },
            kProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&look, source, destination, width](int firstRow, int endRow) {
                MP_SampleChunkRows(
                    source, destination, width, firstRow, endRow,
                    [look](float r, float g, float b) {
                        return look.colour({r * MP_INV_65535, g * MP_INV_65535, b * MP_INV_65535});
                    },
                    MP_StoreUnit);
            },
            kProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
