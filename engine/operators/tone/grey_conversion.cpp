#include "operators/tone/grey_conversion.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <cmath>

namespace
{

// Greyscale reports progress after every fourth pass, not every eighth.
constexpr int kProgressInterval = 4;

struct HueSaturation {
    float hue;        // degrees, 0..360
    float saturation; // 0..1
};

// Hue and saturation of a colour in any unit (the fast path passes 16-bit values as
// floats). A grey pixel gets the spread 0.001 rather than 0, so its saturation is tiny
// but its hue is still defined. Every candidate is computed and then selected, one
// select at a time, so that the pixel loops vectorise.
inline HueSaturation hueSaturation(float r, float g, float b)
{
    const float mn = MP_FMin(MP_FMin(r, g), b);
    const float mx = MP_FMax(MP_FMax(r, g), b);
    float delta = mx - mn;
    delta = delta <= 0.0f ? 0.001f : delta;
    float h = (r - g) / delta + 4.0f;
    h = mx == g ? (b - r) / delta + 2.0f : h;
    h = mx == r ? (g - b) / delta : h;
    h *= 60.0f;
    h = h < 0.0f ? h + 360.0f : h;
    const bool black = mx <= 0.0f;
    return {black ? 0.0f : h, black ? 0.0f : delta / mx};
}

// Greyscale value of a pixel in the unit of r, g, b. weights[6] repeats red so that the
// blend of the last sector closes the circle.
inline float greyValue(float r, float g, float b, const float *weights)
{
    const HueSaturation hs = hueSaturation(r, g, b);
    const float mean = (r + g + b) * 0.3333f;
    // The first sector k - 1 whose end 60 k lies above the hue; a hue of 360 (from a tiny
    // negative one) falls into the last sector, which ends on red.
    float sector = 5.0f;
    float lowWeight = weights[5], highWeight = weights[6];
    // Unrolled, so that the pixel loop around it is a loop without branches.
#pragma GCC unroll 5
    for (int k = 5; k >= 1; --k) {
        // Read unconditionally, so that the selects need no masked loads.
        const float low = weights[k - 1], high = weights[k];
        const bool below = hs.hue < float(60 * k);
        sector = below ? float(k - 1) : sector;
        lowWeight = below ? low : lowWeight;
        highWeight = below ? high : highWeight;
    }
    const float lower = 60.0f * sector;
    const float blend = (lower + 60.0f - hs.hue) * lowWeight + (hs.hue - lower) * highWeight;
    return (blend * hs.saturation * 0.016666668f + (1.0f - hs.saturation)) * mean;
}

struct FilterWeights {
    float r, g, b;
    float norm;
    float keep; // share of the filtered colour kept; the rest becomes the filtered grey
};

// The filter colour at hue position h (0..6) and intensity d. Above d = 1 the 0.1 anchor
// components turn negative, so the filter subtracts the other channels.
FilterWeights filterWeights(float h, float d, float keep)
{
    static const float anchors[6][3] = {
        {1.0f, 0.1f, 0.1f}, {1.0f, 1.0f, 0.1f}, {0.1f, 1.0f, 0.1f},
        {0.1f, 1.0f, 1.0f}, {0.1f, 0.1f, 1.0f}, {1.0f, 0.1f, 1.0f},
    };
    const int i0 = ((int(h) % 6) + 6) % 6;
    const int i1 = ((int(h) + 1) % 6 + 6) % 6;
    const float t = h - std::floor(h);
    float w[3];
    for (int c = 0; c < 3; ++c)
        w[c] = (t * anchors[i1][c] + (1.0f - t) * anchors[i0][c]) * d + (1.0f - d) * 0.5f;
    const float sum = w[0] + w[1] + w[2];
    return {w[0], w[1], w[2], sum > 0.0f ? 1.0f / sum : 1.0f, keep};
}

// One pixel through the filter, in a unit where `full` is full scale: the filtered grey
// o (capped at full scale, possibly negative) with the pixel's colour ratios kept by
// `keep` and the rest grey. The mean is held above 0.001 of the unit's own scale, which
// differs between the fast path (16-bit values) and the mixing path (0..1).
inline void filterPixel(const float *in, float *out, const FilterWeights &f, float full)
{
    float o = (in[0] * f.r + in[1] * f.g + in[2] * f.b) * f.norm;
    o = o > full ? full : o;
    float mean = (in[0] + in[1] + in[2]) * 0.33333f;
    mean = mean < 0.001f ? 0.001f : mean;
    const float q = o / mean * f.keep;
    const float grey = (1.0f - f.keep) * o;
    for (int c = 0; c < 3; ++c)
        out[c] = q * in[c] + grey;
}

inline uint16_t clampTo16(float x)
{
    // NaN ends at 0 like every clamped store of the engine.
    const float positive = x > 0.0f ? x : 0.0f;
    return uint16_t(int(positive < 65535.0f ? positive : 65535.0f));
}

} // namespace

int32_t MP_calcPixelGreyscale(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    float weights[7];
    for (int i = 0; i < 6; ++i)
        weights[i] = 2.0f * params->p[i][0];
    weights[6] = weights[0];

    MP_OperatorFrame frame(width, height, source, destination, params, 6, 7);
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int, int, const uint16_t *px) {
                const float v = MP_Clamp01(greyValue(float(px[0]), float(px[1]), float(px[2]), weights) * MP_CURVE_K);
                return MP_Color{v, v, v};
            },
            kProgressInterval);
    } else {
        frame.runSampleChunks(
            [&](float r, float g, float b) {
                const float grey = greyValue(r, g, b, weights);
                return MP_Color{grey, grey, grey};
            },
            [](float x) { return clampTo16(x); }, kProgressInterval);
    }
    return 0;
}

int32_t MP_calcPixelColorFilter(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    const FilterWeights filter = filterWeights(params->p[0][0] * 6.0f, params->p[1][0] * 4.0f, 1.0f - params->p[2][0]);

    MP_OperatorFrame frame(width, height, source, destination, params, 3, 4);
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int, int, const uint16_t *px) {
                const float in[3] = {float(px[0]) * MP_CURVE_K, float(px[1]) * MP_CURVE_K, float(px[2]) * MP_CURVE_K};
                float out[3];
                filterPixel(in, out, filter, 1.0f);
                return MP_Color{out[0], out[1], out[2]};
            },
            kProgressInterval);
    } else {
        frame.runSampleChunks(
            [&](float r, float g, float b) {
                const float in[3] = {r, g, b};
                float out[3];
                filterPixel(in, out, filter, 65535.0f);
                return MP_Color{out[0], out[1], out[2]};
            },
            [](float x) { return clampTo16(x); }, kProgressInterval);
    }
    return 0;
}
