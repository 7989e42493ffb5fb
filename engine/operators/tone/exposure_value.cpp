#include "operators/tone/exposure_value.h"

#include "core/engine_buffers.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <cmath>

namespace
{

constexpr int kLayerRow = 2;
constexpr int kGeometryRow = 3;

// Range stretch of a darkened image: P = (x - lo) * weight / (hi - lo) + x * (1 - weight).
struct Stretch {
    float weight = 0.0f;
    float lo = 0.0f;
    float hi = 1.0f;
};

// The darkest and brightest pixel means of the float image, on the calling thread.
Stretch darkeningStretch(const float *image, size_t pixels, float v)
{
    Stretch stretch;
    stretch.weight = std::fabs(v) * 0.1f;
    float lo = 1e9f;
    float hi = 0.0f;
    for (size_t i = 0; i < pixels; ++i) {
        const float sum = image[3 * i] + image[3 * i + 1] + image[3 * i + 2];
        lo = sum < lo ? sum : lo;
        hi = sum > hi ? sum : hi;
    }
    lo /= 3.0f;
    if (lo < 0.0f)
        lo = 0.0f;
    hi /= 3.0f;
    if (hi > 1.0f)
        hi = 1.0f;
    // A flat image has no range to stretch to; keep the division finite.
    if (lo >= hi)
        hi = lo + 0.001f;
    stretch.lo = lo;
    stretch.hi = hi;
    return stretch;
}

} // namespace

int32_t MP_calcPixelExposureValue(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // Nothing to do for an empty image (the scratch buffer answers null for 0 bytes).
    if (width <= 0 || height <= 0)
        return 0;
    const float ev = (params->p[0][0] - 0.5f) * 2.0f;
    const float adj = (params->p[1][0] - 0.5f) * 2.0f;
    const size_t pixels = size_t(width) * size_t(height);
    auto *image = static_cast<float *>(MP_GetScratchBuffer(uint64_t(pixels) * 12));
    if (image == nullptr)
        return -1;

    const float v = (adj * 0.1f + ev) / 1.1f;
    {
        const float a = std::fabs(v);
        const float sign = MP_Sign(v);
        const float gain = v < 0.0f ? 1.0f / (a * 3.75f + 1.0f) : a * 5.5f + 1.0f;
        const float exponent = 1.0f / (sign * 0.5f * std::pow(a, 2.0f) + 1.0f);
        MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
            for (int i = first; i < end; ++i)
                MP_ToneTableA[i] = std::pow(float(i) * MP_CURVE_K * gain, exponent);
        });
    }

    MP_RunRowPasses(height, 8, [=](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width) * 3;
        const size_t end = size_t(endRow) * size_t(width) * 3;
        for (size_t i = first; i < end; ++i)
            image[i] = MP_ToneTableA[source[i]];
    });

    const Stretch stretch = v < 0.0f ? darkeningStretch(image, pixels, v) : Stretch{};

    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
    const float keep = 1.0f - stretch.weight;
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *) {
                const float *px = image + (size_t(y) * size_t(width) + size_t(x)) * 3;
                MP_Color p;
                float *out[3] = {&p.r, &p.g, &p.b};
                for (int c = 0; c < 3; ++c)
                    *out[c] = (px[c] - stretch.lo) * stretch.weight / (stretch.hi - stretch.lo) + px[c] * keep;
                return p;
            },
            0);
    } else {
        const float factor = stretch.weight / (stretch.hi - stretch.lo);
        frame.runRows(
            [&](int firstRow, int endRow) {
                const size_t first = size_t(firstRow) * size_t(width) * 3;
                const size_t end = size_t(endRow) * size_t(width) * 3;
                for (size_t i = first; i < end; ++i) {
                    const float p = (image[i] - stretch.lo) * factor + image[i] * keep;
                    destination[i] = uint16_t(int(MP_Clamp01(p) * 65535.0f));
                }
            },
            0);
    }
    return 0;
}
