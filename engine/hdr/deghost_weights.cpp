/*
 * Finds blocks where an exposure disagrees with the reference and paints negative brush spots
 * there into the preview and full-size planes. MP_CalcDeGhostWeights builds the exposure's bitmap,
 * then passes over it with shrinking blocks. A painted block is set to undecided in that scratch
 * bitmap, which is how earlier passes steer later ones. The gradient helpers turn the sliders into
 * an exponent and a floor, and the resulting weight scales a spot's radius, not its strength.
 */
#include "hdr/deghost_weights.h"

#include "core/engine_state.h"
#include "core/types.h"
#include "hdr/brush_spots.h"
#include "hdr/deghost_bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace
{

// Must stay in descending order, because a prefix is used: the first seven sizes end at 4, all
// nine end at 1.
constexpr int kBlockSizes[] = {16, 14, 12, 10, 8, 6, 4, 2, 1};
constexpr uint8_t kUndecided = 2;

struct BlockCount {
    int total = 0;
    int differing = 0; // both decided, different
    int undecided = 0; // undecided in at least one bitmap
};

BlockCount countBlock(const uint8_t *bitmap, const uint8_t *reference, int pw, int x0, int y0, int x1, int y1)
{
    BlockCount c;
    for (int y = y0; y < y1; ++y) {
        const size_t row = size_t(y) * size_t(pw);
        for (int x = x0; x < x1; ++x) {
            const uint8_t a = bitmap[row + size_t(x)];
            const uint8_t b = reference[row + size_t(x)];
            ++c.total;
            // Undecided is tested first, so a pixel undecided on either side never counts as
            // differing.
            if (a == kUndecided || b == kUndecided)
                ++c.undecided;
            else if (a != b)
                ++c.differing;
        }
    }
    return c;
}

} // namespace

float MP_CalcDeGhostGradientPower(float v)
{
    // The slider at 0 gives 1.75^2.5, about 4.05, and at 1 gives 0.625^2.5, about 0.31, so a
    // higher setting makes the gradient fall off more slowly.
    return powf(((1.0f - v) * 0.75f + 0.25f - 0.5f) * 1.5f + 1.0f, 2.5f);
}

float MP_CalcDeGhostGradientGamma(float v)
{
    return powf(v, 1.9f);
}

float MP_CalcDeGhostGradientWeight(int flags, float exponent, float floor, float x, float y, int w, int h)
{
    if (flags == 0)
        return 1.0f;
    const float fw = float(w), fh = float(h);
    // Keeps each weight within 0..1. Panorama copies of a spot are centred outside the image and
    // so get the weight at its side edge.
    x = std::clamp(x, 0.0f, fw);
    y = std::clamp(y, 0.0f, fh);
    const float halfW = fw / 2.0f, halfH = fh / 2.0f;
    const float diagonal = sqrtf(halfW * halfW + halfH * halfH);
    const float dx = x - halfW, dy = y - halfH;
    const float centre = std::clamp(sqrtf(dx * dx + dy * dy) / diagonal, 0.0f, 1.0f);
    const float weights[8] = {1.0f - y / fh,
                              y / fh,
                              1.0f - x / fw,
                              x / fw,
                              1.0f - centre,
                              centre,
                              1.0f - 2.0f * std::fabs(x - halfW) / fw,
                              1.0f - 2.0f * std::fabs(y - halfH) / fh};
    // Set bits combine by maximum, not by sum: top and bottom at a quarter of the height give
    // max(0.75, 0.25) = 0.75. With exponent 1 and floor 0.2 the result is 0.75 x 0.8 + 0.2 = 0.8.
    float g = 0.0f;
    for (int bit = 0; bit < 8; ++bit) {
        if (flags & (1 << bit))
            g = std::max(g, weights[bit]);
    }
    return powf(g, exponent) * (1.0f - floor) + floor;
}

int MP_CalcDeGhostWeights(int pw, int ph, int fw, int fh, const uint16_t *exposure, const uint8_t *reference,
                          int16_t *previewPlane, int16_t *fullPlane, float strength, float gradientSize,
                          float gradientFloor, int gradientFlags)
{
    if (!exposure || !reference)
        return MP_ZEROPOINTER;
    if (pw < 1 || ph < 1)
        return 0;
    const float exponent = MP_CalcDeGhostGradientPower(gradientSize);
    const float floor = MP_CalcDeGhostGradientGamma(gradientFloor);
    std::unique_ptr<uint8_t[]> bitmap(new (std::nothrow) uint8_t[size_t(pw) * size_t(ph)]);
    if (!bitmap)
        return MP_OUTOFMEMORY;

    float low = 0.0f, high = 0.0f, minError;
    if (MP_UI_GetDeGhostOption()) {
        MP_CalcDeGhostReferenceMTBLocal(exposure, bitmap.get(), pw, ph, &low, &high);
        // A higher strength lowers the share of differing pixels a ghost needs: at strength 1 it
        // is 0.12 here and 0.08 for the global bitmap.
        minError = 0.18f - 0.06f * strength;
    } else {
        MP_CalcDeGhostReferenceMTB(exposure, bitmap.get(), pw, ph, &low, &high);
        minError = 0.14f - 0.06f * strength;
    }
    std::printf("DeGhost MinError: %f - mtb45: %f / mtb55: %f \r\n", double(minError), double(low), double(high));
    if (low <= 0.02f || low >= 0.98f || high <= 0.02f || high >= 0.98f)
        return 0; // too dark or too bright for a meaningful bitmap

    const int method = MP_UI_GetDeGhostLocalMethod();
    const int sizeCount = (method >= 0 && method <= 2) ? 7 : (method == 3 ? 9 : 0);
    // Preview size over full size; derived from the sizes when the engine holds none, so
    // that no spot lands at an infinite position.
    float scale = MP_UI_GetPreviewScalingFactor();
    // Written as a negation so that NaN is replaced too.
    if (!(scale > 0.0f))
        scale = MP_UI_CalcPreviewScalingFactor(fw, fh, pw, ph);
    const bool panorama = MP_UI_GetPanorama360() != 0;

    int result = 0;
    for (int si = 0; si < sizeCount; ++si) {
        const int s = kBlockSizes[si];
        // Radius in preview pixels, well beyond the block itself: 66 for size 16, about 38 for 8
        // and 22 for 4.
        const float spotRadius = 66.0f * powf(float(s) * 0.0625f, 0.8f);
        for (int y0 = 0; y0 < ph; y0 += s) {
            const int y1 = std::min(y0 + s, ph);
            for (int x0 = 0; x0 < pw; x0 += s) {
                const int x1 = std::min(x0 + s, pw);
                const BlockCount c = countBlock(bitmap.get(), reference, pw, x0, y0, x1, y1);
                const float total = float(c.total);
                // At a threshold of 0.12 a full 16 x 16 block needs at least 31 differing and at
                // most 166 undecided pixels. Blocks cut by the image edge are judged by their real
                // pixel count. The grids of different sizes don't all line up, so a block partly
                // over a painted one can still qualify.
                if (!(c.total > 0 && float(c.differing) / total > minError && float(c.undecided) / total < 0.65f))
                    continue;
                result = 1;
                // Smaller blocks later in the schedule skip what this one covers.
                for (int y = y0; y < y1; ++y)
                    std::fill(bitmap.get() + size_t(y) * size_t(pw) + size_t(x0),
                              bitmap.get() + size_t(y) * size_t(pw) + size_t(x1), kUndecided);
                // The fourth root lifts small shares: 0.0625 already gives 0.5.
                const float error = sqrtf(sqrtf(float(c.differing) / total));
                const float spotStrength = -(error * strength);
                const float xc = float(x0 + s / 2), yc = float(y0 + s / 2);
                const float fullX = xc / scale, fullY = yc / scale;
                auto paint = [&](float previewX, float fullSpotX) {
                    const float weight =
                        MP_CalcDeGhostGradientWeight(gradientFlags, exponent, floor, fullSpotX, fullY, fw, fh);
                    MP_PaintGrey16BrushSpot(pw, ph, previewX, yc, previewPlane, spotRadius * weight, spotStrength);
                    // Position and radius are both divided by the scale, so the spot covers the
                    // same part of the picture in both planes.
                    MP_PaintGrey16BrushSpot(fw, fh, fullSpotX, fullY, fullPlane, spotRadius * weight / scale,
                                            spotStrength);
                };
                paint(xc, fullX);
                if (panorama) {
                    // The left and right edges of a panorama meet, so copies one width away carry
                    // a spot across the seam.
                    paint(xc + float(pw), float(fw) + fullX);
                    paint(xc - float(pw), fullX - float(fw));
                }
            }
        }
    }
    return result;
}
