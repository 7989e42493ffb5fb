#include "operators/tone/light_shadow.h"

#include "core/geometry_sets.h"
#include "tone_fixtures.h"

#include <algorithm>

namespace light_shadow_test {

using namespace tone_test;

class LightShadow : public ToneOperatorTest
{
protected:
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

struct Sliders {
    float lightClip = 1.0f;
    float shadowClip = 0.0f;
    float lightAdjust = 0.5f;
    float shadowAdjust = 0.5f;
};

std::unique_ptr<MP_Params> lightShadowParams(const Sliders &s, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = s.lightClip;
    params->p[1][0] = s.shadowClip;
    params->p[2][0] = s.lightAdjust;
    params->p[3][0] = s.shadowAdjust;
    setLayer(*params, 4, mode, opacity);
    return params;
}

Image runLightShadow(const Sliders &s, const std::vector<Pixel> &pixels, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = lightShadowParams(s, mode, opacity);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelLightShadow(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

Image runColorLightShadow(float light, float shadow, const std::vector<Pixel> &pixels, float mode = 0.0f)
{
    auto params = makeParams();
    params->p[0][0] = light;
    params->p[1][0] = shadow;
    setLayer(*params, 2, mode);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelColorLightShadow(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

// Luminance weights 0.3, 0.59, 0.11 throughout; L is the pixel's luminance in 0..1.
TEST_F(LightShadow, HandWorkedPixelsOnBothPaths)
{
    struct Case {
        Sliders sliders;
        Pixel in;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        // Defaults: identity light curve, and black takes half the shadow curve's 0.001.
        {{}, {0, 0, 0}, {32.77, 32.77, 32.77}, "defaults, black"},
        {{}, {32768, 32768, 32768}, {32776.19, 32776.19, 32776.19}, "defaults, grey"},
        {{}, {65535, 65535, 65535}, {65535, 65535, 65535}, "defaults, white"},
        // h = 0.8: white is scaled to luminance 0.8, and keeps L = 1 for the curve weights.
        {{0.6f}, {65535, 65535, 65535}, {52428, 52428, 52428}, "light clip"},
        // s = 0.2: L = 0.153 turns black, then the shadow step lifts it by (1 - L) / 2 x 0.001.
        {{1.0f, 0.4f}, {10000, 10000, 10000}, {27.77, 27.77, 27.77}, "shadow clip"},
        // a = 1.95: 0.75 -> 0.5625 x 0.75^3.8025 + 0.4375 x 0.75, then the shadow step.
        {{1.0f, 0.0f, 0.0f}, {49151, 49151, 49151}, {33853.13, 33853.13, 33853.13}, "lights darker"},
        // c = 0.05: 0.1 -> 0.45 x 0.1009^0.05 + 0.55 x 0.1.
        {{1.0f, 0.0f, 0.5f, 1.0f}, {6554, 6554, 6554}, {29899.84, 29899.84, 29899.84}, "shadows lighter"},
        {{1.0f, 0.0f, 0.2f, 0.8f}, {40000, 20000, 10000}, {41447.71, 23720.67, 14495.85}, "colour, both curves"},
        // h = 0.75 against L = 0.848, then the shadow curve at c = 0.43.
        {{0.5f, 0.0f, 0.5f, 0.9f}, {60000, 60000, 20000}, {53741.71, 53741.71, 19969.57}, "clip and curve"},
    };
    for (const Case &c : cases) {
        expectNear(pixelAt(runLightShadow(c.sliders, {c.in}), 0), c.expected, 1.0, c.what);
        // Mode 48 has no meaning: it only forces the mixing task, which must agree.
        expectNear(pixelAt(runLightShadow(c.sliders, {c.in}, 48.0f), 0), c.expected, 1.0, c.what);
    }
}

TEST_F(LightShadow, OpacityAndGeometryMixWithTheUnclippedSource)
{
    // Opacity 0 gives back the source, also where the clip would have blackened it.
    const Sliders clip{0.6f, 0.4f, 0.3f, 0.9f};
    const std::vector<Pixel> pixels{{10000, 10000, 10000}, {65535, 65535, 65535}, {1234, 40000, 5678}};
    Image source = imageOf(pixels);
    const Image back = runLightShadow(clip, pixels, 0.0f, 0.0f);
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], converted(source[i])) << "value " << i;
    // Half opacity lies half way between the source and the processed colour.
    const Image full = runLightShadow(clip, pixels);
    const Image half = runLightShadow(clip, pixels, 0.0f, 50.0f);
    for (size_t i = 0; i < half.size(); ++i)
        EXPECT_NEAR(half[i], (double(source[i]) + full[i]) / 2, 1.0) << "value " << i;

    // A soft disc in the middle of a 9 x 9 grey image: corners keep the source, the centre
    // takes the lifted shadows by its geometry opacity.
    constexpr int size = 9;
    Image image;
    for (int i = 0; i < size * size; ++i)
        image.insert(image.end(), {6554, 6554, 6554});
    auto params = lightShadowParams({1.0f, 0.0f, 0.5f, 1.0f});
    const float disc[8] = {1.0f, 0.3f, 0.3f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
    std::copy(disc, disc + 8, params->p[5]);
    EXPECT_EQ(MP_calcPixelLightShadow(size, size, image.data(), image.data(), 6, 6, params.get()), 0);
    EXPECT_EQ(pixelAt(image, 0), (Pixel{converted(6554), converted(6554), converted(6554)}));
    const float g = MP_calcGeometryMethodOpacity(size / 2, size / 2, size, size, 5, params.get());
    ASSERT_GT(g, 0.5f);
    EXPECT_NEAR(pixelAt(image, size * size / 2)[0], (1.0f - g) * 6554 + g * 29899.84f, 1.0);
}

TEST_F(LightShadow, ToneMapperVariantSkipsTheClipAndNeedsItsBuffers)
{
    const std::vector<Pixel> pixels{{65535, 65535, 65535}, {10000, 10000, 10000}, {40000, 20000, 10000}, {0, 0, 0}};
    uint16_t plane[4] = {}, work[12] = {};
    for (float opacity : {100.0f, 60.0f}) {
        // Without clipping the variant equals light and shadow itself.
        const Sliders curves{1.0f, 0.0f, 0.2f, 0.8f};
        auto params = lightShadowParams(curves, 0.0f, opacity);
        Image image = imageOf(pixels);
        EXPECT_EQ(MP_CalcTMLightShadow(4, 1, image.data(), image.data(), 6, 6, params.get(), plane, work), 0);
        EXPECT_EQ(image, runLightShadow(curves, pixels, 0.0f, opacity)) << "opacity " << opacity;
    }
    // With clip sliders set it still does not clip: white stays white, 10000 is not blackened.
    auto clipping = lightShadowParams({0.6f, 0.4f});
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_CalcTMLightShadow(4, 1, image.data(), image.data(), 6, 6, clipping.get(), plane, work), 0);
    EXPECT_EQ(pixelAt(image, 0), (Pixel{65535, 65535, 65535}));
    EXPECT_NEAR(pixelAt(image, 1)[0], 10023.53, 1.0);

    // Either work buffer missing: nothing happens.
    for (int missing = 0; missing < 2; ++missing) {
        Image untouched = imageOf(pixels);
        EXPECT_EQ(MP_CalcTMLightShadow(4, 1, untouched.data(), untouched.data(), 6, 6, clipping.get(),
                                       missing == 0 ? nullptr : plane, missing == 1 ? nullptr : work),
                  0);
        EXPECT_EQ(untouched, imageOf(pixels));
    }
}

TEST_F(LightShadow, ColourCurvesKeepTheChannelSum)
{
    // Exponents: slider 0 -> 0.025, 0.5 -> 1.3, 1 -> 6.25. Luminance in 14-bit weights.
    struct Case {
        float light, shadow;
        Pixel in;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        // Y = 44897: weight 0.370 toward (log2(1 + x))^6.25 rescaled; red passes 1 and clamps.
        {1.0f, 0.5f, {60000, 40000, 30000}, {65535, 31063.04, 20251.5}, "highlight, strong"},
        {0.5f, 0.5f, {60000, 40000, 30000}, {60066.5, 40069.53, 29863.97}, "highlight, default"},
        // Y = 7469: weight 0.772 toward the shadow curve; 0.025 nearly greys it, 6.25 colours it.
        {0.5f, 0.0f, {12000, 6000, 3000}, {8228.9, 6772.44, 5998.65}, "shadow, colourless"},
        {0.5f, 1.0f, {12000, 6000, 3000}, {18673.67, 1638.43, 687.89}, "shadow, colourful"},
        // Y = 31898, just below mid-grey: the weight is almost 0.
        {1.0f, 1.0f, {40000, 30000, 20000}, {40837.75, 29642.85, 19519.4}, "near mid-grey"},
    };
    for (const Case &c : cases) {
        expectNear(pixelAt(runColorLightShadow(c.light, c.shadow, {c.in}), 0), c.expected, 1.0, c.what);
        expectNear(pixelAt(runColorLightShadow(c.light, c.shadow, {c.in}, 48.0f), 0), c.expected, 1.0, c.what);
    }
    // Grey stays grey whatever the exponents.
    for (float slider : {0.0f, 0.5f, 1.0f}) {
        const Image out = runColorLightShadow(slider, slider, {{5000, 5000, 5000}, {50000, 50000, 50000}});
        expectNear(pixelAt(out, 0), {5000, 5000, 5000}, 1.0, "dark grey");
        expectNear(pixelAt(out, 1), {50000, 50000, 50000}, 1.0, "light grey");
    }
}

TEST_F(LightShadow, BothWorkInPlaceOnEveryPath)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto light = lightShadowParams({0.8f, 0.1f, 0.3f, 0.7f}, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelLightShadow", *light);
        auto colour = makeParams();
        colour->p[0][0] = 0.9f;
        colour->p[1][0] = 0.2f;
        setLayer(*colour, 2, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelColorLightShadow", *colour);
    }
}

} // namespace light_shadow_test
