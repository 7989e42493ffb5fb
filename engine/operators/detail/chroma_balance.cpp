#include "operators/detail/chroma_balance.h"

#include "core/blend_modes.h"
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

    // The result colours (0..1, with the masking curve) of a chunk's pixels from their
    // samples in[c][i] times `scale`. The rounds run over the whole chunk one after the
    // other, each a branch-free loop over the pixels that vectorises: a pixel's rounds
    // are a chain of roots and divisions that would otherwise leave the processor
    // waiting. A round without luminance weights to restore with keeps its colour.
    void block(const float (&in)[3][MP_MixChunk::kSize], float (&out)[3][MP_MixChunk::kSize], int count,
               float scale) const
    {
        constexpr int kSize = MP_MixChunk::kSize;
        alignas(64) float t[3][kSize], weights[kSize], luminances[kSize];
        MP_CHUNK_LOOP_INDEPENDENT
        for (int i = 0; i < count; ++i) {
            const float r = in[0][i] * scale, g = in[1][i] * scale, b = in[2][i] * scale;
            t[0][i] = r;
            t[1][i] = g;
            t[2][i] = b;
            const float l0 = lumr * r + lumg * g + lumb * b;
            luminances[i] = l0;
            weights[i] = std::min(15.0f * l0, 1.0f);
        }
        for (int round = 0; round < rounds; ++round) {
            MP_CHUNK_LOOP_INDEPENDENT
            for (int i = 0; i < count; ++i) {
                const float t0 = t[0][i], t1 = t[1][i], t2 = t[2][i], weight = weights[i];
                const float l = lumr * t0 + lumg * t1 + lumb * t2;
                const float q0 = t0 * t0 + 0.001f, q1 = t1 * t1 + 0.001f, q2 = t2 * t2 + 0.001f;
                // Weights adding up to more than 1 can lift l above 1: no root of a negative.
                const float k = std::sqrt(std::max(1.0f - l, 0.0f) / (q0 * q0 + q1 * q1 + q2 * q2)) * strength;
                const float e0 = std::max(t0 - k * q0, 0.001f), e1 = std::max(t1 - k * q1, 0.001f),
                            e2 = std::max(t2 - k * q2, 0.001f);
                const float below = lumr * e0 + lumg * e1 + lumb * e2;
                const float f = l * weight / below;
                const bool restored = below > 0.0f;
                t[0][i] = restored ? std::min((1.0f - weight) * t0 + e0 * f, 1.0f) : t0;
                t[1][i] = restored ? std::min((1.0f - weight) * t1 + e1 * f, 1.0f) : t1;
                t[2][i] = restored ? std::min((1.0f - weight) * t2 + e2 * f, 1.0f) : t2;
            }
        }
        for (int i = 0; i < count; ++i) {
            const float c[3] = {in[0][i] * scale, in[1][i] * scale, in[2][i] * scale};
            const float curved[3] = {curve[balanceIndex(t[0][i])], curve[balanceIndex(t[1][i])],
                                     curve[balanceIndex(t[2][i])]};
            const float curvedSum = curved[0] + curved[1] + curved[2];
            const float ratio = curvedSum > 0.0f ? (t[0][i] + t[1][i] + t[2][i]) / curvedSum : 1.0f;
            const float m = mask[balanceIndex(luminances[i])];
            for (int ch = 0; ch < 3; ++ch)
                out[ch][i] = (1.0f - m) * c[ch] + m * std::min(curved[ch] * ratio, 1.0f);
        }
    }
};

} // namespace

int32_t MP_calcPixelBalanceChroma(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    const float strength = MP_Clamp01(params->p[kBalanceStrengthRow][0]) * 0.1f;
    const int rounds = int(MP_Clamp01(params->p[kBalanceIterationsRow][0]) * 19.0f + 0.1f) + 1;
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
    constexpr int kSize = MP_MixChunk::kSize;
    if (frame.mixNeeded()) {
        frame.runMixedBlocks(
            [balance](int, int, const float (&in)[3][kSize], float (&out)[3][kSize], int count) {
                balance.block(in, out, count, 1.0f);
            },
            1);
    } else {
        frame.runSampleBlocks(
            [balance](int, int, const float (&in)[3][kSize], float (&out)[3][kSize], int count) {
                balance.block(in, out, count, MP_INV_65535);
            },
            [](float v) { return MP_StoreUnit(v); }, 1);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
