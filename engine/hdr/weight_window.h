#pragma once
// The window of the windowed weight maps and the tables they share.
//
// A pixel (x, y) is compared with the samples of a window of radius R > 1: rows ky from
// y1 to y2 in steps of S (the loop step; R is a multiple of it), where y1 = -R, or -y when
// the window passes the top edge, and y2 = R, or H - 1 - y when it reaches the bottom; in
// row ky, with lx = lx[500 + ky] of the record, columns kx from x1 to x2 in steps of S, x1
// = -lx, or -x at the left edge, x2 = lx, or W - 1 - x at the right edge. A clipped window
// therefore starts its grid on the image's first row or column. At R = 1 the members use
// the four direct neighbours instead (clamped to the image).
//
// Tables: centred tables of 131072 values over a signed difference d in -65535..65535
// (entry 65536 + d, the same value for d and -d), and the spatial table
// G(ky, kx) = exp(-(kx^2 + ky^2) / R^2), down to exp(-1) at and beyond distance R, over
// -500..500 in both directions. They are engine-wide scratch, rebuilt by every call.

#include "core/params.h"
#include "hdr/weight_map_frame.h"

#include <algorithm>
#include <cstdint>

constexpr int MP_HDR_CENTRED_TABLE_SIZE = 131072;
constexpr int MP_HDR_CENTRE = 65536;
constexpr int MP_SPATIAL_TABLE_SIDE = 2 * MP_MAX_KERNEL_HEIGHT + 1;

// Centred tables of the weight maps; each calculation has its own (core/calc_tables.h), and
// a member takes each table's pointer once per run.
struct MP_HDRCentredTables {
    float a[MP_HDR_CENTRED_TABLE_SIZE];
    float b[MP_HDR_CENTRED_TABLE_SIZE];
    int32_t ints[MP_HDR_CENTRED_TABLE_SIZE];
};
MP_HDRCentredTables &MP_HDRCalcCentredTables();
inline float *MP_HDRCentredA()
{
    return MP_HDRCalcCentredTables().a;
}
inline float *MP_HDRCentredB()
{
    return MP_HDRCalcCentredTables().b;
}
inline int32_t *MP_HDRCentredInts()
{
    return MP_HDRCalcCentredTables().ints;
}
inline constexpr MP_CalcTableName<float, &MP_HDRCentredA> MP_HDRCentredTableA{};
inline constexpr MP_CalcTableName<float, &MP_HDRCentredB> MP_HDRCentredTableB{};
inline constexpr MP_CalcTableName<int32_t, &MP_HDRCentredInts> MP_HDRCentredIntTable{};
// The spatial weights G, the calculation's own (MP_FillHDRSpatialTable hands them out).
extern MP_CalcLocal<float[MP_SPATIAL_TABLE_SIDE * MP_SPATIAL_TABLE_SIDE]> MP_HDRSpatialTable;

// G(ky, kx) of the table MP_FillHDRSpatialTable returned.
inline float MP_HDRSpatial(const float *spatial, int ky, int kx)
{
    return spatial[(MP_MAX_KERNEL_HEIGHT + ky) * MP_SPATIAL_TABLE_SIDE + MP_MAX_KERNEL_HEIGHT + kx];
}

// The centred entry of a difference, which may lie a little outside -65535..65535 when the
// record's luminance weights sum above 1.
inline int MP_HDRCentredIndex(int d)
{
    return MP_HDR_CENTRE + std::clamp(d, -65535, 65535);
}

// Fills the centred entries of |d| = first .. end - 1 (both signs) with value(|d|); the
// table-pass slices of the 65536 entries cover the whole table this way.
template <class T, class ValueFn> void MP_FillCentredEntries(T *table, int first, int end, ValueFn &&value)
{
    for (int i = first; i < end; ++i) {
        const T v = value(i);
        table[MP_HDR_CENTRE + i] = v;
        table[MP_HDR_CENTRE - i] = v;
    }
}

// The range weight 1 / (|d| / 65535 + 0.001) of a centred entry.
inline float MP_HDRRangeWeight(int d)
{
    return 1.0f / (float(d) / 65535.0f + 0.001f);
}

// The window of one call: radius, step, the image size and the record's row half-widths.
struct MP_HDRWindow {
    int radius = 1;
    int step = 1;
    int width = 0;
    int height = 0;
    const int16_t *lx = nullptr; // centre index MP_MAX_KERNEL_HEIGHT

    MP_HDRWindow(const MP_Params *params, int w, int h);

    // sample(kx, ky) for every grid point of the window around (x, y).
    template <class SampleFn> void walk(int x, int y, SampleFn &&sample) const
    {
        const int y1 = y - radius < 0 ? -y : -radius;
        const int y2 = y + radius >= height - 1 ? height - 1 - y : radius;
        for (int ky = y1; ky <= y2; ky += step) {
            const int half = std::clamp<int>(lx[MP_MAX_KERNEL_HEIGHT + ky], 0, MP_MAX_KERNEL_HEIGHT);
            const int x1 = x - half < 0 ? -x : -half;
            const int x2 = x + half >= width - 1 ? width - 1 - x : half;
            for (int kx = x1; kx <= x2; kx += step)
                sample(kx, ky);
        }
    }

    // neighbour(dx, dy) with the offset to each of the four direct neighbours (up, down,
    // left, right), clamped to the image, so that at its edge a pixel is its own neighbour.
    template <class NeighbourFn> void neighbours(int x, int y, NeighbourFn &&neighbour) const
    {
        neighbour(0, y > 0 ? -1 : 0);
        neighbour(0, y < height - 1 ? 1 : 0);
        neighbour(x > 0 ? -1 : 0, 0);
        neighbour(x < width - 1 ? 1 : 0, 0);
    }
};

// Fills the spatial table for radius R over rows -R..R and every column that a window row
// may reach (at least -R..R). On the calling thread.
const float *MP_FillHDRSpatialTable(const MP_HDRWindow &window);
