#pragma once
// Tables shared by the edge-preserving neighbourhood filters: a 16-bit luminance plane of
// the source and the spatial weights of a Gaussian kernel of reach up to 500 pixels.

#include "core/calc_tables.h"
#include "core/task_queue.h"

#include <cstdint>

// Kernel weight table, entry (ky, kx) for ky, kx in -500..500 at (ky + 500) x 1001 +
// (kx + 500). Each user fills the rows and columns of its own reach before reading them.
constexpr int MP_KERNEL_WEIGHT_SIDE = 1001;
// Each calculation has its own (core/calc_tables.h): its users take the table once
// (MP_KernelWeightTable.get()) and its rows from that (MP_KernelWeightRowIn).
extern MP_CalcLocal<float[MP_KERNEL_WEIGHT_SIDE * MP_KERNEL_WEIGHT_SIDE]> MP_KernelWeightTable;

template <class T> inline T *MP_KernelWeightRowIn(T *table, int ky)
{
    return table + (ky + 500) * MP_KERNEL_WEIGHT_SIDE + 500;
}

// A row of the calling calculation's table, looked up (outside pixel loops).
inline float *MP_KernelWeightRow(int ky)
{
    return MP_KernelWeightRowIn(MP_KernelWeightTable.get(), ky);
}

// The job record of both tasks below.
struct MP_NeighbourhoodJob : MP_JobBlock {
    const uint16_t *source = nullptr; // interleaved RGB16, width x height
    uint16_t *luminance = nullptr;    // width x height, one value per pixel
    int32_t reach = 0;                // f, 0..500
    float distanceScale = 0.0f;       // table index per squared pixel distance
};

// Band task: rows [firstRow, endRow) of the luminance plane, the 14-bit weighted sum of
// the source channels with the luminance weights of task.params.
void MP_CalcLuminanceRows(TaskFuncParams task);

// Task over kernel rows: rows ky = firstRow .. endRow (inclusive, within -f..f), columns
// -f..f, of the kernel weight table: the engine's exponential table at
// min(65535, (int)((kx^2 + ky^2) x distanceScale)).
void MP_CalcKernelWeightRows(TaskFuncParams task);
