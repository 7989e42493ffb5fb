#include "operators/effects/two_tone.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kTwoToneRadiusRow = 0, kTwoToneWhitePointRow = 1, kTwoToneMaskRow = 2, kTwoToneLayerRow = 3,
              kTwoToneGeometryRow = 4;
// The kernel rows lx cover offsets -500..500.
constexpr int kTwoToneMaxRadius = 500;
constexpr int kTwoToneLevels = 256;

// What every pixel's threshold reads: the 16-bit luminance plane (its top 8 bits are the
// histogram level) and the neighbourhood's shape.
struct TwoToneNeighbourhood {
    const uint16_t *luminance;
    const int16_t *lx; // the record's half-widths, centre at entry 500
    int width, height;
    int radius, step;
    float whitePoint; // 0..1
    bool panorama;

    // The threshold level J / 256 of pixel (x, y): the number of histogram levels, from
    // level 0 upward, whose running count first exceeds the white point's share of the
    // samples (256 when none does).
    float threshold(int x, int y) const
    {
        int bins[kTwoToneLevels];
        std::memset(bins, 0, sizeof bins);
        int samples = 0;
        int first = -radius;
        if (y - radius < 0) {
            if (panorama)
                first = -y;
            else // the first offset of the step grid inside the picture
                first += (-y - first + step - 1) / step * step;
        }
        const int last = std::min(radius, height - 1 - y);
        for (int dy = first; dy <= last; dy += step) {
            const uint16_t *row = luminance + size_t(y + dy) * size_t(width);
            const int half = std::max(0, int(lx[500 + dy]));
            if (panorama) {
                // A true remainder rather than a table of one width either side: a
                // half-width wider than the picture wraps more than once.
                for (int dx = -half; dx <= half; dx += step) {
                    int column = (x + dx) % width;
                    if (column < 0)
                        column += width;
                    ++bins[row[column] >> 8];
                    ++samples;
                }
            } else {
                int dx = -half;
                if (x + dx < 0)
                    dx += (-x - dx + step - 1) / step * step;
                const int endColumn = std::min(half, width - 1 - x);
                for (; dx <= endColumn; dx += step) {
                    ++bins[row[x + dx] >> 8];
                    ++samples;
                }
            }
        }
        const int limit = int(float(samples) * whitePoint);
        // Blocks of 16 levels first (their sums vectorise), then the levels of the block in
        // which the running count passes the limit: the scan of every pixel's histogram
        // costs as much as building it otherwise.
        int sum = 0;
        for (int block = 0; block < kTwoToneLevels; block += 16) {
            int blockSum = 0;
            for (int i = 0; i < 16; ++i)
                blockSum += bins[block + i];
            if (sum + blockSum > limit) {
                for (int level = block;; ++level) {
                    sum += bins[level];
                    if (sum > limit)
                        return float(level + 1) / 256.0f;
                }
            }
            sum += blockSum;
        }
        return 1.0f;
    }

    // The pixel's two-tone colour, taken over the colour by the mask at its luminance.
    MP_Color colour(int x, int y, const MP_Color &c, const float *mask, float lumr, float lumg, float lumb) const
    {
        const float lum = lumr * c.r + lumg * c.g + lumb * c.b;
        const float tone = lum < threshold(x, y) ? 0.0f : 1.0f;
        const float m = mask[MP_ToneIndex(lum)];
        return {(1.0f - m) * c.r + m * tone, (1.0f - m) * c.g + m * tone, (1.0f - m) * c.b + m * tone};
    }
};

} // namespace

int32_t MP_calcPixelQuillmere(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                              int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const MP_SteppedReach reach =
        MP_StepReach(MP_SliderReach(params, kTwoToneRadiusRow, 500.0f, float(kTwoToneMaxRadius)), params);
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer maskTable = MP_GetWorkBuffer<float>(MP_TONE_TABLE_SIZE);
    if (!luminance || !maskTable)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kTwoToneLayerRow, kTwoToneGeometryRow);
    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params,
                          MP_BandsPerThread * MP_UI_GetThreadCount());
    float *mask = maskTable.as<float>();
    const float *curve = params->p[kTwoToneMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [curve, mask](int first, int end) {
        MP_cubicSplineToLUT(first, end, mask, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10], curve[1],
                            curve[3], curve[5], curve[7], curve[9], curve[11]);
    });

    // A preset may hold anything: outside 0..1 (or NaN) the share is held to its range.
    const TwoToneNeighbourhood around{luminance.as<uint16_t>(),
                                      params->lx,
                                      width,
                                      height,
                                      std::min(reach.reach, kTwoToneMaxRadius),
                                      reach.step,
                                      MP_Clamp01(params->p[kTwoToneWhitePointRow][0]),
                                      MP_UI_GetPanoramaMode() != 0};
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&around, mask, lumr, lumg, lumb](int x, int y, const uint16_t *px) {
                return around.colour(x, y, MP_ColorFromRGB16(px), mask, lumr, lumg, lumb);
            },
            4);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t rowStart = size_t(y) * size_t(width) * 3;
                    const uint16_t *in = source + rowStart;
                    uint16_t *out = destination + rowStart;
                    for (int x = 0; x < width; ++x, in += 3, out += 3) {
                        const MP_Color c = around.colour(x, y, MP_ColorFromRGB16(in), mask, lumr, lumg, lumb);
                        out[0] = MP_StoreUnit(c.r);
                        out[1] = MP_StoreUnit(c.g);
                        out[2] = MP_StoreUnit(c.b);
                    }
                }
            },
            4);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
