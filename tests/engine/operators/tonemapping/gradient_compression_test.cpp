#include "operators/tonemapping/gradient_compression.h"

#include "engine/operators/tonemapping/tone_mapping_fixtures.h"

namespace
{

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

// A grey ramp along x: away from the left and right border every neighbourhood is
// symmetric, so the local mean is the pixel's own luminance and the mean difference the
// same everywhere. Ramp pixels darker than the strength are lifted, brighter ones lowered,
// the order of the ramp is kept, and each pixel follows the gain at its own luminance.
TEST_F(ToneMappingTest, GradientCompressionOnALinearRampLiftsTheDarkEndAndLowersTheBrightEnd)
{
    constexpr int width = 200, height = 9, radius = 5;
    Image ramp;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t v = uint16_t(300 * x + 3000);
            ramp.insert(ramp.end(), {v, v, v});
        }
    auto params = settings(float(radius) / 500.0f);
    params->p[1][0] = 0.5f;
    params->p[2][0] = 0.0f; // no light compression below luminance 0.99
    const Image result = tone_test::runInPlace(MP_calcPixelTMfattal, *params, ramp, width, height);

    // Mean difference of a symmetric flat-weighted neighbourhood of a disc of radius 5
    // on a ramp of 300 per column (row offsets do not change the luminance).
    double sumW = 0, sumWD = 0;
    for (int ky = -radius; ky <= radius; ++ky) {
        const int h = params->lx[500 + ky];
        for (int kx = -std::min(h, radius); kx <= std::min(h, radius); ++kx) {
            const int d = std::abs(kx) * 300;
            const double w = 1.0 / (d * kUnit + 0.001) * std::exp(-double(int(float(kx * kx + ky * ky) / 25.0f)) / 65535.0);
            sumW += w;
            sumWD += w * d;
        }
    }
    const double a = sumWD / sumW * kUnit;
    const double s = 0.501;
    int previous = -1;
    const int y = height / 2;
    for (int x = radius; x < width - radius; ++x) {
        const size_t i = size_t(y) * width + x;
        const int in = ramp[3 * i];
        const int out = result[3 * i];
        const double l0 = in * kUnit;
        const double m = luminance16({uint16_t(in), uint16_t(in), uint16_t(in)}) * kUnit;
        const double ce = l0 * ((1.0 - s) + s * (s / m) * std::pow(m / s, a + 0.05));
        const double want = std::floor(65535.0 * finish({l0, l0, l0}, {ce, ce, ce}, l0)[0]);
        EXPECT_NEAR(out, want, 3.0) << "column " << x;
        if (l0 < s - 0.01)
            EXPECT_GT(out, in) << "column " << x;
        if (l0 > s + 0.01)
            EXPECT_LT(out, in) << "column " << x;
        EXPECT_GE(out, previous) << "column " << x;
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

} // namespace
