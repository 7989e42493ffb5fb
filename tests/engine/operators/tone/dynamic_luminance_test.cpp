/*
 * Pins down the six-point tone curve that intensity and compression produce, then checks what the
 * single and double operators do to whole images by comparing extremes and means instead of exact
 * pixels. The operator runs take their settings from one builder, which puts intensity in row 0,
 * compression in row 1 and the layer effect in row 2. The last test compares the in-place,
 * separate-buffer and mixed paths of both operators.
 */
#include "operators/tone/dynamic_luminance.h"

#include "tone_fixtures.h"

#include <numeric>

namespace dynamic_luminance_test {

using namespace tone_test;

using DynamicLuminance = ToneOperatorTest;

std::unique_ptr<MP_Params> dynamicParams(float intensity, float compression, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = intensity;
    params->p[1][0] = compression;
    setLayer(*params, 2, 0.0f, opacity);
    return params;
}

TEST_F(DynamicLuminance, CurvePoints)
{
    struct Case {
        float intensity, compression;
        std::array<float, 4> y;
    };
    // The inner y values belong to x = 0.2, 0.4, 0.6 and 0.8. At intensity 0.5 they equal x, so
    // the curve is the identity even at full compression.
    const Case cases[] = {
        {0.5f, 1.0f, {0.2f, 0.4f, 0.6f, 0.8f}},     // t = 0 gives c = 0 whatever the compression
        {0.0f, 0.0f, {0.05f, 0.16f, 0.34f, 0.61f}}, // darker
        {1.0f, 0.0f, {0.36f, 0.61f, 0.79f, 0.94f}}, // brighter
        {1.0f, 1.0f, {0.52f, 0.69f, 0.71f, 0.78f}}, // brighter, midtones compressed
    };
    for (const Case &c : cases) {
        // Six x, y pairs with y at the odd indices: inner point i sits at 2 (i + 1), so i = 3 is
        // read from points[8] and points[9].
        float points[12];
        MP_DynamicLuminanceCurve(c.intensity, c.compression, points);
        EXPECT_FLOAT_EQ(points[1], 0.0f);
        EXPECT_FLOAT_EQ(points[11], 1.0f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(points[2 * (i + 1)], 0.2f * float(i + 1));
            EXPECT_NEAR(points[2 * (i + 1) + 1], c.y[size_t(i)], 1e-6) << c.intensity << " " << c.compression;
        }
    }
}

double meanOf(const Image &image)
{
    return std::accumulate(image.begin(), image.end(), 0.0) / double(image.size());
}

TEST_F(DynamicLuminance, BrightensDarkensAndRespreads)
{
    constexpr int width = 37, height = 29;
    // A pattern squeezed into 0.25..0.75: the re-spread at the narrowest spread opens it
    // out to nearly the full range whatever the intensity.
    Image source = patternImage(width, height);
    for (uint16_t &v : source)
        v = uint16_t(16384 + v / 2);
    // Compression stays 0, so only intensity differs between the three single runs. The baseline
    // is the neutral result and not the source, because the re-spread changes the image even at
    // intensity 0.5.
    const Image neutral = runInPlace(MP_calcPixelDynamicLuminance, *dynamicParams(0.5f, 0.0f), source, width, height);
    const Image bright = runInPlace(MP_calcPixelDynamicLuminance, *dynamicParams(1.0f, 0.0f), source, width, height);
    const Image dark = runInPlace(MP_calcPixelDynamicLuminance, *dynamicParams(0.0f, 0.0f), source, width, height);
    const Image twice =
        runInPlace(MP_calcPixelDoubleDynamicLuminance, *dynamicParams(1.0f, 0.0f), source, width, height);
    EXPECT_LT(*std::min_element(neutral.begin(), neutral.end()), 1000);
    EXPECT_GT(*std::max_element(neutral.begin(), neutral.end()), 64500);
    EXPECT_GT(meanOf(bright), meanOf(neutral) + 3000);
    EXPECT_LT(meanOf(dark), meanOf(neutral) - 3000);
    EXPECT_GT(meanOf(twice), meanOf(bright) + 1000);
    // At opacity 0 the mix keeps the source.
    const Image kept =
        runInPlace(MP_calcPixelDynamicLuminance, *dynamicParams(1.0f, 0.0f, 0.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;
}

TEST_F(DynamicLuminance, InPlaceAndMixedPathsAgree)
{
    for (const char *name : {"MP_calcPixelDynamicLuminance", "MP_calcPixelDoubleDynamicLuminance"}) {
        expectInPlaceMatchesSeparate(name, *dynamicParams(0.8f, 0.4f));
        expectDirectMatchesMixed(name, *dynamicParams(0.8f, 0.4f), 2, 1);
    }
}

} // namespace dynamic_luminance_test
