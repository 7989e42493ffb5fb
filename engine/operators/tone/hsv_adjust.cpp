#include "operators/tone/hsv_adjust.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"
#include "operators/tone/basic_tools.h"

#include <cmath>

namespace
{

inline float hsvAdjustClampTo(float x, float low, float high)
{
    return x < low ? low : (x > high ? high : x);
}

// The three shifts of both operators. The hue slider is kept as a fraction of a turn
// and turned into degrees per pixel, as stored results were computed that way.
struct Shifts {
    float hueTurn;    // -0.5 .. 0.5
    float saturation; // -1 .. 1
    float value;      // -1 .. 1
};

Shifts readShifts(const MP_Params *params)
{
    return {params->p[0][0] - 0.5f, params->p[1][0] * 2.0f - 1.0f, params->p[2][0] * 2.0f - 1.0f};
}

// Runs pixel(r, g, b) -> processed colour over the image: straight into the destination
// when no mix is needed, otherwise through the final mix.
template <class PixelFn> void runPixels(MP_OperatorFrame &frame, PixelFn &&pixel)
{
    // The pixel function by value in both paths: what it holds is then plainly the same
    // for the whole loop. The direct rows in float chunks, so that they vectorise in place.
    if (frame.mixNeeded()) {
        frame.runMixed(
            [pixel](int, int, const uint16_t *px) {
                return pixel(float(px[0]) * MP_CURVE_K, float(px[1]) * MP_CURVE_K, float(px[2]) * MP_CURVE_K);
            },
            8);
        return;
    }
    frame.runSampleChunks(
        [pixel](float r, float g, float b) { return pixel(r * MP_CURVE_K, g * MP_CURVE_K, b * MP_CURVE_K); },
        [](float x) { return uint16_t(int(x * 65535.0f)); }, 8);
}

} // namespace

int32_t MP_calcPixelHSL(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                        MP_Params *params)
{
    constexpr int kLayerRow = 4;
    constexpr int kGeometryRow = 5;
    const Shifts shift = readShifts(params);

    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
    {
        // The mask curve is sliced by the full thread count, not the usual min(16, n).
        TaskFuncParams task{};
        task.params = params;
        MP_JobBlock job;
        task.job = &job;
        MP_MT_RunTableSlices(MP_CalcMaskCurveLUT, &task, MP_UI_GetThreadCount());
    }

    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const float *const maskCurve = MP_ToneTableB;
    runPixels(frame, [=](float r, float g, float b) {
        const float luminance = g * lumg + r * lumr + b * lumb;
        float h, s, v;
        MP_RGBtoHSVDegrees(r, g, b, &h, &s, &v);
        v = hsvAdjustClampTo(v + shift.value, 0.0f, 1.0f);
        s = hsvAdjustClampTo(s + shift.saturation, 0.001f, 1.0f);
        h += shift.hueTurn * 360.0f;
        if (h < 0.0f)
            h += 360.0f;
        float r2, g2, b2;
        MP_HSVDegreesToRGB(h, s, v, &r2, &g2, &b2);
        const float m = MP_AsTable16(maskCurve)[MP_ToneIndex(luminance)];
        const float keep = 1.0f - m;
        return MP_Color{keep * r + m * r2, keep * g + m * g2, keep * b + m * b2};
    });
    return 0;
}

int32_t MP_calcPixelAdjustHSL(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    constexpr int kToleranceRow = 3;
    constexpr int kTargetRow = 4;
    constexpr int kLayerRow = 5;
    constexpr int kGeometryRow = 6;
    const Shifts shift = readShifts(params);
    // 0.55 (soft: a hue window of +-162 degrees) .. 0.95 (sharp: +-18 degrees).
    const float tolerance = std::pow(params->p[kToleranceRow][0], 0.1f) * 0.4f + 0.55f;
    const float *target = params->p[kTargetRow];
    float targetH, targetS, targetV;
    MP_RGBtoHSVDegrees(target[2], target[3], target[4], &targetH, &targetS, &targetV);

    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);

    runPixels(frame, [=](float r, float g, float b) {
        float h, s, v;
        MP_RGBtoHSVDegrees(r, g, b, &h, &s, &v);
        const float dh = std::fabs(targetH - h);
        const float hueDistance = MP_FMin(dh, 360.0f - dh);
        const float window = MP_FMax(0.0f, 1.0f - hueDistance / 360.0f - tolerance);
        const float weight =
            window / (1.0f - tolerance) * (1.0f - std::fabs(targetS - s)) * (1.0f - std::fabs(targetV - v));
        const float v2 = hsvAdjustClampTo(v + weight * shift.value * 0.25f, 0.0f, 1.0f);
        // Proportional to the saturation itself, so near-grey pixels barely move.
        const float s2 = hsvAdjustClampTo(s + weight * shift.saturation * s * 2.0f, 0.001f, 1.0f);
        float h2 = h + shift.hueTurn * 360.0f * weight;
        if (h2 < 0.0f)
            h2 += 360.0f;
        MP_Color out;
        MP_HSVDegreesToRGB(h2, s2, v2, &out.r, &out.g, &out.b);
        return out;
    });
    return 0;
}
