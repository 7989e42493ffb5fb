#include "operators/detail/gauss_smooth.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gauss_smooth_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kLayerRow = 1, kGeometryRow = 2;

struct Smoother {
    const char *name;
    OperatorEntry entry;
};
const Smoother kGauss{"MP_calcPixelGaussSmooth", MP_calcPixelGaussSmooth};
const Smoother kSaturation{"MP_calcPixelGaussSaturationSmooth", MP_calcPixelGaussSaturationSmooth};

class GaussSmooth : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> blurParams(float radius)
    {
        auto params = makeParams();
        params->p[kRadiusRow][0] = radius;
        setLayer(*params, kLayerRow);
        return params;
    }
};

// A bright pixel on a flat 9 x 9 picture at "Radius" 1: size trunc(9 x 0.48) = 4, four
// passes of radius 1, so each direction spreads the spot by [1 4 10 16 19 16 10 4 1] / 81
// and the centre keeps (19 / 81)^2 of it. A wider picture of the same height blurs alike:
// the size follows the shorter side.
TEST_F(GaussSmooth, WorkedSpotFollowsTheShorterSide)
{
    for (const int width : {9, 30}) {
        const std::vector<Pixel> flat(size_t(width) * 9, Pixel{10000, 20000, 30000});
        std::vector<Pixel> pixels = flat;
        const size_t centre = size_t(4) * width + 4;
        pixels[centre] = {36244, 20000, 30000};
        // The box means' fixed-point form lifts a flat picture a little; the spot comes on top.
        const Image base = runInPlace(MP_calcPixelGaussSmooth, *blurParams(1.0f), imageOf(flat), width, 9);
        const Image result = runInPlace(MP_calcPixelGaussSmooth, *blurParams(1.0f), imageOf(pixels), width, 9);
        // The one-dimensional spread by distance; a distance beyond 4 gets nothing.
        const auto spread = [](int d) {
            const double share[] = {19, 16, 10, 4, 1};
            return std::abs(d) <= 4 ? share[std::abs(d)] / 81.0 : 0.0;
        };
        const int points[][2] = {{4, 4}, {5, 4}, {4, 6}, {8, 8}, {0, 0}, {width - 1, 4}};
        for (const auto &point : points) {
            const size_t at = size_t(point[1]) * width + size_t(point[0]);
            const Pixel b = pixelAt(base, at);
            const double share = spread(point[0] - 4) * spread(point[1] - 4);
            expectNear(pixelAt(result, at), {b[0] + share * 26244, double(b[1]), double(b[2])}, 4.0, "spot");
        }
    }
}

// Below a size of 4 the blur keeps the picture: the plain blur returns it as it is, the
// colour variant through HSL and back.
TEST_F(GaussSmooth, SmallSizesKeepThePicture)
{
    constexpr int width = 40, height = 8; // size trunc(8 x 0.48) = 3
    const Image source = gentleImage(width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelGaussSmooth, *blurParams(1.0f), source, width, height), source);
    const Image colour = runInPlace(MP_calcPixelGaussSaturationSmooth, *blurParams(1.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(double(colour[i]), double(source[i]), 2.0) << i;
}

// Columns of two colours, blurred to their mean: the colour variant keeps each pixel's
// lightness and takes the mean's hue with the geometric mean of the saturations; a grey
// pixel stays grey.
TEST_F(GaussSmooth, ColourVariantTakesHueAndSaturationFromTheBlur)
{
    constexpr int width = 100, height = 100;
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x % 2 ? Pixel{26214, 39321, 26214} : Pixel{39321, 26214, 26214}); // 0.4/0.6
    const size_t grey = size_t(50) * width + 50, red = grey + 1;
    pixels[grey] = {30000, 30000, 30000};
    const Image source = imageOf(pixels);
    const Image result = runInPlace(MP_calcPixelGaussSaturationSmooth, *blurParams(1.0f), source, width, height);
    // Red (0.6, 0.4, 0.4): hue 0, saturation 0.2, lightness 0.5; the blur about (0.5, 0.5,
    // 0.4): hue 1/6, saturation 0.111. sqrt(0.2 x 0.111) = 0.149 at lightness 0.5.
    float r, g, b;
    MP_HSLtoRGB(1.0f / 6.0f, std::sqrt(0.2f * 0.1f / 0.9f), 0.5f, &r, &g, &b);
    expectNear(pixelAt(result, red), {r * 65535.0, g * 65535.0, b * 65535.0}, 700.0, "red column");
    expectNear(pixelAt(result, grey), {30000, 30000, 30000}, 1.0, "grey pixel");
}

TEST_F(GaussSmooth, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    for (const Smoother *op : {&kGauss, &kSaturation}) {
        auto params = blurParams(0.6f);
        expectDirectMatchesMixed(op->name, *params, kLayerRow, 1, source, width, height);
        expectInPlaceMatchesSeparate(op->name, *params, source, width, height);
        // Never wrapped.
        const Image plain = runInPlace(op->entry, *params, source, width, height);
        MP_UI_SetPanoramaMode(1);
        EXPECT_EQ(runInPlace(op->entry, *params, source, width, height), plain) << op->name;
        MP_UI_SetPanoramaMode(0);
        expectGeometryGates(op->entry, *params, kGeometryRow, converted);
    }
}

// Radii a preset may hold beyond the slider, tiny and thin pictures; an aborted run says so.
TEST_F(GaussSmooth, ExtremeValuesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const Smoother *op : {&kGauss, &kSaturation})
        for (const float radius : {0.0f, 1.0f, 1.0e9f, -3.0f, std::nanf("")})
            for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{300, 20}}) {
                const Image source = gentleImage(size.width, size.height);
                runInPlace(op->entry, *blurParams(radius), source, size.width, size.height);
            }
    const Image huge = runInPlace(MP_calcPixelGaussSmooth, *blurParams(1.0e9f), gentleImage(300, 20), 300, 20);
    EXPECT_EQ(huge, runInPlace(MP_calcPixelGaussSmooth, *blurParams(1.0f), gentleImage(300, 20), 300, 20))
        << "a radius beyond the slider counts as its end";

    for (const Smoother *op : {&kGauss, &kSaturation})
        for (const float opacity : {100.0f, 50.0f}) {
            const Image source = gentleImage(30, 30);
            Image input = source, destination(source.size(), 7);
            auto params = blurParams(1.0f);
            setLayer(*params, kLayerRow, 0.0f, opacity);
            MP_UI_SetAbort(1);
            const int result =
                MP_CalcPixelByName(op->name, 30, 30, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
            MP_UI_SetAbort(0);
            EXPECT_EQ(result, MP_ABORTED) << op->name;
        }
}

} // namespace gauss_smooth_test
