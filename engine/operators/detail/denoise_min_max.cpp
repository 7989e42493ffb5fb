#include "operators/detail/denoise_min_max.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/colour_pixels.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kDenoiseMinMaxStrengthRow = 0, kDenoiseMinMaxMaskRow = 1, kDenoiseMinMaxLayerRow = 2,
              kDenoiseMinMaxGeometryRow = 3;

struct MinMaxTables {
    float maskCurve[MP_CURVE_TABLE_SIZE];
    // 1/9 over the centre luminance: the nine-value sum times this entry is their mean
    // over the centre.
    float ninthReciprocal[MP_CURVE_TABLE_SIZE];
};
MP_CalcLocal<MinMaxTables> g_minMaxTables;

struct Neighbourhood {
    const float *ninthReciprocal;
    const uint16_t *luminance;
    int width, height;
    float rangeGain; // (1 - k1) x 10 + 1
    float k2;
    bool panorama;

    // The gain v of pixel (x, y) before the masking curve: 1 where the nine values are
    // all equal or the centre is black.
    float gain(int x, int y) const
    {
        const uint16_t *row = luminance + size_t(y) * size_t(width);
        const uint16_t *above = luminance + size_t(MP_RowAbove(y)) * size_t(width);
        const uint16_t *below = luminance + size_t(MP_RowBelow(y, height)) * size_t(width);
        const int left = MP_ColumnLeft(x, width, panorama);
        const int right = MP_ColumnRight(x, width, panorama);
        const int l0 = row[x];
        if (l0 == 0)
            return 1.0f;
        const int a0 = above[left], a1 = above[x], a2 = above[right];
        const int r0 = row[left], r2 = row[right];
        const int b0 = below[left], b1 = below[x], b2 = below[right];
        const int lowest = std::min(std::min(std::min(a0, a1), std::min(a2, r0)),
                                    std::min(std::min(l0, r2), std::min(std::min(b0, b1), b2)));
        const int highest = std::max(std::max(std::max(a0, a1), std::max(a2, r0)),
                                     std::max(std::max(l0, r2), std::max(std::max(b0, b1), b2)));
        if (lowest == highest)
            return 1.0f;
        const int sum = a0 + a1 + a2 + r0 + l0 + r2 + b0 + b1 + b2;
        const float spread = std::min(1.0f, float(highest - lowest) * MP_INV_65535 * rangeGain);
        const float ratio = float(sum) * ninthReciprocal[l0];
        return 1.0f - k2 + k2 * (ratio * (1.0f - spread) + spread);
    }
};

} // namespace

int32_t MP_calcPixelDeNoiseMinMax(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    const float k = 0.99f * std::pow(params->p[kDenoiseMinMaxStrengthRow][0], 0.25f);
    const float k1 = std::pow(k, 4.0f);
    const float k2 = std::pow(k, 0.25f);
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1));
    if (!luminance)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kDenoiseMinMaxLayerRow,
                           kDenoiseMinMaxGeometryRow);
    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params,
                          MP_BandsPerThread * MP_UI_GetThreadCount());

    const float *curve = params->p[kDenoiseMinMaxMaskRow];
    MinMaxTables &tables = g_minMaxTables.ref();
    MP_RunTableSlices(MP_ToneTableSlices(), [curve, &tables](int first, int end) {
        MP_cubicSplineToLUT(first, end, tables.maskCurve, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
        for (int i = first; i < end; ++i)
            tables.ninthReciprocal[i] = 0.111111f / (float(i) + 0.001f);
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    const auto &maskCurve = tables.maskCurve;
    const Neighbourhood around{tables.ninthReciprocal,      plane, width, height, (1.0f - k1) * 10.0f + 1.0f, k2,
                               MP_UI_GetPanoramaMode() != 0};
    const size_t rowLength = size_t(std::max(width, 0));
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const float q = maskCurve[plane[size_t(y) * rowLength + size_t(x)]];
                const float v = around.gain(x, y);
                const MP_Color c = MP_ColorFromRGB16(px);
                return MP_Color{c.r * (1.0f - q) + c.r * v * q, c.g * (1.0f - q) + c.g * v * q,
                                c.b * (1.0f - q) + c.b * v * q};
            },
            8);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        const size_t p = size_t(y) * rowLength + size_t(x);
                        const float q = maskCurve[plane[p]];
                        const float gain = q * around.gain(x, y) + (1.0f - q);
                        const uint16_t *in = source + 3 * p;
                        uint16_t *out = destination + 3 * p;
                        for (int c = 0; c < 3; ++c)
                            out[c] = MP_SampleFromFloat(float(in[c]) * gain);
                    }
            },
            8);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
