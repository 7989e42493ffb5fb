#include "operators/tone/basic_tools.h"

#include "core/params.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <cmath>

namespace
{

constexpr int kBasicToolsLayerRow = 4;
constexpr int kBasicToolsGeometryRow = 5;
constexpr int kBasicToolsMaskCurveRow = 3;

// One channel x (0..1) under mask weight t: the weight enters the brightness-contrast
// step and again the gamma step, so a weight of 0 returns x itself.
inline float processChannel(const MP_Table16<float> &gammaCurve, float x, float t, float brightness, float contrast)
{
    // MP_Clamp01 also sends NaN (from a damaged slider value) to entry 0 rather than to
    // an index far outside the table.
    const float y = MP_Clamp01(((t * brightness + x - 0.5f) * contrast + 0.5f) * t + (1.0f - t) * x);
    return t * gammaCurve[int(y * 65535.0f)] + (1.0f - t) * x;
}

// Mask weight of a pixel from its luminance; the index wraps modulo 65536 like every
// 16-bit table look-up.
inline float maskWeight(const MP_Table16<float> &maskCurve, float r, float g, float b, const MP_Params *params)
{
    const float luminance = (g * params->lumg + r * params->lumr) + b * params->lumb;
    return maskCurve[MP_ToneIndex(luminance)];
}

} // namespace

void MP_CalcMaskCurveLUT(TaskFuncParams task)
{
    const float *row = task.params->p[kBasicToolsMaskCurveRow];
    MP_cubicSplineToLUT(task.firstRow, task.endRow, MP_CalcToneTables()[1], row[0], row[2], row[4], row[6], row[8],
                        row[10], row[1], row[3], row[5], row[7], row[9], row[11]);
}

int32_t MP_calcPixelBasicTools(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const float brightness = (params->p[0][0] - 0.5f) * 2.0f;
    const float contrast = params->p[1][0] * 2.0f;
    const float q = (1.0f - params->p[2][0]) * 1.99f + 0.005f;
    // Squaring above 1 makes the darkening side steeper: gamma runs 3.980025 .. 1 .. 0.005.
    const float gamma = q >= 1.0f ? q * q : q;

    MP_OperatorFrame frame(width, height, source, destination, params, kBasicToolsLayerRow, kBasicToolsGeometryRow);

    const int slices = MP_ToneTableSlices();
    MP_ToneTableSet &tones = MP_CalcToneTables();
    const auto &gammaCurve = tones[0];
    const auto &maskCurve = tones[1];
    MP_RunTableSlices(slices, [gamma, &tones](int first, int end) {
        for (int i = first; i < end; ++i)
            tones[0][i] = std::pow(float(i) * MP_CURVE_K, gamma);
    });
    {
        TaskFuncParams task{};
        task.params = params;
        MP_JobBlock job;
        task.job = &job;
        MP_MT_RunTableSlices(MP_CalcMaskCurveLUT, &task, slices);
    }

    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int, int, const uint16_t *px) {
                const float r = float(px[0]) * MP_CURVE_K;
                const float g = float(px[1]) * MP_CURVE_K;
                const float b = float(px[2]) * MP_CURVE_K;
                const float t = maskWeight(maskCurve, r, g, b, params);
                return MP_Color{processChannel(gammaCurve, r, t, brightness, contrast),
                                processChannel(gammaCurve, g, t, brightness, contrast),
                                processChannel(gammaCurve, b, t, brightness, contrast)};
            },
            8);
    } else {
        frame.runSampleChunks(
            [&](float sr, float sg, float sb) {
                const float r = sr * MP_CURVE_K;
                const float g = sg * MP_CURVE_K;
                const float b = sb * MP_CURVE_K;
                const float t = maskWeight(maskCurve, r, g, b, params);
                return MP_Color{processChannel(gammaCurve, r, t, brightness, contrast),
                                processChannel(gammaCurve, g, t, brightness, contrast),
                                processChannel(gammaCurve, b, t, brightness, contrast)};
            },
            [](float x) { return uint16_t(int(x * 65535.0f)); }, 8);
    }
    return 0;
}
