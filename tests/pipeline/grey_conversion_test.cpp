#include "pipeline/grey_conversion.h"

#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace grey_conversion_test {

constexpr float k = 1.5259022e-5f;

class GreyConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
};

TEST_F(GreyConversion, FilterWeights)
{
    const struct {
        float a, b;
        float r, g, bl;
    } cases[] = {
        {0.0f, 0.0f, 1, 1, 1}, {2.7f, 0.0f, 1, 1, 1}, {5.5f, 0.0f, 1, 1, 1}, // no strength: unfiltered
        {3.0f, 2.5f, 0, 1, 1},                                              // cyan at full strength
        {0.0f, 2.5f, 1, 0, 0},                                              // red at full strength
        {6.0f, 2.5f, 1, 0, 0},                                              // hue 1.0 is red again
    };
    for (const auto &c : cases) {
        float w[3];
        MP_CalcColorFilterWeights(c.a, c.b, w);
        EXPECT_FLOAT_EQ(w[0], c.r) << c.a << "/" << c.b;
        EXPECT_FLOAT_EQ(w[1], c.g) << c.a << "/" << c.b;
        EXPECT_FLOAT_EQ(w[2], c.bl) << c.a << "/" << c.b;
    }
    // Strength 1 halfway from red to yellow: (1, 0.55, 0.1) normalised to a mean of 1
    // and clamped.
    float w[3];
    MP_CalcColorFilterWeights(0.5f, 1.0f, w);
    EXPECT_FLOAT_EQ(w[0], 1.0f);
    EXPECT_NEAR(w[1], 1.0f, 1e-6f);
    EXPECT_NEAR(w[2], 0.1f / 0.55f, 1e-6f);
}

TEST_F(GreyConversion, GreySpacesInPlace)
{
    // white, pure red, a mixed colour
    const std::vector<uint16_t> source = {65535, 65535, 65535, 65535, 0, 0, 40000, 20000, 10000};
    const struct {
        int space;
        uint16_t white, red, mixed;
    } cases[] = {
        {1, 65534, 21844, 23333}, // 0.33333 is a little below a third
        {2, 65535, 65535, 40000},
        {3, 65535, 32767, 25000},
        {4, 65535, 19594, 24840},
    };
    for (const auto &c : cases) {
        std::vector<uint16_t> image = source;
        MP_MT_CalcColorFilterGrey(c.space, 0.0f, 0.0f, image.data(), image.data(), 1, 3);
        const uint16_t expected[3] = {c.white, c.red, c.mixed};
        for (int p = 0; p < 3; ++p)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(image[size_t(p * 3 + ch)], expected[p]) << "space " << c.space << ", pixel " << p;
    }
    std::vector<uint16_t> image = source;
    MP_MT_CalcColorFilterGrey(5, 0.0f, 0.0f, source.data(), image.data(), 1, 3);
    EXPECT_EQ(image, source);

    // A cyan filter at full strength blacks out pure red.
    image = source;
    MP_MT_CalcColorFilterGrey(1, 3.0f, 2.5f, image.data(), image.data(), 1, 3);
    EXPECT_EQ(image[3], 0);
}

TEST_F(GreyConversion, IntensityBlend)
{
    const std::vector<uint16_t> before = {30000, 60000, 20000, 500, 65535, 0};
    const std::vector<uint16_t> after = {40000, 65000, 10000, 400, 0, 65535};
    const struct {
        float f;
        std::vector<uint16_t> expected;
    } cases[] = {
        {2.0f, {50000, 65535, 0, 300, 0, 65535}},
        {1.0f, after},
        {0.0f, before},
        {0.5f, {35000, 62500, 15000, 450, 32767, 32767}},
    };
    for (const auto &c : cases) {
        std::vector<uint16_t> image = after;
        MP_MT_BlendIntensity(before.data(), image.data(), 2, 1, c.f);
        EXPECT_EQ(image, c.expected) << c.f;
    }
}

TEST_F(GreyConversion, ColourBlend)
{
    const std::vector<uint16_t> grey = {30000, 30000, 30000, 50000, 50000, 50000};
    const std::vector<uint16_t> original = {65535, 0, 0, 0, 0, 0}; // pure red, black

    // Amount 0: the image's own values through the conversion, every method.
    for (int method = 0; method < 4; ++method) {
        std::vector<uint16_t> image = grey;
        MP_MT_BlendOriginalColors(2, 1, 0.0f, original.data(), image.data(), method);
        for (size_t i = 0; i < image.size(); ++i)
            EXPECT_EQ(image[i], uint16_t(int(float(grey[i]) * k * 65535.0f))) << method;
    }

    // Method 0 at full amount: red scaled by the brightness ratio; a black original stays
    // black through the floor of its mean.
    std::vector<uint16_t> image = grey;
    MP_MT_BlendOriginalColors(2, 1, 1.0f, original.data(), image.data(), 0);
    EXPECT_EQ(image[0], 65535); // 0.46 / (1 / 3) clips at full red
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[3], 0);
    EXPECT_EQ(image[4], 0);

    // HSV and HSL keep the grey's brightness and take red's hue: (v, 0, 0) and a pink.
    image = grey;
    MP_MT_BlendOriginalColors(2, 1, 1.0f, original.data(), image.data(), 1);
    EXPECT_NEAR(image[0], 30000, 1);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[2], 0);
    image = grey;
    MP_MT_BlendOriginalColors(2, 1, 1.0f, original.data(), image.data(), 2);
    EXPECT_NEAR(image[0], 60000, 2); // L = 0.46: qq = 2L, pp = 0
    EXPECT_EQ(image[1], 0);

    // An unknown method leaves the image alone.
    image = grey;
    MP_MT_BlendOriginalColors(2, 1, 1.0f, original.data(), image.data(), 4);
    EXPECT_EQ(image, grey);
}

} // namespace grey_conversion_test
