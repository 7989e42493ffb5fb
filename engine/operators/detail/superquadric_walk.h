#pragma once
// The neighbourhood walk of the range-weighted detail operators over a superquadric
// kernel: rows -reach..reach on the grid of the loop step, each row dy as wide as the
// kernel's half-width lx[500 + dy] (which can pass the reach), columns cut at the picture's
// sides or, in panorama mode, wrapped around them. Rows never wrap.

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct MP_SuperquadricWalk {
    const uint16_t *luminance; // width x height, one value per pixel
    int width, height, reach, step;
    bool panorama;
    const int16_t *halfWidths; // lx + 500, rows -reach..reach
    const float *spatial;      // centre of a weight table of rows -reach..reach
    int spatialStride;
    int columnReach; // columns of the weight table to each side; longer rows are cut to it

    // The rows of the walk around row y: dy from firstDy to lastDy in steps of the loop
    // step. Without panorama mode they stay on the grid of -reach; in panorama mode a walk
    // that would leave the top starts at the top row.
    void rowsAround(int y, int &firstDy, int &lastDy) const
    {
        firstDy = -reach;
        if (!panorama) {
            if (y + firstDy < 0)
                firstDy += (-(y + firstDy) + step - 1) / step * step;
        } else if (y - reach < 0) {
            firstDy = -y;
        }
        lastDy = y + reach >= height - 1 ? height - 1 - y : reach;
    }

    // visit(pixel index, neighbour luminance, spatial weight) for every offset of pixel
    // (x, y). Without panorama mode the columns stay on the grid of -halfWidth.
    template <class VisitFn> void walk(int x, int y, VisitFn &visit) const
    {
        int firstDy, lastDy;
        rowsAround(y, firstDy, lastDy);
        for (int dy = firstDy; dy <= lastDy; dy += step) {
            const int half = std::clamp(int(halfWidths[dy]), 0, columnReach);
            const float *weights = spatial + dy * spatialStride;
            const size_t rowStart = size_t(y + dy) * size_t(width);
            const uint16_t *row = luminance + rowStart;
            if (!panorama) {
                int firstDx = -half;
                if (x + firstDx < 0)
                    firstDx += (-(x + firstDx) + step - 1) / step * step;
                const int lastDx = x + half >= width - 1 ? width - 1 - x : half;
                for (int dx = firstDx; dx <= lastDx; dx += step)
                    visit(rowStart + size_t(x + dx), int(row[x + dx]), weights[dx]);
            } else {
                for (int dx = -half; dx <= half; dx += step) {
                    int column = (x + dx) % width;
                    if (column < 0)
                        column += width;
                    visit(rowStart + size_t(column), int(row[column]), weights[dx]);
                }
            }
        }
    }
};

// The range-weighted colour sums of the walks of pixels x, x + 1, ... of row y, eight at a
// time while their walks stay inside the picture's columns (x at least the column reach),
// where the processor has the vector registers for it: at sums + 4 * pixel its weight sum
// w, then the sums of w x red, green, blue, w = range weight x spatial weight, the range
// weight of luminance difference d at rangeWeight[d]. With keepWeight, five values a pixel,
// the fifth the sum of w x keepWeight[d] (at sums + 5 * pixel). Each pixel's sums add in the walk's order, bit
// for bit those of walk(). Returns the first pixel not done (x where none is).
int MP_WalkColourSumsInterior(const MP_SuperquadricWalk &around, const uint16_t *source, const float *rangeWeight,
                              int y, int x, float *sums, const float *keepWeight = nullptr);
