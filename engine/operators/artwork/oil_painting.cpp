#include "operators/artwork/oil_painting.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstddef>

namespace
{

constexpr int kOilPaintRadiusRow = 0, kOilPaintLayerRow = 1, kOilPaintGeometryRow = 2;
// The kernel rows lx cover offsets -500..500; their half-widths are odd and may pass the
// reach by one.
constexpr int kOilPaintMaxReach = 500;
constexpr int kOilPaintMaxHalfWidth = 501;

// What the samples of one pixel's disc add up to.
struct OilPaintSums {
    int64_t channel[3] = {0, 0, 0};
    int count = 0;
    int darker = 0; // samples whose channel sum lies below the threshold
};

struct OilPaintWalk {
    const uint16_t *source;
    const int16_t *halfWidths; // lx + 500
    int width, height, reach, step;
    bool panorama;

    // The sums of pixel (x, y), darker counted against `threshold` (a channel sum).
    OilPaintSums sums(int x, int y, int threshold) const
    {
        OilPaintSums s;
        int firstDy = -reach;
        if (!panorama) {
            if (y + firstDy < 0)
                firstDy += (-(y + firstDy) + step - 1) / step * step;
        } else if (y - reach < 0) {
            firstDy = -y;
        }
        const int lastDy = y + reach >= height - 1 ? height - 1 - y : reach;
        const size_t rowValues = size_t(width) * 3;
        for (int dy = firstDy; dy <= lastDy; dy += step) {
            const int half = std::clamp(int(halfWidths[dy]), 0, kOilPaintMaxHalfWidth);
            const uint16_t *row = source + size_t(y + dy) * rowValues;
            // A row holds at most 1003 samples: its sums fit 32 bits.
            int32_t r = 0, g = 0, b = 0, darker = 0, count = 0;
            if (!panorama) {
                int firstDx = -half;
                if (x + firstDx < 0)
                    firstDx += (-(x + firstDx) + step - 1) / step * step;
                const int lastDx = x + half >= width - 1 ? width - 1 - x : half;
                const size_t stride = size_t(step) * 3;
                const uint16_t *px = row + size_t(x + firstDx) * 3;
                for (int dx = firstDx; dx <= lastDx; dx += step, px += stride) {
                    const int32_t pr = px[0], pg = px[1], pb = px[2];
                    r += pr;
                    g += pg;
                    b += pb;
                    darker += pr + pg + pb < threshold;
                    ++count;
                }
            } else {
                // A true remainder: a half-width wider than the picture wraps more than once.
                for (int dx = -half; dx <= half; dx += step) {
                    int column = (x + dx) % width;
                    if (column < 0)
                        column += width;
                    const uint16_t *px = row + size_t(column) * 3;
                    const int32_t pr = px[0], pg = px[1], pb = px[2];
                    r += pr;
                    g += pg;
                    b += pb;
                    darker += pr + pg + pb < threshold;
                    ++count;
                }
            }
            s.channel[0] += r;
            s.channel[1] += g;
            s.channel[2] += b;
            s.darker += darker;
            s.count += count;
        }
        return s;
    }
};

// The majority rule: the mean replaces the pixel unless between a quarter and three
// quarters of the samples are darker. A walk without samples keeps the pixel.
inline bool oilPaintTakesMean(const OilPaintSums &s)
{
    return s.count > 0 && !(s.darker < (3 * s.count) >> 2 && (s.count >> 2) < s.darker);
}

} // namespace

int32_t MP_calcPixelOilpaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const MP_SteppedReach reach =
        MP_StepReach(MP_SliderReach(params, kOilPaintRadiusRow, 500.0f, float(kOilPaintMaxReach)), params);
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!result)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();

    MP_OperatorFrame frame(width, height, source, built, params, kOilPaintLayerRow, kOilPaintGeometryRow);
    const OilPaintWalk walk{
        source,     params->lx + MP_MAX_KERNEL_HEIGHT, width, height, std::min(reach.reach, kOilPaintMaxReach),
        reach.step, MP_UI_GetPanoramaMode() != 0};
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, built,
            [&walk](int x, int y, const uint16_t *px) {
                const MP_Color centre = MP_ColorFromRGB16(px);
                const int threshold = int((centre.r + centre.g + centre.b) * 65535.0f);
                const OilPaintSums s = walk.sums(x, y, threshold);
                if (!oilPaintTakesMean(s))
                    return centre;
                const float n = float(s.count);
                return MP_Color{float(s.channel[0]) * MP_INV_65535 / n, float(s.channel[1]) * MP_INV_65535 / n,
                                float(s.channel[2]) * MP_INV_65535 / n};
            },
            1);
    } else {
        MP_RunEffectRows(
            frame,
            [&walk, source, built, width](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t rowStart = size_t(y) * size_t(width) * 3;
                    const uint16_t *in = source + rowStart;
                    uint16_t *out = built + rowStart;
                    for (int x = 0; x < width; ++x, in += 3, out += 3) {
                        const OilPaintSums s = walk.sums(x, y, int(in[0]) + int(in[1]) + int(in[2]));
                        if (!oilPaintTakesMean(s)) {
                            out[0] = in[0];
                            out[1] = in[1];
                            out[2] = in[2];
                            continue;
                        }
                        const float inverse = 1.0f / float(s.count);
                        for (int c = 0; c < 3; ++c)
                            out[c] = uint16_t(std::min(int(float(s.channel[c]) * inverse), 65535));
                    }
                }
            },
            1);
    }
    return MP_CopyBuiltResult(destination, built, pixels);
}
