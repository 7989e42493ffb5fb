#include "operators/detail/soft_contrast.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace soft_light_test
{

using namespace tone_test;

// Clarity: 0 "Stärke", 1 "Glättung", 2 layer, 3 geometry.
constexpr int kClarityStrength = 0, kClaritySmoothing = 1, kClarityLayer = 2;
// Soft contour and intense glow: 0 smoothing, 1 strength, 2 mask, 3 layer, 4 geometry.
constexpr int kStrength = 1, kMask = 2, kLayer = 3;
// Border light: 0 smoothing, 1 hidden strength, 2..5 left, right, top, bottom, 6 mask, 7 layer.
constexpr int kBorderStrength = 1, kBorderLeft = 2, kBorderMask = 6, kBorderLayer = 7;

class SoftLight : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> clarityParams(float strength, float smoothing = 0.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kClarityStrength][0] = strength;
        params->p[kClaritySmoothing][0] = smoothing;
        setLayer(*params, kClarityLayer);
        return params;
    }
    // Soft contour and intense glow.
    static std::unique_ptr<MP_Params> maskedParams(float strength, float smoothing = 0.0f, float mask = 1.0f)
    {
        auto params = makeParams();
        params->p[0][0] = smoothing;
        params->p[kStrength][0] = strength;
        setFlatCurve(*params, kMask, mask);
        setLayer(*params, kLayer);
        return params;
    }
    static std::unique_ptr<MP_Params> borderParams(float strength, float left, float right, float top, float bottom,
                                                   float smoothing = 0.0f)
    {
        auto params = makeParams();
        params->p[0][0] = smoothing;
        params->p[kBorderStrength][0] = strength;
        const float edges[4] = {left, right, top, bottom};
        for (int i = 0; i < 4; ++i)
            params->p[kBorderLeft + i][0] = edges[i];
        setFlatCurve(*params, kBorderMask, 1.0f);
        setLayer(*params, kBorderLayer);
        return params;
    }
    static Image uniform(int width, int height, uint16_t v) { return Image(size_t(width) * size_t(height) * 3, v); }
};

// One-pixel images are never blurred, so the partner is the pixel's own plane value: for
// clarity 32767 minus its 15-bit luminance, with A = (1 - |s|) + |s| O / (L + 0.001),
// |s| = 6 - 3 p and b = p^0.75; direct (1 - b) v + b v min(65535, A v) / 65535, at 50 %
// opacity the mean of the source and (1 - b) c + b c min(1, A c).
TEST_F(SoftLight, ClarityWorkedPixelsOfBothPaths)
{
    struct Case {
        Pixel source;
        float strength;
        std::array<double, 3> direct, halfOpacity;
    };
    const Case cases[] = {
        {{16384, 16384, 16384}, 0.0f, {16384, 16384, 16384}, {16384, 16384, 16384}}, // b = 0: unchanged
        {{16384, 16384, 16384}, 0.5f, {14491, 14491, 14491}, {15437.9, 15437.9, 15437.9}},
        {{16384, 16384, 16384}, 1.0f, {10166, 10166, 10166}, {13275.3, 13275.3, 13275.3}},
        {{50000, 40000, 30000}, 0.5f, {28425, 21435, 15097}, {39212.8, 30717.8, 22549.0}},
        {{50000, 40000, 30000}, 1.0f, {21860, 13990, 7869}, {35930.0, 26995.2, 18934.8}},
        {{60000, 60000, 60000}, 1.0f, {42131, 42131, 42131}, {51065.7, 51065.7, 51065.7}},
        {{3000, 3000, 3000}, 1.0f, {494, 494, 494}, {1747.4, 1747.4, 1747.4}},
    };
    for (const Case &c : cases) {
        auto params = clarityParams(c.strength);
        const Image source = imageOf({c.source});
        expectNear(pixelAt(runInPlace(MP_calcPixelSoftAstroDetail, *params, source, 1, 1), 0), c.direct, 1.0, "direct");
        setLayer(*params, kClarityLayer, 0.0f, 50.0f);
        expectNear(pixelAt(runInPlace(MP_calcPixelSoftAstroDetail, *params, source, 1, 1), 0), c.halfOpacity, 1.0,
                   "half opacity");
    }
}

// One-pixel images again: the soft contour's pixel has no neighbours, so its partner is
// 16384 (s >= 0) or 16383 (s < 0) over 32767, s = 6 p - 3, L = (R + 2 G + B) / 4; the glow
// gains each channel against its own half value, s = 2 p. With a full mask the result is
// min(1, A c); s = 0 gives the value back, or one less through the float store.
TEST_F(SoftLight, ContourAndGlowWorkedPixelsOfBothPaths)
{
    struct Case {
        OperatorEntry entry;
        Pixel source;
        float strength;
        std::array<double, 3> direct, halfOpacity;
    };
    const Case cases[] = {
        {MP_calcPixelSoftContour, {16384, 16384, 16384}, 0.5f, {16383.5, 16383.5, 16383.5}, {16384, 16384, 16384}},
        {MP_calcPixelSoftContour, {16384, 16384, 16384}, 0.25f, {16285, 16285, 16285}, {16334.7, 16334.7, 16334.7}},
        {MP_calcPixelSoftContour, {50000, 40000, 30000}, 0.25f, {49875, 39900, 29925}, {49937.9, 39950.3, 29962.8}},
        {MP_calcPixelSoftContour, {50000, 40000, 30000}, 1.0f, {49757, 39806, 29854}, {49878.8, 39903.0, 29927.3}},
        {MP_calcPixelSoftContour, {60000, 60000, 60000}, 0.0f, {59803, 59803, 59803}, {59901.6, 59901.6, 59901.6}},
        {MP_calcPixelSoftRGBContrast, {50000, 40000, 30000}, 0.0f, {49999.5, 39999.5, 29999.5}, {50000, 40000, 30000}},
        {MP_calcPixelSoftRGBContrast, {16384, 16384, 16384}, 0.5f, {8159, 8159, 8159}, {12271.8, 12271.8, 12271.8}},
        {MP_calcPixelSoftRGBContrast, {50000, 40000, 30000}, 0.5f, {58094, 45561, 27406}, {54047.1, 42781.0, 28703.4}},
        // A c above 1 is capped on both paths; a dark channel loses everything at s = 2.
        {MP_calcPixelSoftRGBContrast, {50000, 40000, 30000}, 1.0f, {65535, 51123, 24813}, {57767.5, 45562.0, 27406.8}},
        {MP_calcPixelSoftRGBContrast, {3000, 3000, 3000}, 1.0f, {0, 0, 0}, {1500, 1500, 1500}},
    };
    for (const Case &c : cases) {
        auto params = maskedParams(c.strength);
        const Image source = imageOf({c.source});
        expectNear(pixelAt(runInPlace(c.entry, *params, source, 1, 1), 0), c.direct, 1.0, "direct");
        setLayer(*params, kLayer, 0.0f, 50.0f);
        expectNear(pixelAt(runInPlace(c.entry, *params, source, 1, 1), 0), c.halfOpacity, 1.0, "half opacity");
    }
}

// The contour partner is the sign of the mean difference to the 7 x 7 window, truncated
// toward zero: on a 7 x 7 grey field the centre sees 48 neighbours, so a corner 47 levels
// darker leaves it flat and one 48 levels darker makes it lighter than its surroundings
// (a partner of 32767 in place of 16384 raises the gain for s > 0, lowers it for s < 0).
TEST_F(SoftLight, ContourCountsOnlyTheSignOfTheTruncatedMeanDifference)
{
    constexpr int side = 7;
    const size_t centre = size_t(3 * side + 3);
    const auto centreAfter = [&](int corner, float strength) {
        Image image = uniform(side, side, 20000);
        for (int c = 0; c < 3; ++c)
            image[size_t(c)] = uint16_t(20000 - corner);
        return pixelAt(runInPlace(MP_calcPixelSoftContour, *maskedParams(strength), image, side, side), centre)[1];
    };
    for (float strength : {0.25f, 1.0f}) {
        EXPECT_EQ(centreAfter(47, strength), centreAfter(0, strength)) << strength;
        if (strength > 0.5f)
            EXPECT_GT(centreAfter(48, strength), centreAfter(0, strength));
        else
            EXPECT_LT(centreAfter(48, strength), centreAfter(0, strength));
    }
}

// The contour partner over a whole image of several bands, held against a plain walk over
// each window: two grey levels in a scatter, unblurred (the box radius of 21 x 30 at
// "Glättung" 0 is 0), full mask, so each pixel is min(1, A c) with the partner of its class.
TEST_F(SoftLight, ContourMatchesAPlainWindowWalkAcrossBands)
{
    constexpr int width = 21, height = 30;
    Image image(size_t(width) * height * 3);
    for (size_t p = 0; p < size_t(width) * height; ++p)
        for (size_t c = 0; c < 3; ++c)
            image[3 * p + c] = (p * 2654435761u) % 7 < 3 ? 22000 : 18000;
    const float strength = 0.9f, s = strength * 6.0f - 3.0f;
    const Image out = runInPlace(MP_calcPixelSoftContour, *maskedParams(strength), image, width, height);
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto at = [&](int u, int v) { return int(image[3 * (size_t(v) * width + size_t(u))]); };
            int sum = 0, count = 0;
            for (int v = std::max(0, y - 3); v <= std::min(y + 3, height - 1); ++v)
                for (int u = std::max(0, x - 3); u <= std::min(x + 3, width - 1); ++u)
                    if (u != x || v != y) {
                        sum += at(x, y) - at(u, v);
                        ++count;
                    }
            const int d = sum / count;
            const double P = (d > 0 ? 32767 : d < 0 ? 1 : 16384) / 32767.0, c = at(x, y) / 65535.0;
            const double O = c < 0.5 ? 2 * c * P : 1 - 2 * (1 - c) * (1 - P);
            const double A = std::max(0.0, (1 - s) + s * O / (c + 0.001));
            const int expected = int(std::min(1.0, A * c) * 65535.0);
            worst = std::max(worst, std::abs(int(out[3 * (size_t(y) * width + size_t(x))]) - expected));
        }
    EXPECT_LE(worst, 1);
}

// A uniform grey under the unblurred border frame (5 x 4, "Glättung" 0 keeps k at 0): the
// top row carries "Oben", the bottom row "Unten", the other rows "Links" in their first and
// "Rechts" in their last pixel and 16384 between. With the hidden strength at 0.05
// (s = -3.6) each edge value 1 - p is mirrored: "Links" 1 gives 32767, "Rechts" 0 gives 0.
TEST_F(SoftLight, BorderLightCarriesEachEdgeSliderIntoItsSide)
{
    constexpr int width = 5, height = 4;
    const Image out = runInPlace(MP_calcPixelSoftBorderlight, *borderParams(0.05f, 1.0f, 0.0f, 0.5f, 0.25f),
                                 uniform(width, height, 30000), width, height);
    const auto at = [&](int x, int y) { return double(pixelAt(out, size_t(y * width + x))[0]); };
    EXPECT_NEAR(at(2, 0), 29767, 1.0); // top: 16384
    EXPECT_NEAR(at(0, 0), 29767, 1.0); // corners belong to their row
    EXPECT_NEAR(at(2, 3), 0, 1.0);     // bottom: 8192
    EXPECT_NEAR(at(0, 1), 65535, 1.0); // left: 32767
    EXPECT_NEAR(at(4, 2), 0, 1.0);     // right: 0
    EXPECT_NEAR(at(2, 1), 29767, 1.0); // inside: 16384

    // The hidden strength at 0.5 (s = 0) leaves every value as it was.
    const Image source = patternImage(width, height);
    EXPECT_EQ(
        runInPlace(MP_calcPixelSoftBorderlight, *borderParams(0.5f, 1.0f, 0.0f, 0.5f, 0.25f), source, width, height),
        source);
}

// The blurs: clarity wraps around the edges in panorama mode, the border light never
// does (its frame would otherwise bleed into the opposite side).
TEST_F(SoftLight, OnlyClarityWrapsInPanoramaMode)
{
    constexpr int width = 48, height = 8;
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x < width / 4 ? Pixel{50000, 50000, 50000} : Pixel{12000, 12000, 12000});
    const Image source = imageOf(pixels);
    const auto clarity = clarityParams(1.0f, 0.6f);
    const auto border = borderParams(0.05f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f);
    const Image clarityPlain = runInPlace(MP_calcPixelSoftAstroDetail, *clarity, source, width, height);
    const Image borderPlain = runInPlace(MP_calcPixelSoftBorderlight, *border, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image clarityWrapped = runInPlace(MP_calcPixelSoftAstroDetail, *clarity, source, width, height);
    const Image borderWrapped = runInPlace(MP_calcPixelSoftBorderlight, *border, source, width, height);
    MP_UI_SetPanoramaMode(0);
    const size_t rightEdge = size_t(3 * width + width - 1);
    EXPECT_NE(pixelAt(clarityWrapped, rightEdge), pixelAt(clarityPlain, rightEdge));
    EXPECT_EQ(borderWrapped, borderPlain);
}

TEST_F(SoftLight, DirectAndMixingPathsAgree)
{
    expectDirectMatchesMixed("MP_calcPixelSoftAstroDetail", *clarityParams(0.7f, 0.3f), kClarityLayer, 1);
    expectDirectMatchesMixed("MP_calcPixelSoftContour", *maskedParams(0.2f, 0.5f, 0.7f), kLayer, 1);
    expectDirectMatchesMixed("MP_calcPixelSoftRGBContrast", *maskedParams(0.6f, 0.5f, 0.7f), kLayer, 1);
    // With a full mask the direct path's cap of the final value and the mixing path's cap
    // of A c agree.
    expectDirectMatchesMixed("MP_calcPixelSoftBorderlight", *borderParams(0.45f, 0.3f, 0.6f, 0.4f, 0.5f, 0.3f),
                             kBorderLayer, 1);
    expectInPlaceMatchesSeparate("MP_calcPixelSoftAstroDetail", *clarityParams(0.7f, 0.3f));
}

// Lines of one pixel, a single pixel, empty images and values from a preset outside 0..1
// (the widest reach included): every run stays inside its buffers (the sanitizer build
// watches them) and completes.
TEST_F(SoftLight, ExtremeImagesAndSettingsStayInsideTheImage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float value : {-3.0f, 0.0f, 1.0f, 7.5f, nan}) {
        auto clarity = clarityParams(value, value);
        auto masked = maskedParams(value, value);
        auto border = borderParams(value, value, value, value, value, value);
        for (const auto &[width, height] :
             {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}, std::pair{0, 5}, std::pair{5, 0}}) {
            const Image source = patternImage(width, height);
            const std::pair<OperatorEntry, const MP_Params *> runs[] = {{MP_calcPixelSoftAstroDetail, clarity.get()},
                                                                        {MP_calcPixelSoftContour, masked.get()},
                                                                        {MP_calcPixelSoftRGBContrast, masked.get()},
                                                                        {MP_calcPixelSoftBorderlight, border.get()}};
            for (const auto &[entry, params] : runs) {
                Image image = source;
                MP_Params copy = *params;
                EXPECT_EQ(entry(width, height, image.data(), image.data(), 6, 6, &copy), 0)
                    << width << " x " << height << ", value " << value;
            }
        }
    }
}

// While the engine is aborting no band runs: the runs say so instead of reporting a
// result, and leave the picture (and clarity's separate destination) as it was.
TEST_F(SoftLight, AnAbortedRunIsNoResult)
{
    constexpr int width = 9, height = 7;
    const Image source = patternImage(width, height);
    const auto clarity = clarityParams(0.8f, 0.5f);
    const auto masked = maskedParams(0.8f, 0.5f);
    const auto border = borderParams(0.2f, 0.9f, 0.1f, 0.9f, 0.1f, 0.5f);
    const std::pair<const char *, const MP_Params *> runs[] = {{"MP_calcPixelSoftAstroDetail", clarity.get()},
                                                               {"MP_calcPixelSoftContour", masked.get()},
                                                               {"MP_calcPixelSoftRGBContrast", masked.get()},
                                                               {"MP_calcPixelSoftBorderlight", border.get()}};
    for (const auto &[name, params] : runs) {
        Image image = source, destination(source.size(), 7);
        MP_Params inPlace = *params, separate = *params;
        MP_UI_SetAbort(1);
        const int inPlaceResult =
            MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, &inPlace, -1, 0, 0);
        const int separateResult =
            MP_CalcPixelByName(name, width, height, image.data(), destination.data(), 6, 6, &separate, -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(inPlaceResult, MP_ABORTED) << name;
        EXPECT_EQ(separateResult, MP_ABORTED) << name;
        EXPECT_EQ(image, source) << name;
    }
}

} // namespace soft_light_test
