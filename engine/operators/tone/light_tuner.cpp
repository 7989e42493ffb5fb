#include "operators/tone/light_tuner.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "operators/colour_pixels.h"
#include "operators/effects/light_response.h"
#include "operators/effects/sine_table.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

constexpr int kLightTunerRadiusRow = 0, kSharpnessRow = 1, kPositionRow = 2, kLightTunerLayerRow = 3,
              kLightTunerGeometryRow = 4;

// The kernel at offset k = -500..500 (index 500 + k): the signed derivative-of-Gaussian
// weight and its magnitude, filled for the run's radius only.
constexpr int kCentre = MP_MAX_KERNEL_HEIGHT;
struct TunerKernel {
    float weights[2 * kCentre + 1];
    float absWeights[2 * kCentre + 1];
};

void fillKernel(TunerKernel &kernel, int radius)
{
    const float rr = float(radius) * float(radius);
    for (int k = -radius; k <= radius; ++k) {
        const float w = MP_Sign(float(k)) * std::exp(-(float(k) * float(k) / rr)) / (3.1415927f * rr);
        kernel.weights[kCentre + k] = w;
        kernel.absWeights[kCentre + k] = std::fabs(w);
    }
}

// Luminance plane, one float per pixel: the 14-bit luminance (weights x 16384) x 1/65535.
void fillLuminancePlane(float *plane, const uint16_t *source, int width, int height, const MP_Params *params)
{
    const int64_t wr = int64_t(params->lumr * 16384.0f), wg = int64_t(params->lumg * 16384.0f),
                  wb = int64_t(params->lumb * 16384.0f);
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i) {
            const uint16_t *px = source + 3 * i;
            plane[i] = float((wr * px[0] + wg * px[1] + wb * px[2]) >> 14) * MP_INV_65535;
        }
    });
}

struct Relief {
    const TunerKernel *kernel;
    const float *plane;
    const int16_t *lx;
    int width, height, radius;
    float vx, vy, vz, lightLength;
    bool panorama;

    // |cos| between the surface normal at (x, y) and the light vector.
    float cosine(int x, int y) const
    {
        const float l0 = plane[size_t(y) * size_t(width) + size_t(x)];
        const float *weights = kernel->weights;
        const float *absWeights = kernel->absWeights;
        float sx = 0.0f, nx = 0.0f, sy = 0.0f, ny = 0.0f;
        const int lastRow = std::min(radius, height - 1 - y);
        for (int ky = std::max(-radius, -y); ky <= lastRow; ++ky) {
            // The weights exist up to the radius only; odd half-widths may pass it by one.
            const int n = std::min<int>(lx[kCentre + ky], radius);
            const float *row = plane + size_t(y + ky) * size_t(width);
            float rowSum = 0.0f;
            int samples = 0;
            const auto add = [&](int kx, int column) {
                const float d = l0 - row[column];
                sx += d * weights[kCentre + kx];
                nx += absWeights[kCentre + kx];
                rowSum += d;
            };
            if (panorama) {
                int column = ((x - n) % width + width) % width;
                for (int kx = -n; kx <= n; ++kx) {
                    add(kx, column);
                    if (++column == width)
                        column = 0;
                }
                samples = std::max(0, 2 * n + 1);
            } else {
                const int first = std::max(-n, -x), last = std::min(n, width - 1 - x);
                for (int kx = first; kx <= last; ++kx)
                    add(kx, x + kx);
                samples = std::max(0, last - first + 1);
            }
            sy += rowSum * weights[kCentre + ky];
            ny += float(samples) * absWeights[kCentre + ky];
        }
        const float dx = nx > 0.0f ? sx / nx : sx;
        const float dy = ny > 0.0f ? sy / ny : sy;
        return std::fabs((dx * vx + dy * vy + vz) / (std::sqrt(dx * dx + dy * dy + 1.0f) * lightLength));
    }
};

} // namespace

int32_t MP_calcPixelLightTuner(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    const float reach =
        params->p[kLightTunerRadiusRow][0] * 50.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    // At least one pixel; the kernel tables end at 500. The comparison also turns NaN into 1.
    const int radius = reach >= 1.0f ? int(std::min(reach, float(kCentre))) : 1;
    MP_LightResponseJob response;
    response.exponent = 2.0f * params->p[kSharpnessRow][0] + 0.001f;
    Relief relief{};
    relief.vx = (params->p[kPositionRow][0] - 0.5f) * 0.5f;
    relief.vy = (params->p[kPositionRow][1] - 0.5f) * 0.5f;
    relief.vz = 0.1f;
    relief.lightLength = std::sqrt(relief.vx * relief.vx + relief.vy * relief.vy + relief.vz * relief.vz);

    auto *plane =
        static_cast<float *>(MP_GetScratchBuffer(uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4));
    if (!plane)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kLightTunerLayerRow, kLightTunerGeometryRow);
    fillLuminancePlane(plane, source, width, height, params);
    // The run's own kernel, filled for its radius only.
    const auto kernel = std::make_unique<TunerKernel>();
    fillKernel(*kernel, radius);
    relief.kernel = kernel.get();
    {
        TaskFuncParams task{};
        task.job = &response;
        MP_MT_RunTableSlices(MP_LightResponseTableTask, &task, MP_UI_GetThreadCount());
    }

    relief.plane = plane;
    relief.lx = params->lx;
    relief.width = width;
    relief.height = height;
    relief.radius = radius;
    relief.panorama = MP_UI_GetPanoramaMode() != 0;
    const size_t rowPixels = size_t(width);
    const float *responseCurve = MP_CalcCurveLUT();
    MP_RunColourPixels(
        frame, source, destination,
        [&](const uint16_t *px, size_t pixel) {
            const int y = int(pixel / rowPixels), x = int(pixel % rowPixels);
            // |c| is at most 1 but for rounding.
            const float k = responseCurve[std::min(int(relief.cosine(x, y) * 65535.0f), MP_CURVE_LUT_SIZE - 1)];
            const MP_Color c = MP_ColorFromRGB16(px);
            return MP_Color{c.r * k, c.g * k, c.b * k};
        },
        1);
    return MP_SUCCESS;
}
