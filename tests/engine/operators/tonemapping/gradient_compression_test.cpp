#include "operators/tonemapping/gradient_compression.h"

#include "engine/operators/tonemapping/tone_mapping_fixtures.h"

namespace gradient_compression_test {

using namespace tm_test;

Colour gradientCompression(const Stats &p, double s)
{
    return scaled(p.c0b, p.m > 0 ? (1.0 - s) + s * (s / p.m) * std::pow(p.m / s, p.a + 0.05) : 1.0 - s);
}

const Mapper kFattal = {"TMfattal", MP_calcPixelTMfattal, 1.0, 0.001, Weights::Flat, true, gradientCompression};

TEST_F(ToneMappingTest, GradientCompressionFollowsItsGainOnConstantAndTwoPixelImages)
{
    expectWorkedValues(kFattal);
}

// A grey ramp along x, away from its left and right border: the local mean stays at the
// pixel's own luminance and the mean difference the same from pixel to pixel. Ramp pixels
// darker than the strength are lifted, brighter ones lowered, the order of the ramp is
// kept, and each pixel follows the gain worked out from its neighbourhood sums.
TEST_F(ToneMappingTest, GradientCompressionOnALinearRampLiftsTheDarkEndAndLowersTheBrightEnd)
{
    constexpr int width = 200, height = 11, radius = 5;
    const auto rampValue = [](int x) { return uint16_t(300 * x + 3000); };
    Image ramp;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ramp.insert(ramp.end(), {rampValue(x), rampValue(x), rampValue(x)});
    auto params = settings(float(radius) / 500.0f);
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.0f; // no light compression below luminance 0.99
    const Image result = tone_test::runInPlace(MP_calcPixelTMfattal, *params, ramp, width, height);

    const double s = 0.501;
    int previous = -1;
    for (int x = radius; x < width - radius; ++x) {
        // The centre from the pixel's colour, as the general worker takes it.
        const float c = float(rampValue(x)) * (1.0f / 65535.0f);
        const float l0 = c * 0.3f + c * 0.59f + c * 0.11f;
        const int yc = int(l0 * 65535.0f);
        double sumW = 0, sumWY = 0, sumWD = 0;
        for (int ky = -radius; ky <= radius; ++ky) {
            const int h = std::min<int>(params->lx[500 + ky], radius);
            for (int kx = -h; kx <= h; ++kx) {
                const uint16_t v = rampValue(x + kx);
                const int ys = luminance16({v, v, v});
                const int d = std::abs(yc - ys);
                const double w = 1.0 / (d * kUnit + 0.001) * std::exp(-double((kx * kx + ky * ky) / 25) / 65535.0);
                sumW += w;
                sumWY += w * ys;
                sumWD += w * d;
            }
        }
        const double m = sumWY / sumW * kUnit, a = sumWD / sumW * kUnit;
        const double ce = l0 * ((1.0 - s) + s * (s / m) * std::pow(m / s, a + 0.05));
        const double want = std::floor(65535.0 * finish({l0, l0, l0}, {ce, ce, ce}, l0)[0]);
        const size_t i = size_t(height / 2) * width + x;
        const int in = ramp[3 * i];
        const int out = result[3 * i];
        EXPECT_NEAR(out, want, 2.0) << "column " << x;
        if (l0 < s - 0.01) {
            EXPECT_GT(out, in) << "column " << x;
        } else if (l0 > s + 0.01) {
            EXPECT_LT(out, in) << "column " << x;
        }
        EXPECT_GT(out, previous) << "column " << x;
        previous = out;
    }
}

TEST_F(ToneMappingTest, GradientCompressionIgnoresTheDetailRows)
{
    const Image source = tone_test::patternImage(31, 17);
    auto params = settings(0.01f);
    const Image plain = tone_test::runInPlace(MP_calcPixelTMfattal, *params, source, 31, 17);
    params->p[3][0] = 0.9f;
    params->p[4][0] = 0.7f;
    EXPECT_EQ(tone_test::runInPlace(MP_calcPixelTMfattal, *params, source, 31, 17), plain);
}

} // namespace gradient_compression_test
