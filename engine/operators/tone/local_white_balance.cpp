/*
 * Estimates the colour around each pixel from a weighted mean of its neighbours and scales the
 * three channels against it. The entry function prepares a luminance plane, the spatial kernel
 * weights and two lookup tables, all of which must be finished before Sampler::correct() runs. The
 * weights favour neighbours of similar luminance, so the mean hardly crosses strong edges. Results
 * gather in a scratch image and are copied out at the end, because each pixel still needs its
 * neighbours' unchanged source values.
 */
#include "operators/tone/local_white_balance.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kLocalWhiteBalanceLayerRow = 2;
constexpr int kLocalWhiteBalanceGeometryRow = 3;

// The first offset at or above -reach, in steps of `step` from -reach, that lands at or
// beyond coordinate 0 seen from `pos`.
inline int firstInside(int pos, int reach, int step)
{
    if (pos - reach >= 0)
        return -reach;
    // Rounds the missing distance up to whole steps: pos 3, reach 10 and step 4 give -10 + 8 = -2,
    // which is coordinate 1. The offset before it, -6, would still lie outside.
    return -reach + (reach - pos + step - 1) / step * step;
}

// Borrows all its pointers and changes nothing, so the row bands can share one object.
struct Sampler {
    const uint16_t *source;
    const uint16_t *luminance;
    const float *squares;     // (i x k)^2
    const float *rangeWeight; // entry 65536 + d: 1 / (|d| x k + 0.001)
    const MP_Params *params;
    int width, height, reach, step;
    float strength;
    bool panorama;
    const float *kernelWeights; // the run's kernel weight table

    // The corrected colour of pixel (x, y), unclamped, 0..1 units.
    MP_Color correct(int x, int y) const
    {
        const size_t centre = size_t(y) * size_t(width) + size_t(x);
        const uint16_t *px = source + 3 * centre;
        const int l0 = luminance[centre];
        // Shifts the table so that a neighbour's luminance indexes it directly: l0 = 1000 and a
        // neighbour of 400 read entry 64936, the weight for a difference of 600.
        const float *range = rangeWeight + 65536 - l0;
        float sumR = 0.0f, sumG = 0.0f, sumB = 0.0f, sumW = 0.0f;

        // In panorama mode a cut walk begins at picture row 0, otherwise at the first grid row
        // inside: y = 3, reach 10 and step 4 start at -3 and at -2. Rows do not wrap in either
        // mode.
        const int firstRow = panorama ? (y - reach < 0 ? -y : -reach) : firstInside(y, reach, step);
        const int lastRow = y + reach >= height - 1 ? height - 1 - y : reach;
        for (int ky = firstRow; ky <= lastRow; ky += step) {
            // Odd half-widths can pass the reach by one column, which the weight table does
            // not hold: such columns are skipped, keeping the grid that starts at -r.
            const int r = params->lx[MP_MAX_KERNEL_HEIGHT + ky];
            // With r = 11, reach 10 and step 2 the walk starts at -9: -11 is not in the table, and
            // -10 would leave the grid.
            const int lowest = r > reach ? -r + (r - reach + step - 1) / step * step : -r;
            const int highest = std::min(r, reach);
            const float *weights = MP_KernelWeightRowIn(kernelWeights, ky);
            const size_t rowStart = size_t(y + ky) * size_t(width);
            const auto add = [&](int kx, int column) {
                const size_t at = rowStart + size_t(column);
                const uint16_t *q = source + 3 * at;
                // Spatial weight times luminance weight. An equal luminance weighs 1 / 0.001 =
                // 1000, a difference of 0.1 only about 9.9.
                const float w = weights[kx] * range[luminance[at]];
                sumR += w * float(q[0]);
                sumG += w * float(q[1]);
                sumB += w * float(q[2]);
                sumW += w;
            };
            if (panorama) {
                for (int kx = lowest; kx <= highest; kx += step)
                    add(kx, ((x + kx) % width + width) % width);
            } else {
                // Inside the image the column needs no wrap, which keeps this loop free of
                // the modulo.
                const int lastColumn = std::min(x + r >= width - 1 ? width - 1 - x : r, highest);
                // Both candidates lie on the grid that starts at -r, so the larger one does too.
                for (int kx = std::max(firstInside(x, r, step), lowest); kx <= lastColumn; kx += step)
                    add(kx, x + kx);
            }
        }

        const MP_Color original = MP_ColorFromRGB16(px);
        // An even step can leave a neighbourhood without a sample: keep the pixel.
        if (!(sumW > 0.0f))
            return original;
        // The mean is a 16-bit value, cut to an integer to index the table of squares; the cap
        // protects against rounding past the last entry.
        const auto lightChannel = [&](float sum) { return squares[std::min(int(sum / sumW), MP_TONE_TABLE_SIZE - 1)]; };
        const float aR = lightChannel(sumR), aG = lightChannel(sumG), aB = lightChannel(sumB);
        const float largest = std::max(aR, std::max(aG, aB));
        // For a black neighbourhood q is 0, so each n is 0, v is 1 and the factors come out as 1:
        // the pixel is kept.
        const float q = largest > 0.0f ? 1.0f / largest : 0.0f;
        const float nR = aR * q, nG = aG * q, nB = aB * q;
        // For squared means in the ratio 1 : 0.5 : 0.25, v is 1.583. At strength 0.45 the factors
        // are about 0.70, 1.08 and 1.35, so the dominant channel falls and the weakest rises. A
        // grey surrounding gives factors of nearly 1.
        const float v = (nR + nG + nB) * 0.33333f + 1.0f;
        const auto factor = [&](float n) { return (v - n) * (v - n) * strength + (1.0f - strength); };
        return {original.r * factor(nR), original.g * factor(nG), original.b * factor(nB)};
    }
};

} // namespace

int32_t MP_calcPixelLocalWhitebalance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                      int32_t, MP_Params *params)
{
    const int f0 =
        std::clamp(int(params->p[0][0] * 500.0f * params->previewscalingfactor * params->unit_kernel_multiplier), 0,
                   MP_MAX_KERNEL_HEIGHT);
    const int step = std::max(1, MP_calcLoopstep(params->loopstep, f0, params));
    // Makes the reach a multiple of the step so that the grid from -reach meets the centre: 50
    // with step 4 becomes 48.
    int reach = f0 - f0 % step;
    // A reach of 0 would divide by zero in distanceScale below.
    if (reach <= 0)
        reach = 1;
    const float strength = params->p[1][0] * 0.45f;

    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    const size_t imageBytes = pixels * 3 * sizeof(uint16_t);
    auto *scratch = static_cast<uint16_t *>(MP_GetScratchBuffer(imageBytes));
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(std::max<size_t>(pixels, 1));
    if (scratch == nullptr || !luminance)
        return -1;

    // The frame writes to the scratch image, not to the destination.
    MP_OperatorFrame frame(width, height, source, scratch, params, kLocalWhiteBalanceLayerRow,
                           kLocalWhiteBalanceGeometryRow);
    const int threads = MP_UI_GetThreadCount();

    MP_NeighbourhoodJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.luminance = luminance.as<uint16_t>();
    job.reach = reach;
    // Scales squared distances so that the corner of the square, 2 x reach^2, lands on 65535.
    job.distanceScale = 65535.0f / (2.0f * float(reach) * float(reach));
    TaskFuncParams task{};
    task.params = params;
    task.job = &job;
    MP_MT_RunRowBands(MP_CalcLuminanceRows, &task, height, threads);

    // Kernel rows -f..f in T slices, each from the row after the previous slice's end.
    int previousEnd = -reach - 1;
    for (int j = 1; j <= threads; ++j) {
        // `end` is inclusive here. Reach 2 with two threads gives the rows -2..0 and 1..2.
        const int end = std::min(reach, -reach + int(float(j) * float(2 * reach + 1) / float(threads)));
        // With more threads than kernel rows some slices are empty and are passed over.
        if (end <= previousEnd)
            continue;
        task.firstRow = previousEnd + 1;
        task.endRow = end;
        MP_MT_AddTask(MP_CalcKernelWeightRows, &task);
        previousEnd = end;
    }
    // The sampler reads the kernel weights, so all slices must be done before it starts.
    MP_MT_WaitForTasks();

    float *squares = MP_ToneTableA;
    float *rangeWeight = MP_ToneTableD; // D and E together: 131072 entries
    MP_RunTableSlices(threads, [=](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_CURVE_K;
            squares[i] = x * x;
            const float weight = 1.0f / (x + 0.001f);
            // The weight depends only on the size of the difference, so each entry is mirrored
            // around 65536. Slices do not share entries and can run in parallel.
            rangeWeight[65536 + i] = weight;
            if (i >= 1)
                rangeWeight[65536 - i] = weight;
        }
    });

    const Sampler sampler{source,
                          luminance.as<uint16_t>(),
                          squares,
                          rangeWeight,
                          params,
                          width,
                          height,
                          reach,
                          step,
                          strength,
                          MP_UI_GetPanoramaMode() != 0,
                          MP_KernelWeightTable.get()};
    if (frame.mixNeeded()) {
        frame.runMixed([&](int x, int y, const uint16_t *) { return sampler.correct(x, y); }, 1);
    } else {
        MP_RunRowPasses(height, 1, [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y)
                for (int x = 0; x < width; ++x) {
                    // Factors can exceed 1, up to about 1.8 at strength 0.45, and correct() does
                    // not clamp, so this path has to before storing.
                    const MP_Color p = sampler.correct(x, y);
                    MP_StoreRGB16({MP_Clamp01(p.r), MP_Clamp01(p.g), MP_Clamp01(p.b)},
                                  scratch + 3 * (size_t(y) * size_t(width) + size_t(x)));
                }
        });
    }
    // Runs after the last row is finished, which is what lets source and destination be one
    // buffer.
    std::memcpy(destination, scratch, imageBytes);
    return 0;
}
