/*
 * Paints small widget pictures pixel by pixel from formulas. Each drawing routine first refuses a
 * null dst, then leaves early when the size or row length allows no pixels, and only then writes,
 * packing its colours as opaque ARGB32. The style field's formula sits in one helper, shared by
 * the drawing, the colour returned under the marker and the reverse search, so these agree as long
 * as size and brightness are the same. No state is kept between calls.
 */
#include "views/widget_graphics.h"

#include "core/image_statistics.h"
#include "views/color_wheel.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint32_t kIconBackground = 0xFF2E2E2Eu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int toByte(float v)
{
    // The product is truncated before it is limited: 0.5 gives 127, 1.5 gives 382 and then 255,
    // and negative values give 0.
    return std::clamp(int(255.0f * v), 0, 255);
}

uint32_t widgetGraphicsOpaque(float red, float green, float blue)
{
    return 0xFF000000u | uint32_t(toByte(red)) << 16 | uint32_t(toByte(green)) << 8 | uint32_t(toByte(blue));
}

uint32_t widgetGraphicsOpaqueGrey(int grey)
{
    const auto g = uint32_t(std::clamp(grey, 0, 255));
    return 0xFF000000u | g << 16 | g << 8 | g;
}

bool hasPixels(int width, int height, int rowLength)
{
    // A row length below the width would let one row's pixels run into the next, so it counts as
    // having no pixels.
    return width > 0 && height > 0 && rowLength >= width;
}

void fill(uint32_t *dst, int width, int height, int rowLength, uint32_t colour)
{
    for (int r = 0; r < height; ++r)
        std::fill_n(dst + size_t(r) * size_t(rowLength), width, colour);
}

// Hue table of the style field: seven levels out of 256 per channel.
constexpr float kStyleHues[3][7] = {
    {100, 100, 54, 54, 54, 100, 100},
    {54, 100, 100, 100, 54, 54, 54},
    {54, 54, 54, 100, 100, 100, 54},
};

void styleColour(int column, int row, int width, int height, int bright, float rgb[3])
{
    // The hue fades out downwards while a grey of up to 0.4 fades in. Column 0 of row 0 is the
    // first table column, 100, 54, 54 out of 256, which becomes the bytes 99, 53, 53, or 189, 102,
    // 102 with bright set.
    const float f = float(row) / float(height);
    const float grey = f * 0.4f;
    const float h = float(column) / float(width) * 6.0f;
    // Seven levels make six segments. The limit of 5 keeps i + 1 inside the table even if h rounds
    // up to 6.
    const int i = std::min(int(h), 5);
    const float t = h - float(i);
    for (int c = 0; c < 3; ++c) {
        float v = (kStyleHues[c][i + 1] * t + kStyleHues[c][i] * (1.0f - t)) / 256.0f * (1.0f - f) + grey;
        if (bright)
            v *= 1.9f;
        rgb[c] = v;
    }
}

} // namespace

int MP_UI_RenderColorWheel(uint32_t *dst, int width, int height, int rowLength)
{
    if (!dst)
        return -2;
    if (!hasPixels(width, height, rowLength))
        return 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            float red, green, blue;
            MP_UI_ColorWheelToRGB(float(c) / float(width), float(r) / float(height), &red, &green, &blue);
            dst[size_t(r) * size_t(rowLength) + size_t(c)] = widgetGraphicsOpaque(red, green, blue);
        }
    return 0;
}

int MP_UI_RenderLuminanceWheel(uint32_t *dst, int width, int height, int rowLength, float weightRed, float weightGreen,
                               float weightBlue)
{
    if (!dst)
        return -2;
    if (!hasPixels(width, height, rowLength))
        return 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            float red, green, blue;
            MP_UI_ColorWheelToRGB(float(c) / float(width), float(r) / float(height), &red, &green, &blue);
            // The weights need not add up to 1, since the helper limits the grey to 0..255.
            dst[size_t(r) * size_t(rowLength) + size_t(c)] =
                widgetGraphicsOpaqueGrey(int((red * weightRed + green * weightGreen + blue * weightBlue) * 255.0f));
        }
    return 0;
}

int MP_UI_RenderQualityIcon(uint32_t *dst, int width, int height, int rowLength, float quality)
{
    if (!dst)
        return -2;
    if (!hasPixels(width, height, rowLength))
        return 0;
    fill(dst, width, height, rowLength, kIconBackground);
    const double halfHeight = double(height) * 0.5;
    const int centre = width / 2;
    for (int r = 0; r < height; ++r) {
        uint32_t *row = dst + size_t(r) * size_t(rowLength);
        // The distance from the middle row runs from 1 at the top to 0 at the centre. Each row
        // solves |x|^(2/q) + |y|^(2/q) = 1 for x, which gives half the row's white width. For a 64
        // x 64 icon at row 16 the distance is 0.5: quality 1 gives d = 27, quality 2 gives d = 16.
        const double distance = std::fabs(double(r) - halfHeight) / halfHeight;
        const double inner = 1.0 - std::pow(distance, 2.0 / double(quality));
        // The limit to 0 matters because pow of a negative base with a fractional exponent is NaN,
        // which can't be converted to a column count.
        const int d = int(double(width) * 0.5 * std::pow(std::max(inner, 0.0), double(quality) * 0.5));
        for (int c = std::max(0, centre - d); c < std::min(width, centre + d); ++c)
            row[c] = kWhite;
        // Where d is 0, as in row 0 for quality 1, the loop above draws nothing and this pixel
        // alone carries the vertical line.
        row[centre] = kWhite;
    }
    std::fill_n(dst + size_t(height / 2) * size_t(rowLength), width - 1, kWhite);
    return 0;
}

int MP_UI_RenderOptimizeIcon(uint32_t *dst, int width, int height, int rowLength, float power)
{
    if (!dst)
        return -2;
    if (!hasPixels(width, height, rowLength))
        return 0;
    fill(dst, width, height, rowLength, kIconBackground);
    for (int c = 0; c < width; ++c) {
        const float x = float(c) / float(width);
        const uint32_t grey = widgetGraphicsOpaqueGrey(int(x * 255.0f));
        // Row 0 is the top, so the curve height is subtracted from 1. With power 2, height 64 and
        // x = 0.5 the fill starts at row 48, in grey 127.
        for (int r = std::max(0, int((1.0f - std::pow(x, power)) * float(height))); r < height; ++r)
            dst[size_t(r) * size_t(rowLength) + size_t(c)] = grey;
    }
    return 0;
}

float MP_UI_RenderColorTemperatureStrip(uint32_t *dst, int width, int height, int rowLength, float kelvinLow,
                                        float kelvinHigh, float marker)
{
    if (!dst)
        return -2.0f;
    // Worked out before the size check, so a caller gets the temperature even when there is
    // nothing to draw. From 2000 to 10000 with marker 0.25 it is 4000.
    const float atMarker = kelvinLow + (kelvinHigh - kelvinLow) * marker;
    if (!hasPixels(width, height, rowLength))
        return atMarker;
    int m = std::min(width - 1, int(float(width) * marker));
    if (m < 0 && marker >= 0.0f)
        m = 0;
    for (int c = 0; c < width; ++c) {
        float rgb[3] = {};
        MP_KelvinToRGB(kelvinLow + float(c) / float(width) * (kelvinHigh - kelvinLow), &rgb[0], &rgb[1], &rgb[2]);
        // The marker is mixed into the column's own colour so that it stands out on any
        // temperature. A channel of 1.0 becomes 0 in column m, 0.85 in the two columns to its left
        // and 0.65 in the two to its right.
        for (float &v : rgb) {
            if (c == m)
                v = 1.0f - v;
            else if (c == m - 2 || c == m - 1)
                v = (v + 0.7f) * 0.5f;
            else if (c == m + 1 || c == m + 2)
                v = (v + 0.3f) * 0.5f;
        }
        const uint32_t colour = widgetGraphicsOpaque(rgb[0], rgb[1], rgb[2]);
        for (int r = 0; r < height; ++r)
            dst[size_t(r) * size_t(rowLength) + size_t(c)] = colour;
    }
    return atMarker;
}

int MP_UI_RenderStylePreview(uint32_t *dst, int width, int height, int rowLength, float markerX, float markerY,
                             int bright)
{
    constexpr int kOutside = 0x5F5F5F;
    if (!dst)
        return kOutside;
    if (!hasPixels(width, height, rowLength))
        return kOutside;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            float rgb[3];
            styleColour(c, r, width, height, bright, rgb);
            dst[size_t(r) * size_t(rowLength) + size_t(c)] = widgetGraphicsOpaque(rgb[0], rgb[1], rgb[2]);
        }
    // A fraction of 1 gives mx = width and so counts as outside; the field is still drawn, but
    // without a marker.
    const int mx = int(float(width) * markerX), my = int(float(height) * markerY);
    if (mx < 0 || mx >= width || my < 0 || my >= height)
        return kOutside;
    float rgb[3];
    styleColour(mx, my, width, height, bright, rgb);
    // A square of 7 x 7 pixels, cut at the picture's edges: the outer ring is dark (byte 25) and
    // the inner 5 x 5 light (byte 229).
    for (int r = std::max(0, my - 3); r <= std::min(height - 1, my + 3); ++r)
        for (int c = std::max(0, mx - 3); c <= std::min(width - 1, mx + 3); ++c) {
            const float v = std::abs(c - mx) > 2 || std::abs(r - my) > 2 ? 0.1f : 0.9f;
            dst[size_t(r) * size_t(rowLength) + size_t(c)] = widgetGraphicsOpaque(v, v, v);
        }
    return toByte(rgb[0]) << 16 | toByte(rgb[1]) << 8 | toByte(rgb[2]);
}

void MP_UI_FindStyleColorPosition(int width, int height, int colour, int bright, float *x, float *y)
{
    if (!x || !y)
        return;
    *x = 0.5f;
    *y = 0.5f;
    if (width < 1 || height < 1)
        return;
    const float wanted[3] = {float(colour >> 16 & 255) / 256.0f, float(colour >> 8 & 255) / 256.0f,
                             float(colour & 255) / 256.0f};
    // The starting value lies far above any possible difference, so the first pixel always
    // replaces it. The strict comparison below then keeps the earliest of equally close pixels, in
    // row order.
    float best = 100.0f;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            float rgb[3];
            styleColour(c, r, width, height, bright, rgb);
            const float d =
                std::fabs(rgb[0] - wanted[0]) + std::fabs(rgb[1] - wanted[1]) + std::fabs(rgb[2] - wanted[2]);
            if (d < best) {
                best = d;
                *x = float(c) / float(width);
                *y = float(r) / float(height);
            }
        }
}
