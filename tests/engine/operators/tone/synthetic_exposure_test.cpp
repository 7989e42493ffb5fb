#include "operators/tone/synthetic_exposure.h"

#include "tone_fixtures.h"

#include <algorithm>
#include <cmath>

namespace synthetic_exposure_test {

using namespace tone_test;

class SyntheticExposure : public ToneOperatorTest
{
};

Pixel runSynthetic(float v, Pixel pixel)
{
    auto params = makeParams();
    params->p[0][0] = v;
    Image image = imageOf({pixel});
    EXPECT_EQ(MP_calcPixelSyntheticExposePicture(1, 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return pixelAt(image, 0);
}

TEST_F(SyntheticExposure, HandWorkedPixels)
{
    struct Case {
        float v;
        Pixel in;
        Pixel out;
        const char *what;
    };
    const Case cases[] = {
        // Neutral: gain 1, no offset; only the float round trip shows (257 is its lowest casualty).
        {0.5f, {257, 1000, 65535}, {256, 1000, 65535}, "neutral"},
        // Strongest darkening: full scale keeps gain 1 (last entry) and loses 1/8.
        {0.0f, {65535, 65535, 65535}, {57343, 57343, 57343}, "darkest, white"},
        {0.0f, {0, 0, 0}, {0, 0, 0}, "darkest, black"},
        // Strongest brightening: black receives the half-scale offset, white clips.
        {1.0f, {0, 0, 0}, {32767, 32767, 32767}, "brightest, black"},
        {1.0f, {60000, 60000, 60000}, {65535, 65535, 65535}, "brightest, bright grey"},
    };
    for (const Case &c : cases) {
        const Pixel out = runSynthetic(c.v, c.in);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST_F(SyntheticExposure, GainFollowsTheLuminanceCurve)
{
    // v = 0.25 darkens with s = 0.5: gain L^(e - 1) = L (e = 2) and the offset -1/16.
    // v = 0.75 brightens with s = 0.5: gain L^(-1/2) and the offset +1/4.
    const Pixel in{20000, 30000, 10000};
    const double r = 20000.0 / 65535, g = 30000.0 / 65535, b = 10000.0 / 65535;
    const double L = 0.3 * r + 0.59 * g + 0.11 * b + 0.001;
    const double dark = L, bright = std::pow(L, -0.5);
    auto clamped = [](double x) { return std::clamp(x, 0.0, 1.0) * 65535; };
    // The dark blue channel falls below the offset and stops at 0.
    expectNear(runSynthetic(0.25f, in),
               {clamped(dark * r - 0.0625), clamped(dark * g - 0.0625), clamped(dark * b - 0.0625)}, 2.0, "darkening");
    expectNear(runSynthetic(0.75f, in),
               {clamped(bright * r + 0.25), clamped(bright * g + 0.25), clamped(bright * b + 0.25)}, 2.0,
               "brightening");
}

class ReExposure : public ToneOperatorTest
{
};

TEST_F(ReExposure, RaisesEveryChannelToTheRatioOfTheExposureExponents)
{
    auto params = makeParams();
    const Image source = imageOf({{0, 16384, 65535}, {257, 1000, 40000}});

    // a = b: exponent 1, only the float round trip.
    params->p[0][0] = 0.5f;
    params->p[1][0] = 0.5f;
    Image same(source.size());
    ASSERT_EQ(MP_calcPixelReExposePicture(2, 1, const_cast<uint16_t *>(source.data()), same.data(), 6, 6, params.get()),
              0);
    EXPECT_EQ(pixelAt(same, 0), (Pixel{0, 16384, 65535}));
    EXPECT_EQ(pixelAt(same, 1), (Pixel{256, 1000, 40000}));

    // 0.5 -> 1: exponent 0.5^1.3, about 0.406; the ends stay where they are.
    params->p[1][0] = 1.0f;
    Image brighter = source;
    ASSERT_EQ(MP_calcPixelReExposePicture(2, 1, brighter.data(), brighter.data(), 6, 6, params.get()), 0);
    const double x = std::pow(0.5, 1.3);
    EXPECT_EQ(brighter[0], 0);
    EXPECT_NEAR(brighter[1], std::pow(16384.0 / 65535, x) * 65535, 1.0);
    EXPECT_NEAR(brighter[1], 0.569 * 65535, 0.001 * 65535);
    EXPECT_EQ(brighter[2], 65535);

    // And back from 1 to 0.5: the inverse exponent, about 2.46, darkens.
    params->p[0][0] = 1.0f;
    params->p[1][0] = 0.5f;
    Image darker = source;
    ASSERT_EQ(MP_calcPixelReExposePicture(2, 1, darker.data(), darker.data(), 6, 6, params.get()), 0);
    EXPECT_NEAR(darker[5], std::pow(40000.0 / 65535, 1.0 / x) * 65535, 1.0);
}

TEST_F(ReExposure, BothOperatorsWorkInPlace)
{
    auto params = makeParams();
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.8f;
    expectInPlaceMatchesSeparate("MP_calcPixelSyntheticExposePicture", *params);
    expectInPlaceMatchesSeparate("MP_calcPixelReExposePicture", *params);
    params->p[0][0] = 0.8f;
    expectInPlaceMatchesSeparate("MP_calcPixelSyntheticExposePicture", *params);
}

} // namespace synthetic_exposure_test
