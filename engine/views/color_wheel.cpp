/*
 * Converts between wheel positions and colours, and keeps one reusable overlay buffer. The forward
 * conversion treats the angle as hue and the radius as both saturation and loss of brightness; the
 * reverse has no formula and instead tries grid positions through the forward one. The buffer
 * functions share one global record and take no lock.
 */
#include "views/color_wheel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Owns the malloc'd pixels; width and height describe them only while the pointer is set.
MP_PreviewOverlayCacheRecord MP_PreviewOverlayCache;

void MP_UI_ColorWheelToRGB(float x, float y, float *red, float *green, float *blue)
{
    constexpr float kPi = 3.1415927f;
    const float u = (x - 0.5f) * 2.0f;
    const float v = (y - 0.5f) * 2.0f;
    float s = sqrtf(u * u + v * v);
    const float value = 1.0f - s;

    float r = 0.0f, g = 0.0f, b = 0.0f;
    if (value < 0.0f) {
        // outside the disc: black
    } else if (s == 0.0f) {
        // The centre has no angle, so the hue step is skipped.
        r = g = b = value;
    } else {
        // The sum lies in -90..270 and is wrapped to 0..360. Position (0.75, 0.5) has s = 0.5,
        // value = 0.5 and hue 90, so h = 1.5 falls in sector 1 and gives (0.375, 0.5, 0.25).
        float hue = atan2f(v, u) * 180.0f / kPi + 90.0f;
        if (hue < 0.0f)
            hue += 360.0f;
        s = std::fmin(s, 1.0f);
        float h = hue / 60.0f;
        // Adding 360 to a tiny negative hue can round to exactly 360, which belongs to sector 0.
        if (h >= 6.0f)
            h -= 6.0f;
        const float sector = floorf(h);
        const float f = h - sector;
        const float p = value * (1.0f - s);
        const float q = value * (1.0f - s * f);
        const float t = value * (1.0f - s * (1.0f - f));
        switch (int(sector)) {
        case 0: r = value; g = t; b = p; break;
        case 1: r = q; g = value; b = p; break;
        case 2: r = p; g = value; b = t; break;
        case 3: r = p; g = q; b = value; break;
        case 4: r = t; g = p; b = value; break;
        default: r = value; g = p; b = q; break;
        }
    }
    if (red)
        *red = r;
    if (green)
        *green = g;
    if (blue)
        *blue = b;
}

namespace
{

float squaredWheelDistance(float x, float y, float red, float green, float blue)
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
    MP_UI_ColorWheelToRGB(x, y, &r, &g, &b);
    return (r - red) * (r - red) + (g - green) * (g - green) + (b - blue) * (b - blue);
}

} // namespace

void MP_UI_ColorWheelFindRGB(float red, float green, float blue, float *x, float *y)
{
    // The start distance exceeds any that colours in 0..1 can have (at most 3), so the first
    // candidate replaces it.
    float bestX = 0.5f, bestY = 0.5f, best = 1e8f;
    for (int row = 0; row < 256; row += 4)
        for (int column = 0; column < 256; column += 4) {
            const float px = float(column) / 256.0f, py = float(row) / 256.0f;
            const float d = squaredWheelDistance(px, py, red, green, blue);
            if (d < best)
                best = d, bestX = px, bestY = py;
        }
    // Multiples of 1/256 are exact in float, so the grid index comes back unchanged. A coarse hit
    // at column 132 is refined over columns 128..136.
    const int coarseX = int(256.0f * bestX), coarseY = int(256.0f * bestY);
    for (int j = std::max(0, coarseY - 4); j <= std::min(255, coarseY + 4); ++j)
        for (int i = std::max(0, coarseX - 4); i <= std::min(255, coarseX + 4); ++i) {
            const float px = float(i) / 256.0f, py = float(j) / 256.0f;
            const float d = squaredWheelDistance(px, py, red, green, blue);
            // The strict comparison keeps the earlier position on a tie, so a coarse hit stays
            // unless a neighbour is truly closer.
            if (d < best)
                best = d, bestX = px, bestY = py;
        }
    if (x)
        *x = bestX;
    if (y)
        *y = bestY;
}

uint32_t *MP_AllocPreviewOverlayCache(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    MP_PreviewOverlayCacheRecord &cache = MP_PreviewOverlayCache;
    if (cache.pixels && cache.width == width && cache.height == height)
        return cache.pixels;
    // Pointers handed out earlier become invalid here. The record is emptied first, so a failed
    // allocation leaves it empty rather than with a stale size.
    MP_FreePreviewOverlayCache();
    size_t bytes = 0;
    if (__builtin_mul_overflow(size_t(width), size_t(height), &bytes) ||
        __builtin_mul_overflow(bytes, sizeof(uint32_t), &bytes))
        return nullptr;
    cache.pixels = static_cast<uint32_t *>(std::malloc(bytes));
    if (cache.pixels) {
        cache.width = width;
        cache.height = height;
    }
    return cache.pixels;
}

void MP_FreePreviewOverlayCache()
{
    std::free(MP_PreviewOverlayCache.pixels);
    // Clearing the record makes a second call harmless, since free ignores null.
    MP_PreviewOverlayCache = MP_PreviewOverlayCacheRecord{};
}
