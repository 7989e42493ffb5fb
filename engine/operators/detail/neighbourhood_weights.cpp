#include "operators/detail/neighbourhood_weights.h"

#include "core/engine_init.h"
#include "core/params.h"

#include <algorithm>

MP_CalcLocal<float[MP_KERNEL_WEIGHT_SIDE * MP_KERNEL_WEIGHT_SIDE]> MP_KernelWeightTable;

void MP_CalcLuminanceRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_NeighbourhoodJob *>(task.job);
    const int wr = int(task.params->lumr * 16384.0f);
    const int wg = int(task.params->lumg * 16384.0f);
    const int wb = int(task.params->lumb * 16384.0f);
    const size_t width = size_t(job->width);
    for (size_t i = size_t(task.firstRow) * width, end = size_t(task.endRow) * width; i < end; ++i) {
        const uint16_t *px = job->source + 3 * i;
        // 64-bit sums: weights that add up to more than 1 must not overflow.
        const int64_t sum = (int64_t(px[0]) * wr + int64_t(px[1]) * wg + int64_t(px[2]) * wb) >> 14;
        job->luminance[i] = uint16_t(std::min<int64_t>(sum, 65535));
    }
}

void MP_CalcKernelWeightRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MP_NeighbourhoodJob *>(task.job);
    // The table ends at 500 pixels: a larger reach (a scale factor above 1) fills the
    // table's edge and leaves nothing outside it.
    constexpr int kTableReach = (MP_KERNEL_WEIGHT_SIDE - 1) / 2;
    const int f = std::clamp(job->reach, 0, kTableReach);
    float *table = MP_KernelWeightTable.get();
    for (int ky = std::max(task.firstRow, -f); ky <= std::min(task.endRow, f); ++ky) {
        float *row = MP_KernelWeightRowIn(table, ky);
        for (int kx = -f; kx <= f; ++kx) {
            const int index = int(float(kx * kx + ky * ky) * job->distanceScale);
            row[kx] = MP_ExpTable[std::min(65535, index)];
        }
    }
}
