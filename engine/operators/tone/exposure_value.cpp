#include "operators/tone/exposure_value.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int kExposureValueLayerRow = 2;
constexpr int kExposureValueGeometryRow = 3;

// The direct path's result per 16-bit level.
MP_CalcLocal<uint16_t[MP_TONE_TABLE_SIZE]> g_exposureLevels;

// Range stretch of a darkened image: P = (x - lo) * weight / (hi - lo) + x * (1 - weight).
struct Stretch {
    float weight = 0.0f;
    float lo = 0.0f;
    float hi = 1.0f;
};

// Whether the curve never falls (and holds no NaN): the sum of three of its entries then
// never falls when an index grows, as single-precision addition is monotone.
bool curveNeverFalls(const MP_Table16<float> &curve)
{
    bool rising = true;
    for (int i = 0; i + 1 < MP_TONE_TABLE_SIZE; ++i)
        rising &= curve[i] <= curve[i + 1];
    return rising;
}

// Folds the channel sums of `count` pixels into [low, high]. No sum is -0 (the curve holds
// powers of non-negative values) and every comparison passes a NaN over, so the smallest
// and largest sums do not depend on the order they are visited in: they are kept per lane
// of a vector, in a loop without a chain through one pair of values, and the lanes meet at
// the end.
inline void foldChannelSums(const MP_Table16<float> &curve, const uint16_t *px, int count, float &low, float &high)
{
    constexpr int kLanes = 16;
    alignas(64) float lo[kLanes], hi[kLanes];
    for (int j = 0; j < kLanes; ++j) {
        lo[j] = low;
        hi[j] = high;
    }
    int x = 0;
    for (; x + kLanes <= count; x += kLanes, px += 3 * kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            const float sum = curve[px[3 * j]] + curve[px[3 * j + 1]] + curve[px[3 * j + 2]];
            lo[j] = sum < lo[j] ? sum : lo[j];
            hi[j] = sum > hi[j] ? sum : hi[j];
        }
    }
    for (int j = 0; x < count; ++x, ++j, px += 3) {
        const float sum = curve[px[0]] + curve[px[1]] + curve[px[2]];
        lo[j] = sum < lo[j] ? sum : lo[j];
        hi[j] = sum > hi[j] ? sum : hi[j];
    }
    for (int j = 0; j < kLanes; ++j) {
        low = lo[j] < low ? lo[j] : low;
        high = hi[j] > high ? hi[j] : high;
    }
}

// Pixels per block of the bound test below, a multiple of 32 (a block's values then fold
// channel by channel in halves down to one pixel).
constexpr int kExposureBoundBlock = 256;

// The darkest and brightest pixel means of the image through the curve (tone table A).
// Where the curve never falls, a block of pixels whose channel-wise darkest levels sum
// to no less than the darkest sum found so far, and whose brightest to no more than the
// brightest, holds no new end of the range: the block is skipped after a few integer
// minima and maxima. Nearly every block of a photograph is, once its band has seen a few
// rows; the ends found are the same.
Stretch darkeningStretch(const MP_Table16<float> &curve, const uint16_t *source, int width, int height, float v)
{
    Stretch stretch;
    stretch.weight = std::fabs(v) * 0.1f;
    const bool bounded = curveNeverFalls(curve);
    std::vector<float> rowLo(static_cast<size_t>(height)), rowHi(static_cast<size_t>(height));
    MP_RunRowPasses<true>(height, 8, [&](int firstRow, int endRow) {
        constexpr int kBlock = kExposureBoundBlock;
        constexpr int kStrip = 96; // 32 pixels
        // The band's range so far: every row records it, which leaves the image's range
        // the same (each value in it is the sum of a pixel of the image).
        float low = 1e9f, high = 0.0f;
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *row = source + size_t(y) * size_t(width) * 3;
            int x = 0;
            if (bounded) {
                for (; x + kBlock <= width; x += kBlock) {
                    const uint16_t *block = row + size_t(x) * 3;
                    alignas(64) uint16_t least[kStrip], most[kStrip];
                    for (int i = 0; i < kStrip; ++i) {
                        uint16_t lowest = block[i], highest = block[i];
                        for (int s = kStrip; s < 3 * kBlock; s += kStrip) {
                            const uint16_t level = block[s + i];
                            lowest = level < lowest ? level : lowest;
                            highest = level > highest ? level : highest;
                        }
                        least[i] = lowest;
                        most[i] = highest;
                    }
                    for (int half = kStrip / 2; half >= 3; half /= 2)
                        for (int i = 0; i < half; ++i) {
                            least[i] = least[i + half] < least[i] ? least[i + half] : least[i];
                            most[i] = most[i + half] > most[i] ? most[i + half] : most[i];
                        }
                    const float darkest = curve[least[0]] + curve[least[1]] + curve[least[2]];
                    const float brightest = curve[most[0]] + curve[most[1]] + curve[most[2]];
                    if (darkest >= low && brightest <= high)
                        continue;
                    foldChannelSums(curve, block, kBlock, low, high);
                }
            }
            foldChannelSums(curve, row + size_t(x) * 3, width - x, low, high);
            rowLo[size_t(y)] = low;
            rowHi[size_t(y)] = high;
        }
    });
    float lo = 1e9f;
    float hi = 0.0f;
    for (int y = 0; y < height; ++y) {
        lo = rowLo[size_t(y)] < lo ? rowLo[size_t(y)] : lo;
        hi = rowHi[size_t(y)] > hi ? rowHi[size_t(y)] : hi;
    }
    lo /= 3.0f;
    if (lo < 0.0f)
        lo = 0.0f;
    hi /= 3.0f;
    if (hi > 1.0f)
        hi = 1.0f;
    // A flat image has no range to stretch to; keep the division finite.
    if (lo >= hi)
        hi = lo + 0.001f;
    stretch.lo = lo;
    stretch.hi = hi;
    return stretch;
}

} // namespace

int32_t MP_calcPixelExposureValue(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return 0;
    const float ev = (params->p[0][0] - 0.5f) * 2.0f;
    const float adj = (params->p[1][0] - 0.5f) * 2.0f;

    const float v = (adj * 0.1f + ev) / 1.1f;
    MP_ToneTableSet &tones = MP_CalcToneTables();
    {
        const float a = std::fabs(v);
        const float sign = MP_Sign(v);
        const float gain = v < 0.0f ? 1.0f / (a * 3.75f + 1.0f) : a * 5.5f + 1.0f;
        const float exponent = 1.0f / (sign * 0.5f * std::pow(a, 2.0f) + 1.0f);
        MP_RunTableSlices(MP_UI_GetThreadCount(), [=, &tones](int first, int end) {
            for (int i = first; i < end; ++i)
                tones[0][i] = std::pow(float(i) * MP_CURVE_K * gain, exponent);
        });
    }

    const Stretch stretch = v < 0.0f ? darkeningStretch(tones[0], source, width, height, v) : Stretch{};

    // Every channel's result depends on its own 16-bit level only: the curve and the
    // stretch become one table per path, and the pixels only look up.
    MP_OperatorFrame frame(width, height, source, destination, params, kExposureValueLayerRow,
                           kExposureValueGeometryRow);
    const float keep = 1.0f - stretch.weight;
    if (frame.mixNeeded()) {
        MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                const float x = tones[0][i];
                tones[1][i] = (x - stretch.lo) * stretch.weight / (stretch.hi - stretch.lo) + x * keep;
            }
        });
        frame.runMixed(
            [&tones](int, int, const uint16_t *px) {
                return MP_Color{tones[1][px[0]], tones[1][px[1]], tones[1][px[2]]};
            },
            0);
    } else {
        const float factor = stretch.weight / (stretch.hi - stretch.lo);
        uint16_t *const levels = g_exposureLevels.get();
        MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                const float x = tones[0][i];
                levels[i] = uint16_t(int(MP_Clamp01((x - stretch.lo) * factor + x * keep) * 65535.0f));
            }
        });
        // One queued pass: the rows do not wait for one another every few dozen rows.
        const size_t rowValues = size_t(width) * 3;
        MP_RunQueuedPass(height, [&](int firstRow, int endRow) {
            const size_t end = size_t(endRow) * rowValues;
            for (size_t i = size_t(firstRow) * rowValues; i < end; ++i)
                destination[i] = levels[source[i]];
        });
    }
    return 0;
}
