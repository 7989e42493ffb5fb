#pragma once
// The slope walk of the operators that light the picture's luminance as a relief: around
// a pixel (x, y) the kernel rows k = -R..R that lie in the picture (rows never wrap), each
// row as wide as the half-width lx[500 + k] of the record (columns cut at the picture's
// sides or, in panorama mode, wrapped around them), summing for every sample q at column
// offset j, with d = E - q and E the centre value:
//   gx = sum d w(j), sx = sum |w(j)|, gy = sum over rows of w(k) x (row sum of d),
//   sy = sum over rows of n_k |w(k)|, d = sum of d, n = number of samples,
// n_k the samples of row k and w antisymmetric in the offset (w(0) = 0). The tables are the
// run's own; interior pixels are summed side by side in the order of the single-pixel walk,
// so both give the same bits.

#include "core/blend_modes.h"
#include "core/params.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// Offsets -500..500: the weight tables and the widest kernel row the walk follows.
inline constexpr int MP_SLOPE_REACH = MP_MAX_KERNEL_HEIGHT;
inline constexpr int MP_SLOPE_SIDE = 2 * MP_SLOPE_REACH + 1;
// Interior pixels summed side by side: enough independent sums to hide the latency of
// each lane's additions, which must stay in the order of the single-pixel walk.
inline constexpr int MP_SLOPE_LANES = 32;
inline constexpr int MP_SLOPE_CHUNK = MP_MixChunk::kSize;

// The antisymmetric weights of one run and their magnitudes, by offset.
struct MP_SlopeWeights {
    float signedTable[MP_SLOPE_SIDE];
    float magnitudeTable[MP_SLOPE_SIDE];
    const float *w() const { return signedTable + MP_SLOPE_REACH; }
    const float *a() const { return magnitudeTable + MP_SLOPE_REACH; }
};

struct MP_SlopeSums {
    float gx = 0.0f, sx = 0.0f, gy = 0.0f, sy = 0.0f;
    float d = 0.0f; // the sum of the row sums
    int n = 0;      // the samples taken
};

// The slope walk over the luminance plane q.
struct MP_SlopeWalk {
    const float *plane;
    int width, height, reach;
    bool panorama;
    const int16_t *halfWidths;      // lx + 500
    const float *w;                 // signed weights, offset 0 at the centre
    const float *a;                 // their magnitudes
    int widest;                     // the widest half-width of rows -reach..reach, cut to 500
    const float *interiorSx;        // per picture row: Sx of a pixel whose rows are not cut at the sides
    const float *interiorSy;        // and its Sy
    const int *interiorN = nullptr; // and its sample count

    int halfWidth(int k) const { return std::clamp(int(halfWidths[k]), 0, MP_SLOPE_REACH); }
    int firstRow(int y) const { return std::max(-reach, -y); }
    int lastRow(int y) const { return std::min(reach, height - 1 - y); }

    MP_SlopeSums at(int x, int y, float e) const
    {
        MP_SlopeSums s;
        for (int k = firstRow(y); k <= lastRow(y); ++k) {
            const int h = halfWidth(k);
            const float *row = plane + size_t(y + k) * size_t(width);
            float rowSum = 0.0f;
            int taken = 0;
            if (panorama) {
                for (int j = -h; j <= h; ++j) {
                    int column = (x + j) % width;
                    if (column < 0)
                        column += width;
                    const float d = e - row[column];
                    s.gx += d * w[j];
                    s.sx += a[j];
                    rowSum += d;
                    ++taken;
                }
            } else {
                const int j1 = std::min(h, width - 1 - x);
                for (int j = std::max(-h, -x); j <= j1; ++j) {
                    const float d = e - row[x + j];
                    s.gx += d * w[j];
                    s.sx += a[j];
                    rowSum += d;
                    ++taken;
                }
            }
            s.gy += w[k] * rowSum;
            s.sy += float(taken) * a[k];
            s.d += rowSum;
            s.n += taken;
        }
        return s;
    }

    // Sx and Sy of a pixel of row y whose rows all keep their full width.
    void interiorTotals(int y, float &sx, float &sy, int &n) const
    {
        sx = 0.0f;
        sy = 0.0f;
        n = 0;
        for (int k = firstRow(y); k <= lastRow(y); ++k) {
            const int h = halfWidth(k);
            for (int j = -h; j <= h; ++j)
                sx += a[j];
            sy += float(2 * h + 1) * a[k];
            n += 2 * h + 1;
        }
    }

    bool interior(int x, int lanes) const { return x >= widest && x + lanes - 1 + widest <= width - 1; }

    // The sums of the interior pixels x .. x + MP_SLOPE_LANES - 1 of row y, each lane adding
    // in the order of the walk above.
    void laneSums(int x, int y, const float *e, MP_SlopeSums *sums) const
    {
        constexpr int n = MP_SLOPE_LANES;
        float centre[n], gx[n] = {}, gy[n] = {}, dsum[n] = {};
        for (int l = 0; l < n; ++l)
            centre[l] = e[l];
        for (int k = firstRow(y); k <= lastRow(y); ++k) {
            const int h = halfWidth(k);
            const float *row = plane + size_t(y + k) * size_t(width) + size_t(x);
            float rowSum[n] = {};
            for (int j = -h; j <= h; ++j) {
                const float wj = w[j];
                const float *samples = row + j;
                for (int l = 0; l < n; ++l) {
                    const float d = centre[l] - samples[l];
                    gx[l] += d * wj;
                    rowSum[l] += d;
                }
            }
            const float wk = w[k];
            for (int l = 0; l < n; ++l) {
                gy[l] += wk * rowSum[l];
                dsum[l] += rowSum[l];
            }
        }
        for (int l = 0; l < n; ++l)
            sums[l] = {gx[l], interiorSx[y], gy[l], interiorSy[y], dsum[l], interiorN[y]};
    }

    // The sums of pixels x0 .. x0 + count - 1 of row y, e[i] the centre value of pixel
    // x0 + i.
    void chunkSums(int x0, int y, int count, const float *e, MP_SlopeSums *sums) const
    {
        const int end = x0 + count;
        for (int x = x0; x < end;) {
            if (x + MP_SLOPE_LANES <= end && interior(x, MP_SLOPE_LANES)) {
                laneSums(x, y, e + (x - x0), sums + (x - x0));
                x += MP_SLOPE_LANES;
            } else {
                sums[x - x0] = at(x, y, e[x - x0]);
                ++x;
            }
        }
    }
};

// The run-owned parts of a walk: weight tables and the interior totals per row.
struct MP_SlopeTables {
    std::unique_ptr<MP_SlopeWeights> weights;
    std::unique_ptr<float[]> totals; // Sx of rows 0..height-1, then Sy of the same rows
    std::unique_ptr<int[]> counts;   // the sample counts of the same rows

    bool allocate(int height)
    {
        weights.reset(new (std::nothrow) MP_SlopeWeights);
        totals.reset(new (std::nothrow) float[2 * size_t(height)]);
        counts.reset(new (std::nothrow) int[size_t(height)]);
        return weights && totals && counts;
    }

    // Fills the weights with weightOf(offset) for every offset -500..500 (a kernel row may
    // be wider than the reach, and its outer samples weigh by the same formula) and
    // completes `walk` with them and the interior totals of every picture row.
    template <class WeightFn> void complete(MP_SlopeWalk &walk, const WeightFn &weightOf)
    {
        for (int k = -MP_SLOPE_REACH; k <= MP_SLOPE_REACH; ++k) {
            const float v = weightOf(k);
            weights->signedTable[k + MP_SLOPE_REACH] = v;
            weights->magnitudeTable[k + MP_SLOPE_REACH] = std::fabs(v);
        }
        walk.w = weights->w();
        walk.a = weights->a();
        walk.widest = 0;
        for (int k = -walk.reach; k <= walk.reach; ++k)
            walk.widest = std::max(walk.widest, walk.halfWidth(k));
        float *sx = totals.get();
        float *sy = sx + walk.height;
        int *n = counts.get();
        // Rows away from the top and bottom share one set of rows.
        bool middleDone = false;
        float middleSx = 0.0f, middleSy = 0.0f;
        int middleN = 0;
        for (int y = 0; y < walk.height; ++y) {
            const bool middle = walk.firstRow(y) == -walk.reach && walk.lastRow(y) == walk.reach;
            if (middle && middleDone) {
                sx[y] = middleSx;
                sy[y] = middleSy;
                n[y] = middleN;
                continue;
            }
            walk.interiorTotals(y, sx[y], sy[y], n[y]);
            if (middle) {
                middleDone = true;
                middleSx = sx[y];
                middleSy = sy[y];
                middleN = n[y];
            }
        }
        walk.interiorSx = sx;
        walk.interiorSy = sy;
        walk.interiorN = n;
    }
};

// The cosine between the light (x, y, z and its length) and a slope normal (gx, gy, z),
// both sums normalised by their weight totals (where those are above 0) and scaled by
// `gain`; z2 is z squared.
inline float MP_SlopeCosine(const MP_SlopeSums &sums, float gain, float z, float z2, const float (&light)[4])
{
    const float gx = sums.sx > 0.0f ? sums.gx * gain / sums.sx : sums.gx;
    const float gy = sums.sy > 0.0f ? sums.gy * gain / sums.sy : sums.gy;
    return (gx * light[0] + gy * light[1] + z * light[2]) / (std::sqrt(gx * gx + gy * gy + z2) * light[3]);
}
