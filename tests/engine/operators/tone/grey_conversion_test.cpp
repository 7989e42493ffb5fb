#include "operators/tone/grey_conversion.h"

#include "tone_fixtures.h"

namespace grey_conversion_test {

using namespace tone_test;

class Greyscale : public ToneOperatorTest
{
};

// Weights of red, yellow, green, cyan, blue, violet as slider positions (0.5 = weight 1).
using SliderSet = std::array<float, 6>;

Image runGreyscale(const SliderSet &sliders, const std::vector<Pixel> &pixels, float mode = 0.0f,
                   float opacity = 100.0f)
{
    auto params = makeParams();
    for (int i = 0; i < 6; ++i)
        params->p[i][0] = sliders[size_t(i)];
    setLayer(*params, 6, mode, opacity);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelGreyscale(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(Greyscale, HueAnchorsWeighTheChannelMean)
{
    const SliderSet defaults{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const SliderSet noRed{0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const SliderSet doubleRed{1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const SliderSet onlyYellow{0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    struct Case {
        SliderSet sliders;
        Pixel in;
        uint16_t grey;
        const char *what;
    };
    const Case cases[] = {
        // The mean is weighted by 0.3333, not 1/3: white comes out at 65528.
        {defaults, {65535, 65535, 65535}, 65528, "white at defaults"},
        {defaults, {65535, 0, 0}, 21842, "red at defaults"},
        {noRed, {65535, 0, 0}, 0, "red without red"},
        {noRed, {65535, 65535, 0}, 43685, "yellow ignores the red slider"},
        {doubleRed, {65535, 0, 0}, 43685, "red at 200 %"},
        // Half way between red (weight 0) and yellow (weight 1): hue 30, half the mean.
        {onlyYellow, {65535, 32768, 0}, 16382, "orange between red and yellow"},
        // Violet (300) to red (360): the last sector closes the circle on red's weight.
        {onlyYellow, {65535, 0, 65535}, 0, "magenta without violet and red"},
        {defaults, {0, 0, 0}, 0, "black"},
    };
    for (const Case &c : cases) {
        const Image out = runGreyscale(c.sliders, {c.in});
        EXPECT_EQ(pixelAt(out, 0), (Pixel{c.grey, c.grey, c.grey})) << c.what;
    }
}

TEST_F(Greyscale, GreyPixelsIgnoreTheSliders)
{
    const std::vector<Pixel> greys{{30000, 30000, 30000}, {1000, 1000, 1000}, {65535, 65535, 65535}};
    const Image none = runGreyscale({0, 0, 0, 0, 0, 0}, greys);
    const Image full = runGreyscale({1, 1, 1, 1, 1, 1}, greys);
    for (size_t i = 0; i < none.size(); ++i)
        EXPECT_NEAR(none[i], full[i], 1.0) << "value " << i;
    EXPECT_NEAR(none[0], 29997, 1.0);
}

TEST_F(Greyscale, MixingPathMatchesTheFastPathAndHonoursOpacity)
{
    const SliderSet sliders{0.2f, 0.7f, 0.4f, 0.9f, 0.1f, 0.6f};
    const std::vector<Pixel> pixels{{65535, 0, 0},         {12000, 40000, 3000}, {5000, 5000, 60000},
                                    {30000, 30000, 30000}, {0, 65535, 65535},    {65535, 20000, 50000}};
    const Image fast = runGreyscale(sliders, pixels);
    // Mode 48 has no meaning: it forces the mixing path and leaves the colour as it is.
    const Image mixed = runGreyscale(sliders, pixels, 48.0f);
    for (size_t i = 0; i < fast.size(); ++i)
        EXPECT_NEAR(fast[i], mixed[i], 1.0) << "value " << i;

    const Image half = runGreyscale(sliders, pixels, 0.0f, 50.0f);
    const Image source = imageOf(pixels);
    for (size_t i = 0; i < fast.size(); ++i)
        EXPECT_NEAR(half[i], 0.5 * source[i] + 0.5 * fast[i], 1.0) << "value " << i;
}

class ColorFilter : public ToneOperatorTest
{
};

// hue and intensity as slider positions, decolouring as a share (1 = grey only).
Image runFilter(float hue, float intensity, float decolour, const std::vector<Pixel> &pixels, float mode = 0.0f)
{
    auto params = makeParams();
    params->p[0][0] = hue;
    params->p[1][0] = intensity;
    params->p[2][0] = decolour;
    setLayer(*params, 3, mode);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelColorFilter(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(ColorFilter, HandWorkedPixels)
{
    struct Case {
        float hue, intensity, decolour;
        Pixel in;
        Pixel out;
        const char *what;
    };
    const Case cases[] = {
        // No intensity: equal weights, the filtered grey is the mean and colours stay.
        {0.0f, 0.0f, 0.0f, {30000, 20000, 10000}, {30000, 20000, 10000}, "no filter"},
        {0.0f, 0.0f, 0.0f, {65535, 65535, 65535}, {65535, 65535, 65535}, "no filter, white"},
        // Full decolouring: the filtered grey in all channels.
        {0.0f, 0.0f, 1.0f, {30000, 20000, 10000}, {20000, 20000, 20000}, "grey only"},
        // Red at full intensity: weights 2.5, -1.1, -1.1 over 0.3; green goes negative.
        {0.0f, 1.0f, 0.0f, {0, 65535, 0}, {0, 0, 0}, "green through red"},
        {0.0f, 1.0f, 0.0f, {65535, 0, 0}, {65535, 0, 0}, "red through red"},
        // The top of the hue slider is red again.
        {1.0f, 1.0f, 0.0f, {0, 65535, 0}, {0, 0, 0}, "green through red, top end"},
        {0.0f, 0.25f, 0.0f, {0, 0, 0}, {0, 0, 0}, "black"},
    };
    for (const Case &c : cases) {
        const Image out = runFilter(c.hue, c.intensity, c.decolour, {c.in});
        EXPECT_EQ(pixelAt(out, 0), c.out) << c.what;
    }

    // Cyan filter (middle of the slider) at intensity 1 (slider 0.25): weights 0.1, 1, 1 over
    // 2.1 give o = (0.1 r + g + b) / 2.1, and the pixel is scaled by o / mean.
    const Image cyan = runFilter(0.5f, 0.25f, 0.0f, {{30000, 20000, 10000}});
    const double o = (0.1 * 30000 + 20000 + 10000) / 2.1;
    const double q = o / (60000 * 0.33333);
    expectNear(pixelAt(cyan, 0), {q * 30000, q * 20000, q * 10000}, 1.0, "cyan filter");
}

TEST_F(ColorFilter, NearBlackFloorDiffersBetweenPaths)
{
    // The mean is held above 0.001 in each path's unit: 0.001 of a 16-bit unit on the fast
    // path, 0.001 of full scale on the mixing path, so a nearly black pixel comes out darker
    // through the mix (30 -> about 4.6).
    const std::vector<Pixel> pixels{{0, 0, 30}, {12000, 40000, 3000}};
    const Image fast = runFilter(0.0f, 0.0f, 0.0f, pixels);
    const Image mixed = runFilter(0.0f, 0.0f, 0.0f, pixels, 48.0f);
    EXPECT_EQ(pixelAt(fast, 0), (Pixel{0, 0, 30}));
    EXPECT_EQ(pixelAt(mixed, 0), (Pixel{0, 0, 4}));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(fast[3 + size_t(c)], mixed[3 + size_t(c)], 1.0);
}

TEST_F(ColorFilter, BothOperatorsWorkInPlaceOnEveryPath)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto grey = makeParams();
        for (int i = 0; i < 6; ++i)
            grey->p[i][0] = 0.15f * float(i + 1);
        setLayer(*grey, 6, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelGreyscale", *grey);

        auto filter = makeParams();
        filter->p[0][0] = 0.3f;
        filter->p[1][0] = 0.6f;
        filter->p[2][0] = 0.2f;
        setLayer(*filter, 3, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelColorFilter", *filter);
    }
}

} // namespace grey_conversion_test
