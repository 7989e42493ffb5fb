#include "operators/tone/sepia_tint.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kMaskRow = 0, kToneRow = 1, kLayerRow = 2, kGeometryRow = 3;

// The mask curve over the luminance index, in the red channel's curve table (tone table A).
float *const kMask = MP_ToneTableA;

} // namespace

int32_t MP_calcPixelSepia(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                          MP_Params *params)
{
    const float r = params->p[kToneRow][2], g = params->p[kToneRow][3], b = params->p[kToneRow][4];
    const float mean = (r + g + b) / 3.0f;
    const float tint[3] = {r - mean + 1.0f, g - mean + 1.0f, b - mean + 1.0f};

    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
    MP_MT_CurveRowToLUT(params->p[kMaskRow], kMask, MP_ToneTableSlices());

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    if (frame.mixNeeded()) {
        // By value, and the table by name (an array of known size): the loop vectorises.
        frame.runMixed(
            [=](int, int, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float lum = lumr * c.r + lumg * c.g + lumb * c.b;
                const float w = MP_ToneTableA[MP_ToneIndex(lum)];
                const float tinted = lum * w;
                return MP_Color{(1.0f - w) * c.r + tinted * tint[0], (1.0f - w) * c.g + tinted * tint[1],
                                (1.0f - w) * c.b + tinted * tint[2]};
            },
            8);
        return MP_SUCCESS;
    }

    // 14-bit fixed point with weights scaled by 16384 and the tint by 16383. Taken in 64
    // bits: tone colours within 0..1 stay below 2^31, but callers may pass others.
    const int64_t wr = int64_t(lumr * 16384.0f), wg = int64_t(lumg * 16384.0f), wb = int64_t(lumb * 16384.0f);
    const int64_t tr = int64_t(tint[0] * 16383.0f), tg = int64_t(tint[1] * 16383.0f), tb = int64_t(tint[2] * 16383.0f);
    frame.runRows(
        [=](int firstRow, int endRow) {
            MP_CopiedSampleChunks(source, destination, width, firstRow, endRow,
                                  [=](const uint16_t *samples, uint16_t *out, size_t count) {
                for (size_t i = 0; i < count; i += 3) {
                    const int64_t r16 = samples[i], g16 = samples[i + 1], b16 = samples[i + 2];
                    // Weights that sum above 1 must not read past the table, nor negative ones
                    // before it.
                    const int64_t v =
                        std::clamp<int64_t>((wr * r16 + wg * g16 + wb * b16) >> 14, 0, MP_TONE_TABLE_SIZE - 1);
                    const int64_t w = int64_t(MP_ToneTableA[v] * 16384.0f);
                    const auto tinted = [&](int64_t c16, int64_t t) {
                        return uint16_t(std::clamp<int64_t>((c16 * (16384 - w) + w * ((v * t) >> 14)) >> 14, 0, 65535));
                    };
                    out[i] = tinted(r16, tr);
                    out[i + 1] = tinted(g16, tg);
                    out[i + 2] = tinted(b16, tb);
                }
            });
        },
        8);
    return MP_SUCCESS;
}
