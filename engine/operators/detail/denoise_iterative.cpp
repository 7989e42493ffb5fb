/*
 * Removes noise in two stages: one variance noise reduction into a work buffer, then repeated
 * rounds that scale each pixel by a gain taken from the luminance of its 3 x 3 block. A round
 * measures the luminance of the current picture, writes the scaled pixels to the second buffer and
 * swaps the two, so it builds on the round before. A curve table built once sets how far a pixel
 * takes part, by its luminance. The destination goes only to the frame, whose final mix runs after
 * the rounds; the stages before it write to work buffers.
 */
#include "operators/detail/denoise_iterative.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/colour_pixels.h"
#include "operators/detail/bilateral_variance.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace
{

constexpr int kIterativeIterationsRow = 1, kIterativeSharpnessRow = 2, kIterativeMaskRow = 3, kIterativeLayerRow = 4,
              kIterativeGeometryRow = 5;
// The rows of the variance noise reduction that this operator sets.
constexpr int kIterativeVarianceSharpnessRow = 1, kIterativeVarianceMaskRow = 2, kIterativeVarianceLayerRow = 3,
              kIterativeVarianceGeometryRow = 4;

// One round's gain of pixel (x, y) before the masking curve: 1 where the nine plane values
// are all equal or the centre is black.
struct IterativeRound {
    const uint16_t *luminance;
    int width, height;
    // Lies between 1.39 (k = 0.99) and 11 (k = 0), so a weak round takes a much smaller difference
    // for an edge than a strong one.
    float rangeGain; // (1 - k^4) x 10 + 1
    float k2;        // k^0.25
    bool panorama;

    float gain(int x, int y) const
    {
        const uint16_t *row = luminance + size_t(y) * size_t(width);
        const uint16_t *above = luminance + size_t(MP_RowAbove(y)) * size_t(width);
        const uint16_t *below = luminance + size_t(MP_RowBelow(y, height)) * size_t(width);
        const int left = MP_ColumnLeft(x, width, panorama);
        const int right = MP_ColumnRight(x, width, panorama);
        const int l0 = row[x];
        // Over a black centre the ratio below would divide by 0.001 alone: a block sum of 900
        // would give a gain near 100000.
        if (l0 == 0)
            return 1.0f;
        const int values[9] = {above[left], above[x],    above[right], row[left],   l0,
                               row[right],  below[left], below[x],     below[right]};
        int lowest = l0, highest = l0, sum = 0;
        for (int v : values) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            sum += v;
        }
        // A flat block must get exactly 1. The formula would fall just short of it: nine values of
        // 100 give 99.9999 / 100.001, and the loss would add up over the rounds.
        if (lowest == highest)
            return 1.0f;
        // The cap keeps 1 - spread from going negative. At spread 1 the gain below comes to 1, so
        // a block with an edge stays as it is.
        const float spread = std::min(1.0f, float(highest - lowest) * MP_INV_65535 * rangeGain);
        // The block's mean over its centre. Centre 1000 among eight values of 1090 has the sum
        // 9720 and the ratio 1.08; with k = 0.99 the spread is about 0.002 and the gain about
        // 1.08, which lifts the centre almost to the mean.
        const float ratio = float(sum) * 0.111111f / (float(l0) + 0.001f);
        return 1.0f - k2 + k2 * (ratio * (1.0f - spread) + spread);
    }
};

} // namespace

int32_t MP_calcPixelDeNoiseIterative(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    // A preset may hold any value: the round count stays within 1..10.
    const int rounds = std::max(1, int(MP_Clamp01(params->p[kIterativeIterationsRow][0]) * 9.0f + 1.0f));
    const float sharpness = MP_Clamp01(params->p[kIterativeSharpnessRow][0]);
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer first = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer second = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    const MP_WorkBuffer plane = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer curveTable = MP_GetWorkBuffer<float>(MP_CURVE_TABLE_SIZE);
    // The nothrow form turns a failed allocation into a null pointer, which the check below
    // catches with the others. Row 0 of the copy is left alone, so the variance run gets this
    // operator's radius.
    const std::unique_ptr<MP_Params> variance(new (std::nothrow) MP_Params(*params));
    if (!first || !second || !plane || !curveTable || !variance)
        return MP_OUTOFMEMORY;

    // The variance run: this operator's radius, sharpness and curve, no layer effect, full
    // opacity, no geometry.
    variance->p[kIterativeVarianceSharpnessRow][0] = sharpness;
    std::memcpy(variance->p[kIterativeVarianceMaskRow], params->p[kIterativeMaskRow],
                sizeof(params->p[kIterativeMaskRow]));
    variance->p[kIterativeVarianceLayerRow][0] = 0.0f;
    variance->p[kIterativeVarianceLayerRow][1] = 100.0f;
    std::fill(std::begin(variance->p[kIterativeVarianceGeometryRow]),
              std::end(variance->p[kIterativeVarianceGeometryRow]), 0.0f);
    uint16_t *current = first.as<uint16_t>();
    uint16_t *next = second.as<uint16_t>();
    {
        // The braces end this object before the one for the second half is made.
        const MP_SubProgress firstHalf(0, 2);
        const int denoised = MP_calcPixelDeNoiseVariance(width, height, source, current, sourceBytesPerPixel,
                                                         destinationBytesPerPixel, variance.get());
        // The rounds would read a picture the variance run never wrote.
        if (denoised != MP_SUCCESS)
            return denoised;
    }

    // After the variance run, which prepared the geometry of its own empty row.
    MP_OperatorFrame frame(width, height, source, destination, params, kIterativeLayerRow, kIterativeGeometryRow);
    float *curve = curveTable.as<float>();
    const float *mask = params->p[kIterativeMaskRow];
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int firstEntry, int endEntry) {
        // The row holds six curve points as pairs; the spline takes the six even entries first,
        // then the six odd ones.
        MP_cubicSplineToLUT(firstEntry, endEntry, curve, mask[0], mask[2], mask[4], mask[6], mask[8], mask[10], mask[1],
                            mask[3], mask[5], mask[7], mask[9], mask[11]);
    });

    const bool panorama = MP_UI_GetPanoramaMode() != 0;
    uint16_t *luminance = plane.as<uint16_t>();
    const size_t rowLength = size_t(width);
    {
        const MP_SubProgress secondHalf(1, 2);
        for (int round = 0; round < rounds; ++round) {
            if (MP_UI_GetAbort() != 0)
                break;
            // Has to come before the pass: the gains read their neighbours from this plane, not
            // from the picture being written.
            MP_FillLuminancePlane(width, height, current, luminance, params, MP_BandsPerThread * MP_UI_GetThreadCount());

            // Falls evenly but stays above 0 for a sharpness above 0: three rounds at sharpness 1
            // use 0.99, 0.66 and 0.33. At sharpness 0 the mix k2 is 0 and every gain is 1.
            const float k = 0.99f * sharpness * (1.0f - float(round) / float(rounds));
            const IterativeRound around{luminance,          width,   height, (1.0f - std::pow(k, 4.0f)) * 10.0f + 1.0f,
                                        std::pow(k, 0.25f), panorama};
            const uint16_t *in = current;
            uint16_t *out = next;
            MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        const size_t p = size_t(y) * rowLength + size_t(x);
                        const float q = curve[luminance[p]];
                        // One gain serves all three channels, so the correction changes brightness
                        // rather than the balance between them. Where the curve is 0 the gain is
                        // 1.
                        const float gain = q * around.gain(x, y) + (1.0f - q);
                        for (int c = 0; c < 3; ++c)
                            out[3 * p + size_t(c)] = MP_SampleFromFloat(float(in[3 * p + size_t(c)]) * gain);
                    }
            });
            // Only after the whole pass, so that current names the finished picture for the next
            // round or for the final mix.
            std::swap(current, next);
            MP_ReportOperatorProgress(float(round + 1) / float(rounds));
        }
    }

    // Always through the mix, which also gives the 1/65535 scaling of every sample.
    const uint16_t *denoised = current;
    frame.runMixed(
        [=](int x, int y, const uint16_t *) {
            return MP_ColorFromRGB16(denoised + 3 * (size_t(y) * rowLength + size_t(x)));
        },
        0);
    // The flag is read afresh, so an abort during the final mix counts as well as one that ended
    // the rounds early.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
