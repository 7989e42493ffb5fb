/*
 * Mixes each pixel with a second colour: the matching pixel of another buffer, one fixed colour
 * scaled to the pixel's luminance, or the pixel's own channels sent through power curves. Each
 * operator works out its constants from the parameter rows, then hands a per-pixel function to the
 * frame, which gets the layer and geometry rows. Blending and temperature also fill tone tables,
 * which must be complete before the pixel pass reads them. Their mask curve sits in different
 * tables, because the channel powers of the temperature operator occupy A to C.
 */
#include "operators/tone/color_mix.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "operators/colour_pixels.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kColorMixLayerRow = 2;
constexpr int kColorMixGeometryRow = 3;
// Holds for blending and temperature; the colour mix reads its colour from row 1 and has no mask.
constexpr int kColorMixMaskCurveRow = 1;

// The temperature slider's neutral position as stored in presets; the comparison is made
// in double precision, so no float position equals it and the default runs the warm side
// with t = 0.
constexpr double kColorMixNeutralTemperature = 0.353851852;
// The two spans add up to 1, so t reaches 1 at either end of the slider.
constexpr float kCoolSpan = 0.35385185f;
constexpr float kWarmSpan = 0.64614815f;

// A NaN fails the first comparison and comes out as low.
inline float colorMixClampTo(float x, float low, float high)
{
    return x > low ? (x < high ? x : high) : low;
}

// A table index from a luminance already scaled to 0..65535; weights that sum above 1
// must not read past the table.
inline int maskIndex(float luminance)
{
    return std::clamp(int(luminance), 0, MP_TONE_TABLE_SIZE - 1);
}

} // namespace

void MP_CalcMaskCurveEntries(TaskFuncParams task)
{
    // The row stores six points as interleaved pairs; the call takes the six even entries first,
    // then the six odd ones.
    const float *row = task.params->p[kColorMixMaskCurveRow];
    MP_cubicSplineToLUT(task.firstRow, task.endRow, MP_CalcToneTables()[1], row[0], row[2], row[4], row[6], row[8],
                        row[10], row[1], row[3], row[5], row[7], row[9], row[11]);
}

void MP_CalcChannelPowerEntries(TaskFuncParams task)
{
    // The cast is unchecked: task.job must point to an MP_ChannelPowerJob.
    const auto *job = static_cast<const MP_ChannelPowerJob *>(task.job);
    const float eR = job->exponents[0], eG = job->exponents[1], eB = job->exponents[2];
    MP_ToneTableSet &tones = MP_CalcToneTables();
    for (int i = task.firstRow; i < task.endRow; ++i) {
        const float x = float(i) * MP_CURVE_K;
        // Exponents below 1 lift the values between black and white, those above 1 lower them. A
        // negative exponent would make entry 0 infinite.
        tones[0][i] = std::pow(x, eR);
        tones[1][i] = std::pow(x, eG);
        tones[2][i] = std::pow(x, eB);
    }
}

int32_t MP_calcPixelOriginalBlend(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // Maps 0..1 to -1..1: 0.5 gives 0 and leaves the pixel as it is, 1 gives the source pixel
    // where the mask is 1, and 0 gives twice the current value minus the source.
    const float c = params->p[0][0] * 2.0f - 1.0f;
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;

    // The mix falls back to the current image, which is the destination: the frame mixes
    // with what it is given as its source.
    MP_OperatorFrame frame(width, height, destination, destination, params, kColorMixLayerRow, kColorMixGeometryRow);
    {
        TaskFuncParams task{};
        task.params = params;
        MP_JobBlock job;
        task.job = &job;
        MP_MT_RunTableSlices(MP_CalcMaskCurveEntries, &task, MP_UI_GetThreadCount());
    }
    const auto &maskCurve = MP_CalcToneTables()[1];

    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *current) {
                // The frame passes just the current pixel, so its partner is found by position, in
                // rows without padding. Widening before multiplying keeps large images from
                // overflowing int.
                const uint16_t *original = source + (size_t(y) * size_t(width) + size_t(x)) * 3;
                const float r = float(current[0]) * MP_CURVE_K;
                const float g = float(current[1]) * MP_CURVE_K;
                const float b = float(current[2]) * MP_CURVE_K;
                // The channels are in 0..1 here, so the luminance is scaled up to the sample range
                // maskIndex expects; the other branch works in that range already.
                const float m = maskCurve[maskIndex((g * lumg + r * lumr + b * lumb) * 65535.0f)];
                const auto blend = [m, c](float cur, uint16_t org) {
                    return (1.0f - m) * cur + m * ((1.0f - c) * cur + c * (float(org) * MP_CURVE_K));
                };
                return MP_Color{blend(r, original[0]), blend(g, original[1]), blend(b, original[2])};
            },
            8);
    } else {
        frame.runPixels(
            [&](size_t i) {
                // All three channels are copied before the first write, as the buffer is
                // overwritten in place.
                const float r = float(destination[i]);
                const float g = float(destination[i + 1]);
                const float b = float(destination[i + 2]);
                const float m = maskCurve[maskIndex(g * lumg + r * lumr + b * lumb)];
                const auto blend = [m, c](float cur, uint16_t org) {
                    const float v = (1.0f - m) * cur + m * ((1.0f - c) * cur + c * float(org));
                    // With negative c the blend overshoots: current 60000, source 10000, c = -1
                    // and m = 1 give 110000, which must be limited before the 16-bit conversion.
                    return uint16_t(int(colorMixClampTo(v, 0.0f, 65535.0f)));
                };
                destination[i] = blend(r, source[i]);
                destination[i + 1] = blend(g, source[i + 1]);
                destination[i + 2] = blend(b, source[i + 2]);
            },
            8);
    }
    return 0;
}

int32_t MP_calcPixelColorMix(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params)
{
    const float s = params->p[0][0];
    float red = params->p[1][2], green = params->p[1][3], blue = params->p[1][4];
    // Only the colour's direction counts: (0.3, 0.4, 0) has length 0.5 and becomes (0.6, 0.8, 0).
    // Black has no direction and is replaced by a neutral grey.
    const float lengthSquared = red * red + green * green + blue * blue;
    if (lengthSquared > 0.0f) {
        const float length = std::sqrt(lengthSquared);
        red /= length;
        green /= length;
        blue /= length;
    } else {
        red = green = blue = 0.57734996f;
    }
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    // Scales the pixel's luminance so that the chosen colour lands at (almost) that luminance.
    const float factor = s / (red * lumr + green * lumg + blue * lumb + 0.001f);
    // The strength is already inside factor, so the colour's share is not multiplied by s again.
    // With s = 0.25, pixel luminance 0.4, pure red and lumr = 0.3, factor is 0.25 / 0.301 = 0.83
    // and lf 0.332, which adds a luminance of about 0.1, the quarter that keep removes.
    const float keep = 1.0f - s;

    const auto mixed = [=](float r, float g, float b) {
        const float lf = (r * lumr + g * lumg + b * lumb) * factor;
        return MP_Color{keep * r + lf * red, keep * g + lf * green, keep * b + lf * blue};
    };

    MP_OperatorFrame frame(width, height, source, destination, params, kColorMixLayerRow, kColorMixGeometryRow);
    MP_RunColourPixels(
        frame, source, destination,
        [mixed](const uint16_t *px, size_t) {
            return mixed(float(px[0]) * MP_CURVE_K, float(px[1]) * MP_CURVE_K, float(px[2]) * MP_CURVE_K);
        },
        8);
    return 0;
}

int32_t MP_calcPixelColorTemperature(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    const float u = params->p[0][0];
    float eR, eG, eB;
    if (double(u) < kColorMixNeutralTemperature) {
        // At u = 0, t is 1 and the exponents start as 1.4, 1.05 and 0.7: red falls, blue rises.
        const float t = (kCoolSpan - u) / kCoolSpan;
        eR = 1.0f + 0.4f * t;
        eG = 1.0f + 0.05f * t;
        eB = 1.0f - 0.3f * t;
    } else {
        const float t = (u - kCoolSpan) / kWarmSpan;
        eR = 1.0f - 0.7f * t;
        eG = 1.0f - 0.12f * t;
        eB = 1.0f + 0.6f * t;
    }
    // Each channel is shifted by half the difference of the other two channels' changes,
    // which keeps the middle channel near 1 and spreads the warmth over red and blue.
    MP_ChannelPowerJob powers;
    // At u = 1 the raw exponents 0.3, 0.88 and 1.6 become 0.54, 0.83 and 1.31. All three lines
    // read the raw values, so none may be overwritten in between. The limits are not reached for u
    // in 0..1.
    powers.exponents[0] = colorMixClampTo(eR - (std::fabs(1.0f - eG) - std::fabs(1.0f - eB)) / 2.0f, 0.0f, 4.0f);
    powers.exponents[1] = colorMixClampTo(eG - (std::fabs(1.0f - eR) - std::fabs(1.0f - eB)) / 2.0f, 0.0f, 4.0f);
    powers.exponents[2] = colorMixClampTo(eB - (std::fabs(1.0f - eR) - std::fabs(1.0f - eG)) / 2.0f, 0.0f, 4.0f);

    MP_OperatorFrame frame(width, height, source, destination, params, kColorMixLayerRow, kColorMixGeometryRow);
    const int slices = MP_ToneTableSlices();
    // The mask goes to table D because the next run fills A, B and C; MP_CalcMaskCurveEntries
    // would put it in B, where the green curve belongs.
    MP_MT_CurveRowToLUT(params->p[kColorMixMaskCurveRow], MP_ToneTableD, slices);
    {
        TaskFuncParams task{};
        task.params = params;
        task.job = &powers;
        MP_MT_RunTableSlices(MP_CalcChannelPowerEntries, &task, slices);
    }

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    // A pointer, because the lambda below captures by value and would copy the whole table set if
    // this were a reference.
    const MP_ToneTableSet *tones = &MP_CalcToneTables();
    const auto shifted = [=](const uint16_t *px) {
        const float r = float(px[0]) * MP_CURVE_K;
        const float g = float(px[1]) * MP_CURVE_K;
        const float b = float(px[2]) * MP_CURVE_K;
        const float m = (*tones)[3][MP_ToneIndex(g * lumg + r * lumr + b * lumb)];
        // The raw 16-bit sample is itself the index into its channel's curve, while the mask is
        // looked up by luminance. Where m is 0 the channel keeps its value.
        return MP_Color{(1.0f - m) * r + m * (*tones)[0][px[0]], (1.0f - m) * g + m * (*tones)[1][px[1]],
                        (1.0f - m) * b + m * (*tones)[2][px[2]]};
    };
    MP_RunColourPixels(
        frame, source, destination, [shifted](const uint16_t *px, size_t) { return shifted(px); }, 8);
    return 0;
}
