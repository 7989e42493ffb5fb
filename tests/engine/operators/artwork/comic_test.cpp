#include "operators/artwork/comic.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace comic_test
{

using namespace tone_test;

constexpr int kRadiusRow = 0, kLineRow = 1, kSolarizeRow = 2, kStepsRow = 3, kColourRow = 4, kLayerRow = 5,
              kGeometryRow = 6;

struct Settings {
    float line = 0.0f, solarize = 0.0f, steps = 0.0f;
    float outline[3] = {0.2f, 0.4f, 0.6f};
};

// The effect colour of a pixel by the operator's definition, in double precision: `own`
// the pixel, `samples` the pixels its window samples, luminance weights 1/4, 1/2, 1/4.
Pixel reference(const Pixel &own, const std::vector<Pixel> &samples, const Settings &s)
{
    const auto level = [](const Pixel &p) { return (p[0] * 4096 + p[1] * 8192 + p[2] * 4096) >> 14; };
    const double e = 1.0 - (s.line * 0.08 + 0.82) + 0.001;
    const double strength = s.solarize * 2.0 + 1.0;
    const double q = (0.3 - s.steps * 0.3) * 0.99 + 0.005;
    const int c0 = level(own);
    double a[3] = {0, 0, 0}, m = 0;
    for (const Pixel &p : samples) {
        for (int c = 0; c < 3; ++c)
            a[c] += p[c];
        m += std::pow(std::abs(level(p) - c0) / 65535.0, e);
    }
    for (double &v : a)
        v /= double(samples.size()) * 65535.0;
    m /= double(samples.size());
    const double x = c0 / 65535.0;
    double v = std::fmod(x * strength, 2.0);
    if (v > 1.0)
        v = 2.0 - v;
    if (v > 0.0 && c0 > 0) {
        const double largest = std::max({a[0], a[1], a[2]});
        for (double &channel : a)
            channel = largest > 0.0 ? channel / largest * v : v;
    }
    const double t = (m - 0.5) * 2.0;
    const double g = t < 0.0 ? 0.0 : std::pow(t, 0.25);
    const double w = (1.0 - g) * (1.0 - g);
    const double p = std::max(0.001, x - std::fmod(x, q)) / std::max(0.001, x);
    Pixel out;
    for (int c = 0; c < 3; ++c) {
        const double colour = (w * std::log2(1.0 + a[c]) + (1.0 - w) * s.outline[c]) * p;
        out[c] = uint16_t(std::clamp(colour, 0.0, 1.0) * 65535.0);
    }
    return out;
}

class Comic : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }

    // Reach `reach` at full size with its kernel rows (a single-column row at reach 1).
    static std::unique_ptr<MP_Params> comicParams(int reach, const Settings &s = {})
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[kRadiusRow][0] = reach <= 1 ? 0.0f : (float(reach) + 0.5f) / 50.0f;
        params->p[kLineRow][0] = s.line;
        params->p[kSolarizeRow][0] = s.solarize;
        params->p[kStepsRow][0] = s.steps;
        for (int c = 0; c < 3; ++c)
            params->p[kColourRow][2 + c] = s.outline[c];
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(reach, params.get());
        return params;
    }

    static void expectPixel(const Image &result, size_t index, const Pixel &expected, const char *what)
    {
        const Pixel actual = pixelAt(result, index);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[c], expected[c], 3) << what << ", pixel " << index << ", channel " << c;
    }
};

// Pixels worked from the definition. Reach 1 samples the rows one above and one below
// (every second row from the window's first), so a pixel sees only its own row where the
// window starts at the picture's top, and only the row above at its bottom.
TEST_F(Comic, WorkedPixels)
{
    const Pixel grey{40000, 40000, 40000}, light{52428, 52428, 52428}, colour{30000, 20000, 10000};
    struct Case {
        const char *what;
        Settings settings;
        std::vector<Pixel> column; // a picture one pixel wide
        size_t pixel;
        std::vector<Pixel> samples;
    };
    const Case cases[] = {
        // An even neighbourhood keeps log2(1 + average), scaled to the solarized level
        // (s = 1: the level itself) and posterized by the pixel's level.
        {"flat grey, fine steps", {0.0f, 0.0f, 1.0f}, {grey, grey, grey}, 1, {grey, grey}},
        {"flat grey, four steps", {0.0f, 0.0f, 0.0f}, {grey, grey, grey}, 1, {grey, grey}},
        // Solarisation 200 %: s = 3, 0.8 x 3 = 2.4 folds back to 0.4.
        {"solarized", {0.0f, 1.0f, 0.0f}, {light, light, light}, 1, {light, light}},
        {"colour keeps its ratios", {0.0f, 0.0f, 1.0f}, {colour, colour, colour}, 1, {colour, colour}},
        {"black stays black", {}, {Pixel{0, 0, 0}, Pixel{0, 0, 0}}, 0, {Pixel{0, 0, 0}}},
        // The top pixel samples only its own row.
        {"top row", {}, {grey, Pixel{65535, 65535, 65535}, Pixel{0, 0, 0}}, 0, {grey}},
        // White between grey and black: the luminances differ strongly, the outline colour
        // takes over almost whole.
        {"outline", {}, {grey, Pixel{65535, 65535, 65535}, Pixel{0, 0, 0}}, 1, {grey, Pixel{0, 0, 0}}},
        // Black under white: the outline colour itself, neither solarized nor posterized.
        {"bottom row",
         {0.5f, 0.5f, 0.5f},
         {grey, Pixel{65535, 65535, 65535}, Pixel{0, 0, 0}},
         2,
         {Pixel{65535, 65535, 65535}}},
    };
    for (const Case &c : cases) {
        auto params = comicParams(1, c.settings);
        const Image source = imageOf(c.column);
        const int height = int(c.column.size());
        const Image result = runInPlace(MP_calcPixelComicPaint, *params, source, 1, height);
        expectPixel(result, c.pixel, reference(c.column[c.pixel], c.samples, c.settings), c.what);
    }
    // The bottom case by hand: (0.2, 0.4, 0.6) x 65535.
    auto params = comicParams(1, {0.5f, 0.5f, 0.5f});
    const Image result =
        runInPlace(MP_calcPixelComicPaint, *params, imageOf({grey, Pixel{65535, 65535, 65535}, Pixel{0, 0, 0}}), 1, 3);
    expectPixel(result, 2, Pixel{13107, 26214, 39321}, "bottom row by hand");
}

// In panorama mode a pixel of the first column samples the last one; without it the
// window stops at the sides (reach 1: columns -1 and 1 of the own row).
TEST_F(Comic, PanoramaWrapsTheColumns)
{
    const Pixel grey{40000, 40000, 40000}, light{52428, 52428, 52428}, black{0, 0, 0};
    const Image source = imageOf({grey, grey, light, grey, black});
    auto params = comicParams(1);
    const Image plain = runInPlace(MP_calcPixelComicPaint, *params, source, 5, 1);
    expectPixel(plain, 0, reference(grey, {grey}, {}), "plain");
    // The last column's window starts at column 3 and stops at the side: column 3 only.
    expectPixel(plain, 4, reference(black, {grey}, {}), "last column");
    MP_UI_SetPanoramaMode(1);
    expectPixel(runInPlace(MP_calcPixelComicPaint, *params, source, 5, 1), 0, reference(grey, {black, grey}, {}),
                "panorama");
}

// The mixing path computes the pixel's level from its float luminance: it agrees with the
// direct rows but where that level lies a step away (fine steps keep the posterization
// from jumping there); in place as with two buffers; outside the geometry sets the source
// stays, and inside them the result lies at the set's opacity between source and effect
// (both runs on the mixing path: layer mode 48 leaves the effect colour as it is).
TEST_F(Comic, InPlaceMixAndGeometry)
{
    auto params = comicParams(3, {0.2f, 0.15f, 0.48f});
    expectInPlaceMatchesSeparate("MP_calcPixelComicPaint", *params);
    auto fine = comicParams(3, {0.2f, 0.15f, 1.0f});
    expectDirectMatchesMixed("MP_calcPixelComicPaint", *fine, kLayerRow, 6);
    setLayer(*params, kLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelComicPaint, *params, kGeometryRow, converted);
}

// The pixels worked side by side (with gathers where the processor has them) give the
// bits of the plain loop, on both paths, where the windows lie inside and at the sides.
TEST_F(Comic, BothInstructionSetsGiveTheSamePicture)
{
    constexpr int width = 61, height = 23;
    const Image source = gentleImage(width, height);
    const mp_simd::Level saved = mp_simd::level();
    for (float opacity : {100.0f, 70.0f}) {
        auto params = comicParams(5, {0.2f, 0.15f, 0.48f});
        setLayer(*params, kLayerRow, 0.0f, opacity);
        mp_simd::setLevel(mp_simd::Level::Baseline);
        const Image baseline = runInPlace(MP_calcPixelComicPaint, *params, source, width, height);
        mp_simd::setLevel(mp_simd::Level::Avx2);
        const Image best = runInPlace(MP_calcPixelComicPaint, *params, source, width, height);
        mp_simd::setLevel(saved);
        EXPECT_EQ(baseline, best) << opacity;
        EXPECT_NE(baseline, source) << opacity;
    }
}

// Tiny pictures with the radius at both ends, with and without panorama (a window wider
// than the picture wraps more than once), and preset values far outside their ranges: the
// walk stays inside the picture, the kernel rows and the tables (the sanitizer build
// checks), and every result is written.
TEST_F(Comic, ExtremeSizesRadiiAndValues)
{
    struct Size {
        int width, height;
    };
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{3, 60}}) {
            for (float slider : {0.0f, 1.0f}) {
                auto params = comicParams(slider > 0.0f ? 50 : 1);
                params->p[kRadiusRow][0] = slider;
                const Image source = patternImage(size.width, size.height);
                Image result(source.size(), 7);
                Image input = source;
                ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelComicPaint", size.width, size.height, input.data(),
                                             result.data(), 6, 6, params.get(), -1, 0, 0),
                          MP_SUCCESS);
                EXPECT_NE(result, Image(source.size(), 7)) << size.width << "x" << size.height;
            }
        }
    }
    MP_UI_SetPanoramaMode(0);
    // Out of range or no number: held to the sliders' ends.
    const Image source = patternImage(8, 6);
    auto inRange = comicParams(2, {1.0f, 0.0f, 0.0f});
    auto outOfRange = comicParams(2, {7.0f, -3.0f, std::nanf("")});
    EXPECT_EQ(runInPlace(MP_calcPixelComicPaint, *outOfRange, source, 8, 6),
              runInPlace(MP_calcPixelComicPaint, *inRange, source, 8, 6));
}

// Refused calls write nothing; an aborted run says so and leaves the destination as it
// was.
TEST_F(Comic, RefusedAndAbortedRuns)
{
    auto params = comicParams(2);
    const Image source = patternImage(6, 4);
    Image input = source, output(source.size(), 7);
    EXPECT_EQ(MP_calcPixelComicPaint(6, 4, input.data(), output.data(), 8, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelComicPaint(6, 4, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(output, Image(source.size(), 7));
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelComicPaint(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(output, Image(source.size(), 7));
    EXPECT_EQ(input, source);
}

} // namespace comic_test
