#pragma once
// The local contrast of one pixel of a grey plane, shared by the focus-peaking overlay,
// mask and histogram.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

struct SNeighbourContrast {
    int largest = 0; // the largest of the eight absolute differences
    int sum = 0;     // their sum
};

// The plane's edge pixels stand in for the missing neighbours.
inline SNeighbourContrast NeighbourContrast(const uint16_t *grey, int width, int height, int x, int y)
{
    const int centre = grey[size_t(y) * size_t(width) + size_t(x)];
    SNeighbourContrast result;
    for (int dy = -1; dy <= 1; ++dy) {
        const size_t row = size_t(std::clamp(y + dy, 0, height - 1)) * size_t(width);
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            const int d = std::abs(int(grey[row + size_t(std::clamp(x + dx, 0, width - 1))]) - centre);
            result.largest = std::max(result.largest, d);
            result.sum += d;
        }
    }
    return result;
}
