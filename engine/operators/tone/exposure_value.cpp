#include "operators/tone/exposure_value.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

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

// The darkest and brightest pixel means of the image through the curve (tone table A),
// row by row in bands and then over the rows. No sum is -0 (the curve holds powers of
// non-negative values) and every comparison passes a NaN over, so the smallest and
// largest of the channel sums do not depend on the order they are visited in: each row keeps them per lane of a vector, in
// a loop without a chain through one pair of values, and the lanes meet at the row's end.
Stretch darkeningStretch(const MP_Table16<float> &curve, const uint16_t *source, int width, int height, float v)
{
    Stretch stretch;
    stretch.weight = std::fabs(v) * 0.1f;
    std::vector<float> rowLo(static_cast<size_t>(height)), rowHi(static_cast<size_t>(height));
    MP_RunRowPasses<true>(height, 8, [&](int firstRow, int endRow) {
        constexpr int kLanes = 16;
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *px = source + size_t(y) * size_t(width) * 3;
            alignas(64) float lo[kLanes], hi[kLanes];
            for (int j = 0; j < kLanes; ++j) {
                lo[j] = 1e9f;
                hi[j] = 0.0f;
            }
            int x = 0;
            for (; x + kLanes <= width; x += kLanes, px += 3 * kLanes) {
                for (int j = 0; j < kLanes; ++j) {
                    const float sum = curve[px[3 * j]] + curve[px[3 * j + 1]] + curve[px[3 * j + 2]];
                    lo[j] = sum < lo[j] ? sum : lo[j];
                    hi[j] = sum > hi[j] ? sum : hi[j];
                }
            }
            for (int j = 0; x < width; ++x, ++j, px += 3) {
                const float sum = curve[px[0]] + curve[px[1]] + curve[px[2]];
                lo[j] = sum < lo[j] ? sum : lo[j];
                hi[j] = sum > hi[j] ? sum : hi[j];
            }
            float rowLow = lo[0], rowHigh = hi[0];
            for (int j = 1; j < kLanes; ++j) {
                rowLow = lo[j] < rowLow ? lo[j] : rowLow;
                rowHigh = hi[j] > rowHigh ? hi[j] : rowHigh;
            }
            rowLo[size_t(y)] = rowLow;
            rowHi[size_t(y)] = rowHigh;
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
        const size_t rowValues = size_t(width) * 3;
        frame.runRows(
            [&](int firstRow, int endRow) {
                const size_t end = size_t(endRow) * rowValues;
                for (size_t i = size_t(firstRow) * rowValues; i < end; ++i)
                    destination[i] = levels[source[i]];
            },
            0);
    }
    return 0;
}
