#include "core/engine_init.h"
#include "core/engine_state.h"
#include "views/caption_shadow.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace caption_shadow_test {

constexpr uint16_t kGrey = 50000;

struct Point {
    int x;
    int y;
};

// An image of imageWidth x imageHeight grey pixels with a caption mask of maskWidth x
// maskHeight placed at (areaLeft, areaTop), text at the given mask pixels; the shadow is
// painted over the text's bounding box as the writer computes it.
std::vector<uint16_t> shadowed(int imageWidth, int imageHeight, int areaLeft, int areaTop, int maskWidth,
                               int maskHeight, const std::vector<Point> &text)
{
    std::vector<uint16_t> image(size_t(imageWidth) * imageHeight * 3, kGrey);
    std::vector<uint16_t> mask(size_t(maskWidth) * maskHeight * 3, 0);
    int minX = maskWidth, maxX = 0, minY = maskHeight, maxY = 0;
    for (const Point &p : text) {
        for (int c = 0; c < 3; ++c)
            mask[(size_t(p.y) * maskWidth + p.x) * 3 + c] = 65535;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    MP_UI_PaintSubtitleShadow(image.data(), mask.data(), imageWidth, maskWidth, maskHeight, areaLeft + minX,
                              areaLeft + maxX, areaTop + minY, areaTop + maxY, areaLeft, areaLeft + maskWidth, areaTop,
                              areaTop + maskHeight);
    return image;
}

// An 11 x 11 block of text around (cx, cy) without its centre.
std::vector<Point> ringAround(int cx, int cy)
{
    std::vector<Point> ring;
    for (int y = cy - 5; y <= cy + 5; ++y)
        for (int x = cx - 5; x <= cx + 5; ++x)
            if (x != cx || y != cy)
                ring.push_back({x, y});
    return ring;
}

class CaptionShadow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
};

TEST_F(CaptionShadow, PixelsKeepTheNonTextShareOfTheirClippedWindow)
{
    struct Case {
        const char *name;
        int areaLeft, areaTop; // of a 30 x 20 mask in a 40 x 30 image
        std::vector<Point> text;
        Point probe; // in mask pixels
        int factor;  // of 256 the probe keeps
    } cases[] = {
        {"text pixel itself", 0, 0, {{10, 10}}, {10, 10}, 256},
        {"next to one text pixel", 0, 0, {{10, 10}}, {11, 10}, 253},   // 120/121
        {"last column of the pass", 0, 0, {{10, 10}}, {14, 10}, 253},  // box + 4
        {"beyond the pass", 0, 0, {{10, 10}}, {15, 10}, 256},          // box + 5 is outside
        {"surrounded by text", 0, 0, ringAround(12, 9), {12, 9}, 2},   // trunc(256 / 121)
        {"window clipped at the corner", 0, 0, {{0, 0}}, {1, 0}, 249}, // 6 x 7 window: 41/42
        {"mask placed inside the image", 5, 4, {{0, 0}}, {1, 0}, 249},
    };
    for (const Case &c : cases) {
        const std::vector<uint16_t> image = shadowed(40, 30, c.areaLeft, c.areaTop, 30, 20, c.text);
        const size_t at = (size_t(c.areaTop + c.probe.y) * 40 + size_t(c.areaLeft + c.probe.x)) * 3;
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(image[at + ch], (c.factor * kGrey) >> 8) << c.name;
    }
}

TEST_F(CaptionShadow, NothingOutsideTheAreaOrWithoutTextChanges)
{
    // Text at the area's corner: the pass is limited to the area, pixels left of and
    // above it stay untouched although they lie within five pixels of the text.
    const std::vector<uint16_t> image = shadowed(40, 30, 5, 4, 30, 20, {{0, 0}});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (x < 5 || y < 4 || x >= 35 || y >= 24) {
                ASSERT_EQ(image[(size_t(y) * 40 + x) * 3], kGrey) << x << "," << y;
            }
        }

    // An empty mask with the inverted box the writer passes when it finds no text.
    std::vector<uint16_t> plain(size_t(30) * 20 * 3, kGrey);
    const std::vector<uint16_t> mask(plain.size(), 0);
    MP_UI_PaintSubtitleShadow(plain.data(), mask.data(), 30, 30, 20, 30, 0, 20, 0, 0, 30, 0, 20);
    EXPECT_EQ(plain, std::vector<uint16_t>(plain.size(), kGrey));
}

TEST_F(CaptionShadow, ScatteredTextMatchesACountOverEachWindow)
{
    // Text scattered over a 30 x 20 mask at (5, 4) of a 40 x 30 image; the box of the text
    // widened by 5 covers the whole area, so every non-text pixel of it keeps the non-text
    // share of its clipped 11 x 11 window.
    std::vector<Point> text;
    uint32_t state = 7;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            state = state * 1664525u + 1013904223u;
            if ((state >> 24) < 60)
                text.push_back({x, y});
        }
    text.push_back({0, 0});
    text.push_back({29, 19});
    const std::vector<uint16_t> image = shadowed(40, 30, 5, 4, 30, 20, text);
    std::vector<int> isText(30 * 20, 0);
    for (const Point &p : text)
        isText[size_t(p.y) * 30 + size_t(p.x)] = 1;
    for (int my = 0; my < 20; ++my)
        for (int mx = 0; mx < 30; ++mx) {
            int n = 0, t = 0;
            for (int wy = std::max(0, my - 5); wy <= std::min(19, my + 5); ++wy)
                for (int wx = std::max(0, mx - 5); wx <= std::min(29, mx + 5); ++wx)
                    ++n, t += isText[size_t(wy) * 30 + size_t(wx)];
            const int factor = isText[size_t(my) * 30 + size_t(mx)] ? 256 : int(float(n - t) / float(n) * 256.0f);
            ASSERT_EQ(image[(size_t(4 + my) * 40 + size_t(5 + mx)) * 3], (factor * kGrey) >> 8) << mx << "," << my;
        }
}

} // namespace caption_shadow_test
