#include "operators/detail/channel_smooth.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kChannelSmoothRadiusRow = 0, kChannelSmoothFirstAmountRow = 1, kChannelSmoothLayerRow = 4,
              kChannelSmoothGeometryRow = 5;
constexpr int kChannelSmoothMaxReach = 500;

// A slider's fraction held to 0..1 (NaN to 0): a preset may hold anything.
float channelSmoothFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

} // namespace

int32_t MP_calcPixelChannelSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // Entry d of the range weights (d = neighbour - centre, -65535..65535) at 65536 + d.
    const MP_WorkBuffer rangeTable = MP_GetWorkBuffer<float>(2 * size_t(65536));
    if (!luminance || !result || !rangeTable)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, result.as<uint16_t>(), params, kChannelSmoothLayerRow,
                           kChannelSmoothGeometryRow);

    const auto [reach, step] =
        MP_StepReach(MP_SliderReach(params, kChannelSmoothRadiusRow, 500.0f, float(kChannelSmoothMaxReach)), params);
    const float amount[3] = {channelSmoothFraction(params->p[kChannelSmoothFirstAmountRow][0]),
                             channelSmoothFraction(params->p[kChannelSmoothFirstAmountRow + 1][0]),
                             channelSmoothFraction(params->p[kChannelSmoothFirstAmountRow + 2][0])};
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_SpatialWeights spatial;
    if (!MP_PrepareNeighbourhood(width, height, source, luminance.as<uint16_t>(), params, reach, spatial))
        return MP_OUTOFMEMORY;

    float *rangeWeight = rangeTable.as<float>() + 65536;
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            rangeWeight[i] = rangeWeight[-i] = 1.0f / (float(i) * MP_INV_65535 + 0.05f);
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    const MP_SuperquadricWalk around = MP_WalkWithWeights(spatial, plane, width, height, reach, step, params);
    // The pixel's smoothed colour on the 16-bit scale. A walk can miss every sample (a
    // loop step wider than a thin picture): the pixel then keeps its value.
    const auto smoothed = [&](int x, int y, float(&out)[3]) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const uint16_t *centre = source + 3 * at;
        const int l0 = plane[at];
        float sum = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const float w = spatialWeight * rangeWeight[neighbour - l0];
            const uint16_t *px = source + 3 * pixel;
            sum += w;
            r += w * float(px[0]);
            g += w * float(px[1]);
            b += w * float(px[2]);
        };
        around.walk(x, y, visit);
        const float c0[3] = {float(centre[0]), float(centre[1]), float(centre[2])};
        if (!(sum > 0.0f)) {
            std::copy(c0, c0 + 3, out);
            return;
        }
        const float mean[3] = {r / sum, g / sum, b / sum};
        for (int c = 0; c < 3; ++c)
            out[c] = c0[c] * (1.0f - amount[c]) + mean[c] * amount[c];
    };

    frame.runSampleUnits(smoothed, 1);
    return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
}
