#pragma once
// Tables shared by the edge-preserving neighbourhood filters: a 16-bit luminance plane of
// the source and the spatial weights of a Gaussian kernel of reach up to 500 pixels.

#include "core/calc_tables.h"
#include "core/task_queue.h"
#include "core/work_buffers.h"
#include "operators/detail/superquadric_walk.h"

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

// The reach of the radius slider row `row`: trunc(p[row][0] x fullReach x
// previewscalingfactor x unit_kernel_multiplier), at most maxReach; 0 for a value that is
// not above 0 (a preset may hold anything, NaN among them).
int MP_SliderReach(const MP_Params *params, int row, float fullReach, float maxReach);

// A reach lowered to a multiple of its loop step, and at least 1.
struct MP_SteppedReach {
    int reach = 1;
    int step = 1;
};

// The loop step of `reach` (at least 1: a record the kernel runner never prepared may give
// 0, and the walk would stand still) and the reach cut to it.
MP_SteppedReach MP_StepReach(int reach, const MP_Params *params);

// The neighbours of pixel (x, y) in the 3 x 3 filters: rows held to the picture, columns
// held to its sides or, in panorama mode, wrapped around them.
inline int MP_RowAbove(int y)
{
    return y > 0 ? y - 1 : 0;
}
inline int MP_RowBelow(int y, int height)
{
    return y < height - 1 ? y + 1 : height - 1;
}
inline int MP_ColumnLeft(int x, int width, bool panorama)
{
    return x > 0 ? x - 1 : (panorama ? width - 1 : 0);
}
inline int MP_ColumnRight(int x, int width, bool panorama)
{
    return x < width - 1 ? x + 1 : (panorama ? 0 : width - 1);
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

// The whole luminance plane of `source` (width x height) in `bands` row bands on the
// engine's threads; the band count is each caller's own, as it sets the work split only.
void MP_FillLuminancePlane(int width, int height, const uint16_t *source, uint16_t *luminance,
                           const MP_Params *params, int bands);

// Task over kernel rows: rows ky = firstRow .. endRow (inclusive, within -f..f), columns
// -f..f, of the kernel weight table: the engine's exponential table at
// min(65535, (int)((kx^2 + ky^2) x distanceScale)).
void MP_CalcKernelWeightRows(TaskFuncParams task);

// Spatial weights of one run of a superquadric walk (superquadric_walk.h), owned by the
// run: rows -reach..reach and columns -columnReach..columnReach, where columnReach covers
// the widest kernel row (lx_max, which can pass the reach) up to the table's 500. Entry
// (dy, dx) is the engine's exponential table at min(65535, (int)((dx^2 + dy^2) x 65535 /
// (2 reach^2))), exp(-(dx^2 + dy^2) / (2 reach^2)) quantised in the exponent.
struct MP_SpatialWeights {
    MP_WorkBuffer table;
    int stride = 0;
    int columnReach = 0;
    const float *centre = nullptr; // entry (0, 0); row dy starts at centre + dy x stride
};

// Fills `weights` for `reach` (1..500) and the kernel's widest half-width in row bands on
// the engine's threads. False when the table cannot be had.
bool MP_FillSpatialWeights(int reach, int widestHalfWidth, MP_SpatialWeights &weights);

// The same with the table index per squared pixel distance given (operators whose
// Gaussian is narrower or wider than exp(-d^2 / (2 reach^2))).
bool MP_FillSpatialWeights(int reach, int widestHalfWidth, float distanceScale, MP_SpatialWeights &weights);

// The two tables a walk reads: `spatial` for `reach` and the luminance plane of `source`,
// in MP_BandsPerThread bands per thread. False when the weights cannot be had.
bool MP_PrepareNeighbourhood(int width, int height, const uint16_t *source, uint16_t *luminance,
                             const MP_Params *params, int reach, MP_SpatialWeights &spatial);

// The walk of one run over `luminance` (width x height) with these weights and the kernel
// rows params->lx; in panorama mode (read once here) the columns wrap.
MP_SuperquadricWalk MP_WalkWithWeights(const MP_SpatialWeights &weights, const uint16_t *luminance, int width,
                                       int height, int reach, int step, const MP_Params *params);
