#include "operators/tone/sepia_tint.h"

#include "tone_fixtures.h"

namespace sepia_tint_test {

using namespace tone_test;

using SepiaTint = ToneOperatorTest;

// Rows: 0 mask curve (flat at `mask`), 1 tone colour, 2 layer effect, 3 geometry.
std::unique_ptr<MP_Params> sepiaParams(float mask, float r, float g, float b, float opacity = 100.0f)
{
    auto params = makeParams();
    setFlatCurve(*params, 0, mask);
    params->p[1][2] = r;
    params->p[1][3] = g;
    params->p[1][4] = b;
    setLayer(*params, 2, 0.0f, opacity);
    return params;
}

TEST_F(SepiaTint, MaskedPixelsBecomeTheirLuminanceTimesTheTint)
{
    const Pixel grey{30000, 30000, 30000}, colour{60000, 20000, 5000};
    // Luminance of the colour with the weights 0.3, 0.59, 0.11.
    const double lum = 0.3 * 60000 + 0.59 * 20000 + 0.11 * 5000;
    // Tone (0.9, 0.8, 0.6): mean 0.7667, tint (1.1333, 1.0333, 0.8333).
    const double tr = 0.9 - 2.3 / 3 + 1, tg = 0.8 - 2.3 / 3 + 1, tb = 0.6 - 2.3 / 3 + 1;
    struct Case {
        float mask, r, g, b;
        Pixel source;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {0.0f, 0.9f, 0.8f, 0.6f, colour, {60000, 20000, 5000}, "mask 0: unchanged"},
        {1.0f, 0.4f, 0.4f, 0.4f, colour, {lum, lum, lum}, "grey tone: the luminance"},
        {1.0f, 0.9f, 0.8f, 0.6f, grey, {30000 * tr, 30000 * tg, 30000 * tb}, "sepia grey"},
        {0.5f, 0.9f, 0.8f, 0.6f, colour, {30000 + lum * tr / 2, 10000 + lum * tg / 2, 2500 + lum * tb / 2},
         "half masked colour"},
    };
    for (const Case &c : cases) {
        // The direct path works in 14-bit fixed point, a few levels below the floats.
        for (float opacity : {100.0f, 99.999f}) {
            auto params = sepiaParams(c.mask, c.r, c.g, c.b, opacity);
            const Image out = runInPlace(MP_calcPixelSepia, *params, imageOf({c.source}), 1, 1);
            expectNear(pixelAt(out, 0), c.expected, 6.0, c.what);
        }
    }
    // With a mask of 0 the fixed point returns every sample exactly.
    constexpr int width = 17, height = 11;
    const Image source = patternImage(width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelSepia, *sepiaParams(0.0f, 0.9f, 0.8f, 0.6f), source, width, height), source);
}

TEST_F(SepiaTint, WorksInPlaceAndAlikeOnBothPaths)
{
    auto params = sepiaParams(0.0f, 0.7f, 0.5f, 0.2f);
    const float mask[12] = {0, 0.2f, 0.2f, 0.5f, 0.4f, 0.9f, 0.6f, 1, 0.8f, 0.6f, 1, 0.1f};
    std::copy(mask, mask + 12, params->p[0]);
    // The direct path's 14-bit arithmetic loses up to about 10 levels: the truncated weights
    // sum to 16383 / 16384, and the tint is scaled by 16383 but shifted back by 2^14.
    expectDirectMatchesMixed("MP_calcPixelSepia", *params, 2, 12);
    setLayer(*params, 2, 3.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelSepia", *params);
}

// The direct path's luminance index comes from integer weights; a negative weight (luminance
// weights are the user's to set) gives a negative index for a pixel like pure red, which
// used to read before the mask table. It is held at entry 0 now: with the mask at 0.5
// everywhere the pixel keeps half of each channel (the tinted part is 0 x tint).
TEST_F(SepiaTint, NegativeLuminanceWeightsStayInsideTheMaskTable)
{
    auto params = sepiaParams(0.5f, 0.9f, 0.8f, 0.6f);
    params->lumr = -0.5f;
    params->lumg = 0.25f;
    params->lumb = 0.25f;
    const Image out = runInPlace(MP_calcPixelSepia, *params, imageOf({{65534, 100, 3000}}), 1, 1);
    EXPECT_EQ(pixelAt(out, 0), (Pixel{32767, 50, 1500}));
}

// The direct path's fixed-point sums fit 32 bits only for tints and luminance weights of
// moderate size; beyond them the 64-bit sums must still give the worked values. Full mask
// (w = 16384), so a sample becomes (v x t) >> 14 with v the luminance index.
TEST_F(SepiaTint, LargeTintsAndWeightsKeepTheirFixedPointValues)
{
    struct Case {
        float r, g, b;          // tone colour
        float lumr, lumg, lumb; // luminance weights
        Pixel expected;
        const char *what;
    };
    const Case cases[] = {
        // Tint (3, 0, 0): v = 59996, v x 49149 is above 2^31; red saturates, the rest is 0.
        {3.0f, 0.0f, 0.0f, 0.3f, 0.59f, 0.11f, {65535, 0, 0}, "tint of 3"},
        // Weights summing to 2.5: 60000 x 40960 is above 2^31; v is held at 65535, and
        // (65535 x 16383) >> 14 = 65531.
        {0.4f, 0.4f, 0.4f, 1.0f, 1.0f, 0.5f, {65531, 65531, 65531}, "weights of 2.5"},
    };
    for (const Case &c : cases) {
        auto params = sepiaParams(1.0f, c.r, c.g, c.b);
        params->lumr = c.lumr;
        params->lumg = c.lumg;
        params->lumb = c.lumb;
        const Image out = runInPlace(MP_calcPixelSepia, *params, imageOf({{60000, 60000, 60000}}), 1, 1);
        EXPECT_EQ(pixelAt(out, 0), c.expected) << c.what;
    }
}

} // namespace sepia_tint_test
