#include "operators/tone/sepia_tint.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kSepiaTintMaskRow = 0, kToneRow = 1, kSepiaTintLayerRow = 2, kSepiaTintGeometryRow = 3;

// The mask's 14-bit weights per luminance index, when they all lie in 0..16384.
MP_CalcLocal<int32_t[MP_TONE_TABLE_SIZE]> g_sepiaMaskWeights;

// Whether the direct rows' sums stay within 32 bits for every sample: the luminance sum
// when |wr| + |wg| + |wb| <= 32767, v x t when |t| <= 32766, and the tinted sum, at most
// 16384 x max(65535, |v x t| >> 14), when every mask weight lies in 0..16384. Fills
// maskWeights from the mask on the way.
bool fitsIn32Bits(const float *mask, int32_t *maskWeights, int64_t wr, int64_t wg, int64_t wb, int64_t tr, int64_t tg,
                  int64_t tb)
{
    // Limited first, so that the magnitudes themselves cannot overflow.
    const auto within = [](int64_t x, int64_t limit) { return x >= -limit && x <= limit; };
    if (!within(wr, 32767) || !within(wg, 32767) || !within(wb, 32767) || !within(tr, 32766) || !within(tg, 32766) ||
        !within(tb, 32766))
        return false;
    const auto magnitude = [](int64_t x) { return x < 0 ? -x : x; };
    if (magnitude(wr) + magnitude(wg) + magnitude(wb) > 32767)
        return false;
    bool inRange = true;
    for (int v = 0; v < MP_TONE_TABLE_SIZE; ++v) {
        // Truncated to 0..16384 exactly when the product lies above -1 and below 16385
        // (a NaN does not).
        const float w = mask[v] * 16384.0f;
        const bool fits = w > -1.0f && w < 16385.0f;
        inRange = inRange && fits;
        maskWeights[v] = fits ? int32_t(w) : 0;
    }
    return inRange;
}

} // namespace

int32_t MP_calcPixelSepia(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                          MP_Params *params)
{
    const float r = params->p[kToneRow][2], g = params->p[kToneRow][3], b = params->p[kToneRow][4];
    const float mean = (r + g + b) / 3.0f;
    const float tint[3] = {r - mean + 1.0f, g - mean + 1.0f, b - mean + 1.0f};

    MP_OperatorFrame frame(width, height, source, destination, params, kSepiaTintLayerRow, kSepiaTintGeometryRow);
    // The mask curve over the luminance index, in tone table A.
    float *const mask = MP_ToneTableA;
    MP_MT_CurveRowToLUT(params->p[kSepiaTintMaskRow], mask, MP_ToneTableSlices());

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    if (frame.mixNeeded()) {
        // By value, and the table by name (an array of known size): the loop vectorises.
        frame.runMixed(
            [=](int, int, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                const float lum = lumr * c.r + lumg * c.g + lumb * c.b;
                const float w = MP_AsTable16(mask)[MP_ToneIndex(lum)];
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
    int32_t *const maskWeights = g_sepiaMaskWeights.get();
    if (fitsIn32Bits(mask, maskWeights, wr, wg, wb, tr, tg, tb)) {
        // The same sums in 32 bits, eight pixels to a vector register instead of four.
        const int32_t wr32 = int32_t(wr), wg32 = int32_t(wg), wb32 = int32_t(wb);
        const int32_t tr32 = int32_t(tr), tg32 = int32_t(tg), tb32 = int32_t(tb);
        frame.runRows(
            [=](int firstRow, int endRow) {
                MP_CopiedSampleChunks(
                    source, destination, width, firstRow, endRow,
                    [=](const uint16_t *samples, uint16_t *out, size_t count) {
                        for (size_t i = 0; i < count; i += 3) {
                            const int32_t r16 = samples[i], g16 = samples[i + 1], b16 = samples[i + 2];
                            const int32_t v = std::clamp<int32_t>((wr32 * r16 + wg32 * g16 + wb32 * b16) >> 14, 0,
                                                                  MP_TONE_TABLE_SIZE - 1);
                            const int32_t w = maskWeights[v];
                            const auto tinted = [&](int32_t c16, int32_t t) {
                                return uint16_t(
                                    std::clamp<int32_t>((c16 * (16384 - w) + w * ((v * t) >> 14)) >> 14, 0, 65535));
                            };
                            out[i] = tinted(r16, tr32);
                            out[i + 1] = tinted(g16, tg32);
                            out[i + 2] = tinted(b16, tb32);
                        }
                    });
            },
            8);
        return MP_SUCCESS;
    }
    frame.runRows(
        [=](int firstRow, int endRow) {
            MP_CopiedSampleChunks(source, destination, width, firstRow, endRow,
                                  [=](const uint16_t *samples, uint16_t *out, size_t count) {
                                      for (size_t i = 0; i < count; i += 3) {
                                          const int64_t r16 = samples[i], g16 = samples[i + 1], b16 = samples[i + 2];
                                          // Weights that sum above 1 must not read past the table, nor negative ones
                                          // before it.
                                          const int64_t v = std::clamp<int64_t>((wr * r16 + wg * g16 + wb * b16) >> 14,
                                                                                0, MP_TONE_TABLE_SIZE - 1);
                                          const int64_t w = int64_t(MP_AsTable16(mask)[v] * 16384.0f);
                                          const auto tinted = [&](int64_t c16, int64_t t) {
                                              return uint16_t(std::clamp<int64_t>(
                                                  (c16 * (16384 - w) + w * ((v * t) >> 14)) >> 14, 0, 65535));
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
