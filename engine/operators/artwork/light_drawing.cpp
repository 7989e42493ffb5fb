/*
 * Builds a light image from the source's edges in work buffers and copies it to the destination as
 * the last step. lightPaintEdgeRows fills edges; the loop then adds edges into light and blurs
 * edges in place between the sums, so each sum depends on the blur before it. The mixing run turns
 * light into the finished picture, reading and overwriting the same buffer. The early returns come
 * before the copy and leave the destination as it was.
 */
#include "operators/artwork/light_drawing.h"

#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

constexpr int kLightPaintIntensityRow = 0, kLightPaintContrastRow = 1, kLightPaintSaturationRow = 2,
              kLightPaintSmoothRow = 3, kLightPaintBlendRow = 4, kLightPaintLayerRow = 5, kLightPaintGeometryRow = 6;

float lightPaintSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// Edge rows firstRow..endRow-1: the source colour scaled by the strength of the 3 x 3
// gradient of the channel mean above the threshold; neighbours clamped into the picture.
void lightPaintEdgeRows(const uint16_t *source, uint16_t *edges, int width, int height, float threshold, int firstRow,
                        int endRow)
{
    const size_t rowValues = size_t(width) * 3;
    // 65537 / 2^32 is almost exactly 1 / 65535, so the mean runs from 0 to about 1.
    const auto mean = [](const uint16_t *row, int x) {
        const uint16_t *px = row + size_t(x) * 3;
        return float(int(px[0]) + int(px[1]) + int(px[2])) * (65537.0f / 4294967296.0f) / 3.0f;
    };
    // The caller keeps the threshold at 0.95 or less, so the divisor stays at about 0.05 or more.
    const float spread = 1.0f - threshold;
    for (int y = firstRow; y < endRow; ++y) {
        const uint16_t *above = source + size_t(std::max(y - 1, 0)) * rowValues;
        const uint16_t *row = source + size_t(y) * rowValues;
        const uint16_t *below = source + size_t(std::min(y + 1, height - 1)) * rowValues;
        uint16_t *out = edges + size_t(y) * rowValues;
        for (int x = 0; x < width; ++x) {
            const int left = std::max(x - 1, 0), right = std::min(x + 1, width - 1);
            // The weights 1, 3, 1 add up to 5, so a straight vertical edge with a step of 0.2
            // already gives a gradient of 1.
            const float gx = (mean(above, left) + 3.0f * mean(row, left) + mean(below, left)) -
                             (mean(above, right) + 3.0f * mean(row, right) + mean(below, right));
            const float gy = (mean(above, left) + 3.0f * mean(above, x) + mean(above, right)) -
                             (mean(below, left) + 3.0f * mean(below, x) + mean(below, right));
            // Threshold 0.5 and gradient 0.75 give 0.25 / 0.5 = 0.5; a gradient of 1 or more gives
            // full strength, one below the threshold gives black.
            const float strength = MP_Clamp01((std::sqrt(gx * gx + gy * gy) - threshold) / spread);
            // The strength is at most 1, so the product fits 16 bits without a clamp.
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = uint16_t(int(float(row[3 * x + c]) * strength));
        }
    }
}

} // namespace

int32_t MP_calcPixelLightPaint(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer edgeBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer lightBuffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!edgeBuffer || !lightBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *edges = edgeBuffer.as<uint16_t>();
    uint16_t *light = lightBuffer.as<uint16_t>();

    // A record without a usable preview scale counts as full size.
    const float recordScale = params->previewscalingfactor;
    const float previewScale = std::isfinite(recordScale) ? std::clamp(recordScale, 0.0f, 1.0f) : 1.0f;
    // A smaller preview gets more gain: slider 1 gives 4.2 at full size and 5.1 at half size.
    const float gain = (1.0f - 0.3f * previewScale) * 6.0f * lightPaintSlider(params, kLightPaintIntensityRow);
    const float threshold = 0.95f * lightPaintSlider(params, kLightPaintContrastRow);
    const float grey = (1.0f - lightPaintSlider(params, kLightPaintSaturationRow)) * 2.0f - 1.0f;
    // Gives 1 to 10 sums, so the unscaled weights below run from 0.3 down to 0.21 at the lowest
    // and stay positive.
    const int sums = int(9.0f * lightPaintSlider(params, kLightPaintSmoothRow) + 1.0f);
    const float sourceShare = lightPaintSlider(params, kLightPaintBlendRow);
    const float weightScale = std::pow(previewScale, 0.85f);
    // The blur shrinks with the preview, so that the halo keeps its proportion to the picture.
    const int blurSize = int(previewScale * 30.0f);

    // The frame's target is light, not the caller's destination, which must stay untouched until
    // the end.
    MP_OperatorFrame frame(width, height, source, light, params, kLightPaintLayerRow, kLightPaintGeometryRow);

    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        lightPaintEdgeRows(source, edges, width, height, threshold, firstRow, endRow);
    });
    MP_ReportOperatorProgress(0.25f);

    // The light starts at 0: the first sum writes it without reading it.
    for (int j = 0; j < sums; ++j) {
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
        const float weight = weightScale * (0.3f - 0.01f * float(j));
        const size_t rowValues = size_t(width) * 3;
        const bool first = j == 0;
        MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
            // Held to 65535 before the cast, which would otherwise wrap to a small value: 60000 +
            // 20000 x 0.3 = 66000 is stored as 65535.
            for (size_t i = size_t(firstRow) * rowValues, end = size_t(endRow) * rowValues; i < end; ++i)
                light[i] = uint16_t(std::min(int(float(edges[i]) * weight + (first ? 0.0f : float(light[i]))), 65535));
        });
        // No blur follows the last sum, since edges is not read again.
        if (j < sums - 1) {
            const int blurred = MP_MT_BlurRGB16BufferKernelSize(blurSize, 2, width, height, edges, edges, 6, 6);
            if (blurred != MP_SUCCESS)
                return blurred;
        }
        MP_ReportOperatorProgress(0.25f + 0.5f * float(j + 1) / float(sums));
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // Always the mixing worker: the light colour itself depends on the geometry opacity.
    const bool geometry = params->geometry_needed != 0;
    // The lambda may read light only at its own pixel, because the run overwrites that buffer as
    // it goes.
    MP_RunEffectMixed(
        frame, source, light,
        [&](int x, int y, const uint16_t *px) {
            const float opacity =
                geometry ? MP_calcGeometryMethodOpacity(x, y, width, height, kLightPaintGeometryRow, params) : 1.0f;
            const MP_Color s = MP_ColorFromRGB16(px);
            const uint16_t *lit = light + (size_t(y) * size_t(width) + size_t(x)) * 3;
            const MP_Color a = MP_ColorFromRGB16(lit);
            // Grey 0 keeps the light colour, 1 replaces it by its mean, and -1 doubles its
            // distance from the mean: 0.6, 0.3, 0.3 with mean 0.4 becomes about 0.8, 0.2, 0.2.
            const float greyTerm = (a.r + a.g + a.b) * 0.3333f * grey;
            const auto channel = [&](float sc, float ac) {
                // Gain and source share can lift the sum above 1, hence the min; at opacity 0 the
                // source colour comes back unchanged.
                return std::min(1.0f, (1.0f - opacity) * sc +
                                          opacity * (((1.0f - grey) * ac + greyTerm) * gain + sc * sourceShare));
            };
            return MP_Color{channel(s.r, a.r), channel(s.g, a.g), channel(s.b, a.b)};
        },
        0);
    MP_ReportOperatorDone();
    // By now light holds the mixed picture, no longer the raw sums.
    return MP_CopyBuiltResult(destination, light, pixels);
}
