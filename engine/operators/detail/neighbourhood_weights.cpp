/*
 * Prepares what the neighbourhood filters read for each pixel: a 16-bit luminance plane and a
 * table of distance weights. A caller turns its slider into a reach, cuts that to the loop step,
 * fills the weights and the plane, and then builds a walk that points into both. The filling is
 * split into row bands over the engine's threads, and each band writes rows of its own. The walk
 * only borrows its tables, so they must be filled before it runs and must outlive it.
 */
#include "operators/detail/neighbourhood_weights.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

MP_CalcLocal<float[MP_KERNEL_WEIGHT_SIDE * MP_KERNEL_WEIGHT_SIDE]> MP_KernelWeightTable;

int MP_SliderReach(const MP_Params *params, int row, float fullReach, float maxReach)
{
    const float wanted = params->p[row][0] * fullReach * params->previewscalingfactor * params->unit_kernel_multiplier;
    // Cut to maxReach while still a float, so that a huge product never reaches the conversion to
    // int. NaN fails the comparison and gives 0 as well.
    return wanted > 0.0f ? int(std::min(wanted, maxReach)) : 0;
}

MP_SteppedReach MP_StepReach(int reach, const MP_Params *params)
{
    MP_SteppedReach result;
    result.step = std::max(1, MP_calcLoopstep(params->loopstep, reach, params));
    // A reach of 10 with step 4 becomes 8, so that a grid starting at -8 lands on the centre. A
    // reach of 3 with step 4 would become 0 and is raised to 1.
    result.reach = std::max(1, reach - reach % result.step);
    return result;
}

void MP_CalcLuminanceRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_NeighbourhoodJob *>(task.job);
    // Each weight is truncated on its own: 0.299, 0.587 and 0.114 become 4898, 9617 and 1867,
    // together 16382 instead of 16384, so white gives 65527 and not 65535.
    const int wr = int(task.params->lumr * 16384.0f);
    const int wg = int(task.params->lumg * 16384.0f);
    const int wb = int(task.params->lumb * 16384.0f);
    const size_t width = size_t(job->width);
    const size_t first = size_t(task.firstRow) * width, end = size_t(task.endRow) * width;
    const uint16_t *source = job->source;
    uint16_t *luminance = job->luminance;
    // Weights of magnitudes adding up to less than 2: every sum fits 32 bits (below
    // 65535 x 32768), and the loop goes vector-wide; other weights take 64-bit sums, so
    // that weights adding up to more must not overflow. Both give the same values.
    if (std::abs(int64_t(wr)) + std::abs(int64_t(wg)) + std::abs(int64_t(wb)) < 32768) {
        MP_RunSimd(
            [=](int) {
                for (size_t i = first; i < end; ++i) {
                    const uint16_t *px = source + 3 * i;
                    const int32_t sum = (int32_t(px[0]) * wr + int32_t(px[1]) * wg + int32_t(px[2]) * wb) >> 14;
                    // Weights adding up to more than 1 can lift the sum past 65535, which would
                    // wrap around in 16 bits.
                    luminance[i] = uint16_t(std::min<int32_t>(sum, 65535));
                }
            },
            0);
        return;
    }
    for (size_t i = first; i < end; ++i) {
        const uint16_t *px = source + 3 * i;
        const int64_t sum = (int64_t(px[0]) * wr + int64_t(px[1]) * wg + int64_t(px[2]) * wb) >> 14;
        luminance[i] = uint16_t(std::min<int64_t>(sum, 65535));
    }
}

void MP_FillLuminancePlane(int width, int height, const uint16_t *source, uint16_t *luminance, const MP_Params *params,
                           int bands)
{
    // The record lives on this stack frame, so the band call below must not return before its last
    // band is done.
    MP_NeighbourhoodJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.luminance = luminance;
    TaskFuncParams task{};
    task.params = const_cast<MP_Params *>(params); // the task only reads them
    task.job = &job;
    MP_MT_RunRowBands(MP_CalcLuminanceRows, &task, height, bands);
}

void MP_CalcKernelWeightRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_NeighbourhoodJob *>(task.job);
    // The table ends at 500 pixels: a larger reach (a scale factor above 1) fills the
    // table's edge and leaves nothing outside it.
    constexpr int kTableReach = (MP_KERNEL_WEIGHT_SIDE - 1) / 2;
    const int f = std::clamp(job->reach, 0, kTableReach);
    float *table = MP_KernelWeightTable.get();
    // endRow is included here, unlike in the luminance task. Rows outside -f..f are dropped, so a
    // band lying wholly outside them writes nothing.
    for (int ky = std::max(task.firstRow, -f); ky <= std::min(task.endRow, f); ++ky) {
        float *row = MP_KernelWeightRowIn(table, ky);
        for (int kx = -f; kx <= f; ++kx)
            row[kx] = MP_ExpTableAt(float(kx * kx + ky * ky) * job->distanceScale);
    }
}

bool MP_FillSpatialWeights(int reach, int widestHalfWidth, MP_SpatialWeights &weights)
{
    constexpr int kTableReach = (MP_KERNEL_WEIGHT_SIDE - 1) / 2;
    // Held to at least 1 before it divides. With reach 10 the scale is 327.675, so a neighbour 10
    // pixels away reads entry 32767, about exp(-0.5).
    const int cut = std::clamp(reach, 1, kTableReach);
    return MP_FillSpatialWeights(reach, widestHalfWidth, 65535.0f / (2.0f * float(cut) * float(cut)), weights);
}

bool MP_FillSpatialWeights(int reach, int widestHalfWidth, float distanceScale, MP_SpatialWeights &weights)
{
    constexpr int kTableReach = (MP_KERNEL_WEIGHT_SIDE - 1) / 2;
    reach = std::clamp(reach, 1, kTableReach);
    const int columnReach = std::clamp(std::max(reach, widestHalfWidth), reach, kTableReach);
    // Reach 2 and half-width 3 give 5 rows of 7 entries, with the centre at entry 2 x 7 + 3 = 17.
    const int stride = 2 * columnReach + 1;
    weights.table = MP_GetWorkBuffer<float>(size_t(2 * reach + 1) * size_t(stride));
    // The other fields keep their old values here, so after false the weights must not be walked.
    if (!weights.table)
        return false;
    weights.stride = stride;
    weights.columnReach = columnReach;
    float *centre = weights.table.as<float>() + size_t(reach) * size_t(stride) + size_t(columnReach);
    weights.centre = centre;
    const float scale = distanceScale;
    MP_RunBandPass(2 * reach + 1, MP_UI_GetThreadCount(), [=](int firstRow, int endRow) {
        // Bands count rows from 0 while offsets start at -reach, hence the shift.
        for (int dy = firstRow - reach; dy < endRow - reach; ++dy) {
            float *row = centre + dy * stride;
            for (int dx = -columnReach; dx <= columnReach; ++dx)
                // Kernel rows wider than the reach (a sparse grid cuts the reach, not the
                // rows) give products past the int range: held to the table first.
                row[dx] = MP_ExpTableAt(float(dx * dx + dy * dy) * scale);
        }
    });
    return true;
}

MP_SuperquadricWalk MP_WalkWithWeights(const MP_SpatialWeights &weights, const uint16_t *luminance, int width,
                                       int height, int reach, int step, const MP_Params *params)
{
    // The kernel rows are stored from the lowest offset up. Moving the pointer to the middle entry
    // lets the walk index them with negative row offsets.
    return MP_SuperquadricWalk{luminance,
                               width,
                               height,
                               reach,
                               step,
                               MP_UI_GetPanoramaMode() != 0,
                               params->lx + MP_MAX_KERNEL_HEIGHT,
                               weights.centre,
                               weights.stride,
                               weights.columnReach};
}

bool MP_PrepareNeighbourhood(int width, int height, const uint16_t *source, uint16_t *luminance,
                             const MP_Params *params, int reach, MP_SpatialWeights &spatial)
{
    // The weights come first because only this step reports failure: on false the luminance plane
    // has not been touched.
    if (!MP_FillSpatialWeights(reach, params->lx_max, spatial))
        return false;
    MP_FillLuminancePlane(width, height, source, luminance, params, MP_BandsPerThread * MP_UI_GetThreadCount());
    return true;
}
