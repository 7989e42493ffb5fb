// The compare picture, the luminance bar and the magnifier, checked on small flat
// images whose pixels are worked out from the rules by hand.

#include "views/compare_rendering.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace compare_rendering_test {

class CompareRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void SetUp() override
    {
        MP_UI_SetBackgroundColor(0x112233);
        MP_UI_SetFrameColor(0x204060);
    }
};

std::vector<uint16_t> flat(int width, int height, uint16_t r, uint16_t g, uint16_t b)
{
    std::vector<uint16_t> image(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < image.size(); i += 3) {
        image[i] = r;
        image[i + 1] = g;
        image[i + 2] = b;
    }
    return image;
}

// Image A is dark red, image B dark blue: every picture pixel tells its side.
constexpr uint32_t kA = 0xFF100000u;
constexpr uint32_t kB = 0xFF000020u;

TEST_F(CompareRendering, SplitLinePutsEachImageOnItsSide)
{
    const int w = 200, h = 100;
    const auto a = flat(w, h, 0x1000, 0, 0);
    const auto b = flat(w, h, 0, 0, 0x2000);
    std::vector<uint32_t> dst(size_t(w) * h);
    const auto at = [&](int x, int y) { return dst[size_t(y) * w + size_t(x)]; };
    struct Case {
        const char *name;
        float x0, y0, x1, y1;
        int swap;
        int firstB; // first column of B on row 50 (w when the row is all A)
        int lastRowFirstB;
    } cases[] = {
        // W = 199: trunc(199 x 0.5) = 99.
        {"vertical middle", 0.5f, 0.0f, 0.5f, 1.0f, 0, 99, 99},
        // Swapping changes the images, not the line.
        {"vertical swapped", 0.5f, 0.0f, 0.5f, 1.0f, 1, 99, 99},
        {"horizontal at the top", 0.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0},
        // At the bottom every row but the last is A up to its last column.
        {"horizontal at the bottom", 0.0f, 1.0f, 1.0f, 1.0f, 0, w - 1, 0},
        // Given bottom to top, the end points are swapped first.
        // From column 49 at the top to 149 at the bottom, over D = 98 rows.
        {"diagonal", 0.75f, 1.0f, 0.25f, 0.0f, 0, 100, 150},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(MP_UI_RenderCompareLabel(w, h, dst.data(), w, h, a.data(), b.data(), 0, 0, c.x0, c.y0, c.x1, c.y1,
                                           c.swap, 0.0f, 1.0f, 0, 1),
                  1);
        const uint32_t left = c.swap ? kB : kA, right = c.swap ? kA : kB;
        EXPECT_EQ(at(c.firstB - 1 < 0 ? 0 : c.firstB - 1, 50), c.firstB == 0 ? right : left) << c.name;
        EXPECT_EQ(at(c.firstB, 50), right) << c.name;
        EXPECT_EQ(at(c.lastRowFirstB, h - 1), right) << c.name;
        if (c.lastRowFirstB > 0) {
            EXPECT_EQ(at(c.lastRowFirstB - 1, h - 1), left) << c.name;
        }
    }
}

TEST_F(CompareRendering, LetterboxGreyAndLuminanceMarking)
{
    // A 4 x 2 image in a 20 x 20 label: 20 x 10 in the middle, background above and below.
    const auto a = flat(4, 2, 0x3000, 0x6000, 0x9000);
    std::vector<uint32_t> dst(400);
    ASSERT_EQ(MP_UI_RenderCompareLabel(20, 20, dst.data(), 4, 2, a.data(), a.data(), 0, 0, 0.5f, 0.0f, 0.5f, 1.0f, 0,
                                       0.0f, 1.0f, 0, 0),
              1);
    EXPECT_EQ(dst[0], 0xFF112233u);
    EXPECT_EQ(dst[4 * 20 + 3], 0xFF112233u);
    EXPECT_EQ(dst[5 * 20 + 3], 0xFF606060u); // grey (0x30 + 0x60 + 0x90) / 3
    EXPECT_EQ(dst[15 * 20], 0xFF112233u);

    // Mode 2 over the whole range inverts the cross-hatch pixels and nothing else.
    ASSERT_EQ(MP_UI_RenderCompareLabel(20, 20, dst.data(), 4, 2, a.data(), a.data(), 0, 0, 0.5f, 0.0f, 0.5f, 1.0f, 0,
                                       0.0f, 1.0f, 2, 1),
              1);
    for (int y = 5; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool hatch = (x & 3) == (y & 3) || ((x + y) & 3) == 2;
            EXPECT_EQ(dst[size_t(y) * 20 + size_t(x)], hatch ? 0xFFCF9F6Fu : 0xFF306090u) << x << "," << y;
        }
    EXPECT_EQ(MP_UI_RenderCompareLabel(20, 20, nullptr, 4, 2, a.data(), a.data(), 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1), 0);
    EXPECT_EQ(MP_UI_RenderCompareLabel(20, 20, dst.data(), 4, 2, a.data(), nullptr, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1), 0);
}

TEST_F(CompareRendering, LuminanceBarIsADimRampWithTicksWithoutMarking)
{
    const int w = 110, h = 6;
    std::vector<uint32_t> bar(size_t(w) * h);
    ASSERT_EQ(MP_UI_RenderLuminanceBar(w, h, bar.data(), 0.2f, 0.8f, 0, 2), 1);
    int ticks = 0;
    for (int i = 0; i < w; ++i) {
        const int c = i * 255 / w;
        const bool tick = i > 0 && i < w - 1 && i % 10 == 0; // trunc(k x 110 / 11)
        ticks += tick ? 1 : 0;
        const uint32_t dim = uint32_t(((c >> 2) & 0x3F) + 0x3F);
        // Without marking the stripes show the plain ramp, also across a tick.
        for (int j = 0; j < h; ++j) {
            const int l = (2 + j) % 6;
            const bool stripe = i % 6 == l || 5 - (i + 1) % 6 == l;
            const uint32_t grey = tick && !stripe ? uint32_t((303 - c) >> 1) : dim;
            EXPECT_EQ(bar[size_t(j) * w + size_t(i)], 0xFF000000u | grey * 0x010101u) << i << "," << j;
        }
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(bar[0], 0xFF3F3F3Fu);
    EXPECT_EQ(bar[w - 1], 0xFF7E7E7Eu);

    // Marking everything puts the stripes on: column 0, row j is hatched where
    // (2 + j) mod 6 is 0 or 5 - 1 = 4.
    ASSERT_EQ(MP_UI_RenderLuminanceBar(w, h, bar.data(), 0.0f, 0.0f, 3, 2), 1);
    const uint32_t hatched = 0xFF000000u | 0x010101u * uint32_t((0 * 176 + 255 * 80) >> 8);
    for (int j = 0; j < h; ++j)
        EXPECT_EQ(bar[size_t(j) * w], ((2 + j) % 6 == 0 || (2 + j) % 6 == 4) ? hatched : 0xFF000000u) << j;
    EXPECT_EQ(MP_UI_RenderLuminanceBar(0, h, bar.data(), 0, 1, 0, 0), 0);
}

TEST_F(CompareRendering, MagnifierCropsCentresAndFrames)
{
    // before: red = x, after: blue = x, both 8 x 4; the view is 12 x 8.
    const int iw = 8, ih = 4, vw = 12, vh = 8;
    std::vector<uint16_t> before(size_t(iw) * ih * 3), after(before.size());
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            before[(size_t(y) * iw + size_t(x)) * 3] = uint16_t((x + 1) << 12);
            after[(size_t(y) * iw + size_t(x)) * 3 + 2] = uint16_t((x + 1) << 12);
        }
    std::vector<uint32_t> view(size_t(vw) * vh, 0);
    ASSERT_EQ(MP_UI_RenderRadar(view.data(), vw, vh, vw, 0.5f, 0.5f, iw, ih, before.data(), after.data(), 0, 0), 0);
    // The image is smaller than the view: centred, left = -2, top = -2.
    EXPECT_EQ(view[size_t(1) * vw + 3], 0x3F000000u);        // above the image
    EXPECT_EQ(view[size_t(2) * vw + 2], 0xFF100000u);        // before, column 0
    EXPECT_EQ(view[size_t(2) * vw + 7], 0xFF000060u);        // after, column 5
    EXPECT_EQ(view[size_t(2) * vw + 11], 0xFF000000u);       // frame over black beyond the image
    EXPECT_EQ(view[0], 0xFF000000u);

    // Mode 1 shows the same columns in both halves: left = trunc(0.5 x 8 - 12 x 0.25) = 1.
    ASSERT_EQ(MP_UI_RenderRadar(view.data(), vw, vh, vw, 0.5f, 0.5f, iw, ih, before.data(), after.data(), 1, 0), 0);
    EXPECT_EQ(view[size_t(2) * vw + 2], 0xFF400000u);
    EXPECT_EQ(view[size_t(2) * vw + 8], 0xFF000040u);

    // Locked: the dashed frame in the frame colour tripled (0x60, 0xC0, 0xFF).
    ASSERT_EQ(MP_UI_RenderRadar(view.data(), vw, vh, vw, 0.5f, 0.5f, iw, ih, before.data(), after.data(), 0, 1), 0);
    EXPECT_EQ(view[1], 0xFF60C0FFu);
    EXPECT_NE(view[4], 0xFF60C0FFu); // (0 + 4) & 7 = 4: a gap

    // The centre line halves the pixel and adds half the frame colour at 150 % (0x30, 0x60, 0x90).
    ASSERT_EQ(MP_UI_RenderRadarEmpty(view.data(), vw, vh, vw), 0);
    EXPECT_EQ(view[0], 0xFF112233u);
    EXPECT_EQ(view[size_t(3) * vw + 6], 0xFF000000u | uint32_t(0x18 + 0x08) << 16 | uint32_t(0x30 + 0x11) << 8 |
                                            uint32_t(0x48 + 0x19));
    EXPECT_EQ(MP_UI_RenderRadar(nullptr, vw, vh, vw, 0, 0, iw, ih, before.data(), after.data(), 0, 0), -2);
    EXPECT_EQ(MP_UI_RenderRadarEmpty(nullptr, vw, vh, vw), -2);
}

} // namespace compare_rendering_test
