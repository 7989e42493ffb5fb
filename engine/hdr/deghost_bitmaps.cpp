/*
 * Labels each pixel of an RGB16 image dark, bright or undecided against a percentile band. The
 * global builder samples a luminance histogram, turns the band into a table of labels and looks up
 * every pixel in it. The local builder reduces pixels to 8-bit levels and lets labelLocal rank
 * each pixel within its own neighbourhood. Both take their luminance weights from
 * MP_AlignLuminanceWeights.
 */
#include "hdr/deghost_bitmaps.h"

#include "core/engine_state.h"
#include "hdr/align_bitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

// Size of both the histogram and the label table. MP_AlignLuminanceIndex addresses them directly,
// so its result must stay below this.
constexpr int kDeghostBitmapsBins = 16384;

// Level 0..255 of one pixel by local method.
inline int localLevel(const uint16_t *px, int method, uint32_t wr, uint32_t wg, uint32_t wb)
{
    // The shifts bring every method to 0..255: in method 1 white adds up to 4 x 65535 = 262140,
    // and >> 10 gives 255. The weighted default is also capped.
    switch (method) {
    case 1:
        return (px[0] + 2 * px[1] + px[2]) >> 10;
    case 2:
        return std::max({px[0], px[1], px[2]}) >> 8;
    case 3:
        return (std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]})) >> 8;
    default:
        return std::min(255u, (px[0] * wr + px[1] * wg + px[2] * wb) >> 22);
    }
}

// The diamond |dx| + |dy| <= r around every pixel, clipped to the image; `level(x, y)`
// reads a pixel's level.
template <class Level> void labelLocal(Level level, uint8_t *bitmap, int w, int h, int r, int method)
{
    // A diamond of radius r holds 2 r r + 2 r + 1 pixels, so a larger radius in kRadius needs a
    // larger buffer here.
    uint8_t window[2 * 6 * 6 + 2 * 6 + 1]; // 85 pixels for the largest radius, 6
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int n = 0;
            for (int k = -r; k <= r; ++k) {
                const int yy = y + k;
                if (yy < 0 || yy >= h)
                    continue;
                const int reach = r - std::abs(k);
                const int x1 = std::min(w - 1, x + reach);
                for (int xx = std::max(0, x - reach); xx <= x1; ++xx)
                    window[n++] = uint8_t(level(xx, yy));
            }
            // The smallest level whose cumulative count exceeds T is the (T + 1)-th smallest.
            const int t45 = n * 45 / 100;
            const int t55 = n * 55 / 100;
            // A full diamond of radius 4 has n = 41 and so ranks 18 and 22. The first call leaves
            // nothing smaller than d45 behind position t45, so the second only has to order the
            // rest. The pixel itself is counted, so n is at least 1.
            std::nth_element(window, window + t45, window + n);
            const int d45 = window[t45];
            std::nth_element(window + t45, window + t55, window + n);
            const int d55 = window[t55];

            const int own = level(x, y);
            uint8_t label = 2;
            // The luminance method keeps near-black (8 or less) and near-white (248 or more)
            // pixels undecided even when they lie outside the band.
            if (method == 0) {
                if (d55 < own && own < 248)
                    label = 1;
                else if (8 < own && own < d45)
                    label = 0;
            } else if (own > d55) {
                label = 1;
            } else if (own < d45) {
                label = 0;
            }
            bitmap[size_t(y) * size_t(w) + size_t(x)] = label;
        }
    }
}

} // namespace

void MP_CalcDeGhostReferenceMTB(const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *high)
{
    int32_t wr, wg, wb;
    MP_AlignLuminanceWeights(&wr, &wg, &wb);
    std::unique_ptr<uint32_t[]> histogram(new uint32_t[kDeghostBitmapsBins]());
    // Skipping begins at 800 pixels: 799 rows are all read, while of 1000 rows every second one
    // is, 500 in total.
    const int rowStep = std::max(1, h / 400);
    const int columnStep = std::max(1, w / 400);
    int64_t n = 0;
    for (int y = 0; y < h; y += rowStep) {
        const uint16_t *row = image + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; x += columnStep, ++n)
            ++histogram[MP_AlignLuminanceIndex(row + size_t(x) * 3, wr, wg, wb)];
    }

    const int64_t t45 = n * 45 / 100;
    const int64_t t55 = n * 55 / 100;
    float lower = 0.0f, upper = 1.0f;
    int64_t cumulative = histogram[0];
    for (int k = 0; k < kDeghostBitmapsBins - 1; ++k) {
        const int64_t next = cumulative + histogram[k + 1];
        // The edge is the bin before the one that reaches the threshold: with t45 = 450, 440
        // samples up to bin 4999 and 460 up to bin 5000, lower is 4999 / 16383. If bin 0 alone
        // reaches a threshold, that edge keeps its starting value.
        if (cumulative < t45 && t45 <= next)
            lower = float(k) / 16383.0f;
        if (cumulative < t55 && t55 <= next)
            upper = float(k) / 16383.0f;
        cumulative = next;
    }

    const int k45 = int(lower * 16383.0f);
    const int k55 = int(upper * 16383.0f);
    uint8_t labels[kDeghostBitmapsBins];
    // Bins on the band edges count as undecided. With the starting edges 0 and 1 the band spans
    // every bin and the whole bitmap becomes 2.
    for (int bin = 0; bin < kDeghostBitmapsBins; ++bin)
        labels[bin] = bin > k55 ? 1 : (bin < k45 ? 0 : 2);
    const size_t pixels = size_t(std::max(0, w)) * size_t(std::max(0, h));
    const uint16_t *px = image;
    for (size_t i = 0; i < pixels; ++i, px += 3)
        bitmap[i] = labels[MP_AlignLuminanceIndex(px, wr, wg, wb)];

    if (low)
        *low = lower;
    if (high)
        *high = upper;
}

void MP_CalcDeGhostReferenceMTBLocal(const uint16_t *image, uint8_t *bitmap, int w, int h, float *low, float *high)
{
    const int method = MP_UI_GetDeGhostLocalMethod();
    static constexpr int kRadius[4] = {4, 6, 5, 4};
    const int r = (method >= 0 && method <= 3) ? kRadius[method] : 4;
    const int levelMethod = (method >= 0 && method <= 3) ? method : 0;
    int32_t wr, wg, wb;
    MP_AlignLuminanceWeights(&wr, &wg, &wb);
    const uint32_t uwr = uint32_t(wr), uwg = uint32_t(wg), uwb = uint32_t(wb);
    auto direct = [&](int x, int y) {
        return localLevel(image + (size_t(y) * size_t(w) + size_t(x)) * 3, levelMethod, uwr, uwg, uwb);
    };

    if (w > 0 && h > 0) {
        const size_t pixels = size_t(w) * size_t(h);
        // Computing each level once saves repeating it for every window the pixel falls in, up to
        // 85.
        std::unique_ptr<uint8_t[]> levels(new (std::nothrow) uint8_t[pixels]);
        if (levels) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    levels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(direct(x, y));
            const uint8_t *table = levels.get();
            labelLocal([&](int x, int y) { return int(table[size_t(y) * size_t(w) + size_t(x)]); }, bitmap, w, h, r,
                       levelMethod);
        } else {
            // Without the level image the levels are counted from the pixels: slower, same bitmap.
            labelLocal(direct, bitmap, w, h, r, levelMethod);
        }
    }
    if (low)
        *low = 0.45f;
    if (high)
        *high = 0.55f;
}
