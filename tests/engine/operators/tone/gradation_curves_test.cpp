#include "operators/tone/gradation_curves.h"

#include "core/engine_state.h"
#include "tone_fixtures.h"

#include <gtest/gtest.h>

namespace gradation_curves_test {

using namespace tone_test;

class GradationCurves : public ToneOperatorTest
{
protected:
    // Weights exact in binary, so that luminance indices can be worked out by hand.
    static std::unique_ptr<MP_Params> handParams()
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        return params;
    }
};

// A curve through hand-picked points (x ascending, y in 0..1).
void setCurve(MP_Params &params, int row, std::initializer_list<float> ys)
{
    int i = 0;
    for (float y : ys) {
        params.p[row][2 * i] = 0.2f * float(i);
        params.p[row][2 * i + 1] = y;
        ++i;
    }
}

// Flat curve at 0.5: the gain at luminance index i is 0.5 / (i / 65535), the index being
// 0.25 R + 0.5 G + 0.25 B truncated. Each channel becomes min(65535, v x gain), or with an
// opacity of 50 % the mean of that (capped at 1) and the source.
TEST_F(GradationCurves, FlatCurveScalesEveryChannelByTheGainAtTheLuminance)
{
    struct Case {
        Pixel source;
        std::array<double, 3> direct;
        std::array<double, 3> halfOpacity;
    };
    const Case cases[] = {
        {{20000, 40000, 20000}, {21845, 43690, 21845}, {20922.5, 41845, 20922.5}}, // index 30000
        {{60000, 60000, 60000}, {32767.5, 32767.5, 32767.5}, {46383.75, 46383.75, 46383.75}},
        {{65535, 1000, 1000}, {65535, 1912.5, 1912.5}, {65535, 1456.3, 1456.3}}, // red capped
        {{1, 2, 1}, {32767.5, 65535, 32767.5}, {16384.25, 32768.5, 16384.25}},   // index 1: gain 32767.5
        {{0, 0, 3}, {0, 0, 0}, {0, 0, 1.5}},                                     // index 0: black
    };
    std::vector<Pixel> pixels;
    for (const Case &c : cases)
        pixels.push_back(c.source);
    const Image source = imageOf(pixels);

    auto params = handParams();
    setFlatCurve(*params, 0, 0.5f);
    setLayer(*params, 1);
    const Image direct = runInPlace(MP_calcPixelGradationLagrange, *params, source, int(pixels.size()), 1);
    setLayer(*params, 1, 0.0f, 50.0f);
    const Image mixed = runInPlace(MP_calcPixelGradationLagrange, *params, source, int(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i) {
        expectNear(pixelAt(direct, i), cases[i].direct, 1.0, "direct");
        expectNear(pixelAt(mixed, i), cases[i].halfOpacity, 1.0, "half opacity");
    }
}

// Three flat curves 0.25, 0.5, 0.75, all looked up at the pixel's luminance index.
TEST_F(GradationCurves, ChannelCurvesUseTheLuminanceIndexForEveryChannel)
{
    auto params = handParams();
    setFlatCurve(*params, 0, 0.25f);
    setFlatCurve(*params, 1, 0.5f);
    setFlatCurve(*params, 2, 0.75f);
    setLayer(*params, 3);
    // Index 30000: gains 0.546, 1.092, 1.638.
    const Image source = imageOf({{20000, 40000, 20000}, {30000, 30000, 30000}});
    const Image direct = runInPlace(MP_calcPixelColorGradation, *params, source, 2, 1);
    expectNear(pixelAt(direct, 0), {10922.5, 43690, 32767.5}, 1.0, "pixel 0");
    expectNear(pixelAt(direct, 1), {16383.75, 32767.5, 49151.25}, 1.0, "pixel 1");
    setLayer(*params, 3, 0.0f, 50.0f);
    const Image mixed = runInPlace(MP_calcPixelColorGradation, *params, source, 2, 1);
    expectNear(pixelAt(mixed, 0), {15461.25, 41845, 26383.75}, 1.0, "pixel 0, half opacity");
}

TEST_F(GradationCurves, ChannelOperatorWithThreeEqualCurvesMatchesTheSingleCurve)
{
    constexpr int width = 53, height = 41;
    const Image source = patternImage(width, height);
    auto single = makeParams();
    setCurve(*single, 0, {0.1f, 0.3f, 0.35f, 0.7f, 0.8f, 0.95f});
    setLayer(*single, 1);
    auto channels = makeParams();
    for (int row = 0; row < 3; ++row)
        std::copy(single->p[0], single->p[0] + 12, channels->p[row]);
    setLayer(*channels, 3);
    EXPECT_EQ(runInPlace(MP_calcPixelColorGradation, *channels, source, width, height),
              runInPlace(MP_calcPixelGradationLagrange, *single, source, width, height));
}

TEST_F(GradationCurves, EndAbscissaeAreNotRead)
{
    constexpr int width = 31, height = 17;
    const Image source = patternImage(width, height);
    auto params = makeParams();
    setCurve(*params, 0, {0.0f, 0.25f, 0.45f, 0.6f, 0.75f, 1.0f});
    setLayer(*params, 1);
    const Image plain = runInPlace(MP_calcPixelGradationLagrange, *params, source, width, height);
    params->p[0][0] = 0.15f;
    params->p[0][10] = 0.85f;
    EXPECT_EQ(runInPlace(MP_calcPixelGradationLagrange, *params, source, width, height), plain);
}

// The logarithmic variants are the plain ones on squared points, and square the caller's
// rows in place: a second run on the same record uses the fourth powers.
TEST_F(GradationCurves, LogarithmicVariantsSquareTheirPointsInPlace)
{
    constexpr int width = 29, height = 23;
    const Image source = patternImage(width, height);
    const float ys[6] = {0.05f, 0.3f, 0.5f, 0.65f, 0.8f, 0.9f};
    struct Variant {
        OperatorEntry logarithmic, plain;
        int curves, layerRow;
    };
    for (const Variant &v : {Variant{MP_calcPixelLogGradationLagrange, MP_calcPixelGradationLagrange, 1, 1},
                             Variant{MP_calcPixelLogColorGradation, MP_calcPixelColorGradation, 3, 3}}) {
        auto drawn = makeParams();
        auto squared = makeParams();
        for (int row = 0; row < v.curves; ++row) {
            for (int i = 0; i < 6; ++i) {
                const float x = 0.2f * float(i), y = ys[i] - 0.02f * float(row);
                drawn->p[row][2 * i] = x;
                drawn->p[row][2 * i + 1] = y;
                squared->p[row][2 * i] = x * x;
                squared->p[row][2 * i + 1] = y * y;
            }
        }
        setLayer(*drawn, v.layerRow);
        setLayer(*squared, v.layerRow);
        Image image = source;
        ASSERT_EQ(v.logarithmic(width, height, image.data(), image.data(), 6, 6, drawn.get()), 0);
        EXPECT_EQ(image, runInPlace(v.plain, *squared, source, width, height));
        for (int row = 0; row < v.curves; ++row)
            for (int i = 0; i < 12; ++i)
                ASSERT_FLOAT_EQ(drawn->p[row][i], squared->p[row][i]);
        ASSERT_EQ(v.logarithmic(width, height, image.data(), image.data(), 6, 6, drawn.get()), 0);
        EXPECT_FLOAT_EQ(drawn->p[0][3], ys[1] * ys[1] * ys[1] * ys[1]);
    }
}

TEST_F(GradationCurves, InPlaceMatchesSeparateBuffers)
{
    auto params = makeParams();
    setCurve(*params, 0, {0.1f, 0.3f, 0.35f, 0.7f, 0.8f, 0.95f});
    for (int row = 1; row < 3; ++row)
        std::copy(params->p[0], params->p[0] + 12, params->p[row]);
    for (const char *name : {"MP_calcPixelGradationLagrange", "MP_calcPixelLogGradationLagrange"}) {
        setLayer(*params, 1, 3.0f, 80.0f);
        expectInPlaceMatchesSeparate(name, *params);
    }
    for (const char *name : {"MP_calcPixelColorGradation", "MP_calcPixelLogColorGradation"}) {
        setLayer(*params, 3, 3.0f, 80.0f);
        expectInPlaceMatchesSeparate(name, *params);
    }
}

// With the option bits positive the single curve reads the pixel's luminance from the
// colour map; the per-channel operator keeps the weights.
TEST_F(GradationCurves, OptionBitsSwitchTheSingleCurveToTheColourMap)
{
    constexpr int width = 40, height = 30;
    const Image source = patternImage(width, height);
    auto params = makeParams();
    setCurve(*params, 0, {0.1f, 0.3f, 0.35f, 0.7f, 0.8f, 0.95f});
    setLayer(*params, 1);
    const Image withWeights = runInPlace(MP_calcPixelGradationLagrange, *params, source, width, height);
    MP_UI_SetOptionBits(0x100);
    const Image withMap = runInPlace(MP_calcPixelGradationLagrange, *params, source, width, height);
    MP_UI_SetOptionBits(0);
    EXPECT_NE(withMap, withWeights);
}

// Two runs of the single curve in one pass store what two runs one after the other do,
// between two buffers (the source untouched) and in place, on the direct rows, through a
// mix and with the colour map (where each run reads its own source's map).
TEST_F(GradationCurves, RepeatedCurveEqualsRunsOneAfterTheOther)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    auto params = makeParams();
    setCurve(*params, 0, {0.1f, 0.3f, 0.35f, 0.7f, 0.8f, 0.95f});
    const struct {
        const char *what;
        float mode, opacity;
        int optionBits;
    } cases[] = {{"direct", 0.0f, 100.0f, 0}, {"mixed", 0.0f, 60.0f, 0}, {"colour map", 0.0f, 100.0f, 0x100}};
    for (const auto &c : cases) {
        setLayer(*params, 1, c.mode, c.opacity);
        MP_UI_SetOptionBits(c.optionBits);
        const Image once = runInPlace(MP_calcPixelGradationLagrange, *params, source, width, height);
        const Image twice = runInPlace(MP_calcPixelGradationLagrange, *params, once, width, height);
        Image input = source, separate(source.size(), 0), inPlace = source;
        EXPECT_EQ(MP_calcPixelGradationLagrangeRepeated(width, height, input.data(), separate.data(), 6, 6,
                                                        params.get(), 2),
                  0);
        MP_calcPixelGradationLagrangeRepeated(width, height, inPlace.data(), inPlace.data(), 6, 6, params.get(), 2);
        MP_UI_SetOptionBits(0);
        EXPECT_NE(twice, once) << c.what;
        EXPECT_EQ(separate, twice) << c.what;
        EXPECT_EQ(inPlace, twice) << c.what;
        EXPECT_EQ(input, source) << c.what << ": the source was written";
    }
}

} // namespace gradation_curves_test
