#include "operators/tone/vignette_reduction.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <cmath>
#include <cstdint>

namespace
{

constexpr int kVignetteReductionLayerRow = 2;
constexpr int kVignetteReductionGeometryRow = 3;

// The corrected value of one pixel of the working image into the correction image, which
// holds the blurred working image on entry; reads and writes only pixel (x, y).
inline void correctPixel(int x, int y, float halfWidth, float halfHeight, float weight, const uint16_t *work,
                         uint16_t *correction)
{
    // 0 at the centre, about 0.707 in the middle of an edge, 1 in the corners.
    const float dx = (float(x) - halfWidth) / halfWidth;
    const float dy = (float(y) - halfHeight) / halfHeight;
    const float radial = std::sqrt((dx * dx + dy * dy) * 0.5f);

    float hue, saturation, value;
    MP_RGBtoHSV(float(work[0]) * MP_CURVE_K, float(work[1]) * MP_CURVE_K, float(work[2]) * MP_CURVE_K, &hue,
                &saturation, &value);
    float blurHue, blurSaturation, blurValue;
    MP_RGBtoHSV(float(correction[0]) * MP_CURVE_K, float(correction[1]) * MP_CURVE_K, float(correction[2]) * MP_CURVE_K,
                &blurHue, &blurSaturation, &blurValue);

    // Bright pixels keep their own value, dark ones take the blurred one.
    const float q = std::sqrt(std::sqrt(value));
    const float target = blurValue / (value + 0.001f) * value * (1.0f - q) + q * value;
    // Lifted shadows would show their noise as colour: below 1/16 the saturation fades.
    const float newSaturation = saturation * MP_MinF(1.0f, 4.0f * std::sqrt(value));
    const float newValue = ((1.0f - radial) * value + radial * target) * weight + (1.0f - weight) * value;

    float r, g, b;
    MP_HSVtoRGB(hue, newSaturation, newValue, &r, &g, &b);
    MP_StoreRGB16({MP_Clamp01(r), MP_Clamp01(g), MP_Clamp01(b)}, correction);
}

} // namespace

int32_t MP_calcPixelReduceVignette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    // Both sliders held to 0..1: a record from elsewhere would otherwise ask for millions
    // of iterations or a blur radius beyond every integer.
    const float strength = MP_Clamp01(params->p[0][0]);
    const int iterations = int(MP_Clamp01(params->p[1][0]) * 8.0f + 4.0001f);
    if (width <= 0 || height <= 0) {
        MP_ReportOperatorDone();
        return 0;
    }
    const int radius = int(float(MP_Min(width, height)) * std::pow(strength, 1.3f) * 0.48f);
    const float weight = std::sqrt(strength);

    // Three RGB16 images in one block. Each iteration blurs its working image into one of
    // the first two, corrects there, and that corrected image is the next iteration's
    // working image. The first works on the source itself, which nothing writes before the
    // end. The third is the blur's own work image, kept for every iteration: a fresh one
    // per blur costs more in first-touch page faults than the blur itself (and the block
    // comes from the engine's pool, so the next run on this image size reuses it).
    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer block = pixels <= SIZE_MAX / 9 ? MP_GetWorkBuffer<uint16_t>(pixels * 9) : MP_WorkBuffer();
    if (!block) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    uint16_t *const images[2] = {block.as<uint16_t>(), block.as<uint16_t>() + pixels * 3};
    uint16_t *const blurWork = block.as<uint16_t>() + pixels * 6;

    MP_OperatorFrame frame(width, height, source, destination, params, kVignetteReductionLayerRow,
                           kVignetteReductionGeometryRow);

    const float halfWidth = float(width) * 0.5f;
    const float halfHeight = float(height) * 0.5f;
    const float n = float(iterations);
    const uint16_t *work = source;
    for (int i = 0; i < iterations; ++i) {
        if (MP_UI_GetAbort() != 0) {
            MP_ReportOperatorDone();
            return MP_ABORTED;
        }
        uint16_t *correction = images[i % 2];
        // Each iteration re-estimates the large-scale brightness from the image lightened
        // so far. Without the blur the correction image would hold no image at all, so its
        // failure ends the call before the destination is touched.
        if (MP_MT_BlurRGB16BufferKernelSizeTmp(2 * radius, 2, width, height, work, correction, 6, 6, blurWork) !=
            MP_SUCCESS) {
            MP_ReportOperatorDone();
            return MP_OUTOFMEMORY;
        }
        MP_ReportOperatorProgress(0.5f / n + 0.95f * float(i) / n);
        MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const size_t row = size_t(y) * size_t(width) * 3;
                for (int x = 0; x < width; ++x) {
                    const size_t at = row + size_t(x) * 3;
                    correctPixel(x, y, halfWidth, halfHeight, weight, work + at, correction + at);
                }
            }
        });
        MP_ReportOperatorProgress(0.99f / n + 0.95f * float(i) / n);
        work = correction;
    }
    MP_ReportOperatorProgress(0.95f);

    frame.finish(work);
    block = MP_WorkBuffer();
    frame.reportDone();
    return 0;
}
