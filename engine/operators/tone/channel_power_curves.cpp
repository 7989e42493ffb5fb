#include "operators/tone/channel_power_curves.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "operators/colour_pixels.h"
#include "operators/tone/color_mix.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kCurveLayerRow = 3, kCurveGeometryRow = 4;
constexpr int kSigmoidLayerRow = 6, kSigmoidGeometryRow = 7;

// The direct path of the colour balance looks its 16-bit levels up here, one table per
// channel, instead of converting the float curves per pixel.
MP_CalcLocal<int32_t[3][MP_TONE_TABLE_SIZE]> g_channelLevels;

inline float sliderExponent(float s)
{
    return (1.0f - s) * 1.99f + 0.005f;
}

// Tone tables A, B and C from the job's exponents, in `parts` table parts.
void fillChannelCurves(MP_ChannelPowerJob &powers, int parts)
{
    TaskFuncParams task{};
    task.job = &powers;
    MP_MT_RunTableSlices(MP_CalcChannelPowerEntries, &task, parts);
}

// new_c = curve_c[c16] through the frame's mix.
void runMixedThroughCurves(MP_OperatorFrame &frame, int progressInterval)
{
    const MP_ToneTableSet &tones = MP_CalcToneTables();
    frame.runMixed(
        [&tones](int, int, const uint16_t *px) {
            return MP_Color{tones[0][px[0]], tones[1][px[1]], tones[2][px[2]]};
        },
        progressInterval);
}

} // namespace

int32_t MP_calcPixelGammaColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                               int32_t, MP_Params *params)
{
    MP_ChannelPowerJob powers;
    for (int c = 0; c < 3; ++c)
        powers.exponents[c] = sliderExponent(params->p[c][0]);
    MP_OperatorFrame frame(width, height, source, destination, params, kCurveLayerRow, kCurveGeometryRow);
    fillChannelCurves(powers, MP_UI_GetThreadCount());
    if (frame.mixNeeded()) {
        runMixedThroughCurves(frame, 8);
    } else {
        const MP_ToneTableSet &tones = MP_CalcToneTables();
        frame.runPixels(
            [&](size_t i) {
                const MP_Color c{tones[0][source[i]], tones[1][source[i + 1]], tones[2][source[i + 2]]};
                // Out-of-travel sliders can give negative exponents, whose curve is infinite at 0.
                MP_StoreRGB16({MP_Clamp01(c.r), MP_Clamp01(c.g), MP_Clamp01(c.b)}, destination + i);
            },
            8);
    }
    return MP_SUCCESS;
}

int32_t MP_calcPixelColorBalance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    const float gR = sliderExponent(params->p[0][0]), gG = sliderExponent(params->p[1][0]),
                gB = sliderExponent(params->p[2][0]);
    MP_ChannelPowerJob powers;
    powers.exponents[0] = std::clamp(gR - (std::fabs(1.0f - gG) + std::fabs(1.0f - gB)) / 2.0f, 0.0f, 4.0f);
    powers.exponents[1] = std::clamp(gG - (std::fabs(1.0f - gR) + std::fabs(1.0f - gB)) / 2.0f, 0.0f, 4.0f);
    powers.exponents[2] = std::clamp(gB - (std::fabs(1.0f - gR) + std::fabs(1.0f - gG)) / 2.0f, 0.0f, 4.0f);

    // The path decides which tables are built: float curves for the mix, 16-bit levels
    // for the direct path.
    MP_OperatorFrame frame(width, height, source, destination, params, kCurveLayerRow, kCurveGeometryRow);
    if (frame.mixNeeded()) {
        fillChannelCurves(powers, MP_ToneTableSlices());
        runMixedThroughCurves(frame, 8);
        return MP_SUCCESS;
    }
    int32_t(*const levels)[MP_TONE_TABLE_SIZE] = g_channelLevels.get();
    MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
        for (int c = 0; c < 3; ++c)
            for (int i = first; i < end; ++i)
                levels[c][i] = int32_t(std::pow(float(i) * MP_CURVE_K, powers.exponents[c]) * 65535.0f);
    });
    frame.runPixels(
        [&](size_t i) {
            destination[i] = uint16_t(levels[0][source[i]]);
            destination[i + 1] = uint16_t(levels[1][source[i + 1]]);
            destination[i + 2] = uint16_t(levels[2][source[i + 2]]);
        },
        8);
    return MP_SUCCESS;
}

int32_t MP_calcPixelSigmoidColor(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    struct Curve {
        float shape, strength, s0, span; // span: s(1) - s(0)
    };
    Curve curves[3];
    for (int c = 0; c < 3; ++c) {
        Curve &curve = curves[c];
        curve.shape = 1.5f - params->p[2 * c][0];
        curve.strength = 3.0f * params->p[2 * c + 1][0] + 1.0f;
        curve.s0 = 1.0f / (1.0f + std::exp(curve.strength));
        curve.span = 1.0f / (1.0f + std::exp(-curve.strength)) - curve.s0;
    }
    const auto sigmoid = [](const Curve &curve, float x) {
        const float s = 1.0f / (1.0f + std::exp(-(2.0f * std::pow(x, curve.shape) - 1.0f) * curve.strength));
        return (s - curve.s0) / curve.span;
    };

    MP_OperatorFrame frame(width, height, source, destination, params, kSigmoidLayerRow, kSigmoidGeometryRow);
    // Each channel's curve depends on the channel's own level only: one table per channel
    // (tone tables A, B and C) instead of an exponential and a power per value.
    MP_ToneTableSet &tones = MP_CalcToneTables();
    MP_RunTableSlices(MP_ToneTableSlices(), [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_INV_65535;
            tones[0][i] = sigmoid(curves[0], x);
            tones[1][i] = sigmoid(curves[1], x);
            tones[2][i] = sigmoid(curves[2], x);
        }
    });
    MP_RunColourPixels(
        frame, source, destination,
        [&tones](const uint16_t *px, size_t) {
            return MP_Color{tones[0][px[0]], tones[1][px[1]], tones[2][px[2]]};
        },
        8);
    return MP_SUCCESS;
}
