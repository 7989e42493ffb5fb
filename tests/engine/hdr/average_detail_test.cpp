#include "hdr/average_detail.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace average_detail_test {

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

// The measure written out directly for one band over all rows: the detail U of each
// sampled pixel against the channel sum of the pixel above, weighted by U^(1/8).
double directMeasure(const hdr_test::Image &image, const std::vector<uint16_t> &weights, int w, int h)
{
    const int64_t pixels = int64_t(w) * h;
    const int step = pixels < 1000000 ? 1 : pixels < 4000000 ? 2 : pixels < 9000000 ? 3 : pixels < 16000000 ? 4 : 5;
    const auto q = [&](int row, int k) {
        const size_t at = size_t(row) * size_t(w) * 3 + size_t(k);
        return int(image[at]) + int(image[at + 1]) + int(image[at + 2]);
    };
    float sum = 0.0f;
    int largest = 0, count = 0;
    for (int y = 0; y < h; y += step)
        for (int x = 1; x < w - 1; x += step) {
            const int up = std::max(y - 1, 0), down = std::min(y + 1, h - 1), k = 3 * x;
            const int s0 = q(up, k);
            const std::pair<int, int> taps[] = {{y, -1}, {y, 1}, {up, -1}, {up, 1}, {down, -1}, {down, 0}, {down, 1}};
            int u = 0;
            for (const auto &[row, offset] : taps)
                u += std::abs(q(row, k + offset) - s0);
            sum += std::sqrt(std::sqrt(std::sqrt(float(u)))) * float(weights[size_t(y) * size_t(w) + size_t(x)]);
            largest = std::max(largest, u);
            ++count;
        }
    const double band = double(sum / std::sqrt(std::sqrt(std::sqrt(std::max(float(largest), 0.001f)))));
    return band / double(count < 2 ? 1 : count);
}

TEST_F(AverageDetailTest, OneBandMatchesTheDirectMeasure)
{
    hdr_test::startEngine(1);
    struct Case {
        int w, h;
        uint32_t seed;
        int range; // values 0..range-1
    } cases[] = {{3, 3, 1, 65536}, {5, 4, 2, 65536}, {8, 7, 3, 300}, {17, 5, 4, 65536}, {3, 1, 5, 65536}, {40, 2, 6, 9}};
    for (const Case &c : cases) {
        uint32_t state = c.seed;
        const auto next = [&] {
            state = state * 1664525u + 1013904223u;
            return int(state >> 8) % c.range;
        };
        hdr_test::Image image(size_t(c.w) * c.h * 3);
        for (auto &v : image)
            v = uint16_t(next());
        std::vector<uint16_t> weights(size_t(c.w) * c.h);
        for (auto &v : weights)
            v = uint16_t(next() % 65536);
        const double expected = directMeasure(image, weights, c.w, c.h);
        EXPECT_NEAR(MP_UI_CalcAverageDetail(image.data(), weights.data(), c.w, c.h), expected,
                    1e-5 * std::max(1.0, expected))
            << c.w << " x " << c.h;
    }
}

} // namespace average_detail_test
