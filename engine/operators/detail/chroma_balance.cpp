#include "operators/detail/chroma_balance.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBalanceStrengthRow = 0, kBalanceIterationsRow = 1, kBalanceMaskRow = 2, kBalanceLayerRow = 3,
              kBalanceGeometryRow = 4;

float balanceFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// Index of a 0..1 value in a 65536-entry table, held inside the table (luminance weights
// that add up to more than 1 reach past 1; NaN ends at 0).
inline int balanceIndex(float value)
{
    const float scaled = value * 65535.0f;
    return scaled > 0.0f ? int(std::min(scaled, 65535.0f)) : 0;
}

struct ChromaBalance {
    float lumr, lumg, lumb;
    float strength; // 0..0.1
    int rounds;
    const float *curve; // (ln(1 + x) / ln 2)^gamma at x = i / 65535
    const float *mask;

    // The balanced colour of c (0..1) before the masking curve.
    MP_Color balanced(const MP_Color &c, float weight) const
    {
        float t[3] = {c.r, c.g, c.b};
        for (int round = 0; round < rounds; ++round) {
            const float l = lumr * t[0] + lumg * t[1] + lumb * t[2];
            float q[3];
            for (int i = 0; i < 3; ++i)
                q[i] = t[i] * t[i] + 0.001f;
            // Weights adding up to more than 1 can lift l above 1: no root of a negative.
            const float k = std::sqrt(std::max(1.0f - l, 0.0f) / (q[0] * q[0] + q[1] * q[1] + q[2] * q[2])) * strength;
            float e[3];
            for (int i = 0; i < 3; ++i)
                e[i] = std::max(t[i] - k * q[i], 0.001f);
            const float below = lumr * e[0] + lumg * e[1] + lumb * e[2];
            // Without luminance weights nothing can be restored: the round changes nothing.
            if (!(below > 0.0f))
                continue;
            const float f = l * weight / below;
            for (int i = 0; i < 3; ++i)
                t[i] = std::min((1.0f - weight) * t[i] + e[i] * f, 1.0f);
        }
        const float curved[3] = {curve[balanceIndex(t[0])], curve[balanceIndex(t[1])], curve[balanceIndex(t[2])]};
        const float curvedSum = curved[0] + curved[1] + curved[2];
        const float ratio = curvedSum > 0.0f ? (t[0] + t[1] + t[2]) / curvedSum : 1.0f;
        return {std::min(curved[0] * ratio, 1.0f), std::min(curved[1] * ratio, 1.0f),
                std::min(curved[2] * ratio, 1.0f)};
    }

    // The result colour with the masking curve, 0..1.
    MP_Color operator()(const MP_Color &c) const
    {
        const float l0 = lumr * c.r + lumg * c.g + lumb * c.b;
        const float weight = std::min(15.0f * l0, 1.0f);
        const MP_Color o = balanced(c, weight);
        const float m = mask[balanceIndex(l0)];
        return {(1.0f - m) * c.r + m * o.r, (1.0f - m) * c.g + m * o.g, (1.0f - m) * c.b + m * o.b};
    }
};

} // namespace

int32_t MP_calcPixelBalanceChroma(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    const float strength = balanceFraction(params->p[kBalanceStrengthRow][0]) * 0.1f;
    const int rounds = int(balanceFraction(params->p[kBalanceIterationsRow][0]) * 19.0f + 0.1f) + 1;
    const float gamma = ((strength * 1.5f * float(rounds)) / 20.0f + 0.5f - 0.375f) * 10.0f;
    const float normaliser = 1.0f / std::pow(std::log(2.0f), gamma);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const MP_WorkBuffer tables = MP_GetWorkBuffer<float>(2 * size_t(MP_CURVE_TABLE_SIZE));
    if (!tables)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, destination, params, kBalanceLayerRow, kBalanceGeometryRow);
    float *curve = tables.as<float>();
    float *mask = curve + MP_CURVE_TABLE_SIZE;
    const float *maskRow = params->p[kBalanceMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            curve[i] = std::pow(std::log(float(i) * (1.0f / 65535.0f) + 1.0f), gamma) * normaliser;
        MP_cubicSplineToLUT(first, end, mask, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8], maskRow[10],
                            maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
    });

    const ChromaBalance balance{params->lumr, params->lumg, params->lumb, strength, rounds, curve, mask};
    if (frame.mixNeeded()) {
        frame.runMixed([=](int, int, const uint16_t *px) { return balance(MP_ColorFromRGB16(px)); }, 1);
    } else {
        frame.runPixels(
            [=](size_t i) {
                const MP_Color out = balance(MP_ColorFromRGB16(source + i));
                uint16_t *px = destination + i;
                px[0] = MP_StoreUnit(out.r);
                px[1] = MP_StoreUnit(out.g);
                px[2] = MP_StoreUnit(out.b);
            },
            1);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
