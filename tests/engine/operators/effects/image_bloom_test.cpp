#include "operators/effects/image_bloom.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace image_bloom_test
{

using namespace tone_test;

constexpr int kBloomRadiusRow = 0, kBloomStrengthRow = 1, kBloomTemperatureRow = 2, kBloomMaskRow = 3,
              kBloomLayerRow = 4;
constexpr int kNeonStrengthRow = 0, kNeonSoftnessRow = 1, kNeonDarkenRow = 2, kNeonColourRow = 3, kNeonLayerRow = 4;
constexpr float k7000Kelvin = 0.387097f;

class GlowEffects : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }

    // Loop step 1, the kernel rows of `reach` filled as the pipeline's runner fills them,
    // luminance weights that make a grey pixel's plane value its own value.
    static std::unique_ptr<MP_Params> bloomParams(float radius, int reach, float strength, float mask = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->cpu_loopstep_mulitplier = 100000.0f;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->kernel_exponent = 2.0f;
        MP_CalcKernelLx(reach, params.get());
        params->p[kBloomRadiusRow][0] = radius;
        params->p[kBloomStrengthRow][0] = strength;
        params->p[kBloomTemperatureRow][0] = k7000Kelvin;
        setFlatCurve(*params, kBloomMaskRow, mask);
        setLayer(*params, kBloomLayerRow);
        return params;
    }

    static std::unique_ptr<MP_Params> neonParams(float strength, float softness, float darken,
                                                 std::array<float, 3> colour = {1.0f, 0.2f, 0.2f})
    {
        auto params = makeParams();
        params->p[kNeonStrengthRow][0] = strength;
        params->p[kNeonSoftnessRow][0] = softness;
        params->p[kNeonDarkenRow][0] = darken;
        for (int c = 0; c < 3; ++c)
            params->p[kNeonColourRow][2 + c] = colour[size_t(c)];
        setLayer(*params, kNeonLayerRow);
        return params;
    }

    // The bloomed channel v of a pixel whose plane value is L and whose neighbourhood mean
    // is m (0..1), at strength slider s and a flat mask of 1, at 7000 K.
    static double bloomed(uint16_t v, int L, double m, float s, int channel)
    {
        float gains[3];
        MP_KelvinToRGB(7000.0f, &gains[0], &gains[1], &gains[2]);
        const double tint = 1.0 + (double(gains[0]) + gains[1] + gains[2]) * 0.33333 - gains[channel];
        const double c = v / 65535.0, l = L / 65535.0, t = std::sqrt(l), strength = s * 0.5;
        const double b = m * (t * c / (l + 0.001) + (1 - t)) * tint;
        return std::min(1.0, 1.7 * b * b * strength + (1 - strength) * c) * 65535.0;
    }
};

// Radius 0 gives reach 1. A single pixel's neighbourhood is itself (m = l, so only the tint
// acts); the middle of a 3 x 1 grey row weighs its neighbours with exp(-1) each. Half
// opacity (the mixing path) halves the change.
TEST_F(GlowEffects, BloomWorkedPixelsOnBothPaths)
{
    const double e1 = std::exp(-1.0);
    struct Case {
        std::vector<Pixel> pixels;
        size_t checked;
        float strength;
        std::array<double, 3> expected;
    };
    const double rowMean = (20000 * e1 + 30000 + 60000 * e1) / (1 + 2 * e1) / 65535.0;
    // The colour pixel's plane value: (4096 x 10000 + 8192 x 30000 + 4096 x 50000) >> 14.
    const int colourL = 30000;
    const Case cases[] = {
        {{{10000, 30000, 50000}},
         0,
         1.0f,
         {bloomed(10000, colourL, colourL / 65535.0, 1.0f, 0), bloomed(30000, colourL, colourL / 65535.0, 1.0f, 1),
          bloomed(50000, colourL, colourL / 65535.0, 1.0f, 2)}},
        {{{20000, 20000, 20000}, {30000, 30000, 30000}, {60000, 60000, 60000}},
         1,
         0.6f,
         {bloomed(30000, 30000, rowMean, 0.6f, 0), bloomed(30000, 30000, rowMean, 0.6f, 1),
          bloomed(30000, 30000, rowMean, 0.6f, 2)}},
    };
    for (const Case &c : cases) {
        const int width = int(c.pixels.size());
        auto params = bloomParams(0.0f, 1, c.strength);
        const Image direct = runInPlace(MP_calcPixelImageBloom, *params, imageOf(c.pixels), width, 1);
        expectNear(pixelAt(direct, c.checked), c.expected, 2.0, "direct");

        setLayer(*params, kBloomLayerRow, 0.0f, 50.0f);
        const Image mixed = runInPlace(MP_calcPixelImageBloom, *params, imageOf(c.pixels), width, 1);
        const Pixel source = c.pixels[c.checked];
        expectNear(pixelAt(mixed, c.checked),
                   {(c.expected[0] + source[0]) / 2, (c.expected[1] + source[1]) / 2, (c.expected[2] + source[2]) / 2},
                   2.0, "half opacity");
    }
}

// Strength 0 or a mask of 0 everywhere gives the source back (up to the conversion); an
// image of zeros stays zero; the paths agree, the operator works in place, and geometry
// gates it.
TEST_F(GlowEffects, BloomIdentitiesPathsAndGeometry)
{
    const Image source = gentleImage(13, 9);
    for (const bool maskOff : {false, true}) {
        auto params = maskOff ? bloomParams(0.02f, 10, 1.0f, 0.0f) : bloomParams(0.02f, 10, 0.0f);
        const Image out = runInPlace(MP_calcPixelImageBloom, *params, source, 13, 9);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], converted(source[i])) << i;
    }
    auto params = bloomParams(0.02f, 10, 1.0f);
    EXPECT_EQ(runInPlace(MP_calcPixelImageBloom, *params, Image(13 * 9 * 3, 0), 13, 9), Image(13 * 9 * 3, 0));
    params->loopstep = 2; // a coarser grid than the reach's own step
    expectInPlaceMatchesSeparate("MP_calcPixelImageBloom", *params, source, 13, 9);
    expectDirectMatchesMixed("MP_calcPixelImageBloom", *params, kBloomLayerRow, 1, source, 13, 9);
    // Geometry once for the family: both glows share the frame's mix.
    detail_test::expectGeometryGates(MP_calcPixelImageBloom, *bloomParams(0.0061f, 3, 1.0f), 5, converted);
}

// The largest reach on images smaller than the kernel, with and without panorama mode (the
// sanitizer build sees every read outside the image or the weights): a uniform image keeps
// one colour, and the wrapped columns change the result of a ramp only at its sides.
TEST_F(GlowEffects, BloomLargestReachOnTinyImages)
{
    struct Size {
        int width, height;
    };
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{5, 4}}) {
            auto params = bloomParams(1.0f, 500, 1.0f);
            const Image flat(size_t(size.width) * size_t(size.height) * 3, 30000);
            const Image out = runInPlace(MP_calcPixelImageBloom, *params, flat, size.width, size.height);
            for (size_t i = 3; i < out.size(); ++i)
                ASSERT_EQ(out[i], out[i % 3]) << size.width << " x " << size.height << ", panorama " << panorama;
            EXPECT_NE(out, flat);
        }
    }
}

// Glow colour (1, 0.2, 0.2). A pixel of exactly that direction gets the full plane value,
// so its glow is the gain 5 x Stärke; one far from it keeps only the darkening
// (v / 65535)^(1 + 10 Abdunkeln^2). A single pixel's plane keeps its value through the
// blur but for the engine's 16-bit box means, which lose up to 0.3 % a step: the glowing
// case allows for that.
TEST_F(GlowEffects, NeonWorkedPixelsOnBothPaths)
{
    struct Case {
        Pixel pixel;
        float strength, darken;
        std::array<double, 3> expected;
        double tolerance;
    };
    const Case cases[] = {
        {{65535, 13107, 13107}, 0.1f, 0.0f, {65535, (0.5 * 0.2 + 0.2) * 65535, (0.5 * 0.2 + 0.2) * 65535}, 80.0},
        {{65535, 13107, 13107}, 1.0f, 0.0f, {65535, 65535, 65535}, 0.0},
        {{0, 65535, 0}, 1.0f, 1.0f, {0, 65535, 0}, 1.0},
        {{30000, 40000, 50000},
         1.0f,
         0.5f,
         {std::pow(30000 / 65535.0, 3.5) * 65535, std::pow(40000 / 65535.0, 3.5) * 65535,
          std::pow(50000 / 65535.0, 3.5) * 65535},
         2.0},
    };
    for (const Case &c : cases) {
        auto params = neonParams(c.strength, 0.5f, c.darken);
        const Image direct = runInPlace(MP_calcPixelNeonLight, *params, imageOf({c.pixel}), 1, 1);
        expectNear(pixelAt(direct, 0), c.expected, c.tolerance, "direct");

        setLayer(*params, kNeonLayerRow, 0.0f, 50.0f);
        const Image mixed = runInPlace(MP_calcPixelNeonLight, *params, imageOf({c.pixel}), 1, 1);
        expectNear(
            pixelAt(mixed, 0),
            {(c.expected[0] + c.pixel[0]) / 2, (c.expected[1] + c.pixel[1]) / 2, (c.expected[2] + c.pixel[2]) / 2},
            c.tolerance / 2 + 1.0, "half opacity");
    }
}

// A red dot on grey: the blurred plane carries its glow to the grey neighbours, in both
// edge modes; with "Stärke" and "Abdunkeln" 0 the image comes back unchanged.
TEST_F(GlowEffects, NeonGlowSpreadsAndVanishesAtZero)
{
    constexpr int width = 21, height = 15;
    Image image(size_t(width) * height * 3, 20000);
    const size_t dot = (size_t(7) * width + 10) * 3;
    image[dot] = 60000;
    image[dot + 1] = image[dot + 2] = 12000;
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        auto params = neonParams(0.5f, 0.0f, 0.0f);
        const Image out = runInPlace(MP_calcPixelNeonLight, *params, image, width, height);
        const size_t neighbour = (size_t(7) * width + 12) * 3;
        EXPECT_GT(out[neighbour], 20000 + 100) << "panorama " << panorama;
        EXPECT_GT(out[neighbour], out[neighbour + 1]) << "panorama " << panorama;
        expectInPlaceMatchesSeparate("MP_calcPixelNeonLight", *params, image, width, height);
        expectDirectMatchesMixed("MP_calcPixelNeonLight", *params, kNeonLayerRow, 1, image, width, height);

        params = neonParams(0.0f, 0.5f, 0.0f);
        const Image same = runInPlace(MP_calcPixelNeonLight, *params, image, width, height);
        for (size_t i = 0; i < same.size(); ++i)
            ASSERT_EQ(same[i], converted(image[i])) << i;
    }
}

// Memory that cannot be had and a cancel are failures that leave the destination as it
// was; preset values outside 0..1 (NaN among them) act as the nearest end of the slider.
TEST_F(GlowEffects, FailuresAndOutOfRangeValues)
{
    Image image = gentleImage(6, 5);
    const Image before = image;
    auto bloom = bloomParams(0.02f, 10, 1.0f);
    auto neon = neonParams(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(MP_calcPixelImageBloom(1 << 30, 1 << 30, image.data(), image.data(), 6, 6, bloom.get()), MP_OUTOFMEMORY);
    EXPECT_EQ(MP_calcPixelNeonLight(1 << 30, 1 << 30, image.data(), image.data(), 6, 6, neon.get()), MP_OUTOFMEMORY);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelImageBloom(6, 5, image.data(), image.data(), 6, 6, bloom.get()), MP_ABORTED);
    EXPECT_EQ(MP_calcPixelNeonLight(6, 5, image.data(), image.data(), 6, 6, neon.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(image, before);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto wildBloom = bloomParams(0.02f, 10, 7.0f);
    wildBloom->p[kBloomTemperatureRow][0] = -3.0f;
    auto tameBloom = bloomParams(0.02f, 10, 1.0f);
    tameBloom->p[kBloomTemperatureRow][0] = 0.0f;
    EXPECT_EQ(runInPlace(MP_calcPixelImageBloom, *wildBloom, before, 6, 5),
              runInPlace(MP_calcPixelImageBloom, *tameBloom, before, 6, 5));
    auto wildNeon = neonParams(nan, 9.0f, -1.0f, {2.0f, nan, -4.0f});
    auto tameNeon = neonParams(0.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(runInPlace(MP_calcPixelNeonLight, *wildNeon, before, 6, 5),
              runInPlace(MP_calcPixelNeonLight, *tameNeon, before, 6, 5));
}

} // namespace image_bloom_test
