#include "operators/detail/bilateral_variance.h"

#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kVarRadiusRow = 0, kVarSharpnessRow = 1, kVarMaskRow = 2, kVarLayerRow = 3, kVarGeometryRow = 4;
// The spatial weight table reaches 500 columns to each side (see the edge enhancers).
constexpr int kVarMaxReach = 500;

// A slider's fraction held to 0..1 (NaN to 0).
float varianceFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

int32_t runBilateralVariance(bool imageSmooth, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             MP_Params *params)
{
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    std::vector<float> tables;
    try {
        tables.resize(2 * 2 * size_t(65536) + MP_TONE_TABLE_SIZE);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!luminance || !result)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, result.as<uint16_t>(), params, kVarLayerRow, kVarGeometryRow);

    const int sliderReach = imageSmooth ? MP_SliderReach(params, kVarRadiusRow, 500.0f, float(kVarMaxReach))
                                        : MP_SliderReach(params, kVarRadiusRow, 50.0f, 50.0f);
    // The variance filter walks every pixel of its small neighbourhood.
    const auto [reach, step] =
        imageSmooth ? MP_StepReach(sliderReach, params) : MP_SteppedReach{std::max(sliderReach, 1), 1};
    const float sharpness = varianceFraction(params->p[kVarSharpnessRow][0]) * 0.999f + 0.001f;
    const float exponent = imageSmooth ? 2.0f * sharpness : sharpness;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_SpatialWeights spatial;
    if (!MP_PrepareNeighbourhood(width, height, source, luminance.as<uint16_t>(), params, reach, spatial))
        return MP_OUTOFMEMORY;
    const int threads = MP_UI_GetThreadCount();

    // Entry d of the range tables (d = neighbour - centre, -65535..65535) at 65536 + d.
    float *rangeWeight = tables.data() + 65536;
    float *rangePower = rangeWeight + 2 * 65536;
    float *curve = tables.data() + 4 * size_t(65536);
    const float *maskRow = params->p[kVarMaskRow];
    MP_RunTableSlices(threads, [=](int first, int end) {
        MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8], maskRow[10],
                            maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_INV_65535;
            rangePower[i] = rangePower[-i] = std::pow(x, exponent);
            rangeWeight[i] = rangeWeight[-i] = 1.0f / (x + 0.05f);
        }
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    const MP_SuperquadricWalk around = MP_WalkWithWeights(spatial, plane, width, height, reach, step, params);
    // The pixel's colour after the walk and the masking curve, on the 16-bit scale; the
    // source colour where the walk visits nothing.
    const auto filtered = [&](int x, int y, float(&out)[3]) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const uint16_t *centre = source + 3 * at;
        const int l0 = plane[at];
        float sum = 0.0f, pull = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const int d = neighbour - l0;
            const float w = spatialWeight * rangeWeight[d];
            const uint16_t *px = source + 3 * pixel;
            sum += w;
            r += w * float(px[0]);
            g += w * float(px[1]);
            b += w * float(px[2]);
            pull += w * rangePower[d];
        };
        around.walk(x, y, visit);
        const float c0[3] = {float(centre[0]), float(centre[1]), float(centre[2])};
        if (!(sum > 0.0f)) {
            std::copy(c0, c0 + 3, out);
            return;
        }
        const float m = pull / sum;
        const float k = curve[l0];
        const float smooth[3] = {r / sum, g / sum, b / sum};
        for (int c = 0; c < 3; ++c) {
            const float e = smooth[c] * (1.0f - m) + c0[c] * m;
            out[c] = c0[c] * (1.0f - k) + e * k;
        }
    };

    frame.runSampleUnits(filtered, 1);
    return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
}

} // namespace

int32_t MP_calcPixelDeNoiseVariance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                    int32_t, MP_Params *params)
{
    return runBilateralVariance(false, width, height, source, destination, params);
}

int32_t MP_calcPixelImageSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    return runBilateralVariance(true, width, height, source, destination, params);
}
