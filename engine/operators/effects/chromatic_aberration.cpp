#include "operators/effects/chromatic_aberration.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kAberrationRadiusRow = 0, kAberrationPowerRow = 1, kAberrationLayerRow = 2, kAberrationGeometryRow = 3;
constexpr float kAberrationFullReach = 30.0f;
// The weight table ends at 500 pixels; a preset or scale factor beyond it is cut there.
constexpr float kAberrationMaxReach = 500.0f;

// The share s of the luminance in the pixel's new colour: the weighted mean absolute
// channel difference (S / W on the 16-bit scale, three channels summed) past a dead zone
// of 0.02, times the power, held to 0..1. Without weight (not possible while the centre
// is visited, but a walk must not divide by zero) the pixel keeps its colour.
inline float aberrationShare(float differenceSum, float weightSum, float power)
{
    if (!(weightSum > 0.0f))
        return 0.0f;
    return MP_Clamp01((differenceSum * (0.3333f / 65535.0f) / weightSum - 0.02f) * power);
}

} // namespace

int32_t MP_calcPixelChromaticAberration(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                        int32_t, MP_Params *params)
{
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer differenceTable = MP_GetWorkBuffer<float>(size_t(MP_TONE_TABLE_SIZE));
    if (!luminance || !result || !differenceTable)
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, source, result.as<uint16_t>(), params, kAberrationLayerRow,
                           kAberrationGeometryRow);
    const int reach =
        std::max(1, MP_SliderReach(params, kAberrationRadiusRow, kAberrationFullReach, kAberrationMaxReach));
    const float power = MP_Clamp01(params->p[kAberrationPowerRow][0]) * 20.0f;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    // exp(-d^2 / r^2): half the usual reach's scale, so the weight is e^-1 at distance r.
    MP_SpatialWeights spatial;
    if (!MP_FillSpatialWeights(reach, params->lx_max, 65535.0f / (float(reach) * float(reach)), spatial))
        return MP_OUTOFMEMORY;
    uint16_t *plane = luminance.as<uint16_t>();
    MP_FillLuminancePlane(width, height, source, plane, params, MP_BandsPerThread * MP_UI_GetThreadCount());
    float *differenceWeight = differenceTable.as<float>();
    MP_RunTableSlices(MP_ToneTableSlices(), [=](int first, int end) {
        for (int d = first; d < end; ++d)
            differenceWeight[d] = 1.0f / (float(d) * MP_INV_65535 + 0.05f);
    });

    const MP_SuperquadricWalk around = MP_WalkWithWeights(spatial, plane, width, height, reach, 1, params);
    const MP_Table16<float> &weightOf = MP_AsTable16(differenceWeight);
    // s of pixel (x, y) with centre luminance l0 and centre colour px.
    const auto shareAt = [&](int x, int y, int l0, const uint16_t *px) {
        const int r0 = px[0], g0 = px[1], b0 = px[2];
        float differenceSum = 0.0f, weightSum = 0.0f;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            const float w = spatialWeight * weightOf[std::abs(neighbour - l0)];
            const uint16_t *n = source + 3 * pixel;
            const int difference = std::abs(r0 - int(n[0])) + std::abs(g0 - int(n[1])) + std::abs(b0 - int(n[2]));
            differenceSum += w * float(difference);
            weightSum += w;
        };
        around.walk(x, y, visit);
        return aberrationShare(differenceSum, weightSum, power);
    };

    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const int l0 = plane[size_t(y) * size_t(width) + size_t(x)];
                const float s = shareAt(x, y, l0, px);
                const float lum = float(l0) * MP_INV_65535 * s;
                return MP_Color{float(px[0]) * MP_INV_65535 * (1.0f - s) + lum,
                                float(px[1]) * MP_INV_65535 * (1.0f - s) + lum,
                                float(px[2]) * MP_INV_65535 * (1.0f - s) + lum};
            },
            1);
    } else {
        uint16_t *built = result.as<uint16_t>();
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        const size_t at = size_t(y) * size_t(width) + size_t(x);
                        const uint16_t *px = source + 3 * at;
                        const int l0 = plane[at];
                        const float s = shareAt(x, y, l0, px);
                        const float lum = float(l0) * s;
                        // A mean of two 16-bit values: no clamp needed.
                        for (int c = 0; c < 3; ++c)
                            built[3 * at + c] = uint16_t(int(float(px[c]) * (1.0f - s) + lum));
                    }
            },
            1);
    }
    return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
}
