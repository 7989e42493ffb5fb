/*
 * Checks three per-pixel colour operators against values worked out by hand or in double
 * precision: a signed blend with an unprocessed image, a mix toward one colour at the pixel's own
 * luminance, and a power curve per channel. The helpers blend, colorMix and temperature build
 * fresh parameters, lay the pixels out as a single row, run one operator and return the changed
 * image. Full opacity in mode 0 exercises the fast path, while a lower opacity or mode 48
 * exercises the mixing path. The geometry and in-place cases set up their parameters themselves.
 */
#include "operators/tone/color_mix.h"

#include "core/geometry_sets.h"
#include "tone_fixtures.h"

#include <cmath>

namespace color_mix_test {

using namespace tone_test;

class ColorMix : public ToneOperatorTest
{
protected:
    // GoogleTest calls this once after the suite's last test, not after each one, so no test may
    // count on starting with freed geometry buffers.
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

// One shape in the geometry row (row 3 for all three): a soft-edged disc.
void addDisc(MP_Params &params, float cx, float cy, float radius)
{
    // The radius fills both slots 1 and 2 so that the shape is round; radius and centre are
    // fractions of the image size, 0.5 being the middle.
    const float set[8] = {1.0f, radius, radius, 0.5f, 0.5f, 1.0f, cx, cy};
    std::copy(set, set + 8, params.p[3]);
}

// Unprocessed-image blend of `current` toward `original` (one row of pixels).
Image blend(const std::vector<Pixel> &original, const std::vector<Pixel> &current, float intensity, float mask,
            float mode = 0.0f, float opacity = 100.0f)
{
    // The image width comes from `current` alone, so `original` must hold at least as many pixels.
    // The operator writes its result into the second buffer, which is returned.
    auto params = makeParams();
    params->p[0][0] = intensity;
    setFlatCurve(*params, 1, mask);
    setLayer(*params, 2, mode, opacity);
    Image org = imageOf(original), cur = imageOf(current);
    EXPECT_EQ(MP_calcPixelOriginalBlend(int(current.size()), 1, org.data(), cur.data(), 6, 6, params.get()), 0);
    EXPECT_EQ(org, imageOf(original)) << "the unprocessed image is only read";
    return cur;
}

TEST_F(ColorMix, OriginalBlendMovesTowardOrAwayFromTheUnprocessedImage)
{
    const std::vector<Pixel> org{{10000, 30000, 20000}, {65535, 0, 40000}};
    const std::vector<Pixel> cur{{30000, 10000, 50000}, {1000, 2000, 40000}};
    struct Case {
        float intensity, mask;
        std::vector<Pixel> expected;
        const char *what;
    };
    // The effective weight is (2 x intensity - 1) x mask, so the labels' percentages are signed: a
    // slot value of 0.5 means 0 %, 0 means -100 %. At half the mask, red of the second pixel is
    // (1000 + 65535) / 2 = 33267.5, stored as 33267. At -100 % the first pixel gives 50000, -10000
    // and 80000, of which the last two clamp to 0 and 65535.
    const Case cases[] = {
        {0.5f, 1.0f, cur, "intensity 0 keeps the current image"},
        {1.0f, 0.0f, cur, "mask 0 keeps the current image"},
        {1.0f, 1.0f, org, "100 % returns the unprocessed image"},
        {1.0f, 0.5f, {{20000, 20000, 35000}, {33267, 1000, 40000}}, "half the mask goes half way"},
        // 2 x Cur - Org, clamped.
        {0.0f, 1.0f, {{50000, 0, 65535}, {0, 4000, 40000}}, "-100 % pushes away"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(blend(org, cur, c.intensity, c.mask), imageOf(c.expected)) << c.what;
}

TEST_F(ColorMix, OriginalBlendMixesWithTheCurrentImage)
{
    const std::vector<Pixel> org{{10000, 30000, 20000}, {65535, 0, 40000}, {300, 65535, 7}};
    const std::vector<Pixel> cur{{30000, 10000, 50000}, {1000, 2000, 40000}, {60000, 257, 32768}};
    // At opacity 0 the result is the image the operator was given to change, not the
    // unprocessed one it blends in.
    const Image faded = blend(org, cur, 1.0f, 1.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < faded.size(); ++i)
        EXPECT_EQ(faded[i], converted(imageOf(cur)[i])) << "value " << i;
    // A mode without meaning takes the mixing path, which agrees with the fast one.
    for (float intensity : {0.0f, 0.8f}) {
        // Intensity 0.8 with mask 0.7 weighs 0.6 x 0.7 = 0.42 toward the unprocessed image, and
        // intensity 0 weighs -0.7, so both directions are compared. The paths may round
        // differently, hence the tolerance of one unit.
        const Image fast = blend(org, cur, intensity, 0.7f);
        const Image mixed = blend(org, cur, intensity, 0.7f, 48.0f);
        for (size_t i = 0; i < fast.size(); ++i)
            EXPECT_NEAR(fast[i], mixed[i], 1.0) << "intensity " << intensity << ", value " << i;
    }
    // Run in place the unprocessed image is the current one: nothing moves.
    auto params = makeParams();
    // Full push away is the strictest choice here: 2 x Cur - Org is still Cur when both are the
    // same buffer.
    params->p[0][0] = 0.0f;
    setFlatCurve(*params, 1, 1.0f);
    setLayer(*params, 2);
    Image same = patternImage(37, 29);
    const Image before = same;
    MP_calcPixelOriginalBlend(37, 29, same.data(), same.data(), 6, 6, params.get());
    EXPECT_EQ(same, before);
}

TEST_F(ColorMix, OriginalBlendGeometryKeepsTheCurrentImageOutside)
{
    // An odd size puts a pixel right at the disc's centre: index 81 / 2 = 40 is column 4, row 4.
    constexpr int size = 9;
    const Image org(size * size * 3, 20000);
    Image cur(size * size * 3, 50000);
    auto params = makeParams();
    params->p[0][0] = 1.0f;
    setFlatCurve(*params, 1, 1.0f);
    setLayer(*params, 2);
    addDisc(*params, 0.5f, 0.5f, 0.3f);
    Image source = org;
    EXPECT_EQ(MP_calcPixelOriginalBlend(size, size, source.data(), cur.data(), 6, 6, params.get()), 0);
    // The corner lies outside the disc but still passes through the float conversion, so it is
    // compared with converted(50000) and not with the raw value.
    EXPECT_EQ(pixelAt(cur, 0), (Pixel{converted(50000), converted(50000), converted(50000)}));
    // The soft disc's centre takes g of the unprocessed image and 1 - g of the current one.
    const float g = MP_calcGeometryMethodOpacity(size / 2, size / 2, size, size, 3, params.get());
    // A weight near 0 would make the centre look like the outside, and the check below would then
    // prove nothing about the blend.
    ASSERT_GT(g, 0.5f);
    const double centre = ((1.0f - g) * 50000 * kUnit + g * 20000 * kUnit) * 65535.0f;
    expectNear(pixelAt(cur, size * size / 2), {centre, centre, centre}, 1.0, "disc centre");
}

Image colorMix(float strength, std::array<float, 3> colour, const std::vector<Pixel> &pixels, float opacity = 100.0f)
{
    // Row 1 carries the colour in slots 2 to 4 here, not a mask curve as in the other helpers, so
    // setFlatCurve must not be called on it.
    auto params = makeParams();
    params->lumr = 0.299f;
    params->lumg = 0.587f;
    params->lumb = 0.114f;
    params->p[0][0] = strength;
    params->p[1][2] = colour[0];
    params->p[1][3] = colour[1];
    params->p[1][4] = colour[2];
    setLayer(*params, 2, 0.0f, opacity);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelColorMix(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(ColorMix, ColourMixTakesTheColourAtThePixelsLuminance)
{
    // The default colour at full strength on mid grey: (0.629, 0.4893, 0.2097) of full scale.
    const double grey = 32768 / 65535.0;
    // The colour is scaled to unit length, then to the pixel's luminance. Here len is 1.179 and
    // the unit colour's luminance 0.6058, so f is 0.5 / 0.6068 = 0.824 of full scale and red
    // 0.7634 x 0.824 = 0.629. The 0.001 keeps the divisor above zero.
    const double len = std::sqrt(0.81 + 0.49 + 0.09);
    const double r = 0.9 / len, g = 0.7 / len, b = 0.3 / len;
    const double f = grey / (r * 0.299 + g * 0.587 + b * 0.114 + 0.001) * 65535;
    expectNear(pixelAt(colorMix(1.0f, {0.9f, 0.7f, 0.3f}, {{32768, 32768, 32768}}), 0), {r * f, g * f, b * f}, 2.0,
               "default colour");

    // Black as the colour falls back to grey: every pixel turns grey of (almost) its luminance.
    const Pixel out = pixelAt(colorMix(1.0f, {0, 0, 0}, {{60000, 30000, 0}}), 0);
    // Each channel of the unit grey is about 0.57735, which is also its luminance as the weights
    // add up to 1. The 0.001 in the divisor therefore costs a little: 35550 becomes about 35488.
    const double lum = (60000 * 0.299 + 30000 * 0.587) * 0.57734996 / (0.57734996 + 0.001);
    expectNear(out, {lum, lum, lum}, 2.0, "neutral fallback");

    // Half strength is half way between the pixel and the full-strength colour.
    const std::vector<Pixel> px{{50000, 20000, 10000}};
    const Pixel full = pixelAt(colorMix(1.0f, {0.2f, 0.4f, 0.9f}, px), 0);
    const Pixel half = pixelAt(colorMix(0.5f, {0.2f, 0.4f, 0.9f}, px), 0);
    // Both results are already whole numbers, so their separate rounding needs more than one unit
    // of tolerance.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(half[size_t(c)], (px[0][size_t(c)] + full[size_t(c)]) / 2.0, 1.5) << "channel " << c;

    // Strength 0 and, on the mixing path, opacity 0 give the source through the conversion.
    for (float opacity : {100.0f, 0.0f}) {
        // Opacity 100 is paired with strength 0 and opacity 0 with strength 1, so just one of the
        // two settings holds the colour back in each round.
        const Pixel kept =
            pixelAt(colorMix(opacity > 0 ? 0.0f : 1.0f, {0.9f, 0.7f, 0.3f}, {{257, 40000, 65535}}, opacity), 0);
        EXPECT_EQ(kept, (Pixel{converted(257), converted(40000), converted(65535)})) << "opacity " << opacity;
    }
}

Image temperature(float u, float mask, const std::vector<Pixel> &pixels, float mode = 0.0f)
{
    auto params = makeParams();
    params->p[0][0] = u;
    setFlatCurve(*params, 1, mask);
    setLayer(*params, 2, mode);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelColorTemperature(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(ColorMix, ColourTemperatureCurvesPerChannel)
{
    const double half = 32768 / 65535.0;
    struct Case {
        float u;
        std::array<double, 3> exponents;
    };
    // Exponents above 1 darken a channel and those below 1 lift it: at u 0 mid grey goes to about
    // 0.35 in red and 0.70 in blue. Below the neutral position they run linearly to 1, so u 0.2
    // keeps 1 - 0.2 / 0.35385 = 0.4348 of the offset, and red is 1 + 0.525 x 0.4348 = 1.2283.
    const Case cases[] = {
        {0.0f, {1.525, 1.0, 0.525}},
        {0.2f, {1.22826, 1.0, 0.79348}},
        {0.6f, {0.82479, 0.93519, 1.11806}},
        {1.0f, {0.54, 0.83, 1.31}},
    };
    for (const Case &c : cases) {
        for (float mode : {0.0f, 48.0f}) {
            const Image out = temperature(c.u, 1.0f, {{32768, 32768, 32768}, {0, 0, 0}}, mode);
            expectNear(pixelAt(out, 0),
                       {std::pow(half, c.exponents[0]) * 65535, std::pow(half, c.exponents[1]) * 65535,
                        std::pow(half, c.exponents[2]) * 65535},
                       3.0, "mid grey");
            // Zero to a positive power is zero, so black must stay exact on both paths.
            EXPECT_EQ(pixelAt(out, 1), (Pixel{0, 0, 0})) << "u " << c.u;
        }
        // Half the mask goes half way.
        const Image masked = temperature(c.u, 0.5f, {{32768, 32768, 32768}});
        expectNear(pixelAt(masked, 0),
                   {(half + std::pow(half, c.exponents[0])) / 2 * 65535,
                    (half + std::pow(half, c.exponents[1])) / 2 * 65535,
                    (half + std::pow(half, c.exponents[2])) / 2 * 65535},
                   3.0, "half mask");
    }
    // The neutral position leaves the image as it is, whatever the mask.
    const std::vector<Pixel> px{{65535, 12345, 3}, {257, 40000, 60000}};
    // All exponents are 1 here, so the curve returns its input and the mask has nothing to blend.
    for (float mask : {0.0f, 1.0f}) {
        const Image out = temperature(0.353851852f, mask, px);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], imageOf(px)[i], 1.0) << "mask " << mask;
    }
}

TEST_F(ColorMix, WorkInPlace)
{
    auto params = makeParams();
    params->p[0][0] = 0.7f;
    params->p[1][2] = 0.9f;
    params->p[1][3] = 0.2f;
    params->p[1][4] = 0.3f;
    for (float opacity : {100.0f, 60.0f}) {
        setLayer(*params, 2, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelColorMix", *params);
    }
    // Row 1 changes from the colour to the mask curve, so the colour mix has to run before this
    // point.
    setFlatCurve(*params, 1, 0.8f);
    for (float opacity : {100.0f, 60.0f}) {
        setLayer(*params, 2, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelColorTemperature", *params);
    }
}

} // namespace color_mix_test
