#include "operators/tone/color_intensity.h"

#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <cmath>

namespace
{

constexpr int kColorIntensityStrengthRow = 0;
constexpr int kColorIntensityMaskRow = 1;
constexpr int kColorIntensityLayerRow = 2;
constexpr int kColorIntensityGeometryRow = 3;

enum class Variant { Intensity, Vibrance, SmartVibrance };

// The curve exponent: 2.5 u on the lower half of the slider, 10 u - 3.75 on the upper
// half (1.25 at the middle, 6.25 at the top).
float curveExponent(float u)
{
    const float b = u < 0.5f ? u * 0.25f : u;
    return b >= 0.5f ? (b - 0.375f) * 10.0f : b * 10.0f;
}

// Tone table A: (log2(1 + x))^gamma; tone table B: the mask curve of row 1. The norm
// 1 / (ln 2)^gamma is taken in double precision by the intensity operator and in single
// precision by the vibrance operators; their results differ in the last bits.
void buildTables(const MP_Params *params, float gamma, bool doubleNorm)
{
    const float norm =
        doubleNorm ? float(1.0 / std::pow(std::log(2.0), double(gamma))) : 1.0f / std::pow(std::log(2.0f), gamma);
    const float *mask = params->p[kColorIntensityMaskRow];
    MP_ToneTableSet &tones = MP_CalcToneTables();
    MP_RunTableSlices(MP_ToneTableSlices(), [=, &tones](int first, int end) {
        for (int i = first; i < end; ++i)
            tones[0][i] = std::pow(std::log(float(i) * MP_CURVE_K + 1.0f), gamma) * norm;
        MP_cubicSplineToLUT(first, end, tones[1], mask[0], mask[2], mask[4], mask[6], mask[8], mask[10], mask[1],
                            mask[3], mask[5], mask[7], mask[9], mask[11]);
    });
}

// The pixel's channels lifted off zero into 0.001..1: the curve's logarithm and the
// saturation below need a colour without zero channels.
inline MP_Color colorIntensityShiftedColor(float r, float g, float b)
{
    return {r * MP_CURVE_K * 0.999f + 0.001f, g * MP_CURVE_K * 0.999f + 0.001f, b * MP_CURVE_K * 0.999f + 0.001f};
}

inline MP_Color colorIntensityShiftedColor(const uint16_t *px)
{
    return colorIntensityShiftedColor(float(px[0]), float(px[1]), float(px[2]));
}

// Weight of the curve for the vibrance operators. Below the middle of the slider
// saturated pixels are spared; above it also hues far from sky blue (210 degrees), skin
// tones (30 degrees) most. Branch-free (candidates computed, then single selects), so
// that the pixel loops vectorise.
template <Variant variant> inline float vibranceWeight(const MP_Color &x, float u)
{
    const float mn = MP_FMin(MP_FMin(x.r, x.g), x.b);
    const float mx = MP_FMax(MP_FMax(x.r, x.g), x.b);
    float delta = mx - mn;
    delta = delta <= 0.0f ? 0.001f : delta;
    const float saturation = delta / mx;
    float hue = (x.r - x.g) / delta + 4.0f;
    hue = mx == x.g ? (x.b - x.r) / delta + 2.0f : hue;
    hue = mx == x.r ? (x.g - x.b) / delta : hue;
    hue *= 60.0f;
    hue = hue < 0.0f ? hue + 360.0f : hue;
    const float distance = hue < 30.0f ? hue + 150.0f : std::fabs(210.0f - hue);
    const float spareLow = 0.6f * saturation * saturation + 0.4f * u;
    const float spareHigh = (std::sqrt(distance / 180.0f) + saturation) * 0.5f;
    float weight = 1.0f - (u < 0.5f ? spareLow : spareHigh);
    if constexpr (variant == Variant::SmartVibrance)
        weight *= u < 0.5f ? saturation : 1.0f - saturation;
    return weight;
}

// The processed colour of a shifted colour x.
template <Variant variant>
inline MP_Color colorIntensityProcessedColor(const MP_ToneTableSet &tones, const MP_Color &x, float u,
                                             const MP_Params *params)
{
    const float tr = tones[0][MP_ToneIndex(x.r)];
    const float tg = tones[0][MP_ToneIndex(x.g)];
    const float tb = tones[0][MP_ToneIndex(x.b)];
    // Rescale the curve colour to the channel sum of x.
    const float curveSum = tr + tg + tb;
    const float scale = curveSum > 0.0f ? (x.r + x.g + x.b) / curveSum : 1.0f;
    const MP_Color curve{MP_FMin(1.0f, tr * scale), MP_FMin(1.0f, tg * scale), MP_FMin(1.0f, tb * scale)};
    const float m = tones[1][MP_ToneIndex(x.r * params->lumr + x.g * params->lumg + x.b * params->lumb)];
    if constexpr (variant == Variant::Intensity)
        return {(1.0f - m) * x.r + m * curve.r, (1.0f - m) * x.g + m * curve.g, (1.0f - m) * x.b + m * curve.b};
    const float wm = vibranceWeight<variant>(x, u) * m;
    return {x.r + wm * (curve.r - x.r), x.g + wm * (curve.g - x.g), x.b + wm * (curve.b - x.b)};
}

template <Variant variant>
int32_t colorIntensityRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, MP_Params *params)
{
    const float u = params->p[kColorIntensityStrengthRow][0];
    MP_OperatorFrame frame(width, height, source, destination, params, kColorIntensityLayerRow,
                           kColorIntensityGeometryRow);
    buildTables(params, curveExponent(u), variant == Variant::Intensity);
    const MP_ToneTableSet &tones = MP_CalcToneTables();

    if (!frame.mixNeeded()) {
        frame.runSampleChunks(
            [&](float r, float g, float b) {
                return colorIntensityProcessedColor<variant>(tones, colorIntensityShiftedColor(r, g, b), u, params);
            },
            [](float x) { return uint16_t(int(x * 65535.0f)); }, 8);
        return 0;
    }

    // The mix departs from the frame's: the colour mixed with, and kept where the
    // geometry opacity is 0, is the shifted colour, not the source.
    frame.runMixedOver(
        [](const uint16_t *px) { return colorIntensityShiftedColor(px); },
        [&](const MP_Color &shifted) { return colorIntensityProcessedColor<variant>(tones, shifted, u, params); }, 8);
    return 0;
}

} // namespace

int32_t MP_calcPixelColorIntensity(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return colorIntensityRun<Variant::Intensity>(width, height, source, destination, params);
}

int32_t MP_calcPixelColorVibrance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    return colorIntensityRun<Variant::Vibrance>(width, height, source, destination, params);
}

int32_t MP_calcPixelSmartColorVibrance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                       int32_t, MP_Params *params)
{
    return colorIntensityRun<Variant::SmartVibrance>(width, height, source, destination, params);
}
