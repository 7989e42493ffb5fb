#include "hdr/average_detail.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class AverageDetailTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(4); }
    void TearDown() override { hdr_test::startEngine(4); }
};

// 3 x 2, row 0 at a, row 1 at b: only column 1 is sampled. With K the channel sum of the
// upper pixel, row 0 differs from it in the three windows of the row below (D = 9|b - a|),
// row 1 in two windows of its own and three below (D = 15|b - a|).
hdr_test::Image twoRows(uint16_t a, uint16_t b)
{
    hdr_test::Image image(18, a);
    std::fill(image.begin() + 9, image.end(), b);
    return image;
}

TEST_F(AverageDetailTest, EveryBandIsNormalisedByItsOwnLargestDetail)
{
    const hdr_test::Image image = twoRows(1000, 5000);
    const std::vector<uint16_t> weights = {0, 1000, 0, 0, 3000, 0};

    // Four threads on two rows: two bands of one row each, each sample its own maximum, so
    // every band gives its weight: (1000 + 3000) / 2.
    EXPECT_NEAR(MP_UI_CalcAverageDetail(image.data(), weights.data(), 3, 2), 2000.0, 0.01);

    // One band: (0.6^(1/8) x 1000 + 3000) / 2.
    hdr_test::startEngine(1);
    EXPECT_NEAR(MP_UI_CalcAverageDetail(image.data(), weights.data(), 3, 2), 1969.073, 0.01);
}

TEST_F(AverageDetailTest, NothingToMeasureGivesZero)
{
    const std::vector<uint16_t> weights(64 * 64, 40000), zeros(64 * 64, 0);
    const hdr_test::Image flat = hdr_test::flatImage(64, 64, 12345);
    const hdr_test::Image scene = hdr_test::Scene(64, 64).render(64, 64);
    EXPECT_EQ(MP_UI_CalcAverageDetail(flat.data(), weights.data(), 64, 64), 0.0);
    EXPECT_EQ(MP_UI_CalcAverageDetail(scene.data(), zeros.data(), 64, 64), 0.0);
    EXPECT_GT(MP_UI_CalcAverageDetail(scene.data(), weights.data(), 64, 64), 0.0);
    EXPECT_EQ(MP_UI_CalcAverageDetail(scene.data(), weights.data(), 2, 64), 0.0); // no column inside
    EXPECT_EQ(MP_UI_CalcAverageDetail(scene.data(), weights.data(), 64, 0), 0.0);
    EXPECT_EQ(MP_UI_CalcAverageDetail(nullptr, weights.data(), 64, 64), 0.0);
}

} // namespace
