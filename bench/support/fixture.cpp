/*
 * Paints the benchmark image pixel by pixel in floating point, layering gradient, block, disc,
 * texture and noise in that order, and quantises each pixel once at the end. The first request
 * builds it; later ones share that vector or copy it.
 */
#include "support/fixture.h"

#include <cmath>

namespace qm_bench {

namespace {

std::vector<uint16_t> buildFixture()
{
    const int w = kFixtureWidth;
    const int h = kFixtureHeight;
    std::vector<uint16_t> image(size_t(w) * h * 3);
    // The fixed start value and the row-by-row order decide each pixel's noise, so reordering the
    // loops changes the image.
    uint32_t noiseState = 0x9E3779B9u;
    for (int y = 0; y < h; ++y) {
        const float fy = float(y) / h;
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / w;
            // Sky-like vertical gradient with a warm horizon.
            float r = 0.25f + 0.55f * fy;
            float g = 0.35f + 0.40f * fy;
            float b = 0.85f - 0.45f * fy;
            // A dark building block with hard edges.
            if (fx > 0.2f && fx < 0.45f && fy > 0.45f) {
                r *= 0.3f;
                g *= 0.3f;
                b *= 0.35f;
            }
            // A bright disc (sun) with a soft rim.
            const float dx = fx - 0.72f, dy = fy - 0.28f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 0.08f) {
                // Full weight below 0.06, then a linear fall to 0 at 0.08: d = 0.07 gives k = 0.5.
                const float k = d < 0.06f ? 1.0f : (0.08f - d) / 0.02f;
                r += (1.0f - r) * k;
                g += (0.95f - g) * k;
                b += (0.8f - b) * k;
            }
            // Fine texture in the lower part (foliage-like).
            if (fy > 0.7f) {
                const float t = 0.08f * std::sin(x * 0.37f) * std::sin(y * 0.29f);
                r += t;
                g += t * 1.3f;
                b += t * 0.5f;
            }
            // Sensor noise.
            noiseState = noiseState * 1664525u + 1013904223u;
            // Sixteen bits scaled to -0.015..0.015; one value serves all three channels, so the
            // noise is grey.
            const float n = (float((noiseState >> 8) & 0xFFFF) / 65535.0f - 0.5f) * 0.03f;
            const float rgb[3] = {r + n, g + n, b + n};
            uint16_t *px = &image[(size_t(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) {
                // Noise can push a bright sample past 1, and converting a float beyond uint16_t's
                // range is undefined.
                const float v = rgb[c] < 0.0f ? 0.0f : (rgb[c] > 1.0f ? 1.0f : rgb[c]);
                px[c] = uint16_t(v * 65535.0f);
            }
        }
    }
    return image;
}

} // namespace

const std::vector<uint16_t> &fixtureRGB16()
{
    static const std::vector<uint16_t> image = buildFixture();
    return image;
}

std::vector<uint16_t> fixtureCopy()
{
    return fixtureRGB16();
}

} // namespace qm_bench
