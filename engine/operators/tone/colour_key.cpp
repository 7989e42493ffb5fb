#include "operators/tone/colour_key.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/colour_pixels.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kGreyCurveRow = 0, kKeyRow = 1, kLayerRow = 2, kGeometryRow = 3;

// Tone table A holds the grey curve over the luminance index, B the channel tone curve
// over a channel's own level.
float *const kGreyCurve = MP_ToneTableA;
float *const kChannelTone = MP_ToneTableB;

constexpr float kToneExponent = 3.0f;
// 1 / (ln 2)^3, so that the channel tone curve ends at 1.
const float kToneFactor = float(1.0 / std::pow(std::log(2.0), 3.0));

enum class Key { Colour, Grey };

inline float keyDistance(const float *key, const MP_Color &c)
{
    float direction[3] = {c.r + 0.001f, c.g + 0.001f, c.b + 0.001f};
    MP_Normalize3(direction, direction);
    return (std::fabs(key[0] - direction[0]) + std::fabs(key[1] - direction[1]) + std::fabs(key[2] - direction[2])) *
           0.333333f;
}

int32_t run(Key keep, int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params)
{
    float key[3] = {params->p[kKeyRow][2] + 0.001f, params->p[kKeyRow][3] + 0.001f, params->p[kKeyRow][4] + 0.001f};
    MP_Normalize3(key, key);
    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);

    const float *curve = params->p[kGreyCurveRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        MP_cubicSplineToLUT(first, end, kGreyCurve, curve[0], curve[2], curve[4], curve[6], curve[8], curve[10],
                            curve[1], curve[3], curve[5], curve[7], curve[9], curve[11]);
        for (int i = first; i < end; ++i)
            kChannelTone[i] = std::pow(std::log(1.0f + float(i) * MP_CURVE_K), kToneExponent) * kToneFactor;
    });

    MP_RunColourPixels(
        frame, source, destination,
        [&](const uint16_t *px, size_t) {
            const MP_Color c = MP_ColorFromRGB16(px);
            const float dist = keyDistance(key, c);
            // The colour part keeps the channel sum; a black pixel has none.
            const float tr = kChannelTone[MP_ToneIndex(c.r)], tg = kChannelTone[MP_ToneIndex(c.g)],
                        tb = kChannelTone[MP_ToneIndex(c.b)];
            const float toneSum = tr + tg + tb;
            const float e = toneSum > 0.0f ? (c.r + c.g + c.b) / toneSum : 1.0f;
            const MP_Color coloured{std::min(1.0f, tr * e), std::min(1.0f, tg * e), std::min(1.0f, tb * e)};
            const float grey = kGreyCurve[MP_LuminanceIndex(params, c, nullptr)];
            float colourWeight, greyWeight;
            if (keep == Key::Colour) {
                colourWeight = std::pow(1.0f - dist, 8.0f);
                greyWeight = 1.0f - colourWeight;
            } else {
                const float f = std::max(0.0f, 1.2f * dist - 0.2f);
                greyWeight = std::pow(1.0f - f, 4.0f);
                colourWeight = 1.0f - greyWeight;
            }
            return MP_Color{colourWeight * coloured.r + greyWeight * grey, colourWeight * coloured.g + greyWeight * grey,
                            colourWeight * coloured.b + greyWeight * grey};
        },
        8);
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelSinCity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    return run(Key::Colour, width, height, source, destination, params);
}

int32_t MP_calcPixelInvSinCity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                               int32_t, MP_Params *params)
{
    return run(Key::Grey, width, height, source, destination, params);
}
