#include "operators/tone/chromatic_zoom.h"

#include "tone_fixtures.h"

#include <cmath>

namespace chromatic_zoom_test {

using namespace tone_test;

using ChromaticZoom = ToneOperatorTest;

// Rows: 0 green, 1 blue, 2 red, 4 centre fractions, 5 layer effect, 6 geometry.
std::unique_ptr<MP_Params> zoomParams(float green, float blue, float red, float cx = 0.5f, float cy = 0.5f)
{
    auto params = makeParams();
    params->p[0][0] = green;
    params->p[1][0] = blue;
    params->p[2][0] = red;
    params->p[4][0] = cx;
    params->p[4][1] = cy;
    setLayer(*params, 5);
    return params;
}

// A horizontal ramp 1000 x per channel, one row: bilinear samples along it are linear.
Image ramp(int width)
{
    Image image;
    for (int x = 0; x < width; ++x)
        image.insert(image.end(), {uint16_t(1000 * x), uint16_t(1000 * x), uint16_t(1000 * x)});
    return image;
}

TEST_F(ChromaticZoom, ChannelsSampleAtTheirScaledRadius)
{
    // Green at 1: k_G = 0.025 and zoom 1.015; red and blue sample at (x - cx) / 1.015 + cx,
    // green at (1 + 0.025 r)(x - cx) / 1.015 + cx. Centre 10 of a row of 20: pixel 10 keeps
    // its colour.
    constexpr int width = 20;
    const Image out = runInPlace(MP_calcPixelChromaticZoom, *zoomParams(1.0f, 0.5f, 0.5f), ramp(width), width, 1);
    const double cx = 10.0, diagonal = std::sqrt(401.0);
    for (int x : {0, 3, 10, 16, 19}) {
        const double dx = x - cx, r = std::sqrt(dx * dx + 0.25) / diagonal;
        const double plain = 1000 * (dx / 1.015 + cx);
        const double green = 1000 * ((1 + 0.025 * r) * dx / 1.015 + cx);
        expectNear(pixelAt(out, size_t(x)), {plain, green, plain}, 2.0, "green spread outward");
    }
}

TEST_F(ChromaticZoom, NeutralSlidersAndSamplesOutsideThePicture)
{
    const Image source = ramp(20);
    // All sliders in the middle: every channel samples its own pixel.
    EXPECT_EQ(runInPlace(MP_calcPixelChromaticZoom, *zoomParams(0.5f, 0.5f, 0.5f), source, 20, 1), source);
    // A slider below the middle does not zoom: with the centre at the left edge, blue at 0
    // (k = -0.025) samples inward and red and green stay where they are.
    const Image inward = runInPlace(MP_calcPixelChromaticZoom, *zoomParams(0.5f, 0.0f, 0.5f, 0.0f), source, 20, 1);
    EXPECT_EQ(inward[3 * 19], source[3 * 19]);
    EXPECT_LT(inward[3 * 19 + 2], source[3 * 19 + 2]);
    // A centre left of the picture with green spread outward: red and blue of column 0 fall
    // outside the picture and are 0.
    const Image outside = runInPlace(MP_calcPixelChromaticZoom, *zoomParams(1.0f, 0.5f, 0.5f, -0.5f), source, 20, 1);
    EXPECT_EQ(pixelAt(outside, 0)[0], 0);
    EXPECT_EQ(pixelAt(outside, 0)[2], 0);
}

TEST_F(ChromaticZoom, InPlaceAndMixedPathsAgree)
{
    auto params = zoomParams(0.9f, 0.2f, 0.7f, 0.4f, 0.6f);
    expectInPlaceMatchesSeparate("MP_calcPixelChromaticZoom", *params);
    expectDirectMatchesMixed("MP_calcPixelChromaticZoom", *params, 5, 1);
}

} // namespace chromatic_zoom_test
