// The colour wheel, its inverse search and the small widget pictures, checked on
// pictures of a few pixels worked out by hand.

#include "views/widget_graphics.h"

#include "core/image_statistics.h"
#include "views/color_wheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace widget_graphics_test {

// Both icon tests expect this colour wherever nothing is drawn.
constexpr uint32_t kIconBackground = 0xFF2E2E2Eu;

// The multiplication copies one byte into all three channels. v must lie in 0 to 255, or it would
// carry into the next channel.
uint32_t grey(int v)
{
    return 0xFF000000u | uint32_t(v) * 0x010101u;
}

// Channels are not masked, so callers must pass 0 to 255; the temperature test clamps first for
// this reason.
uint32_t rgb(int r, int g, int b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

TEST(ColorWheel, FindingAWheelColourReturnsItsPosition)
{
    // Positions on the 1/256 grid, away from the centre and the dark rim, some off the
    // coarse grid of 4/256.
    const int positions[][2] = {{192, 128}, {80, 100}, {150, 201}, {61, 139}, {130, 67}, {171, 93}};
    // Multiples of 1/256 are exact in float, which is why the round trip can be compared with
    // EXPECT_EQ. 61 and 139 are not multiples of 4, so they are found only if the search refines
    // its coarse grid.
    for (const auto &p : positions) {
        float r, g, b;
        MP_UI_ColorWheelToRGB(float(p[0]) / 256.0f, float(p[1]) / 256.0f, &r, &g, &b);
        // -1 lies outside the wheel, so an output that was never written fails the comparison.
        float x = -1, y = -1;
        MP_UI_ColorWheelFindRGB(r, g, b, &x, &y);
        EXPECT_EQ(x, float(p[0]) / 256.0f) << p[0] << "," << p[1];
        EXPECT_EQ(y, float(p[1]) / 256.0f) << p[0] << "," << p[1];
    }
    float x = -1;
    // A null y is accepted, and x is still written.
    MP_UI_ColorWheelFindRGB(1, 1, 1, &x, nullptr); // white: the centre
    EXPECT_EQ(x, 0.5f);
}

TEST(WidgetGraphics, WheelPicturesShowTheWheelColours)
{
    std::vector<uint32_t> colour(64), luminance(64);
    ASSERT_EQ(MP_UI_RenderColorWheel(colour.data(), 8, 8, 8), 0);
    ASSERT_EQ(MP_UI_RenderLuminanceWheel(luminance.data(), 8, 8, 8, 0.25f, 0.5f, 0.25f), 0);
    // (6, 4) is the wheel at (0.75, 0.5): hue 90 degrees, half saturated, half dark.
    EXPECT_EQ(colour[4 * 8 + 6], rgb(95, 127, 63));
    EXPECT_EQ(colour[4 * 8 + 4], rgb(255, 255, 255));
    // The corner is about 0.71 from the centre, beyond the wheel's radius of 0.5, and is black.
    EXPECT_EQ(colour[0], rgb(0, 0, 0));
    EXPECT_EQ(luminance[4 * 8 + 6], grey(103)); // (0.375 / 4 + 0.5 / 2 + 0.25 / 4) x 255
    // The three weights add up to 1, so the white centre keeps its full 255.
    EXPECT_EQ(luminance[4 * 8 + 4], grey(255));
    EXPECT_EQ(MP_UI_RenderColorWheel(nullptr, 8, 8, 8), -2);
    EXPECT_EQ(MP_UI_RenderLuminanceWheel(nullptr, 8, 8, 8, 1, 0, 0), -2);
}

// The picture as text rows: '#' white, '.' the icon background.
std::vector<std::string> shape(const std::vector<uint32_t> &pixels, int width, int height)
{
    // Any third colour becomes '?', so a blended or wrongly coloured pixel shows up in the printed
    // rows. The rows are taken to be packed, with no gap between width and stride.
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            row += p == 0xFFFFFFFFu ? '#' : (p == kIconBackground ? '.' : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(WidgetGraphics, QualityIconDrawsASuperEllipseWithACross)
{
    // The cross runs through row 4 and column 4, the centre of 8 pixels. Quality 2 gives a diamond
    // whose rows are 2, 4, 6 and 8 wide; quality 1 bulges outwards, with row 1 already 4 wide.
    struct Case {
        float quality;
        std::vector<std::string> rows;
    } cases[] = {
        {2.0f, {"....#...", "...##...", "..####..", ".######.", "########", ".######.", "..####..", "...##..."}},
        {1.0f, {"....#...", "..####..", ".######.", ".######.", "########", ".######.", ".######.", "..####.."}},
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> pixels(64);
        ASSERT_EQ(MP_UI_RenderQualityIcon(pixels.data(), 8, 8, 8, c.quality), 0);
        EXPECT_EQ(shape(pixels, 8, 8), c.rows) << c.quality;
    }
    EXPECT_EQ(MP_UI_RenderQualityIcon(nullptr, 8, 8, 8, 1), -2);
}

TEST(WidgetGraphics, OptimizeIconFillsUnderThePowerCurve)
{
    std::vector<uint32_t> pixels(16);
    ASSERT_EQ(MP_UI_RenderOptimizeIcon(pixels.data(), 4, 4, 4, 1.0f), 0);
    // Column c is filled from row 4 - c with grey trunc(c / 4 x 255).
    const uint32_t o = kIconBackground, a = grey(63), b = grey(127), c = grey(191);
    // The pixels are listed row by row. Column 0 would start at row 4, below the picture, so it
    // stays background.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{o, o, o, o, o, o, o, c, o, o, b, c, o, a, b, c}));
    EXPECT_EQ(MP_UI_RenderOptimizeIcon(nullptr, 4, 4, 4, 1), -2);
}

TEST(WidgetGraphics, TemperatureStripMarksTheChosenColumn)
{
    const int w = 10, h = 2;
    // Gives the expected colour of a column in one of three forms: inverted for the marker, plain
    // for a negative shift, otherwise the average of the colour and the shift. A channel of 1 with
    // shift 0.7 becomes 0.85.
    const auto columnColour = [&](int c, float shift, bool invert) {
        float v[3];
        // Column c stands for its left edge, so column 9 of 10 is drawn at 9200 K even though
        // marker 1 returns 10000.
        MP_KelvinToRGB(2000.0f + float(c) / float(w) * 8000.0f, &v[0], &v[1], &v[2]);
        int bytes[3];
        for (int k = 0; k < 3; ++k) {
            const float m = invert ? 1.0f - v[k] : (shift < 0 ? v[k] : (v[k] + shift) * 0.5f);
            bytes[k] = std::clamp(int(255.0f * m), 0, 255);
        }
        return rgb(bytes[0], bytes[1], bytes[2]);
    };
    std::vector<uint32_t> pixels(size_t(w) * h);
    EXPECT_FLOAT_EQ(MP_UI_RenderColorTemperatureStrip(pixels.data(), w, h, w, 2000, 10000, 1.0f), 10000.0f);
    EXPECT_EQ(pixels[9], columnColour(9, -1, true)); // marker 1 lands on the last column
    // Index w + 8 is in the second row, which must be marked like the first.
    EXPECT_EQ(pixels[w + 8], columnColour(8, 0.7f, false));
    EXPECT_EQ(pixels[7], columnColour(7, 0.7f, false));
    EXPECT_EQ(pixels[6], columnColour(6, -1, false));

    // 2000 + 0.45 x 8000 = 5600, and the marker column is trunc(0.45 x 10) = 4. The columns to its
    // left are mixed with 0.7, the two to its right with 0.3, and column 7 is plain again.
    EXPECT_FLOAT_EQ(MP_UI_RenderColorTemperatureStrip(pixels.data(), w, h, w, 2000, 10000, 0.45f), 5600.0f);
    EXPECT_EQ(pixels[4], columnColour(4, -1, true));
    EXPECT_EQ(pixels[5], columnColour(5, 0.3f, false));
    EXPECT_EQ(pixels[6], columnColour(6, 0.3f, false));
    EXPECT_EQ(pixels[7], columnColour(7, -1, false));
    EXPECT_EQ(pixels[2], columnColour(2, 0.7f, false));
    EXPECT_EQ(MP_UI_RenderColorTemperatureStrip(nullptr, w, h, w, 2000, 10000, 0.5f), -2.0f);
}

TEST(WidgetGraphics, StyleFieldReturnsTheColourUnderItsMarker)
{
    const int w = 60, h = 10;
    // The returned colour is packed as 0xRRGGBB without alpha. It is the field's colour, not the
    // marker's, which covers that pixel in the buffer.
    std::vector<uint32_t> pixels(size_t(w) * h);
    // Top-left: the first hue entries (100, 54, 54) / 256, no grey yet.
    EXPECT_EQ(MP_UI_RenderStylePreview(pixels.data(), w, h, w, 0.0f, 0.0f, 0), 0x633535);
    EXPECT_EQ(pixels[0], grey(229));       // marker centre 0.9
    EXPECT_EQ(pixels[3], grey(25));        // marker frame 0.1
    EXPECT_EQ(pixels[4], rgb(99, 72, 53)); // h = 0.4: 40 % of the way to (100, 100, 54)
    EXPECT_EQ(MP_UI_RenderStylePreview(pixels.data(), w, h, w, 0.0f, 0.0f, 1), 0xBD6666); // x 1.9
    // Bottom rows grow greyer: row 5 has f = 0.5, grey 0.2.
    EXPECT_EQ(MP_UI_RenderStylePreview(pixels.data(), w, h, w, 0.0f, 0.5f, 0), 0x644D4D);

    // A marker outside the field or a missing buffer yields the neutral 0x5F5F5F. Position 1.0 is
    // already outside, as it would be column 60 of 0 to 59.
    EXPECT_EQ(MP_UI_RenderStylePreview(pixels.data(), w, h, w, 1.0f, 0.5f, 0), 0x5F5F5F);
    EXPECT_EQ(MP_UI_RenderStylePreview(pixels.data(), w, h, w, 0.5f, -0.2f, 0), 0x5F5F5F);
    EXPECT_EQ(MP_UI_RenderStylePreview(nullptr, w, h, w, 0.5f, 0.5f, 0), 0x5F5F5F);
}

TEST(WidgetGraphics, StyleColourSearchFindsTheMarkedPosition)
{
    const int w = 60, h = 10;
    std::vector<uint32_t> pixels(size_t(w) * h);
    const float marks[][2] = {{0.25f, 0.3f}, {0.7f, 0.0f}, {0.5f, 0.8f}};
    for (const auto &m : marks) {
        const int colour = MP_UI_RenderStylePreview(pixels.data(), w, h, w, m[0], m[1], 0);
        float x = -1, y = -1;
        MP_UI_FindStyleColorPosition(w, h, colour, 0, &x, &y);
        // The marker is placed on whole pixels, so the position comes back only to within a pixel
        // or so: 1.5 / 60 = 0.025 across and 1.5 / 10 = 0.15 down.
        EXPECT_NEAR(x, m[0], 1.5f / float(w)) << m[0] << "," << m[1];
        EXPECT_NEAR(y, m[1], 1.5f / float(h)) << m[0] << "," << m[1];
    }
    float x = -1, y = -1;
    // A field without columns has nothing to search, and the centre is returned.
    MP_UI_FindStyleColorPosition(0, h, 0x808080, 0, &x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    MP_UI_FindStyleColorPosition(w, h, 0x808080, 0, &x, nullptr); // no output, nothing written
    EXPECT_EQ(x, 0.5f);
}

} // namespace widget_graphics_test
