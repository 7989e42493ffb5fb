#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_estimates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace image_estimates_test {

class ImageEstimates : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
};

std::vector<uint16_t> flatImage(int w, int h, uint16_t v)
{
    return std::vector<uint16_t>(size_t(w) * size_t(h) * 3, v);
}

// Mid grey plus grey Gaussian noise of the given sigma (0..1 units), the same value in
// all three channels, from a fixed seed.
std::vector<uint16_t> greyNoiseImage(int w, int h, float sigma)
{
    std::vector<uint16_t> img(size_t(w) * size_t(h) * 3);
    uint32_t state = 2024;
    auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return (double(state >> 8) + 0.5) / double(1 << 24);
    };
    for (size_t i = 0; i < img.size(); i += 3) {
        const double gauss = std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
        const uint16_t v = uint16_t(std::lround((0.5 + sigma * gauss) * 65535.0));
        img[i] = img[i + 1] = img[i + 2] = v;
    }
    return img;
}

TEST_F(ImageEstimates, FlatImagesShowNoStructureAndTheirGreyLevel)
{
    const int w = 64, h = 48;
    for (uint16_t level : {uint16_t(0), uint16_t(1000), uint16_t(32768), uint16_t(65535)}) {
        SCOPED_TRACE(level);
        const std::vector<uint16_t> img = flatImage(w, h, level);
        EXPECT_EQ(MP_EstimateDeNoise(w, h, img.data(), 2), 0.0f);
        EXPECT_EQ(MP_EstimateSharpen(w, h, 3, img.data()), 0.0f);
        EXPECT_EQ(MP_EstimateContrast(w, h, img.data(), 0.4f), 0.0f);
        EXPECT_EQ(MP_EstimateSharpenImageCompare(w, h, 1, img.data(), 7), 0.0f);
        // The mean is scaled by 0.33333 instead of 1/3: full scale reads 0.99999.
        EXPECT_NEAR(MP_EstimateGamma(w, h, img.data()), level / 65535.0f, 2e-5f);
    }
}

// For grey noise of sigma s the second-difference mask has the deviation 6 x 3 s, which
// the scale turns back into s; the Laplacian reads sqrt(72) / 6 s. The divisors count a
// few samples fewer than are taken (two rows and columns per side), which the expected
// values carry as the ratio of the two counts.
TEST_F(ImageEstimates, GreyNoiseReadsAsItsSigma)
{
    const int w = 256, h = 256;
    const float sigma = 0.02f;
    const std::vector<uint16_t> img = greyNoiseImage(w, h, sigma);
    const float border1 = (254.0f * 254.0f) / (252.0f * 252.0f);
    const float border2 = (127.0f * 127.0f) / (125.0f * 125.0f);
    const float border3 = (85.0f * 85.0f) / (82.0f * 82.0f);

    EXPECT_NEAR(MP_EstimateDeNoise(w, h, img.data(), 1), 10.0f * sigma * border1, 0.2f * sigma);
    EXPECT_NEAR(MP_EstimateDeNoise(w, h, img.data(), 2), 10.0f * sigma * border2, 0.3f * sigma);
    // Below the megapixel budget the contrast estimate measures the image itself.
    EXPECT_NEAR(MP_EstimateContrast(w, h, img.data(), 0.4f), sigma * border1, 0.02f * sigma);
    EXPECT_NEAR(MP_EstimateSharpen(w, h, 3, img.data()), std::sqrt(72.0f) / 6.0f * sigma * border3, 0.05f * sigma);

    // Twice the noise, twice the estimate; a reduced copy averages some of it away.
    const std::vector<uint16_t> louder = greyNoiseImage(w, h, 2.0f * sigma);
    EXPECT_NEAR(MP_EstimateDeNoise(w, h, louder.data(), 1) / MP_EstimateDeNoise(w, h, img.data(), 1), 2.0f, 0.02f);
    EXPECT_LT(MP_EstimateContrast(w, h, img.data(), 0.02f), 0.8f * MP_EstimateContrast(w, h, img.data(), 0.4f));
}

// Four bands of 30 rows start at rows 0, 7, 15 and 22. Sampling every second row from
// each band's own first row would take 16 rows where the divisor counts 15 and read a
// white image as 1.07; on the image's one grid it reads 0.99999, and the mask estimates
// do not change with the thread count (the neighbourhood compare takes its roots per
// band, so it does).
TEST_F(ImageEstimates, SamplingDoesNotDependOnTheBands)
{
    const std::vector<uint16_t> white = flatImage(40, 30, 65535);
    EXPECT_NEAR(MP_EstimateGamma(40, 30, white.data()), 0.99999f, 1e-5f);

    const std::vector<uint16_t> noisy = greyNoiseImage(40, 30, 0.05f);
    auto estimates = [&noisy] {
        return std::vector<float>{MP_EstimateGamma(40, 30, noisy.data()), MP_EstimateDeNoise(40, 30, noisy.data(), 2),
                                  MP_EstimateSharpen(40, 30, 3, noisy.data())};
    };
    const std::vector<float> fourBands = estimates();
    MP_UI_Init("", 1, 1920, 1080);
    const std::vector<float> oneBand = estimates();
    MP_UI_Init("", 4, 1920, 1080);
    MP_UI_SetLogOutput(0);
    for (size_t i = 0; i < oneBand.size(); ++i)
        EXPECT_NEAR(fourBands[i], oneBand[i], 1e-5f * oneBand[i]) << "estimate " << i;
}

TEST_F(ImageEstimates, NeighbourhoodCompareOfOneDarkPixel)
{
    // 3 x 3 window around the single sample (1, 1): eight offsets differ by full scale,
    // d = 3 x 65535 / 65535 x 0.333333 each.
    std::vector<uint16_t> img = flatImage(3, 3, 65535);
    img[4 * 3] = img[4 * 3 + 1] = img[4 * 3 + 2] = 0;
    EXPECT_NEAR(MP_EstimateSharpenImageCompare(3, 3, 1, img.data(), 3), 10000.0f * 8.0f * 0.999999f / 9.0f, 0.01f);
}

TEST_F(ImageEstimates, NeighbourhoodCompareNeedsRowsAndColumnsBeyondTheWindow)
{
    // A vertical edge, so every row that is sampled contributes.
    auto edge = [](int w, int h) {
        std::vector<uint16_t> img = flatImage(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = w / 2; x < w; ++x)
                img[(size_t(y) * w + x) * 3] = 60000;
        return img;
    };
    const std::vector<uint16_t> sixRows = edge(20, 6), sevenRows = edge(20, 7), narrow = edge(6, 20);
    EXPECT_EQ(MP_EstimateSharpenImageCompare(20, 6, 1, sixRows.data(), 7), 0.0f);
    EXPECT_GT(MP_EstimateSharpenImageCompare(20, 7, 1, sevenRows.data(), 7), 0.0f);
    EXPECT_EQ(MP_EstimateSharpenImageCompare(6, 20, 1, narrow.data(), 7), 0.0f);
}

TEST_F(ImageEstimates, TooSmallOrMissingImagesGiveZero)
{
    const std::vector<uint16_t> img = greyNoiseImage(8, 8, 0.1f);
    EXPECT_EQ(MP_EstimateDeNoise(4, 4, img.data(), 1), 0.0f);  // (4 - 2) / 1 - 2 = 0 cells
    EXPECT_EQ(MP_EstimateDeNoise(8, 8, img.data(), 3), 0.0f);  // (8 - 2) / 3 - 2 = 0 cells
    EXPECT_EQ(MP_EstimateSharpen(7, 7, 1, img.data()), 0.0f); // the divisor always uses step 3
    EXPECT_EQ(MP_EstimateGamma(1, 8, img.data()), 0.0f);
    EXPECT_EQ(MP_EstimateContrast(4, 4, img.data(), 0.4f), 0.0f);
    // A budget of nothing shrinks to a single pixel and stops.
    EXPECT_EQ(MP_EstimateContrast(8, 8, img.data(), 0.0f), 0.0f);
    EXPECT_EQ(MP_EstimateContrast(8, 8, img.data(), -1.0f), 0.0f);
    EXPECT_EQ(MP_EstimateDeNoise(8, 8, nullptr, 1), 0.0f);
    EXPECT_EQ(MP_EstimateDeNoise(8, 8, img.data(), 0), 0.0f);
    EXPECT_EQ(MP_EstimateSharpenImageCompare(8, 8, 1, img.data(), 0), 0.0f);
}

} // namespace image_estimates_test
