#include "operators/detail/morphology.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/progress.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace morphology_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kSizeRow = 0, kSharpnessRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

std::vector<float> g_morphologyFractions;
void recordMorphologyFraction(int, float fraction)
{
    g_morphologyFractions.push_back(fraction);
}

class Morphology : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_SetProgressReporter(nullptr);
    }

    // Luminance weights 1/4, 1/2, 1/4: a grey pixel's plane value and luminance are its value.
    static std::unique_ptr<MP_Params> morphParams(float size, float sharpness, float mask = 1.0f,
                                                  float opacity = 100.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kSizeRow][0] = size;
        params->p[kSharpnessRow][0] = sharpness;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow, 0.0f, opacity);
        return params;
    }

    static Image greyImage(const std::vector<uint16_t> &values)
    {
        std::vector<Pixel> pixels;
        for (uint16_t v : values)
            pixels.push_back({v, v, v});
        return imageOf(pixels);
    }
};

// Grey pictures, so every channel moves alike. Erosion takes the neighbours darker than
// the pixel (dilation the brighter ones), weighted exp(-a d^2) with a = 0.5 at "Schärfe" 0
// and 1.48 at 1, and moves the pixel to their mean by the mask and the iteration strength;
// "Radius" 0.1 is one full iteration, 0.05 one of half strength, 0.2 two.
TEST_F(Morphology, ErosionAndDilationWorkedPixels)
{
    struct Case {
        OperatorEntry entry;
        std::vector<uint16_t> values;
        int width;
        float size, sharpness, mask, opacity;
        bool panorama;
        std::vector<double> expected;
    };
    const std::vector<uint16_t> row = {20000, 30000, 40000};
    // 2 x 2: the top-left pixel sees two darker neighbours beside it and one corner.
    const std::vector<uint16_t> square = {40000, 20000, 10000, 30000};
    const Case cases[] = {
        {MP_calcPixelErode, row, 3, 0.1f, 0.0f, 1.0f, 100.0f, false, {20000, 20000, 30000}},
        {MP_calcPixelDilate, row, 3, 0.1f, 0.0f, 1.0f, 100.0f, false, {30000, 40000, 40000}},
        {MP_calcPixelErode, row, 3, 0.05f, 0.0f, 1.0f, 100.0f, false, {20000, 25000, 35000}},
        {MP_calcPixelErode, row, 3, 0.2f, 0.0f, 1.0f, 100.0f, false, {20000, 20000, 20000}},
        {MP_calcPixelErode, row, 3, 0.1f, 0.0f, 0.5f, 100.0f, false, {20000, 25000, 35000}},
        {MP_calcPixelErode, row, 3, 0.1f, 0.0f, 0.0f, 100.0f, false, {20000, 30000, 40000}},
        {MP_calcPixelErode, row, 3, 0.0f, 1.0f, 1.0f, 100.0f, false, {20000, 30000, 40000}},
        // Mixing path: half opacity halves the move.
        {MP_calcPixelErode, row, 3, 0.1f, 0.0f, 1.0f, 50.0f, false, {20000, 25000, 35000}},
        // Panorama: the ends see each other.
        {MP_calcPixelErode, row, 3, 0.1f, 0.0f, 1.0f, 100.0f, true, {20000, 20000, 25000}},
        {MP_calcPixelDilate, row, 3, 0.1f, 0.0f, 1.0f, 100.0f, true, {35000, 40000, 40000}},
        {MP_calcPixelErode, square, 2, 0.1f, 0.0f, 1.0f, 100.0f, false, {18490.45, 10000, 10000, 15000}},
        {MP_calcPixelErode, square, 2, 0.1f, 1.0f, 1.0f, 100.0f, false, {16532.82, 10000, 10000, 15000}},
    };
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto params = morphParams(c.size, c.sharpness, c.mask, c.opacity);
        const int height = int(c.values.size()) / c.width;
        const Image result = runInPlace(c.entry, *params, greyImage(c.values), c.width, height);
        for (size_t i = 0; i < c.values.size(); ++i)
            expectNear(pixelAt(result, i), {c.expected[i], c.expected[i], c.expected[i]}, 1.0, "morphology");
    }
}

// Doppler: every neighbour weighs its luminance difference to the pixel times
// (1 - g) + g exp(-d^2 / z^2); "Qualität" 0 is a 3 x 3 window, 1/9 a 5 x 5 one. At an
// edge each side takes the other's colour.
TEST_F(Morphology, DopplerWorkedPixels)
{
    struct Case {
        std::vector<uint16_t> values;
        int width;
        float quality, sharpness, mask, opacity;
        std::vector<double> expected;
    };
    const std::vector<uint16_t> edge = {10000, 10000, 50000, 50000};
    const std::vector<uint16_t> square = {20000, 30000, 30000, 60000};
    const Case cases[] = {
        {{20000, 30000, 40000}, 3, 0.0f, 0.0f, 1.0f, 100.0f, {30000, 30000, 30000}},
        {{20000, 30000, 40000}, 3, 0.0f, 0.0f, 0.5f, 100.0f, {25000, 30000, 35000}},
        {{20000, 30000, 40000}, 3, 0.0f, 0.0f, 1.0f, 50.0f, {25000, 30000, 35000}},
        {edge, 4, 0.0f, 0.0f, 1.0f, 100.0f, {10000, 50000, 10000, 50000}},
        {edge, 4, 1.0f / 9.0f, 0.0f, 1.0f, 100.0f, {50000, 50000, 10000, 10000}},
        // g = 0: flat weights; g = 1, z = 1: exp(-1) beside the pixel, exp(-2) in the corner.
        {square, 2, 0.0f, 0.0f, 1.0f, 100.0f, {50000, 50000, 50000, 26000}},
        {square, 2, 0.0f, 1.0f, 1.0f, 100.0f, {42716.49, 50000, 50000, 28030.50}},
        // A uniform picture has no differences: the mean is the pixel itself.
        {{30000, 30000, 30000, 30000}, 2, 0.5f, 0.5f, 1.0f, 100.0f, {30000, 30000, 30000, 30000}},
    };
    for (const Case &c : cases) {
        auto params = morphParams(c.quality, c.sharpness, c.mask, c.opacity);
        const int height = int(c.values.size()) / c.width;
        const Image result = runInPlace(MP_calcPixelDoppler, *params, greyImage(c.values), c.width, height);
        for (size_t i = 0; i < c.values.size(); ++i)
            expectNear(pixelAt(result, i), {c.expected[i], c.expected[i], c.expected[i]}, 1.0, "doppler");
    }
}

// By name, in place and between buffers alike; the direct rows and the mix agree; both
// instruction sets give the same pixels; shapes gate the effect.
TEST_F(Morphology, PathsBuffersAndGeometry)
{
    struct Case {
        const char *name;
        OperatorEntry entry;
        float size;
    };
    for (const Case &c :
         {Case{"MP_calcPixelErode", MP_calcPixelErode, 0.25f}, Case{"MP_calcPixelDilate", MP_calcPixelDilate, 0.25f},
          Case{"MP_calcPixelDoppler", MP_calcPixelDoppler, 0.3f}}) {
        SCOPED_TRACE(c.name);
        auto params = morphParams(c.size, 0.5f);
        params->lumr = 0.299f, params->lumg = 0.587f, params->lumb = 0.114f;
        expectInPlaceMatchesSeparate(c.name, *params);
        expectDirectMatchesMixed(c.name, *params, kLayerRow, 1);
        MP_UI_SetPanoramaMode(1);
        expectInPlaceMatchesSeparate(c.name, *params);
        MP_UI_SetPanoramaMode(0);
        constexpr int width = 41, height = 23;
        const Image source = gentleImage(width, height);
        const mp_simd::Level saved = mp_simd::level();
        mp_simd::setLevel(mp_simd::Level::Baseline);
        const Image plain = runInPlace(c.entry, *params, source, width, height);
        mp_simd::setLevel(mp_simd::Level::Avx2);
        const Image wide = runInPlace(c.entry, *params, source, width, height);
        mp_simd::setLevel(saved);
        EXPECT_EQ(wide, plain);
        expectGeometryGates(c.entry, *params, kGeometryRow, converted);
    }
}

// Erosion and dilation report after every iteration and end at exactly 1, with one
// iteration too; an abort leaves the destination as it was.
TEST_F(Morphology, ProgressAndAbort)
{
    for (const float size : {0.05f, 0.25f}) {
        auto params = morphParams(size, 0.5f);
        Image image = patternImage(9, 7);
        g_morphologyFractions.clear();
        MP_SetProgressReporter(recordMorphologyFraction);
        EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelErode", 9, 7, image.data(), image.data(), 6, 6, params.get(), 3, 0.2f,
                                     0.6f),
                  0);
        MP_SetProgressReporter(nullptr);
        const size_t iterations = size < 0.1f ? 1 : 3;
        ASSERT_EQ(g_morphologyFractions.size(), iterations) << size;
        for (size_t k = 0; k < iterations; ++k)
            EXPECT_FLOAT_EQ(g_morphologyFractions[k], 0.2f + 0.6f * float(k + 1) / float(iterations)) << size;
    }
    for (const char *name : {"MP_calcPixelErode", "MP_calcPixelDilate", "MP_calcPixelDoppler"}) {
        Image input = gentleImage(8, 6), destination(input.size(), 7);
        auto params = morphParams(0.3f, 0.5f);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(name, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << name;
        EXPECT_EQ(destination, Image(input.size(), 7)) << name;
    }
}

// The widest settings on pictures narrower than the window, and values from a damaged
// preset, which count as the nearest end of the slider.
TEST_F(Morphology, ExtremesOnTinyPictures)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (OperatorEntry entry : {MP_calcPixelErode, MP_calcPixelDilate, MP_calcPixelDoppler}) {
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{2, 3}}) {
            for (int panorama : {0, 1}) {
                MP_UI_SetPanoramaMode(panorama);
                const Image source = patternImage(width, height);
                const Image widest = runInPlace(entry, *morphParams(1.0f, 1.0f), source, width, height);
                EXPECT_EQ(runInPlace(entry, *morphParams(40.0f, 7.0f), source, width, height), widest);
                EXPECT_EQ(runInPlace(entry, *morphParams(-3.0f, nan), source, width, height),
                          runInPlace(entry, *morphParams(0.0f, 0.0f), source, width, height));
            }
        }
        Image empty;
        auto params = morphParams(0.5f, 0.5f);
        EXPECT_EQ(entry(0, 0, empty.data(), empty.data(), 6, 6, params.get()), 0);
    }
}

} // namespace morphology_test
