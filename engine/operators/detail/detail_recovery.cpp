/*
 * Pulls each pixel's channels towards the luminance of a reference image, by a share that grows
 * with the local deviation found in the working image. The entry first builds what every pixel
 * needs (luminance plane, spatial weights, mask table) and hands it to a RecoverRun that is only
 * read from then on. Its restore() is then called for the pixels of each row, either through the
 * operator frame's mixing or with a direct store. Results collect in a scratch image and reach the
 * working image in the last step.
 */
#include "operators/detail/detail_recovery.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int kRecoverRadiusRow = 0;
constexpr int kRecoverIntensityRow = 1;
constexpr int kRecoverMaskRow = 2;
constexpr int kRecoverLayerRow = 3;
constexpr int kRecoverGeometryRow = 4;
// The neighbourhood is sampled on a fixed grid whatever the engine's quality settings.
constexpr int kRecoverStep = 4;

// What every pixel of one run reads; owned by the entry's stack frame.
struct RecoverRun {
    MP_SuperquadricWalk walk;
    const float *mask; // 65536 entries over the working luminance
    const uint16_t *reference;
    float lumr, lumg, lumb;
    float intensity;

    // The restored colour of working pixel (x, y) with colour c (0..1 units).
    MP_Color restore(int x, int y, const MP_Color &c) const
    {
        const float lw = lumr * c.r + lumg * c.g + lumb * c.b;
        const int o = int(lw * 65535.0f);
        float weightSum = 0.0f, deviationSum = 0.0f;
        auto visit = [&](size_t, int luminance, float weight) {
            weightSum += weight;
            deviationSum += weight * float(std::abs(o - luminance));
        };
        walk.walk(x, y, visit);
        // A walk that finds no neighbour (reach 1 on the top row) sees no detail.
        const float deviation = weightSum > 0.0f ? deviationSum / weightSum : 0.0f;
        // A mean deviation of 8192 gives a share of 0.5, which an intensity of 0.6 cuts to m =
        // 0.3. From about 16384 on the share stays at 1.
        const float m = std::clamp(deviation / 65535.0f * 4.0f, 0.0f, 1.0f) * intensity;

        const uint16_t *ref = reference + (size_t(y) * size_t(walk.width) + size_t(x)) * 3;
        const float lr = lumr * (float(ref[0]) * MP_INV_65535) + lumg * (float(ref[1]) * MP_INV_65535) +
                         lumb * (float(ref[2]) * MP_INV_65535);
        // Above 1 where the reference is the brighter. For a black pixel the other branch only
        // avoids the division by zero: its channels are 0 and stay 0 below.
        const float q = lw > 0.0f ? lr / lw : lr;
        // Luminance weights that add up to more than 1 can carry the index past the table.
        const float s = mask[std::clamp(o, 0, 65535)];
        const auto channel = [&](float v) {
            // Equals v + m v² (q - 1), so equal luminances (q = 1) change nothing; v = 0.5, m =
            // 0.4 and q = 1.5 give 0.55. As m v is at most 1, the sum cannot fall below 0 and only
            // the top needs a limit.
            const float restored = std::min(1.0f, (1.0f - m * v) * v + m * v * (v * q));
            return s * restored + (1.0f - s) * v;
        };
        return {channel(c.r), channel(c.g), channel(c.b)};
    }
};

} // namespace

int32_t MP_calcPixelDeNoiseRecover(int32_t width, int32_t height, uint16_t *reference, uint16_t *working, int32_t,
                                   int32_t, MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    int reach = MP_SliderReach(params, kRecoverRadiusRow, 50.0f, float(MP_MAX_KERNEL_HEIGHT));
    // Cut to a multiple of the step but kept at 1 or more: 50 becomes 48, 3 becomes 1.
    reach = std::max(1, reach - reach % kRecoverStep);
    // A preset may hold any value; the restoration weight is a share.
    const float intensity = MP_Clamp01(params->p[kRecoverIntensityRow][0]);
    const size_t pixels = size_t(width) * size_t(height);

    // Six bytes per pixel: three 16-bit channels, whatever pixel sizes the caller passes.
    auto *scratch = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 6));
    std::unique_ptr<uint16_t, MP_FreeDeleter> plane(static_cast<uint16_t *>(std::malloc(pixels * 2)));
    MP_WorkBuffer mask = MP_GetWorkBuffer<float>(MP_TONE_TABLE_SIZE);
    MP_SpatialWeights spatial;
    if (!scratch || !plane || !mask || !MP_FillSpatialWeights(reach, params->lx_max, spatial))
        return MP_OUTOFMEMORY;

    MP_OperatorFrame frame(width, height, working, scratch, params, kRecoverLayerRow, kRecoverGeometryRow);
    // Taken from the working image, not the reference: the deviation measures the detail that is
    // still there.
    MP_FillLuminancePlane(width, height, working, plane.get(), params, MP_UI_GetThreadCount());
    float *maskTable = mask.as<float>();
    const float *row = params->p[kRecoverMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        // The row stores its curve points as pairs; the spline wants the six even entries first,
        // then the six odd ones.
        MP_cubicSplineToLUT(first, end, maskTable, row[0], row[2], row[4], row[6], row[8], row[10], row[1], row[3],
                            row[5], row[7], row[9], row[11]);
    });

    const RecoverRun run{MP_WalkWithWeights(spatial, plane.get(), width, height, reach, kRecoverStep, params),
                         maskTable,
                         reference,
                         params->lumr,
                         params->lumg,
                         params->lumb,
                         intensity};
    if (frame.mixNeeded()) {
        frame.runMixed([&](int x, int y, const uint16_t *px) { return run.restore(x, y, MP_ColorFromRGB16(px)); }, 1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                        const MP_Color e = run.restore(x, y, MP_ColorFromRGB16(working + at));
                        scratch[at] = MP_StoreUnit(e.r);
                        scratch[at + 1] = MP_StoreUnit(e.g);
                        scratch[at + 2] = MP_StoreUnit(e.b);
                    }
            },
            1);
    }
    // Up to here only the scratch image has been written, in both branches.
    return MP_CopyBuiltResult(working, scratch, pixels);
}
