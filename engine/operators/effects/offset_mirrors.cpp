#include "operators/effects/offset_mirrors.h"

#include "core/color_math.h"
#include "core/params.h"
#include "core/samplers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{

constexpr int kOffsetMirrorLayerRow = 2, kOffsetMirrorGeometryRow = 3;
constexpr int kOffsetMirrorProgressInterval = 8;

// A shift of the Offset sliders: 1 - p - 0.5, as a fraction of the side. A whole turn
// shows the same picture, so a preset's value beyond one turn is brought back into
// -1..1 first; one that is not a number shifts nothing.
float offsetMirrorShift(float slider)
{
    float shift = 1.0f - slider - 0.5f;
    if (!std::isfinite(shift))
        return 0.0f;
    if (shift < -1.0f || shift > 1.0f)
        shift = std::fmod(shift, 1.0f);
    return shift;
}

// One axis of the wrap-around bilinear sample at position i + shift, as
// MP_tex2D16intBilinearSeemless takes it: the first and second pixel index and the
// weight of the second (0..16384).
struct OffsetAxisTap {
    int first;
    int second;
    int weight;
};

std::vector<OffsetAxisTap> offsetAxisTaps(int count, float shift)
{
    std::vector<OffsetAxisTap> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float at = mp_sampler::wrapCoordinate(float(i) + shift, count);
        const int whole = int(at);
        const int first = mp_sampler::wrapIndex(whole, count);
        taps[size_t(i)] = {first, first + 1 < count ? first + 1 : 0, mp_sampler::directWeight(at - float(whole))};
    }
    return taps;
}

// The direction of the mirror operators, 2 p - 1, held to -1..1: a preset's value beyond
// it would push the mix past both colours and out of the 16-bit range.
float offsetMirrorDirection(float slider)
{
    const float d = slider * 2.0f - 1.0f;
    return std::isfinite(d) ? std::clamp(d, -1.0f, 1.0f) : 0.0f;
}

// The mirror line's column or row, trunc(side x position). Any line at or beyond either
// edge leaves every pixel without a partner inside the picture on the side that could
// take one, so the position is held to -1..side before it is truncated (no overflow for a
// preset's huge value; not a number counts as -1).
int offsetMirrorLineAt(int side, float position)
{
    const float at = float(side) * position;
    if (!(at >= -1.0f))
        return -1;
    return int(std::min(at, float(side)));
}

// The mirror of one line of n values (a row, or a column read with a stride): value i
// with its partner 2e - i mixed in by |d| on the side the direction picks. The colour c of
// the pixel and the partner's colour are in 0..1.
struct OffsetMirrorLine {
    int line = 0;
    float direction = 0.0f;
    int count = 0;

    // The partner of position i whose colour is taken, or -1.
    int partner(int i) const
    {
        const int m = 2 * line - i;
        if (direction < 0.0f && i < line && m < count)
            return m;
        if (direction > 0.0f && i > line && m >= 0)
            return m;
        return -1;
    }
    float weight() const { return direction < 0.0f ? -direction : direction; }
};

inline MP_Color offsetMirrorColour(const uint16_t *own, const uint16_t *partner, float weight)
{
    MP_Color c{float(own[0]) * MP_SAMPLER_K, float(own[1]) * MP_SAMPLER_K, float(own[2]) * MP_SAMPLER_K};
    if (partner) {
        c.r = float(partner[0]) * MP_SAMPLER_K * weight + (1.0f - weight) * c.r;
        c.g = float(partner[1]) * MP_SAMPLER_K * weight + (1.0f - weight) * c.g;
        c.b = float(partner[2]) * MP_SAMPLER_K * weight + (1.0f - weight) * c.b;
    }
    return c;
}

inline void offsetMirrorStore(uint16_t *px, const MP_Color &c)
{
    px[0] = uint16_t(int(c.r * 65535.0f));
    px[1] = uint16_t(int(c.g * 65535.0f));
    px[2] = uint16_t(int(c.b * 65535.0f));
}

// Runs one of the mirrors: the frame over a result of its own, then the copy.
// partnerOf(x, y) gives the source pixel mixed in at (x, y), or null.
template <class PartnerFn>
int32_t offsetMirrorRun(int32_t width, int32_t height, const uint16_t *source, uint16_t *destination, MP_Params *params,
                        float weight, PartnerFn partnerOf)
{
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!result)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kOffsetMirrorLayerRow, kOffsetMirrorGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&](int x, int y, const uint16_t *px) { return offsetMirrorColour(px, partnerOf(x, y), weight); },
            kOffsetMirrorProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t row = size_t(y) * size_t(width);
                    for (int x = 0; x < width; ++x)
                        offsetMirrorStore(built + (row + size_t(x)) * 3,
                                          offsetMirrorColour(source + (row + size_t(x)) * 3, partnerOf(x, y), weight));
                }
            },
            kOffsetMirrorProgressInterval);
    }
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}

} // namespace

int32_t MP_calcPixelOffset(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!result)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kOffsetMirrorLayerRow, kOffsetMirrorGeometryRow);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // The sample point's distance from the pixel, in pixels.
    const float dx = float(width) * offsetMirrorShift(params->p[0][0]);
    const float dy = float(height) * offsetMirrorShift(params->p[1][0]);
    // The wrap-around sampler's taps depend on the column alone horizontally and on the row
    // alone vertically: worked out once per column and row with the sampler's own steps,
    // they give its very samples without its wrap and division per pixel.
    std::vector<OffsetAxisTap> columns, rows;
    try {
        columns = offsetAxisTaps(width, dx);
        rows = offsetAxisTaps(height, dy);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    const uint16_t *image = source;
    const size_t rowValues = size_t(width) * 3;
    const auto sample = [image, rowValues, &columns, &rows](int x, int y, int c) {
        const OffsetAxisTap &cx = columns[size_t(x)], &cy = rows[size_t(y)];
        const uint16_t *upper = image + size_t(cy.first) * rowValues, *lower = image + size_t(cy.second) * rowValues;
        const size_t left = size_t(cx.first) * 3 + size_t(c), right = size_t(cx.second) * 3 + size_t(c);
        const int a = (int(upper[left]) * (16384 - cy.weight) + int(lower[left]) * cy.weight) >> 14;
        const int b = (int(upper[right]) * (16384 - cy.weight) + int(lower[right]) * cy.weight) >> 14;
        return (a * (16384 - cx.weight) + b * cx.weight) >> 14;
    };
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&sample](int x, int y, const uint16_t *) {
                return MP_Color{float(sample(x, y, 0)) * MP_SAMPLER_K, float(sample(x, y, 1)) * MP_SAMPLER_K,
                                float(sample(x, y, 2)) * MP_SAMPLER_K};
            },
            kOffsetMirrorProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&sample, built, width, rowValues](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    uint16_t *px = built + size_t(y) * rowValues;
                    for (int x = 0; x < width; ++x, px += 3)
                        for (int c = 0; c < 3; ++c)
                            px[c] = uint16_t(sample(x, y, c));
                }
            },
            kOffsetMirrorProgressInterval);
    }
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}

namespace
{

// A mirror about a column (Columns) or a row: each pixel meets its partner column or row.
template <bool Columns>
int32_t offsetMirrorAbout(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    if (!MP_EffectPixelSizesAre6(sourceBytesPerPixel, destinationBytesPerPixel))
        return MP_BADSIZE;
    OffsetMirrorLine line;
    line.direction = offsetMirrorDirection(params->p[0][0]);
    line.count = Columns ? width : height;
    line.line = offsetMirrorLineAt(line.count, params->p[1][Columns ? 0 : 1]);
    const size_t w = size_t(std::max(width, 0));
    return offsetMirrorRun(width, height, source, destination, params, line.weight(),
                           [line, source, w](int x, int y) -> const uint16_t * {
                               const int m = line.partner(Columns ? x : y);
                               if (m < 0)
                                   return nullptr;
                               return source + (Columns ? size_t(y) * w + size_t(m) : size_t(m) * w + size_t(x)) * 3;
                           });
}

} // namespace

int32_t MP_calcPixelHorMirror(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return offsetMirrorAbout<true>(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                                   params);
}

int32_t MP_calcPixelVerMirror(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return offsetMirrorAbout<false>(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel,
                                    params);
}
