#pragma once
// The edge-preserving neighbourhood of the local contour, the colour contrast and the
// colour-cloud noise reduction: a Gaussian in distance (from the engine's exponential
// table) times a weight that falls with the luminance difference, walked over the
// superquadric kernel whose row half-widths `lx` the caller fills.
//
// Reach: trunc(p0 x 500 x previewscalingfactor x unit_kernel_multiplier), at most 500;
// the loop step comes from that reach, the reach is then lowered to a multiple of the
// step and raised to at least 1. Rows are cut at the top and bottom, columns at the sides
// or, in panorama mode, wrapped (MP_SuperquadricWalk). The half-widths are odd and belong
// to the caller's reach before the cut, so a row can pass the reach: the spatial weights
// of one run reach as far as the widest row of the walk.

#include "core/params.h"
#include "core/work_buffers.h"
#include "operators/detail/superquadric_walk.h"

#include <cstddef>
#include <cstdint>

// Reach, loop step and the spatial table index per squared pixel distance of one run.
struct MP_BilateralReach {
    int reach = 1;
    int step = 1;
    float scale = 0.0f; // 65535 / (2 reach^2): the reach's corner square at the table's end
};

// The reach of the slider row `radiusRow` (maximum 500 pixels at full size).
MP_BilateralReach MP_BilateralReachOf(const MP_Params *params, int radiusRow);

// 1 / (d / 65535 + 0.01): the weight of a luminance difference |d| (16-bit units).
inline float MP_BilateralRangeWeight(int d)
{
    return 1.0f / (float(d) * (1.0f / 65535.0f) + 0.01f);
}

// The spatial weights of one run and the walk over them.
class MP_BilateralNeighbourhood
{
public:
    // Allocates and fills the weights of `reach` for the rows of params->lx, in `bands`
    // row ranges; false when the table cannot be had.
    bool build(const MP_Params *params, const MP_BilateralReach &reach, int bands);

    // The walk over `luminance` (width x height); in panorama mode the columns wrap.
    MP_SuperquadricWalk walkOver(const uint16_t *luminance, int width, int height, bool panorama) const;

    int columnReach() const { return m_columnReach; }

private:
    MP_WorkBuffer m_table;
    const MP_Params *m_params = nullptr;
    MP_BilateralReach m_reach;
    int m_columnReach = 1;
    int m_stride = 3;
};

// Whether every row of the walk around column x lies inside the picture's sides.
inline bool MP_BilateralInterior(const MP_SuperquadricWalk &around, int x)
{
    return x >= around.columnReach && x < around.width - around.columnReach;
}

// The half-width of row dy, held to the weight table.
inline int MP_BilateralHalfWidth(const MP_SuperquadricWalk &around, int dy)
{
    const int half = around.halfWidths[dy];
    return half < 0 ? 0 : (half > around.columnReach ? around.columnReach : half);
}

// The walk of one pixel: visit(pixel index, neighbour luminance, spatial weight). A
// pixel whose rows all lie inside the picture's sides is walked without the border
// tests; the neighbours and their order are those of MP_SuperquadricWalk::walk.
template <class VisitFn> inline void MP_BilateralVisit(const MP_SuperquadricWalk &around, int x, int y, VisitFn &visit)
{
    if (!MP_BilateralInterior(around, x)) {
        around.walk(x, y, visit);
        return;
    }
    int firstDy, lastDy;
    around.rowsAround(y, firstDy, lastDy);
    for (int dy = firstDy; dy <= lastDy; dy += around.step) {
        const int half = MP_BilateralHalfWidth(around, dy);
        const float *weights = around.spatial + dy * around.spatialStride;
        const size_t centre = size_t(y + dy) * size_t(around.width) + size_t(x);
        const uint16_t *row = around.luminance + centre;
        for (int dx = -half; dx <= half; dx += around.step)
            visit(centre + size_t(ptrdiff_t(dx)), int(row[dx]), weights[dx]);
    }
}

// The walks of the N interior pixels x .. x + N - 1 of row y at once: add(j, pixel index,
// neighbour luminance, spatial weight) for pixel x + j. Each pixel sees its neighbours
// in the order of MP_BilateralVisit, so its sums come out the same; the N independent
// sums overlap in time where one pixel's wait on its own.
template <int N, class AddFn>
inline void MP_BilateralVisitBlock(const MP_SuperquadricWalk &around, int x, int y, AddFn &add)
{
    int firstDy, lastDy;
    around.rowsAround(y, firstDy, lastDy);
    for (int dy = firstDy; dy <= lastDy; dy += around.step) {
        const int half = MP_BilateralHalfWidth(around, dy);
        const float *weights = around.spatial + dy * around.spatialStride;
        const size_t centre = size_t(y + dy) * size_t(around.width) + size_t(x);
        const uint16_t *row = around.luminance + centre;
        for (int dx = -half; dx <= half; dx += around.step) {
            const float spatialWeight = weights[dx];
            const uint16_t *neighbours = row + dx;
            const size_t at = centre + size_t(ptrdiff_t(dx));
            for (int j = 0; j < N; ++j)
                add(j, at + size_t(j), int(neighbours[j]), spatialWeight);
        }
    }
}

// Row y pixel by pixel from the left: single(x) for the pixels near the sides,
// block(x) for runs of N interior pixels from x on.
template <int N, class SingleFn, class BlockFn>
inline void MP_BilateralRow(const MP_SuperquadricWalk &around, const SingleFn &single, const BlockFn &block)
{
    const int width = around.width;
    const int interiorEnd = width - around.columnReach;
    int x = 0;
    for (; x < around.columnReach && x < width; ++x)
        single(x);
    for (; x + N <= interiorEnd; x += N)
        block(x);
    for (; x < width; ++x)
        single(x);
}

// Row y of an operator whose run gives the walk's sums per pixel: run.around (the walk),
// run.sumsAt(x, y, centre luminance) and run.blockSums(x, y, sums[N]) for the N interior
// pixels from x on. store(x, sums) for every pixel of the row, from the left.
template <int N, class Run, class StoreFn>
inline void MP_BilateralRowSums(const Run &run, const uint16_t *luminance, int y, const StoreFn &store)
{
    const uint16_t *row = luminance + size_t(y) * size_t(run.around.width);
    MP_BilateralRow<N>(
        run.around, [&](int x) { store(x, run.sumsAt(x, y, int(row[x]))); },
        [&](int x) {
            decltype(run.sumsAt(x, y, 0)) sums[N];
            run.blockSums(x, y, sums);
            for (int j = 0; j < N; ++j)
                store(x + j, sums[j]);
        });
}
