#include "operators/effects/aura.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

namespace aura_test {

using namespace tone_test;

constexpr int kRadiusRow = 0, kIntensityRow = 1, kDarkenRow = 2, kLayerRow = 3, kGeometryRow = 4;

class Aura : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> auraParams(float radius, float intensity, float darken)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kRadiusRow][0] = radius;
        params->p[kIntensityRow][0] = intensity;
        params->p[kDarkenRow][0] = darken;
        setLayer(*params, kLayerRow);
        return params;
    }

    static int32_t runAura(MP_Params &params, Image &image, int width, int height)
    {
        return MP_calcPixelGaussAura(4, width, height, image.data(), image.data(), 6, 6, &params);
    }
};

// Radius 0 leaves the blurred image equal to the source, so per channel
// E = T + I (1 - (1 - c)(1 - T) - T) with T = c^(1 + 3 Abdunkeln); a single pixel has one
// luminance, so the stretch leaves it. Half opacity averages E with the source.
TEST_F(Aura, WorkedPixelsOfBothPaths)
{
    struct Case {
        float intensity, darken;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {0.5f, 0.0f, {26948.2, 47792.8, 62533.8}},
        {1.0f, 1.0f / 3.0f, {24240.9, 49512.8, 64639.5}},
        {0.0f, 0.0f, {20000, 40000, 60000}},
    };
    for (const Case &c : cases) {
        auto params = auraParams(0.0f, c.intensity, c.darken);
        Image image = imageOf({{20000, 40000, 60000}});
        ASSERT_EQ(runAura(*params, image, 1, 1), 0);
        expectNear(pixelAt(image, 0), c.expected, 1.0, "direct");

        params = auraParams(0.0f, c.intensity, c.darken);
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        image = imageOf({{20000, 40000, 60000}});
        ASSERT_EQ(runAura(*params, image, 1, 1), 0);
        expectNear(pixelAt(image, 0),
                   {(c.expected[0] + 20000) / 2, (c.expected[1] + 40000) / 2, (c.expected[2] + 60000) / 2}, 1.0,
                   "half opacity");
    }
}

// Two greys with nothing else changing: the stretch maps the darker to 0 and the brighter
// to the top, and the record is left as the stretch read it.
TEST_F(Aura, StretchesTheResultAndRewritesTheRecord)
{
    auto params = auraParams(0.0f, 0.0f, 0.0f);
    params->p[kGeometryRow][0] = 0.0f;
    params->p[kGeometryRow][200] = 7.0f; // an inactive value that must travel to row 1
    Image image = imageOf({{10000, 10000, 10000}, {50000, 50000, 50000}});
    ASSERT_EQ(runAura(*params, image, 2, 1), 0);
    // The range is measured with truncated 14-bit weights: a few levels of slack.
    expectNear(pixelAt(image, 0), {0, 0, 0}, 3.0, "darker");
    expectNear(pixelAt(image, 1), {65535, 65535, 65535}, 3.0, "brighter");
    EXPECT_NEAR(params->lummin, 10000.0 / 65535, 1e-3);
    EXPECT_NEAR(params->lummax, 50000.0 / 65535, 1e-3);
    EXPECT_EQ(params->p[0][1], 100.0f);
    EXPECT_EQ(params->p[1][200], 7.0f);
    EXPECT_EQ(params->p[kIntensityRow][0], 0.0f);
    EXPECT_EQ(params->p[kGeometryRow][200], 0.0f);
}

// A bright dot glows: its neighbours end up brighter than pixels far from it.
TEST_F(Aura, TheBlurSpreadsLight)
{
    constexpr int side = 41;
    Image image(size_t(side) * side * 3, 10000);
    const size_t centre = size_t(side / 2) * side + side / 2;
    for (int c = 0; c < 3; ++c)
        image[centre * 3 + c] = 65535;
    ASSERT_EQ(runAura(*auraParams(0.5f, 1.0f, 0.0f), image, side, side), 0);
    EXPECT_GT(image[(centre + 2) * 3], image[0]);
    EXPECT_GT(image[(centre + 2 * side) * 3], image[0]);
}

// The variant keeps the blurred source in the caller's image and refuses a missing one;
// the dispatcher's row runs four passes like the entry; extreme sizes stay inside.
TEST_F(Aura, VariantDispatcherAndTinyImages)
{
    const Image source = patternImage(9, 7);
    Image image = source, blurred(source.size(), 1), work(source.size(), 1);
    auto params = auraParams(0.0f, 0.5f, 0.2f);
    EXPECT_EQ(
        MP_calcPixelGaussAuraTmp(2, 9, 7, image.data(), image.data(), 6, 6, params.get(), blurred.data(), nullptr), -1);
    EXPECT_EQ(image, source);
    EXPECT_EQ(params->p[kIntensityRow][0], 0.5f);
    EXPECT_EQ(
        MP_calcPixelGaussAuraTmp(2, 9, 7, image.data(), image.data(), 6, 6, params.get(), blurred.data(), work.data()),
        0);
    EXPECT_EQ(blurred, source);

    auto byName = auraParams(0.4f, 0.7f, 0.1f);
    auto direct = std::make_unique<MP_Params>(*byName);
    constexpr int width = 37, height = 29;
    Image first = patternImage(width, height), second = first;
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelGaussAura", width, height, first.data(), first.data(), 6, 6, byName.get(),
                                 -1, 0, 0),
              0);
    EXPECT_EQ(runAura(*direct, second, width, height), 0);
    EXPECT_EQ(first, second);

    for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}}) {
        Image tiny = patternImage(w, h);
        EXPECT_EQ(runAura(*auraParams(1.0f, 1.0f, 1.0f), tiny, w, h), 0);
    }
}

} // namespace aura_test
