#include "operators/tone/tone_levels.h"

#include "core/engine_state.h"
#include "tone_fixtures.h"

#include <cmath>

namespace tone_levels_test {

using namespace tone_test;

using ToneLevels = ToneOperatorTest;

// Weights exact in binary, so that luminance indices can be worked out by hand.
std::unique_ptr<MP_Params> handParams()
{
    auto params = makeParams();
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    return params;
}

// ---- "Tonwerte justieren": rows 0..7 zones, 8 layer effect, 9 geometry.

// Zones on the diagonal (k / 9) give the straight line: the gain is 1 everywhere.
std::unique_ptr<MP_Params> diagonalZones()
{
    auto params = handParams();
    for (int k = 0; k < 8; ++k)
        params->p[k][0] = float(k + 1) / 9.0f;
    setLayer(*params, 8);
    return params;
}

TEST_F(ToneLevels, ZonesMoveTheLuminanceThroughTheSplineAndKeepTheChannelRatios)
{
    struct Case {
        int zone;
        float value;
        Pixel source;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {3, 0.4444444f, {29127, 29127, 29127}, {29127, 29127, 29127}, "diagonal: unchanged"},
        {3, 0.4444444f, {60000, 20000, 10000}, {60000, 20000, 10000}, "diagonal: colour unchanged"},
        {3, 0.4444444f, {0, 0, 3}, {0, 0, 0}, "luminance index 0 becomes black"},
        // Grey at the knot 4/9 goes to the zone's value.
        {3, 0.6f, {29127, 29127, 29127}, {0.6 * 65535, 0.6 * 65535, 0.6 * 65535}, "grey at the knot"},
        // Index 29127 at the knot: gain 1.35 on every channel, red capped at 1.
        {3, 0.6f, {58254, 14563, 29127}, {65535, 0.6 * 32767.5, 0.6 * 65535}, "ratios kept, red capped"},
        // A zone above 1 overshoots: not cut in the table, only in the channels.
        {6, 1.3f, {50970, 50970, 50970}, {65535, 65535, 65535}, "overshoot capped at 1"},
    };
    for (const Case &c : cases) {
        auto params = diagonalZones();
        params->p[c.zone][0] = c.value;
        for (float opacity : {100.0f, 99.99f}) {
            setLayer(*params, 8, 0.0f, opacity);
            const Image out = runInPlace(MP_calcPixelAdjustLuminance, *params, imageOf({c.source}), 1, 1);
            expectNear(pixelAt(out, 0), c.expected, 2.0, c.what);
        }
    }
}

TEST_F(ToneLevels, DefaultZonesLeaveTheImageAlmostUnchanged)
{
    auto params = makeParams();
    const float defaults[8] = {0.112f, 0.223f, 0.334f, 0.445f, 0.556f, 0.667f, 0.778f, 0.889f};
    for (int k = 0; k < 8; ++k)
        params->p[k][0] = defaults[k];
    setLayer(*params, 8);
    // Mid and bright greys: the ordinates lie at most 0.001 above the diagonal.
    const Image source = imageOf({{20000, 20000, 20000}, {40000, 40000, 40000}, {65535, 65535, 65535}});
    const Image out = runInPlace(MP_calcPixelAdjustLuminance, *params, source, 3, 1);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_GE(out[i], source[i] - 1) << "value " << i;
        EXPECT_LE(out[i], source[i] + 200) << "value " << i;
    }
}

// With the option bits positive the luminance comes from the colour map.
TEST_F(ToneLevels, OptionBitsSwitchTheZonesToTheColourMap)
{
    constexpr int width = 40, height = 30;
    auto params = diagonalZones();
    params->p[2][0] = 0.5f;
    const Image withWeights = runInPlace(MP_calcPixelAdjustLuminance, *params, patternImage(width, height), width, height);
    MP_UI_SetOptionBits(0x100);
    const Image withMap = runInPlace(MP_calcPixelAdjustLuminance, *params, patternImage(width, height), width, height);
    MP_UI_SetOptionBits(0);
    EXPECT_NE(withMap, withWeights);
}

// ---- "Percentile justieren": rows 0 shadows, 1 midtones, 2 lights, 3 layer, 4 geometry.

// The expected 16-bit result of a grey or coloured pixel for the levels S, M, L given as
// 14-bit luminance indices (level = index / 65536).
std::array<double, 3> percentile(const Pixel &px, int s, int m, int l)
{
    const double sv = s / 65536.0, mv = m / 65536.0, lv = l / 65536.0;
    const double r = px[0] / 65535.0, g = px[1] / 65535.0, b = px[2] / 65535.0;
    const double lum = 0.25 * r + 0.5 * g + 0.25 * b;
    double target;
    if (lum >= lv) {
        target = 0.5 * (1 - (lv - lum) * (lv - lum)) + 0.5;
    } else if (lum >= mv) {
        const double t = 1 - (lum - mv) / (lv - mv + 0.001);
        target = 0.5 * (1 - t * t) + 0.5;
    } else if (lum >= sv) {
        const double u = (lum - sv) / (mv - sv + 0.001);
        target = 0.5 * u * u;
    } else {
        return {0, 0, 0};
    }
    const double gain = target / (lum + 0.001);
    return {std::min(1.0, r * gain) * 65535, std::min(1.0, g * gain) * 65535, std::min(1.0, b * gain) * 65535};
}

// The 14-bit index of a grey level with the hand weights (4095 + 8191 + 4095 = 16381).
int greyIndex(int v)
{
    return v * 16381 >> 14;
}

TEST_F(ToneLevels, PercentileLevelsComeFromTheImagesOwnDistribution)
{
    const std::vector<Pixel> six{{0, 0, 0}, {8192, 8192, 8192}, {16384, 16384, 16384}, {32768, 32768, 32768},
                                 {49152, 49152, 49152}, {20000, 10000, 5000}};
    // Sorted indices of the six: 0, 8190, 11247 (the coloured pixel), 16381, 32762, 49143.
    const int coloured = (4095 * 20000 + 8191 * 10000 + 4095 * 5000) >> 14;
    ASSERT_EQ(coloured, 11247);
    const std::vector<Pixel> four{{8192, 8192, 8192}, {16384, 16384, 16384}, {32768, 32768, 32768},
                                  {49152, 49152, 49152}};
    struct Case {
        const std::vector<Pixel> &pixels;
        float shadows, midtones, lights;
        int s, m, l;
        const char *what;
    };
    const Case cases[] = {
        // Thresholds trunc(6 x share): tS = 0 (index 0), tM = 3, tL = 6 (the brightest).
        {six, 0.0f, 0.5f, 1.0f, 0, coloured, greyIndex(49152), "defaults"},
        // fS = 0.33 (tS = 1, the black pixel), fM = 0.335 (tM = 2), fL = 0.67 (tL = 4).
        {six, 1.0f, 1.0f, 0.0f, 0, greyIndex(8192), greyIndex(16384), "all levels moved"},
        // fS = 0.33 x 0.9^4 (tS = 1), fM = 0.665 (tM = 3), fL = 0.33 x 0.5 + 0.67 (tL = 5).
        {six, 0.9f, 0.0f, 0.0625f, 0, coloured, greyIndex(32768), "quarter power of the lights"},
        // Beyond the travel the shares stop at all pixels instead of asking for more
        // pixels than there are: the light level is the brightest.
        {six, 0.0f, 0.5f, 2.0f, 0, coloured, greyIndex(49152), "lights beyond the travel"},
        // Without black: tS = trunc(4 x 0.33) = 1 puts the shadow level at the darkest grey.
        {four, 1.0f, 0.5f, 1.0f, greyIndex(8192), greyIndex(16384), greyIndex(49152), "shadow level"},
    };
    for (const Case &c : cases) {
        auto params = handParams();
        params->p[0][0] = c.shadows;
        params->p[1][0] = c.midtones;
        params->p[2][0] = c.lights;
        setLayer(*params, 3);
        const int width = int(c.pixels.size()) / 2;
        const Image out = runInPlace(MP_calcPixelpercentbwpoint, *params, imageOf(c.pixels), width, 2);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            expectNear(pixelAt(out, i), percentile(c.pixels[i], c.s, c.m, c.l), 2.0, c.what);
    }
}

// A uniform grey gives S = 0 and M = L = its own index; its floating luminance lies a
// little above that index, so it takes the upper branch and is lifted to nearly white.
TEST_F(ToneLevels, UniformGreyIsLiftedToNearlyWhite)
{
    auto params = handParams();
    params->p[1][0] = 0.5f;
    params->p[2][0] = 1.0f;
    setLayer(*params, 3);
    const Image out = runInPlace(MP_calcPixelpercentbwpoint, *params, Image(7 * 5 * 3, 30000), 7, 5);
    const int index = greyIndex(30000);
    for (size_t i = 0; i < out.size() / 3; ++i)
        expectNear(pixelAt(out, i), percentile({30000, 30000, 30000}, 0, index, index), 1.0, "grey");
    EXPECT_GT(out[0], 65300);
}

TEST_F(ToneLevels, BothWorkInPlaceAndAlikeOnBothPaths)
{
    auto zones = diagonalZones();
    zones->p[1][0] = 0.3f;
    zones->p[5][0] = 0.75f;
    auto percent = makeParams();
    percent->p[0][0] = 0.6f;
    percent->p[1][0] = 0.4f;
    percent->p[2][0] = 0.8f;
    expectDirectMatchesMixed("MP_calcPixelAdjustLuminance", *zones, 8, 1);
    expectDirectMatchesMixed("MP_calcPixelpercentbwpoint", *percent, 3, 1);
    setLayer(*zones, 8, 3.0f, 70.0f);
    setLayer(*percent, 3, 3.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelAdjustLuminance", *zones);
    expectInPlaceMatchesSeparate("MP_calcPixelpercentbwpoint", *percent);
}

} // namespace tone_levels_test
