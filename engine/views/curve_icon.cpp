/*
 * Paints the icon in layers: background, dotted grid, then the grey-ramped area under a normalised
 * logistic curve. Each layer overwrites the one before, so the filled area hides the grid beneath
 * it and the grid shows only above the curve.
 */
#include "views/curve_icon.h"

#include "core/engine_state.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint32_t kCurveIconGrid = 0xFF808080u;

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
    // Steepness k grows away from the neutral 0.5; the offset hh moves the midpoint. g and
    // f scale the logistic curve so that it runs from corner to corner.
    const float k = std::fabs(value - 0.5f) * 2.0f * 0.7f + 0.1f;
    // At value 0.5, k is 0.1 and hh is 0.871; at value 1 they are 0.8 and 0.01. The 0.1 added to k
    // matters: with k = 0 both exponentials would be 1, f would be 0 and the division by f below
    // would fail.
    const float hh = 1.732f - value * 1.722f;
    const float g = 1.0f / (std::exp(5.0f * k) * hh + 1.0f);
    const float f = 1.0f / (std::exp(-5.0f * k) * hh + 1.0f) - g;

    const uint32_t background = 0xFF000000u | uint32_t(MP_UI_GetBackgroundColor());
    for (int y = 0; y < h; ++y)
        std::fill_n(pixels + size_t(y) * size_t(rowLength), w, background);
    for (int i = 0; i <= 4; ++i) {
        const int row = int(float(h - 1) - float(i) * float(h - 1) * 0.25f);
        const int column = int(float(i) * float(w - 1) * 0.25f);
        for (int x = 0; x < w; x += 2)
            pixels[size_t(row) * size_t(rowLength) + size_t(x)] = kCurveIconGrid;
        for (int y = 0; y < h; y += 2)
            pixels[size_t(y) * size_t(rowLength) + size_t(column)] = kCurveIconGrid;
    }
    for (int c = 0; c < w; ++c) {
        // A single column would divide 0 by 0, so it takes the curve's left end.
        const float x = w > 1 ? float(c) / float(w - 1) : 0.0f;
        const float y = (1.0f / (std::exp(-(10.0f * x - 5.0f) * k) * hh + 1.0f) - g) / f;
        const uint32_t fill = Grey(int(float(c) / float(w) * 255.0f));
        // y = 0 gives top = h, an empty column; y = 1 gives top = 0, a full one. The clamp below
        // absorbs rounding past either end.
        const float top = float(h) - std::trunc(y * float(h));
        for (int row = int(std::clamp(top, 0.0f, float(h))); row < h; ++row)
            pixels[size_t(row) * size_t(rowLength) + size_t(c)] = fill;
    }
    return 0;
}
