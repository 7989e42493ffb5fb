#include "operators/tone/histogram_equalize.h"

#include "operators/tone/gradation_curves.h"
#include "tone_fixtures.h"

namespace histogram_equalize_test {

using namespace tone_test;

using HistogramEqualize = ToneOperatorTest;

// A 14 x 14 grey image, rows 0..6 at `top` and rows 7..13 at `bottom`: the sampling grid
// (every 7th row and column) sees two pixels of each.
Image twoLevels(uint16_t top, uint16_t bottom)
{
    Image image(14 * 14 * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = i < 7 * 14 * 3 ? top : bottom;
    return image;
}

TEST_F(HistogramEqualize, CurveFromKnownHistograms)
{
    struct Case {
        Image image;
        float strength;
        std::array<float, 4> y;
        const char *what;
    };
    const Case cases[] = {
        // Half the samples at 0.1, half at 0.7: F = 0.5, 0.5, 0.5, 1 at the four levels.
        {twoLevels(6553, 45875), 1.0f, {0.305f, 0.47f, 0.53f, 0.87f}, "two levels"},
        {twoLevels(6553, 45875), 0.5f, {0.2525f, 0.435f, 0.565f, 0.835f}, "two levels, half strength"},
        {twoLevels(6553, 45875), 0.0f, {0.2f, 0.4f, 0.6f, 0.8f}, "no strength"},
        // Every sample in the bins that take no part: F is 0 and each point sinks to
        // x (1 - k S), not below 0.01.
        {twoLevels(0, 30), 1.0f, {0.13f, 0.12f, 0.18f, 0.52f}, "all black"},
    };
    for (const Case &c : cases) {
        auto params = makeParams();
        params->p[0][0] = c.strength;
        setLayer(*params, 1);
        Image image = c.image;
        ASSERT_EQ(MP_calcPixelHistogramEqualize(14, 14, image.data(), image.data(), 6, 6, params.get()), 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(params->p[0][2 * (i + 1)], 0.2f * float(i + 1)) << c.what;
            EXPECT_NEAR(params->p[0][2 * (i + 1) + 1], c.y[size_t(i)], 2e-6) << c.what << ", point " << i + 1;
        }
        // The image went through the gradation curve of that record.
        auto curve = std::make_unique<MP_Params>(*params);
        Image expected = c.image;
        MP_calcPixelGradationLagrange(14, 14, expected.data(), expected.data(), 6, 6, curve.get());
        EXPECT_EQ(image, expected) << c.what;
    }
}

TEST_F(HistogramEqualize, UniformLuminanceKeepsTheDiagonal)
{
    // 16384 grey levels spread evenly over the sampled pixels: F at each level is close to
    // the level itself, so even full strength leaves the points near the diagonal.
    constexpr int width = 7 * 128, height = 7 * 128;
    Image image(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t v = uint16_t(((y / 7) * 128 + x / 7) * 4);
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * width + x) * 3 + c] = v;
        }
    auto params = makeParams();
    params->p[0][0] = 1.0f;
    setLayer(*params, 1);
    ASSERT_EQ(MP_calcPixelHistogramEqualize(width, height, image.data(), image.data(), 6, 6, params.get()), 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(params->p[0][2 * i + 1], 0.2f * float(i), 0.002) << "point " << i;
}

} // namespace histogram_equalize_test
