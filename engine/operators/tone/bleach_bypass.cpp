/*
 * Brightens or darkens each pixel by a gain looked up at its luminance, mixes the result with its
 * own grey and blends that over the source by a mask weight. Two tone tables, gain and mask, are
 * filled first, and both pixel paths then read them through one shared formula. The frame decides
 * between the mixing path on 0..1 colours and the direct path on 16-bit samples.
 */
#include "operators/tone/bleach_bypass.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/colour_pixels.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBleachBypassStrengthRow = 0, kDesaturationRow = 1, kBleachBypassMaskRow = 2, kBleachBypassLayerRow = 3,
              kBleachBypassGeometryRow = 4;

} // namespace

int32_t MP_calcPixelBleachBypass(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    const float s = params->p[kBleachBypassStrengthRow][0];
    const float d = params->p[kDesaturationRow][0];
    const float keep = 1.0f - d;
    // Strength 0 leaves the points on the diagonal; strength 1 gives 0.04 and 0.16, mirrored above
    // as 0.84 and 0.96.
    const float y1 = std::pow(0.2f, 1.0f + s), y2 = std::pow(0.4f, 1.0f + s);
    MP_OperatorFrame frame(width, height, source, destination, params, kBleachBypassLayerRow, kBleachBypassGeometryRow);

    const float *mask = params->p[kBleachBypassMaskRow];
    // Tone table A holds the contrast gains, B the mask curve, both over the luminance index.
    MP_ToneTableSet &tones = MP_CalcToneTables();
    float *const contrastGains = tones[0];
    float *const maskCurve = tones[1];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        MP_cubicSplineToLUT(first, end, contrastGains, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.0f, y1, y2, 1.0f - y2,
                            1.0f - y1, 1.0f);
        // Turns curve values into factors: at strength 1, level 0.2 maps to 0.04, a gain of 0.2.
        // Entry 0 divides by level 1 instead of zero.
        for (int i = first; i < end; ++i)
            contrastGains[i] /= float(std::max(i, 1)) * MP_CURVE_K;
        MP_cubicSplineToLUT(first, end, maskCurve, mask[0], mask[2], mask[4], mask[6], mask[8], mask[10], mask[1],
                            mask[3], mask[5], mask[7], mask[9], mask[11]);
    });

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    // The same steps on 0..1 colours (top 1) and on 16-bit samples (top 65535).
    const auto bleached = [=](float r, float g, float b, int index, float top) {
        // One gain for all three channels keeps their ratios until a channel is cut at top.
        const float gain = MP_AsTable16(contrastGains)[index];
        const float cr = std::min(top, r * gain), cg = std::min(top, g * gain), cb = std::min(top, b * gain);
        const float grey = lumr * cr + lumg * cg + lumb * cb;
        // Indexed by the source luminance, so strength and desaturation don't shift the mask;
        // weight 0 returns the source colour.
        const float w = MP_AsTable16(maskCurve)[index];
        return MP_Color{w * (keep * cr + d * grey) + (1.0f - w) * r, w * (keep * cg + d * grey) + (1.0f - w) * g,
                        w * (keep * cb + d * grey) + (1.0f - w) * b};
    };
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int, int, const uint16_t *px) {
                const MP_Color c = MP_ColorFromRGB16(px);
                return bleached(c.r, c.g, c.b, MP_LuminanceIndex(params, c, nullptr), 1.0f);
            },
            4);
    } else {
        frame.runPixels(
            [&](size_t i) {
                // All three samples are read before any is written, which in-place runs depend on.
                const uint16_t *px = source + i;
                const MP_Color c =
                    bleached(float(px[0]), float(px[1]), float(px[2]), MP_SampleLuminanceIndex(params, px), 65535.0f);
                destination[i] = MP_SampleFromFloat(c.r);
                destination[i + 1] = MP_SampleFromFloat(c.g);
                destination[i + 2] = MP_SampleFromFloat(c.b);
            },
            4);
    }
    return MP_SUCCESS;
}
