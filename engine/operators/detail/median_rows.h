#pragma once
// Per-channel 3 x 3 medians of row segments of an RGB16 picture, shared by the median and
// the gap-fill noise reductions: rows above and below the picture are held to its first
// and last row, columns held to its sides or, in panorama mode, wrapped around them.

#include <algorithm>
#include <cstddef>
#include <cstdint>

inline uint16_t MP_MedianOfThree(uint16_t a, uint16_t b, uint16_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Each column of three samples (the rows above, at and below the pixel) is sorted once and
// serves the three pixels that see it; the median of the nine is then the median of the
// largest column minimum, the median of the column middles and the smallest column
// maximum. Plain loops over the interleaved samples, so that they vectorise; only the two
// border columns are looked up one by one.
struct MP_MedianRows {
    const uint16_t *source;
    int width, height;
    bool panorama;

    // Work values that a segment of `count` pixels needs.
    static size_t workSize(int count) { return 9 * (size_t(count) + 2); }

    int columnOf(int x) const
    {
        if (x < 0)
            return panorama ? x + width : 0;
        if (x >= width)
            return panorama ? x - width : width - 1;
        return x;
    }

    // Medians of pixels x0 .. x0 + count - 1 of row y into out (3 count values), with
    // `work` of workSize(count) values.
    void medians(int y, int x0, int count, uint16_t *work, uint16_t *out) const
    {
        const size_t stride = size_t(width) * 3;
        const uint16_t *above = source + size_t(std::max(y - 1, 0)) * stride;
        const uint16_t *at = source + size_t(y) * stride;
        const uint16_t *below = source + size_t(std::min(y + 1, height - 1)) * stride;
        const size_t n = 3 * (size_t(count) + 2);
        uint16_t *lo = work;
        uint16_t *mid = work + n;
        uint16_t *hi = work + 2 * n;
        // Entry 3 j + c of the sorted columns is channel c of column x0 - 1 + j: the
        // columns inside the image lie side by side in the rows.
        const size_t shift = 3 * size_t(x0);
        const size_t first = x0 == 0 ? 3 : 0;
        const size_t end = x0 + count == width ? 3 * (size_t(count) + 1) : n;
        for (size_t k = first; k < end; ++k) {
            const uint16_t a = above[shift + k - 3], b = at[shift + k - 3], c = below[shift + k - 3];
            const uint16_t least = std::min(a, b), most = std::max(a, b);
            const uint16_t upper = std::max(least, c);
            lo[k] = std::min(least, c);
            mid[k] = std::min(most, upper);
            hi[k] = std::max(most, upper);
        }
        const auto sortBorder = [&](size_t j) {
            const size_t column = 3 * size_t(columnOf(x0 - 1 + int(j)));
            for (size_t c = 0; c < 3; ++c) {
                const uint16_t s[3] = {above[column + c], at[column + c], below[column + c]};
                lo[3 * j + c] = std::min({s[0], s[1], s[2]});
                mid[3 * j + c] = MP_MedianOfThree(s[0], s[1], s[2]);
                hi[3 * j + c] = std::max({s[0], s[1], s[2]});
            }
        };
        if (first != 0)
            sortBorder(0);
        if (end != n)
            sortBorder(size_t(count) + 1);
        for (size_t k = 0, values = 3 * size_t(count); k < values; ++k) {
            const uint16_t largestLow = std::max(std::max(lo[k], lo[k + 3]), lo[k + 6]);
            const uint16_t middle = MP_MedianOfThree(mid[k], mid[k + 3], mid[k + 6]);
            const uint16_t smallestHigh = std::min(std::min(hi[k], hi[k + 3]), hi[k + 6]);
            out[k] = MP_MedianOfThree(largestLow, middle, smallestHigh);
        }
    }
};
