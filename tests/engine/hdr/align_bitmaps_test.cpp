/*
 * Checks the route from a 16-bit RGB image to a bitmap of small brightness labels and on to a
 * score for how well two such bitmaps agree. Luminance thresholds split the pixels into levels
 * numbered from 0, a box filter then smooths the labels in place with the help of a scratch
 * bitmap, and the agreement is the share of equal labels. Flat images and ramps have results that
 * can be worked out by hand; elsewhere two routes to the same bitmap are compared. The level count
 * and the luminance weights are engine settings that outlive a call, so they are put back after a
 * change.
 */
#include "hdr/align_bitmaps.h"

#include "core/color_math.h"
#include "hdr_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace align_bitmaps_test {

using hdr_test::Bitmap;
using hdr_test::Image;

class AlignBitmapsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    // Several tests change the level count; without this reset the next test would inherit it.
    void TearDown() override { MP_UI_SetAlignMTBSize(4); }
};

// Labels run from 0 to levels - 1. The raw generator output is reduced by a plain remainder, so
// one seed gives the same bitmap with every standard library.
Bitmap randomBitmap(int w, int h, int levels, unsigned seed)
{
    std::mt19937 rng(seed);
    Bitmap b(size_t(w) * size_t(h));
    for (auto &v : b)
        v = uint8_t(rng() % unsigned(levels));
    return b;
}

TEST_F(AlignBitmapsTest, FlatGreyGivesItsBinAndTheTopLabel)
{
    const int w = 40, h = 30;
    const Image grey = hdr_test::flatImage(w, h, 30000);
    int32_t wr, wg, wb;
    MP_AlignLuminanceWeights(&wr, &wg, &wb);
    const int bin = MP_AlignLuminanceIndex(grey.data(), wr, wg, wb);
    const struct {
        int levels;
        uint8_t top;
    } cases[] = {{2, 1}, {4, 3}, {6, 5}};
    for (const auto &c : cases) {
        MP_UI_SetAlignMTBSize(c.levels);
        // 99 is no valid label, so a pixel left unwritten lowers the count below.
        Bitmap bitmap(size_t(w) * h, 99);
        float low = -1, middle = -1, high = -1;
        MP_CalcAlignMTB(0, grey.data(), bitmap.data(), w, h, &low, &middle, &high);
        // With a single occupied bin all the thresholds fall on it. The factor is 1 / 16383, which
        // maps the bins 0..16383 to 0..1.
        const float level = float(bin) * 6.103888e-05f;
        EXPECT_EQ(low, level) << c.levels;
        EXPECT_EQ(middle, level) << c.levels;
        EXPECT_EQ(high, level) << c.levels;
        EXPECT_EQ(std::count(bitmap.begin(), bitmap.end(), c.top), w * h) << c.levels;
    }
}

TEST_F(AlignBitmapsTest, TwoLevelsMarkTheBrightestFivePercent)
{
    const int w = 200, h = 100;
    Image ramp(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::fill_n(&ramp[(size_t(y) * w + x) * 3], 3, uint16_t((y * w + x) * 65535 / (w * h - 1)));
    MP_UI_SetAlignMTBSize(2);
    Bitmap bitmap(size_t(w) * h);
    MP_CalcAlignMTB(-1, ramp.data(), bitmap.data(), w, h, nullptr, nullptr, nullptr);
    const double share = double(std::count(bitmap.begin(), bitmap.end(), 1)) / double(w * h);
    // Five percent of 20000 pixels is 1000, the last five rows; the tolerance allows 40 pixels
    // either way.
    EXPECT_NEAR(share, 0.05, 0.002);
    // The ramp rises along the rows, so the ones are the last rows.
    EXPECT_EQ(bitmap.back(), 1);
    EXPECT_EQ(bitmap.front(), 0);
}

TEST_F(AlignBitmapsTest, EmptyImageGivesTopLevels)
{
    float low = 0, middle = 0, high = 0;
    MP_CalcAlignMTB4(-1, nullptr, nullptr, 0, 0, &low, &middle, &high);
    EXPECT_FLOAT_EQ(low, 1.0f);
    EXPECT_FLOAT_EQ(high, 1.0f);
}

TEST_F(AlignBitmapsTest, NegativeLuminanceWeightsStayInTheTable)
{
    // Weights that sum to 1 with a negative member: the luminance index must stay within
    // the 16384 entries of the label table.
    float r, g, b;
    MP_UI_GetLuminanceWeights(&r, &g, &b);
    MP_UI_SetLuminanceWeights(1.5f, -0.25f, -0.25f);
    const int w = 16, h = 4;
    Image image(size_t(w) * h * 3);
    // The pixels leave the range at both ends. For i = 0 the weighted sum is -0.25 x (65535 +
    // 65535) = -32767.5; for i = 63 it is 1.5 x 63000 - 0.25 x (2535 + 65535) = 77482.5, above
    // 65535.
    for (int i = 0; i < w * h; ++i) {
        image[size_t(i) * 3] = uint16_t(i * 1000);
        image[size_t(i) * 3 + 1] = uint16_t(65535 - i * 1000);
        image[size_t(i) * 3 + 2] = 65535;
    }
    Bitmap bitmap(size_t(w) * h);
    float low = -1, high = -1;
    MP_CalcAlignMTB4(-1, image.data(), bitmap.data(), w, h, &low, nullptr, &high);
    MP_UI_SetLuminanceWeights(r, g, b);
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_LE(*std::max_element(bitmap.begin(), bitmap.end()), 3);
}

TEST_F(AlignBitmapsTest, GroupBandsGiveTheCallingThreadResult)
{
    const int w = 157, h = 93;
    const Image image = hdr_test::Scene(w, h).render(w, h);
    for (int levels : {2, 4, 6}) {
        MP_UI_SetAlignMTBSize(levels);
        Bitmap single(size_t(w) * h), banded(single.size()), temporary(single.size());
        MP_CalcAlignMTB(-1, image.data(), single.data(), w, h, nullptr, nullptr, nullptr);
        MP_CalcAlignMTB(7, image.data(), banded.data(), w, h, nullptr, nullptr, nullptr);
        EXPECT_EQ(single, banded) << levels;
        MP_SmoothAlignMTB(-1, 2, w, h, single.data(), temporary.data());
        MP_SmoothAlignMTB(7, 2, w, h, banded.data(), temporary.data());
        // Smoothing overwrote both bitmaps, so this compares the filtered labels, not the ones
        // compared above.
        EXPECT_EQ(single, banded) << levels;
    }
}

TEST_F(AlignBitmapsTest, RadiusTwoFilterEqualsTheGeneralFilter)
{
    for (auto [w, h] : {std::pair{5, 5}, {6, 9}, {64, 37}}) {
        const Bitmap input = randomBitmap(w, h, 6, unsigned(w * h));
        // Both filters work in place, so each needs its own copy of the input.
        Bitmap general = input, fast = input, temporary(input.size());
        MP_BoxSmoothMTB(2, w, h, general.data(), temporary.data());
        MP_BoxSmoothMTB2(3, w, h, fast.data(), temporary.data());
        EXPECT_EQ(general, fast) << w << "x" << h;
    }
}

TEST_F(AlignBitmapsTest, SmoothingKeepsFlatLevelsAndRemovesSpecks)
{
    const int w = 12, h = 10;
    for (uint8_t level = 0; level <= 5; ++level) {
        Bitmap flat(size_t(w) * h, level), temporary(flat.size());
        MP_SmoothAlignMTB(-1, 2, w, h, flat.data(), temporary.data());
        EXPECT_EQ(std::count(flat.begin(), flat.end(), level), w * h) << int(level);

        Bitmap speck(size_t(w) * h, 0);
        // This is x = 6, y = 5, at least four pixels from each edge, so a radius of 2 does not
        // reach the border.
        speck[5 * w + 6] = level;
        MP_SmoothAlignMTB(-1, 2, w, h, speck.data(), temporary.data());
        EXPECT_EQ(std::count(speck.begin(), speck.end(), 0), w * h) << int(level);
    }
    // Radii past the width are cut to w - 1: a one-pixel-wide bitmap stays as it is.
    Bitmap column = {1, 5, 0, 3}, temporary(4);
    MP_BoxSmoothMTB(30, 1, 4, column.data(), temporary.data());
    EXPECT_EQ(column, (Bitmap{1, 5, 0, 3}));
}

TEST_F(AlignBitmapsTest, LargeRadiiDoNotOverflow)
{
    // A window of 2 x 40 samples of level 5 sums to 400, past what a byte holds: the rows
    // give (400 x 13107) >> 20 = 4, the columns (320 x 13107) >> 20 = 3.
    const int w = 100, h = 90;
    Bitmap flat(size_t(w) * h, 5), temporary(flat.size());
    MP_BoxSmoothMTB(40, w, h, flat.data(), temporary.data());
    // The factor is 2^20 / 80 = 13107.2 rounded down, so 400 x 13107 = 5242800 falls just short of
    // 5 x 2^20 = 5242880 and each pass loses one level. A sum kept in a byte would wrap to 144 and
    // give 1 after the rows already.
    EXPECT_EQ(std::count(flat.begin(), flat.end(), 3), w * h);
}

TEST_F(AlignBitmapsTest, AgreementMeasures)
{
    const int w = 64, h = 48;
    const Bitmap a = randomBitmap(w, h, 4, 1);
    EXPECT_FLOAT_EQ(MP_CalcMTBEqualitySubsampled(a.data(), a.data(), w, h), 1.0f);
    EXPECT_FLOAT_EQ(MP_CalcMTBEquality(a.data(), a.data(), w, h), 1.0f);
    EXPECT_EQ(MP_CalcMTBEqualitySubsampled(nullptr, a.data(), w, h), 0.0f);
    EXPECT_EQ(MP_CalcMTBEquality(a.data(), nullptr, w, h), 0.0f);

    // 3 x 3: only pixel (0, 0) is on the subsampled grid.
    const Bitmap p = {1, 0, 0, 0, 0, 0, 0, 0, 0}, q = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FLOAT_EQ(MP_CalcMTBEqualitySubsampled(p.data(), q.data(), 3, 3), 1.0f);
    EXPECT_FLOAT_EQ(MP_CalcMTBEquality(p.data(), q.data(), 3, 3), 1.0f / 9.0f);

    // Symmetric under a half turn: b(x, y) = b(w - 1 - x, h - 1 - y).
    Bitmap symmetric(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            symmetric[size_t(y) * w + x] = uint8_t((std::min(x, w - 1 - x) + 3 * std::min(y, h - 1 - y)) % 4);
    float straight = 0, turned = 0;
    MP_CalcMTBEqualityRotated180(symmetric.data(), symmetric.data(), w, h, &straight, &turned);
    EXPECT_FLOAT_EQ(straight, 1.0f);
    EXPECT_FLOAT_EQ(turned, 1.0f);
    MP_CalcMTBEqualityRotated180(a.data(), a.data(), w, h, &straight, &turned);
    EXPECT_FLOAT_EQ(straight, 1.0f);
    // Unrelated labels out of four agree about once in four, which leaves a wide margin below 0.5.
    EXPECT_LT(turned, 0.5f);
}

TEST_F(AlignBitmapsTest, AgreementToReferenceBuildsAndSmooths)
{
    const int w = 120, h = 80;
    const Image image = hdr_test::Scene(w, h).render(w, h);
    const Bitmap reference = hdr_test::smoothedBitmap(image, w, h);
    Bitmap bitmap(reference.size()), temporary(reference.size());
    EXPECT_FLOAT_EQ(
        MP_CalcMTBEqualityToReference(2, reference.data(), temporary.data(), bitmap.data(), image.data(), w, h), 1.0f);
    // The call leaves its smoothed bitmap in the caller's buffer, where it must match the
    // reference label for label.
    EXPECT_EQ(bitmap, reference);
}

} // namespace align_bitmaps_test
