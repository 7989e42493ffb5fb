/*
 * Compares three per-channel curve operators, gamma, colour balance and sigmoid, with reference
 * formulas computed here in double precision. The sliders become exponents or sigmoid parameters,
 * the operator runs on a few chosen pixels, and each stored level is held against the formula
 * within a small tolerance. Most checks run at opacity 100 and again at 99.999, so that the direct
 * and the mixing path meet the same expectation. The last test compares the operators with
 * themselves, in place against separate buffers and one path against the other.
 */
#include "operators/tone/channel_power_curves.h"

#include "tone_fixtures.h"

#include <cmath>

namespace channel_power_curves_test {

using namespace tone_test;

using ChannelPowerCurves = ToneOperatorTest;

// Rows 0..2 sliders, 3 layer effect at `opacity`.
std::unique_ptr<MP_Params> sliderParams(float red, float green, float blue, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = red;
    params->p[1][0] = green;
    params->p[2][0] = blue;
    setLayer(*params, 3, 0.0f, opacity);
    return params;
}

// Reference level: the exponent acts on the value scaled to 0..1, so 0 and 65535 stay fixed for
// positive exponents. For example 32768 with exponent 1.995 gives about 16441.
double powerLevel(uint16_t v, double exponent)
{
    return std::pow(v / 65535.0, exponent) * 65535.0;
}

TEST_F(ChannelPowerCurves, GammaBendsEachChannelByItsOwnExponent)
{
    const std::vector<Pixel> pixels{{32768, 32768, 32768}, {1, 1, 1}, {0, 65535, 40000}};
    const Image source = imageOf(pixels);
    // Sliders 0, 0.5, 1: exponents 1.995, 1 and 0.005 for red, green and blue.
    for (float opacity : {100.0f, 99.999f}) {
        // The exponent falls linearly with the slider, 1.995 - 1.99 s, so a higher slider
        // brightens: s = 0.5 gives exactly 1. The temporary parameters live until the end of this
        // full expression, which covers the call.
        const Image out = runInPlace(MP_calcPixelGammaColor, *sliderParams(0.0f, 0.5f, 1.0f, opacity), source, 3, 1);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const Pixel &p = pixels[i];
            // The truncating write, and on the mix the 0.001 % of the source left in.
            expectNear(pixelAt(out, i), {powerLevel(p[0], 1.995), double(p[1]), powerLevel(p[2], 0.005)}, 1.5,
                       "gamma");
        }
        // Exponent 0.005 lifts level 1 to about 0.946; level 0 stays 0.
        EXPECT_NEAR(pixelAt(out, 1)[2], 0.946 * 65535, 70.0);
        EXPECT_EQ(pixelAt(out, 2)[0], 0);
    }
}

TEST_F(ChannelPowerCurves, BalanceCouplesTheExponents)
{
    const std::vector<Pixel> pixels{{32768, 32768, 32768}, {0, 0, 0}, {65535, 20000, 5000}};
    const Image source = imageOf(pixels);
    struct Case {
        float cyanRed, magentaGreen, yellowBlue;
        std::array<double, 3> exponents;
        const char *what;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, {1, 1, 1}, "centred: identity"},
        // g = 0.005 for red: the other two lose half its deviation 0.995.
        {1.0f, 0.5f, 0.5f, {0.005, 0.5025, 0.5025}, "red lifted, the others too"},
        // g = (1.0025, 1.4975, 0.7): each lowered by half the others' deviations.
        {0.4987437f, 0.25f, 0.6507538f, {1.0025 - (0.4975 + 0.3) / 2, 1.4975 - (0.0025 + 0.3) / 2,
                                         0.7 - (0.0025 + 0.4975) / 2},
         "mixed"},
    };
    // The deviations from 1 count without their sign: in the mixed case blue's 0.7 lies below 1
    // and still lowers the other two, giving exponents 0.60375, 1.34625 and 0.45.
    for (const Case &c : cases) {
        for (float opacity : {100.0f, 99.999f}) {
            auto params = sliderParams(c.cyanRed, c.magentaGreen, c.yellowBlue, opacity);
            const Image out = runInPlace(MP_calcPixelColorBalance, *params, source, 3, 1);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const Pixel &p = pixels[i];
                expectNear(pixelAt(out, i),
                           {powerLevel(p[0], c.exponents[0]), powerLevel(p[1], c.exponents[1]),
                            powerLevel(p[2], c.exponents[2])},
                           2.0, c.what);
            }
        }
    }
    // "Cyan-Rot" 1 and "Magenta-Grün" 0 drive the red exponent below 0, clamped to 0: red
    // becomes 65535 everywhere, black included.
    for (float opacity : {100.0f, 99.999f}) {
        // Red starts at 0.005 and loses half of green's deviation 0.995, which gives -0.4925
        // before the clamp. With exponent 0 even black becomes 1, as pow(0, 0) is 1. At opacity
        // 99.999 black reaches 65534.3, hence the bound of 65534.
        const Image out = runInPlace(MP_calcPixelColorBalance, *sliderParams(1.0f, 0.0f, 0.5f, opacity), source, 3, 1);
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_GE(out[3 * i], 65534) << "pixel " << i << ", opacity " << opacity;
    }
}

TEST_F(ChannelPowerCurves, SigmoidKeepsTheEndsAndBendsBetween)
{
    // Red: shape 0.5 (g = 1), strength 0 (k = 1); green: shape 1 (g = 0.5), strength 1
    // (k = 4); blue: shape 0 (g = 1.5), strength 0.5 (k = 2.5).
    const double shapes[3] = {1.0, 0.5, 1.5}, strengths[3] = {1.0, 4.0, 2.5};
    // A logistic curve in 2 v^g - 1 with steepness k. Subtracting s(0) and dividing by s(1) - s(0)
    // pins 0 to 0 and 1 to 1 for any k, which is why the first two pixels can be compared exactly.
    const auto sigmoid = [&](int c, double x) {
        const auto s = [&](double v) { return 1.0 / (1.0 + std::exp(-(2.0 * std::pow(v, shapes[c]) - 1.0) * strengths[c])); };
        return (s(x) - s(0.0)) / (s(1.0) - s(0.0)) * 65535.0;
    };
    auto params = makeParams();
    // The rows go in pairs, shape then strength, for red, green and blue. The expected parameters
    // follow g = 1.5 - shape and k = 1 + 3 strength.
    const float rows[6] = {0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 0.5f};
    for (int row = 0; row < 6; ++row)
        params->p[row][0] = rows[row];
    setLayer(*params, 6);
    const std::vector<Pixel> pixels{{0, 0, 0}, {65535, 65535, 65535}, {16384, 16384, 16384}, {32768, 50000, 1000}};
    const Image out = runInPlace(MP_calcPixelSigmoidColor, *params, imageOf(pixels), 4, 1);
    EXPECT_EQ(pixelAt(out, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 1), (Pixel{65535, 65535, 65535}));
    // The curve passes one half where x^g = 0.5. For green, g = 0.5 puts that at x = 0.25, so
    // level 16384 comes out near 32768.
    for (size_t i = 2; i < pixels.size(); ++i) {
        const Pixel &p = pixels[i];
        expectNear(pixelAt(out, i), {sigmoid(0, p[0] / 65535.0), sigmoid(1, p[1] / 65535.0), sigmoid(2, p[2] / 65535.0)},
                   2.0, "sigmoid");
    }
    EXPECT_NEAR(pixelAt(out, 3)[0], 32767.5, 2.0) << "the middle stays for g = 1";
}

TEST_F(ChannelPowerCurves, AllWorkInPlaceAndAlikeOnBothPaths)
{
    // These sliders give exponents 1.398, 0.9005 and 0.403. Coupled by the balance they become
    // about 1.05, 0.403 and 0.154, so no channel reaches the clamp at 0.
    auto curves = sliderParams(0.3f, 0.55f, 0.8f);
    for (const char *name : {"MP_calcPixelGammaColor", "MP_calcPixelColorBalance"}) {
        expectDirectMatchesMixed(name, *curves, 3, 1);
        setLayer(*curves, 3, 3.0f, 70.0f);
        expectInPlaceMatchesSeparate(name, *curves);
    }
    auto sigmoid = makeParams();
    for (int row = 0; row < 6; ++row)
        sigmoid->p[row][0] = 0.15f * float(row);
    expectDirectMatchesMixed("MP_calcPixelSigmoidColor", *sigmoid, 6, 1);
    setLayer(*sigmoid, 6, 3.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelSigmoidColor", *sigmoid);
}

} // namespace channel_power_curves_test
