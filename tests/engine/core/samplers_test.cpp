/*
 * Pins the image samplers against a tiny 3 x 2 RGB16 picture and a 2 x 1 8-bit texture whose
 * blends can be worked out by hand. The fixture fills the shared weight table before each test,
 * and the tests then compare the float, integer, table-driven and seamless variants at whole,
 * fractional and outside positions. The last test builds column tables and checks that the row
 * resamplers reading them agree with those that compute positions directly. Float results are
 * expected as the 16-bit value times MP_SAMPLER_K.
 */
#include "core/samplers.h"

#include "hdr/align_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace samplers_test {

constexpr int W = 3;
constexpr int H = 2;

// Channel 0 is 0, 1000, 2000 / 4000, 5000, 6000; channel 1 is that + 10; channel 2 is
// 65535 minus it.
std::vector<uint16_t> fixture16()
{
    const int base[W * H] = {0, 1000, 2000, 4000, 5000, 6000};
    std::vector<uint16_t> img;
    // The channels differ at every pixel, so a sampler that swaps or misaddresses them fails. The
    // largest base, 6000, gives 6010 and 59535, both within 16 bits.
    for (int v : base) {
        img.push_back(uint16_t(v));
        img.push_back(uint16_t(v + 10));
        img.push_back(uint16_t(65535 - v));
    }
    return img;
}

int pixel(const std::vector<uint16_t> &img, int x, int y, int c)
{
    return img[size_t((y * W + x) * 3 + c)];
}

class Samplers : public ::testing::Test
{
protected:
    // MP_ZoomTable is shared state that the column table and row expectations read, so it is
    // refilled before each test; a curve left by other code would shift those blends.
    void SetUp() override { MP_UI_CalcZoomTable(1); } // linear weights
    const std::vector<uint16_t> img = fixture16();
};

TEST_F(Samplers, IntegralPositionsReturnThePixelFromEveryMember)
{
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float fx = float(x), fy = float(y);
            const int r = pixel(img, x, y, 0), g = pixel(img, x, y, 1), b = pixel(img, x, y, 2);
            float f[3];
            int i[3];
            uint16_t s[3];
            MP_tex2D16intBilinear(fx, fy, W, H, img.data(), &f[0], &f[1], &f[2]);
            // Compared without a tolerance: at a whole position the neighbours must have weight 0
            // and the scaling must be this single multiplication.
            EXPECT_EQ(f[0], float(r) * MP_SAMPLER_K);
            EXPECT_EQ(f[2], float(b) * MP_SAMPLER_K);
            EXPECT_EQ(MP_tex2D16intBilinearR(fx, fy, W, H, img.data()), float(r) * MP_SAMPLER_K);
            EXPECT_EQ(MP_tex2D16intBilinearB(fx, fy, W, H, img.data()), float(b) * MP_SAMPLER_K);
            MP_tex2D16intBilinearInt(fx, fy, W, H, img.data(), &i[0], &i[1], &i[2]);
            EXPECT_EQ(i[1], g);
            MP_tex2D16intBilinearShort(fx, fy, W, H, img.data(), s);
            EXPECT_EQ(s[2], b);
            EXPECT_EQ(MP_tex2D16intBilinearGInt(fx, fy, W, H, img.data()), g);
            const MP_RGB16 t = MP_tex2D16intBilinearTable(fx, fy, W, H, img.data());
            EXPECT_EQ(t.r, r);
            EXPECT_EQ(t.b, b);
            MP_tex2D16intBilinearSeemlessInt(fx, fy, W, H, img.data(), &i[0], &i[1], &i[2]);
            EXPECT_EQ(i[0], r);
            EXPECT_EQ(MP_tex2D16intBilinearSeemlessG(fx, fy, W, H, img.data()), float(g) * MP_SAMPLER_K);
            MP_tex2D16intClip(fx + 0.9f, fy + 0.9f, W, H, img.data(), &i[0], &i[1], &i[2]); // nearest truncates
            EXPECT_EQ(i[2], b);
            MP_tex2D16intSeemless(fx, fy, W, H, img.data(), &f[0], &f[1], &f[2]);
            EXPECT_EQ(f[1], float(g) * MP_SAMPLER_K);
        }
    }
}

TEST_F(Samplers, BilinearBlendsVerticallyThenHorizontallyTruncatingEachStage)
{
    struct Case {
        float x, y;
        int channel;
        int expected;
    };
    // Weights are fractions of 16384, so 0.5 is 8192 and 0.25 is 4096. For (1.3, 0.7) column 1
    // gives 1000 + 4000 x 11468 / 16384 = 3799 and column 2 gives 4799; then 3799 + 1000 x 4915 /
    // 16384 truncates to 4098, where exact arithmetic would give 4100.
    const Case cases[] = {
        {0.5f, 0.25f, 0, 1500},                         // wx 8192, wy 4096: columns 1000 and 2000, then their mean
        {0.5f, 0.25f, 2, 64035}, {1.3f, 0.7f, 0, 4098}, // wx 4915, wy 11468: stages 3799 and 4799 truncated
        {2.5f, 0.0f, 0, 2000},                          // the last column blends with itself
        {-0.5f, 1.0f, 0, 4000},                         // left of the image: the edge pixel
        {-7.0f, -3.0f, 1, 10},   {9.0f, 9.0f, 0, 6000},
    };
    for (const Case &c : cases) {
        int v[3];
        MP_tex2D16intBilinearInt(c.x, c.y, W, H, img.data(), &v[0], &v[1], &v[2]);
        EXPECT_EQ(v[c.channel], c.expected) << "(" << c.x << ", " << c.y << ") channel " << c.channel;
        const MP_RGB16 t = MP_tex2D16intBilinearTable(c.x, c.y, W, H, img.data());
        const int tableValue = c.channel == 0 ? t.r : (c.channel == 1 ? t.g : t.b);
        // Neighbouring rows differ by 4000 and columns by 1000, so weights that are off by a full
        // 1/255 step move the result by about 16 + 4, well within 40.
        EXPECT_NEAR(tableValue, c.expected, 40) << "table weights differ only by their 1/255 steps";
    }
}

TEST_F(Samplers, SeamlessMembersWrapAroundEveryEdge)
{
    int right[3], left[3], far[3];
    // x = 2.5 lies halfway between column 2 and the wrapped column 0. The -0.5 below is the same
    // point one width to the left, hence the equal result.
    MP_tex2D16intBilinearSeemlessInt(W - 0.5f, 0.0f, W, H, img.data(), &right[0], &right[1], &right[2]);
    EXPECT_EQ(right[0], (2000 + 0) / 2); // last column with column 0
    MP_tex2D16intBilinearSeemlessInt(-0.5f, 0.0f, W, H, img.data(), &left[0], &left[1], &left[2]);
    EXPECT_EQ(left[0], right[0]);
    // y = 3 x 2 + 1 = 7 wraps to row 1, whose last and first pixels are 6000 and 4000.
    MP_tex2D16intBilinearSeemlessInt(W - 0.5f, 3.0f * H + 1.0f, W, H, img.data(), &far[0], &far[1], &far[2]);
    EXPECT_EQ(far[0], (6000 + 4000) / 2);
    // Positions far away cost no long loop and stay inside the image.
    for (float p : {1e9f, -1e9f, 1e30f, -1e30f}) {
        // 1e30 does not fit an int, so the position has to be wrapped before it is converted. Only
        // the range is checked, as floats near 1e9 are already 64 apart; a blend of channel 0
        // cannot leave 0 to 6000.
        MP_tex2D16intBilinearSeemlessInt(p, p, W, H, img.data(), &far[0], &far[1], &far[2]);
        EXPECT_GE(far[0], 0);
        EXPECT_LE(far[0], 6000);
    }
}

TEST_F(Samplers, EightBitTexturesScaleToTheSixteenBitRange)
{
    const uint8_t tex[2 * 1 * 3] = {255, 0, 128, 0, 255, 64};
    int g = MP_tex2D8intBilinearGInt(0.0f, 0.0f, 2, 1, tex);
    EXPECT_EQ(g, 0);
    // Bytes are widened by 256, so full 8-bit white becomes 255 x 256 = 65280 rather than 65535.
    EXPECT_EQ(MP_tex2D8intBilinearGInt(1.0f, 0.0f, 2, 1, tex), 65280);
    float r, gf, b;
    MP_tex2D8intBilinear(0.0f, 0.0f, 2, 1, tex, &r, &gf, &b);
    EXPECT_EQ(r, 65280.0f * MP_SAMPLER_K);
    EXPECT_EQ(MP_tex2D8intBilinearGInt(0.5f, 0.0f, 2, 1, tex), 32640);
    int ri, gi, bi;
    MP_tex2D8intClip(0.0f, 0.0f, 2, 1, tex, &ri, &gi, &bi);
    EXPECT_EQ(bi, 128 << 8);
    // The seamless pair sampler adds five channels of two textures.
    int acc[5] = {1, 1, 1, 1, 1};
    // x = 1.5 blends column 1 with the wrapped column 0. The accumulators start at 1 so that a
    // sampler which overwrites instead of adding is caught.
    MP_tex2D8intBilinearSeemlessAdd(1.5f, 0.0f, 2, 1, tex, tex, acc);
    EXPECT_EQ(acc[0], 1 + 32640);
    EXPECT_EQ(acc[3], 1 + 32640);
    // Blue is 128 and 64, so the mean times 256 equals their sum times 128: 24576.
    EXPECT_EQ(acc[4], 1 + (128 + 64) * 128);
}

TEST_F(Samplers, ColumnTableAndRowResamplers)
{
    std::vector<MP_ResampleColumn> table(W);
    // The columns sample x = 1.5, 2.5 and 3.5. The stored offsets count array elements, three per
    // pixel, not pixels. 2.5 has no right neighbour and uses column 2 twice; 3.5 is past the image
    // and is marked invalid. A fraction of 0.5 picks entry 127, as 0.5 x 255 truncates.
    MP_CalcResampleColumnTable(W - 1.5f, 1.0f, W, table.data());
    EXPECT_EQ(table[0].valid, 1);
    EXPECT_EQ(table[0].first, (W - 2) * 3);
    EXPECT_EQ(table[0].second, (W - 1) * 3);
    EXPECT_EQ(table[0].weight, MP_ZoomTable[127]);
    EXPECT_EQ(table[1].valid, 1);
    EXPECT_EQ(table[1].first, (W - 1) * 3);
    EXPECT_EQ(table[1].second, (W - 1) * 3);
    EXPECT_EQ(table[2].valid, 0);

    // The unchecked and the table forms agree; the clipped forms leave outside pixels.
    std::vector<uint16_t> direct(W * 3, 0), fromTable(W * 3, 0), clipped(W * 3, 7), clippedTable(W * 3, 7);
    // Positions 0.25, 1.0 and 1.75 all stay inside the row, as the unchecked forms need. A table
    // must be built with the same start and step as the direct call it is compared with, hence the
    // rebuild further down.
    MP_CalcResampleColumnTable(0.25f, 0.75f, W, table.data());
    MP_ResampleRow16(0.25f, 0.75f, 0.5f, W, H, img.data(), direct.data());
    MP_ResampleRow16Table(table.data(), 0.5f, W, H, img.data(), fromTable.data());
    EXPECT_EQ(direct, fromTable);
    MP_CalcResampleColumnTable(1.5f, 1.0f, W, table.data());
    MP_ResampleRow16Clipped(1.5f, 1.0f, 1.0f, W, H, img.data(), clipped.data());
    MP_ResampleRow16TableClipped(table.data(), 1.0f, W, H, img.data(), clippedTable.data());
    EXPECT_EQ(clipped, clippedTable);
    EXPECT_EQ(clipped[2 * 3], 7); // x = 3.5 lies outside: untouched
    // Row 1 is the last row, so only 5000 and 6000 take part. Entry 127 of 255 is slightly under
    // one half, which puts the result just below 5500.
    EXPECT_EQ(clipped[0], 5000 + (6000 - 5000) * MP_ZoomTable[127] / 16384);
}

} // namespace samplers_test
