/*
 * Smooths the three colour channels with one shared set of weights, then blends each channel with
 * its own amount. The weights combine a spatial part from the neighbourhood walk with a range part
 * looked up by luminance difference, so the luminance plane and both tables must be filled before
 * a pixel is walked. Pixels go either through the frame's mixing path, one walk each, or through
 * direct rows that gather the sums of inner columns together. Both paths end in the same blend and
 * write to a work buffer, which is copied to the destination last.
 */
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
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr int kChannelSmoothRadiusRow = 0, kChannelSmoothFirstAmountRow = 1, kChannelSmoothLayerRow = 4,
              kChannelSmoothGeometryRow = 5;
constexpr int kChannelSmoothMaxReach = 500;

} // namespace

int32_t MP_calcPixelChannelSmooth(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // Held to at least 1, so an empty picture still asks for a non-empty buffer and reaches the
    // early success return below.
    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    // Entry d of the range weights (d = neighbour - centre, -65535..65535) at 65536 + d.
    const MP_WorkBuffer rangeTable = MP_GetWorkBuffer<float>(2 * size_t(65536));
    if (!luminance || !result || !rangeTable)
        return MP_OUTOFMEMORY;

    // The frame writes into the work buffer because walks of later pixels still read unsmoothed
    // neighbours from the source.
    MP_OperatorFrame frame(width, height, source, result.as<uint16_t>(), params, kChannelSmoothLayerRow,
                           kChannelSmoothGeometryRow);

    const auto [reach, step] =
        MP_StepReach(MP_SliderReach(params, kChannelSmoothRadiusRow, 500.0f, float(kChannelSmoothMaxReach)), params);
    const float amount[3] = {MP_Clamp01(params->p[kChannelSmoothFirstAmountRow][0]),
                             MP_Clamp01(params->p[kChannelSmoothFirstAmountRow + 1][0]),
                             MP_Clamp01(params->p[kChannelSmoothFirstAmountRow + 2][0])};
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_SpatialWeights spatial;
    if (!MP_PrepareNeighbourhood(width, height, source, luminance.as<uint16_t>(), params, reach, spatial))
        return MP_OUTOFMEMORY;

    // Points at the middle of the table, so a signed difference indexes it directly: -65535 lands
    // on entry 1 and 65535 on entry 131071, the last.
    float *rangeWeight = rangeTable.as<float>() + 65536;
    // Each slice writes its own i and the mirrored -i, so slices never touch the same entry. The
    // weight is 20 at difference 0 and falls to about 0.95 at 65535.
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int i = first; i < end; ++i)
            rangeWeight[i] = rangeWeight[-i] = 1.0f / (float(i) * MP_INV_65535 + 0.05f);
    });

    const uint16_t *plane = luminance.as<uint16_t>();
    const MP_SuperquadricWalk around = MP_WalkWithWeights(spatial, plane, width, height, reach, step, params);
    // The pixel's smoothed colour on the 16-bit scale from its walk's sums. A walk can miss
    // every sample (a loop step wider than a thin picture): the pixel then keeps its value.
    const auto fromSums = [&](size_t at, float sum, float r, float g, float b, float(&out)[3]) {
        const uint16_t *centre = source + 3 * at;
        const float c0[3] = {float(centre[0]), float(centre[1]), float(centre[2])};
        // Written as a negated comparison so that a NaN sum also keeps the pixel, and the division
        // below never sees zero.
        if (!(sum > 0.0f)) {
            std::copy(c0, c0 + 3, out);
            return;
        }
        const float mean[3] = {r / sum, g / sum, b / sum};
        // With a channel value of 1000, a mean of 2000 and an amount of 0.25 this gives 1250;
        // amount 0 leaves the channel as it was.
        for (int c = 0; c < 3; ++c)
            out[c] = c0[c] * (1.0f - amount[c]) + mean[c] * amount[c];
    };
    const auto smoothed = [&](int x, int y, float(&out)[3]) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const int l0 = plane[at];
        float sum = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
        auto visit = [&](size_t pixel, int neighbour, float spatialWeight) {
            // The luminance difference alone sets the range weight, so all three channels share
            // one divisor.
            const float w = spatialWeight * rangeWeight[neighbour - l0];
            const uint16_t *px = source + 3 * pixel;
            sum += w;
            r += w * float(px[0]);
            g += w * float(px[1]);
            b += w * float(px[2]);
        };
        around.walk(x, y, visit);
        fromSums(at, sum, r, g, b, out);
    };

    if (frame.mixNeeded()) {
        frame.runSampleUnits(smoothed, 1);
        return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
    }
    // The direct rows take the walks' sums of a row's inner pixels together where the
    // processor can; the same sums, so the same values as pixel by pixel.
    uint16_t *built = result.as<uint16_t>();
    // Shared by the row tasks, hence atomic; a task that gets no memory leaves its rows unbuilt,
    // and the check after the run then discards the whole result.
    std::atomic<bool> failed{false};
    frame.runRows(
        [&](int firstRow, int endRow) {
            std::vector<float> sums;
            try {
                // Four floats per column: weight sum, then red, green and blue sums.
                sums.resize(4 * size_t(width));
            } catch (const std::bad_alloc &) {
                failed.store(true);
                return;
            }
            for (int y = firstRow; y < endRow; ++y) {
                const auto store = [&](int x, const float(&out)[3]) {
                    uint16_t *px = built + (size_t(y) * size_t(width) + size_t(x)) * 3;
                    for (int c = 0; c < 3; ++c)
                        px[c] = uint16_t(std::clamp(int(out[c]), 0, 65535));
                };
                float out[3];
                int x = 0;
                // Columns nearer the left side than the walk's reach go one by one, since their
                // walk may be cut or wrapped; the width bound covers pictures narrower than the
                // reach.
                for (; x < std::min(around.columnReach, width); ++x) {
                    smoothed(x, y, out);
                    store(x, out);
                }
                const int first = x;
                // Returns the first column it did not handle; sums are stored by absolute column,
                // so the loop below starts at the old x.
                x = MP_WalkColourSumsInterior(around, source, rangeWeight, y, x, sums.data());
                for (int i = first; i < x; ++i) {
                    const float *at = sums.data() + 4 * size_t(i);
                    fromSums(size_t(y) * size_t(width) + size_t(i), at[0], at[1], at[2], at[3], out);
                    store(i, out);
                }
                // Takes whatever is left, the right edge or the whole remainder if no inner
                // columns were gathered.
                for (; x < width; ++x) {
                    smoothed(x, y, out);
                    store(x, out);
                }
            }
        },
        1);
    // An abort takes precedence over the memory error, and neither path here writes to the
    // destination.
    if (failed.load())
        return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_OUTOFMEMORY;
    return MP_CopyBuiltResult(destination, result.as<uint16_t>(), pixels);
}
