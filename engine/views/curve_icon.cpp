#include "views/curve_icon.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint32_t kBackground = 0xFF2E2E2Eu;
constexpr uint32_t kGrid = 0xFF6E6E6Eu;
constexpr int kCells = 5;

uint32_t Grey(int v)
{
    const auto g = uint32_t(std::clamp(v, 0, 255));
    return 0xFF000000u | (g << 16) | (g << 8) | g;
}

} // namespace

int MP_UI_RenderCurveIcon(uint32_t *pixels, int w, int h, int rowLength, float value)
{
    if (!pixels)
        return -2;
    if (w <= 0 || h <= 0 || rowLength < w)
        return 0;
    value = std::clamp(value, 0.0f, 1.0f);
    // Steeper away from the neutral setting; the midpoint moves against the value, so
    // that more compression lifts the dark end.
    const float steepness = 4.0f + 16.0f * std::fabs(value - 0.5f) * 2.0f;
    const float midpoint = 1.0f - value;
    const auto logistic = [&](float x) { return 1.0f / (1.0f + std::exp(-steepness * (x - midpoint))); };
    const float low = logistic(0.0f), high = logistic(1.0f);
    const float span = high - low > 1e-6f ? high - low : 1.0f;

    for (int y = 0; y < h; ++y)
        std::fill_n(pixels + size_t(y) * size_t(rowLength), w, kBackground);
    for (int x = 0; x < w; ++x) {
        const float fx = w > 1 ? float(x) / float(w - 1) : 0.0f;
        const float curve = (logistic(fx) - low) / span;
        const int top = h - 1 - int(curve * float(h - 1) + 0.5f);
        const uint32_t fill = Grey(64 + int(160.0f * fx));
        for (int y = std::max(0, top); y < h; ++y)
            pixels[size_t(y) * size_t(rowLength) + size_t(x)] = fill;
    }
    // Dotted lines at the cell borders, over the fill.
    for (int k = 0; k <= kCells; ++k) {
        const int gx = std::min(w - 1, k * (w - 1) / kCells);
        const int gy = std::min(h - 1, k * (h - 1) / kCells);
        for (int y = 0; y < h; y += 2)
            pixels[size_t(y) * size_t(rowLength) + size_t(gx)] = kGrid;
        for (int x = 0; x < w; x += 2)
            pixels[size_t(gy) * size_t(rowLength) + size_t(x)] = kGrid;
    }
    return 0;
}
