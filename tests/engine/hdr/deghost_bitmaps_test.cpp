/*
 * Builds small synthetic images, has the engine turn them into bitmaps and checks the classes 0
 * for dark, 1 for bright and 2 for undecided. The first three tests cover the global bitmap, whose
 * cut-offs come from the whole picture; the last two cover the local one, which judges a pixel
 * against its neighbourhood. The local method is global engine state, so the local tests set it
 * before the call and the fixture puts it back to 0 afterwards.
 */
#include "hdr/deghost_bitmaps.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

namespace deghost_bitmaps_test {

using hdr_test::Bitmap;
using hdr_test::Image;

class DeGhostBitmapsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    void TearDown() override { MP_UI_SetDeGhostLocalMethod(0); }
};

void setPixel(Image &image, int w, int x, int y, uint16_t r, uint16_t g, uint16_t b)
{
    // The size_t cast comes first so that the whole offset is worked out in size_t, and the factor
    // 3 is for the interleaved channels: x = 5, y = 10 in a width of 21 starts at word 645.
    uint16_t *px = &image[(size_t(y) * w + x) * 3];
    px[0] = r, px[1] = g, px[2] = b;
}

TEST_F(DeGhostBitmapsTest, GlobalBandOfAllBlackIsUndecided)
{
    const int w = 30, h = 20;
    const Image black = hdr_test::flatImage(w, h, 0);
    Bitmap bitmap(size_t(w) * h);
    // Both start at -1, outside the expected range, so an output the call leaves alone fails the
    // checks.
    float low = -1, high = -1;
    MP_CalcDeGhostReferenceMTB(black.data(), bitmap.data(), w, h, &low, &high);
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 1.0f);
    EXPECT_EQ(std::count(bitmap.begin(), bitmap.end(), 2), w * h);
}

TEST_F(DeGhostBitmapsTest, GlobalBandOfTwoValues)
{
    // Half dark, half bright: the levels fall one bin below where 45 and 55 % are reached,
    // so the dark half is undecided (not strictly below the lower cut-off) and the bright
    // half bright.
    const int w = 40, h = 20;
    Image image(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::fill_n(&image[(size_t(y) * w + x) * 3], 3, uint16_t(y < h / 2 ? 10000 : 50000));
    int32_t wr, wg, wb;
    MP_AlignLuminanceWeights(&wr, &wg, &wb);
    const uint16_t dark[3] = {10000, 10000, 10000}, bright[3] = {50000, 50000, 50000};
    const int a = MP_AlignLuminanceIndex(dark, wr, wg, wb), b = MP_AlignLuminanceIndex(bright, wr, wg, wb);
    Bitmap bitmap(size_t(w) * h);
    float low = -1, high = -1;
    MP_CalcDeGhostReferenceMTB(image.data(), bitmap.data(), w, h, &low, &high);
    EXPECT_EQ(low, float(a - 1) / 16383.0f);
    EXPECT_EQ(high, float(b - 1) / 16383.0f);
    EXPECT_EQ(bitmap.front(), 2);
    EXPECT_EQ(bitmap.back(), 1);
}

TEST_F(DeGhostBitmapsTest, GlobalBandOfARamp)
{
    const int w = 1000, h = 30; // wider than 800: every second column is sampled
    Image ramp(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::fill_n(&ramp[(size_t(y) * w + x) * 3], 3, uint16_t(x * 65535 / (w - 1)));
    Bitmap bitmap(size_t(w) * h);
    float low = 0, high = 0;
    MP_CalcDeGhostReferenceMTB(ramp.data(), bitmap.data(), w, h, &low, &high);
    // Neighbouring columns differ by 1/999 and sampled ones by about 0.002, so 0.003 leaves room
    // for a cut-off that is one sampled column off.
    EXPECT_NEAR(low, 0.45f, 0.003f);
    EXPECT_NEAR(high, 0.55f, 0.003f);
    const auto count = [&](uint8_t v) { return double(std::count(bitmap.begin(), bitmap.end(), v)) / (w * h); };
    EXPECT_NEAR(count(0), 0.45, 0.005);
    EXPECT_NEAR(count(2), 0.10, 0.005);
    EXPECT_NEAR(count(1), 0.45, 0.005);
}

TEST_F(DeGhostBitmapsTest, LocalBandsPerMethod)
{
    const int w = 21, h = 21;
    // Row 1 moves green alone, row 2 lifts blue alone for its brighter pixel, and in row 3 the
    // distance from red to the other channels goes from 10000 to 50000 or to 0.
    const struct {
        int method;
        uint16_t background[3];
        uint16_t brighter[3]; // above the neighbourhood: bright
        uint16_t darker[3];   // below it: dark
    } cases[] = {
        {0, {30000, 30000, 30000}, {50000, 50000, 50000}, {10000, 10000, 10000}},
        {1, {30000, 30000, 30000}, {30000, 50000, 30000}, {30000, 10000, 30000}},
        {2, {30000, 30000, 30000}, {30000, 30000, 60000}, {20000, 20000, 20000}},
        {3, {30000, 20000, 20000}, {60000, 10000, 10000}, {20000, 20000, 20000}},
        {7, {30000, 30000, 30000}, {50000, 50000, 50000}, {10000, 10000, 10000}}, // unknown: as method 0
    };
    for (const auto &c : cases) {
        MP_UI_SetDeGhostLocalMethod(c.method);
        Image image(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                setPixel(image, w, x, y, c.background[0], c.background[1], c.background[2]);
        setPixel(image, w, 5, 10, c.brighter[0], c.brighter[1], c.brighter[2]);
        setPixel(image, w, 15, 10, c.darker[0], c.darker[1], c.darker[2]);
        Bitmap bitmap(size_t(w) * h);
        float low = 0, high = 0;
        MP_CalcDeGhostReferenceMTBLocal(image.data(), bitmap.data(), w, h, &low, &high);
        EXPECT_EQ(low, 0.45f);
        EXPECT_EQ(high, 0.55f);
        EXPECT_EQ(bitmap[10 * w + 5], 1) << c.method;
        EXPECT_EQ(bitmap[10 * w + 15], 0) << c.method;
        // The corner is plain background like the pixels next to it, so it must stay undecided.
        EXPECT_EQ(bitmap[0], 2) << c.method;
    }
}

TEST_F(DeGhostBitmapsTest, LocalLuminanceNeverMarksTheDeepestShadowsDark)
{
    MP_UI_SetDeGhostLocalMethod(0);
    const int w = 9, h = 9;
    Image image = hdr_test::flatImage(w, h, 2000); // luminance level 7
    setPixel(image, w, 4, 4, 0, 0, 0);
    Bitmap bitmap(size_t(w) * h);
    MP_CalcDeGhostReferenceMTBLocal(image.data(), bitmap.data(), w, h, nullptr, nullptr);
    // The black centre lies 7 levels below its surroundings and still has to come out undecided,
    // not as 0.
    EXPECT_EQ(bitmap[4 * w + 4], 2);
}

} // namespace deghost_bitmaps_test
