#include "operators/tone/colour_palette.h"

#include "tone_fixtures.h"

namespace colour_palette_test {

using namespace tone_test;

using ColourPalette = ToneOperatorTest;

// Rows 0..7 the anchor weights as row values (0.5 neutral), 8 layer effect, 9 geometry.
std::unique_ptr<MP_Params> lookParams(float rowValue = 0.5f)
{
    auto params = makeParams();
    for (int k = 0; k < 8; ++k)
        params->p[k][0] = rowValue;
    setLayer(*params, 8);
    return params;
}

TEST_F(ColourPalette, WorkedPixels)
{
    // Neutral weights still go through HSV: a grey's saturation becomes 0.001 / v at hue 0,
    // so it comes back as (v, v - 0.001, v - 0.001); black stays black. All weights -1
    // push a pure red's saturation to the floor: it comes back nearly grey at its value.
    const double v = 32768.0 / 65535.0;
    struct Case {
        OperatorEntry entry;
        float rows;
        Pixel source;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {MP_calcPixelColorPalette, 0.5f, {32768, 32768, 32768}, {32768, (v - 0.001) * 65535, (v - 0.001) * 65535},
         "palette grey gets a faint red"},
        {MP_calcPixelColorPalette, 0.5f, {0, 0, 0}, {0, 0, 0}, "palette black"},
        {MP_calcPixelColorPalette, 0.0f, {65535, 0, 0}, {65535, 0.999 * 65535, 0.999 * 65535},
         "palette red desaturated"},
        // HSL: grey has saturation 0, which is raised to 0.001 at hue 0; black comes back
        // at lightness 0.001.
        {MP_calcPixelColorSpectrum, 0.5f, {32768, 32768, 32768},
         {(v + v * 0.001) * 65535, (v - v * 0.001) * 65535, (v - v * 0.001) * 65535}, "spectrum grey"},
        {MP_calcPixelColorSpectrum, 0.5f, {0, 0, 0}, {0.001001 * 65535, 0.000999 * 65535, 0.000999 * 65535},
         "spectrum black"},
        {MP_calcPixelExtendedColorSpectrum, 0.5f, {0, 0, 0}, {0.001001 * 65535, 0.000999 * 65535, 0.000999 * 65535},
         "extended spectrum black"},
    };
    for (const Case &c : cases) {
        const Image out = runInPlace(c.entry, *lookParams(c.rows), imageOf({c.source}), 1, 1);
        expectNear(pixelAt(out, 0), c.expected, 1.5, c.what);
    }
}

TEST_F(ColourPalette, WeightsActThroughTheirOwnAnchor)
{
    // A mid red: its own row (0) moves it strongly, the sky-blue row (4) hardly at all. In
    // the palette a positive weight saturates; in the spectrum a negative weight (row
    // value below 0.5) lightens and desaturates.
    const Image red = imageOf({{49151, 16384, 16384}});
    const auto change = [](const Image &a, const Image &b) {
        int sum = 0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::abs(int(a[i]) - int(b[i]));
        return sum;
    };
    for (OperatorEntry entry : {MP_calcPixelColorPalette, MP_calcPixelColorSpectrum}) {
        const Image neutral = runInPlace(entry, *lookParams(), red, 1, 1);
        auto own = lookParams();
        own->p[0][0] = 1.0f;
        auto other = lookParams();
        other->p[4][0] = 1.0f;
        const int ownChange = change(runInPlace(entry, *own, red, 1, 1), neutral);
        EXPECT_GT(ownChange, 4000);
        EXPECT_LT(change(runInPlace(entry, *other, red, 1, 1), neutral), ownChange / 10);
    }
    // The palette's positive weight saturates the red.
    auto saturate = lookParams();
    saturate->p[0][0] = 1.0f;
    EXPECT_LT(runInPlace(MP_calcPixelColorPalette, *saturate, red, 1, 1)[1], 16384 - 10000);
    auto lighter = lookParams();
    lighter->p[0][0] = 0.0f;
    const Image lifted = runInPlace(MP_calcPixelColorSpectrum, *lighter, red, 1, 1);
    EXPECT_GT(int(lifted[1]), 16384 + 3000) << "the spectrum lightens a red whose weight is negative";
    EXPECT_LT(int(lifted[0]) - int(lifted[1]), 32767 - 3000);
}

TEST_F(ColourPalette, InPlaceAndMixedPathsAgree)
{
    auto params = lookParams(0.5f);
    params->p[1][0] = 0.9f;
    params->p[5][0] = 0.2f;
    for (const char *name :
         {"MP_calcPixelColorPalette", "MP_calcPixelColorSpectrum", "MP_calcPixelExtendedColorSpectrum"}) {
        expectInPlaceMatchesSeparate(name, *params);
        expectDirectMatchesMixed(name, *params, 8, 1);
    }
}

} // namespace colour_palette_test
