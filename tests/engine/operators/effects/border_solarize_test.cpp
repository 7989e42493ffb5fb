#include "operators/effects/border_solarize.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace border_solarize_test
{

using namespace tone_test;

constexpr int kRoundingRow = 0, kWidthRow = 1, kColourRow = 2, kBorderLayerRow = 3, kBorderGeometryRow = 4;
constexpr int kStrengthRow = 0, kSolarizeLayerRow = 1, kSolarizeGeometryRow = 2;

struct Frame {
    float rounding, width;
    std::array<double, 3> colour;
};

// The share of the source at pixel (x, y) of a width x height picture by the frame's
// definition, in double precision: -1 in the frame itself.
double borderWeight(int x, int y, int width, int height, const Frame &frame)
{
    const double q = frame.rounding * 0.25 + 0.1;
    const double f = frame.width * 0.32 + 0.001;
    const double m = std::min(width, height);
    const double dy = 0.5 - std::abs(double(height - 1 - y) / height - 0.5) - width * f / m;
    const double dx = 0.5 - std::abs(double(width - 1 - x) / width - 0.5) - height * f / m;
    if (dy < 0.0 || dx < 0.0)
        return -1.0;
    if (frame.rounding == 0.0f)
        return 1.0;
    const double s = std::clamp(std::pow(dy, q) + std::pow(dx, q), 0.0, 1.0);
    return std::pow(s, 8.0);
}

// The effect colour (0..1) of a source colour s at that weight.
std::array<double, 3> borderEffect(double w, const Pixel &s, const Frame &frame)
{
    std::array<double, 3> e{};
    for (int c = 0; c < 3; ++c)
        e[c] = w < 0.0 ? frame.colour[c] : w * s[c] / 65535.0 + (1.0 - w) * frame.colour[c];
    return e;
}

class BorderSolarize : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }

    static std::unique_ptr<MP_Params> borderParams(const Frame &frame, float mode = 0.0f, float opacity = 100.0f)
    {
        auto params = makeParams();
        params->p[kRoundingRow][0] = frame.rounding;
        params->p[kWidthRow][0] = frame.width;
        for (int c = 0; c < 3; ++c)
            params->p[kColourRow][2 + c] = float(frame.colour[c]);
        setLayer(*params, kBorderLayerRow, mode, opacity);
        return params;
    }

    static std::unique_ptr<MP_Params> solarizeParams(float strength, float lumr = 0.25f, float lumg = 0.5f,
                                                     float lumb = 0.25f)
    {
        auto params = makeParams();
        params->lumr = lumr;
        params->lumg = lumg;
        params->lumb = lumb;
        params->p[kStrengthRow][0] = strength;
        setLayer(*params, kSolarizeLayerRow);
        return params;
    }

    // The frame's widths in pixels along the middle row and column: top, bottom, left,
    // right (a frame pixel is one that the run changed from white to black).
    static std::array<int, 4> frameWidths(const Image &result, int width, int height)
    {
        const auto black = [&](int x, int y) { return result[(size_t(y) * width + size_t(x)) * 3] == 0; };
        std::array<int, 4> widths{};
        while (widths[0] < height && black(width / 2, widths[0]))
            ++widths[0];
        while (widths[1] < height && black(width / 2, height - 1 - widths[1]))
            ++widths[1];
        while (widths[2] < width && black(widths[2], height / 2))
            ++widths[2];
        while (widths[3] < width && black(width - 1 - widths[3], height / 2))
            ++widths[3];
        return widths;
    }
};

// Pixels worked from the definition on a 40 x 20 picture with a margin of 40 x 0.081 =
// 3.24 pixels: on the direct path (on the sample scale), with opacity alone, and through
// the full mix (layer mode 48 leaves the effect as it is).
TEST_F(BorderSolarize, BorderWorkedPixelsOnEveryPath)
{
    constexpr int width = 40, height = 20;
    const Image source = gentleImage(width, height);
    const Frame hard{0.0f, 0.25f, {0.2, 0.4, 0.6}};
    const Frame round{1.0f, 0.25f, {0.2, 0.4, 0.6}};
    struct Case {
        const char *what;
        Frame frame;
        int x, y;
    };
    const Case cases[] = {
        {"corner", hard, 0, 0},
        {"last left column", hard, 2, 10},
        {"first inside column", hard, 3, 10},
        {"last inside row", hard, 20, 15},
        {"bottom frame row", hard, 20, 16},
        {"right frame column", hard, 36, 10},
        {"rounded centre", round, 20, 10},
        {"rounded inner corner", round, 3, 3},
        {"rounded inner edge", round, 3, 10},
        {"rounded bottom right", round, 35, 15},
    };
    for (const float opacity : {100.0f, 60.0f}) {
        for (const float mode : {0.0f, 48.0f}) {
            for (const Case &c : cases) {
                const Image result =
                    runInPlace(MP_calcPixelBorder, *borderParams(c.frame, mode, opacity), source, width, height);
                const size_t index = size_t(c.y) * width + size_t(c.x);
                const Pixel s = pixelAt(source, index);
                const double w = borderWeight(c.x, c.y, width, height, c.frame);
                const std::array<double, 3> e = borderEffect(w, s, c.frame);
                const double a = opacity / 100.0;
                std::array<double, 3> expected{};
                for (int ch = 0; ch < 3; ++ch)
                    expected[ch] = ((1.0 - a) * s[ch] / 65535.0 + a * e[ch]) * 65535.0;
                expectNear(pixelAt(result, index), expected, 1.5, c.what);
                // The direct path keeps an untouched pixel's samples exactly.
                if (w == 1.0 && opacity == 100.0f && mode == 0.0f) {
                    EXPECT_EQ(pixelAt(result, index), s) << c.what;
                }
            }
        }
    }
}

// The frame is as wide on the sides as at the top and bottom, in landscape and portrait
// pictures alike: f x max(width, height) pixels, where the bottom and right edges count
// one pixel more when that width is not whole (their distance is measured from the far
// side of the pixel). "Breite" at 0 still leaves 0.001 x max(width, height).
TEST_F(BorderSolarize, BorderIsEquallyWideOnEverySide)
{
    struct Case {
        int width, height;
        float slider;
    };
    const Case cases[] = {{40, 20, 0.25f}, {20, 40, 0.25f},  {33, 77, 0.1f},
                          {120, 50, 0.5f}, {1200, 30, 0.0f}, {30, 1200, 0.0f}};
    for (const Case &c : cases) {
        const Image white(size_t(c.width) * c.height * 3, 65535);
        const Image result =
            runInPlace(MP_calcPixelBorder, *borderParams({0.0f, c.slider, {0, 0, 0}}), white, c.width, c.height);
        const std::array<int, 4> w = frameWidths(result, c.width, c.height);
        const double margin = (c.slider * 0.32 + 0.001) * std::max(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " margin " << margin);
        EXPECT_EQ(w[0], w[2]);
        EXPECT_EQ(w[1], w[3]);
        EXPECT_GE(w[1] - w[0], 0);
        EXPECT_LE(w[1] - w[0], 1);
        EXPECT_NEAR(w[1], margin, 1.0);
        EXPECT_GE(w[0], 1);
    }
}

// Layer mode, opacity and geometry once: in place as with two buffers, the full mix
// agrees with the direct rows, and the geometry sets gate the effect.
TEST_F(BorderSolarize, MixAndGeometryGates)
{
    const Frame frame{0.6f, 0.1f, {0.9, 0.1, 0.3}};
    expectInPlaceMatchesSeparate("MP_calcPixelBorder", *borderParams(frame));
    expectDirectMatchesMixed("MP_calcPixelBorder", *borderParams(frame), kBorderLayerRow, 1);
    detail_test::expectGeometryGates(MP_calcPixelBorder, *borderParams(frame), kBorderGeometryRow, converted);

    expectInPlaceMatchesSeparate("MP_calcPixelColorSolarize", *solarizeParams(0.5f));
    expectDirectMatchesMixed("MP_calcPixelColorSolarize", *solarizeParams(0.5f), kSolarizeLayerRow, 1);
    detail_test::expectGeometryGates(MP_calcPixelColorSolarize, *solarizeParams(0.5f), kSolarizeGeometryRow, converted);
}

// The chunk loops, vectorised where the processor allows, give the bits of the plain
// ones: both instruction sets on every path of both operators.
TEST_F(BorderSolarize, BothInstructionSetsGiveTheSamePicture)
{
    constexpr int width = 61, height = 23;
    const Image source = gentleImage(width, height);
    const mp_simd::Level saved = mp_simd::level();
    for (const float opacity : {100.0f, 70.0f}) {
        for (const float mode : {0.0f, 1.0f}) {
            auto border = borderParams({0.6f, 0.1f, {0.9, 0.1, 0.3}}, mode, opacity);
            auto solarize = solarizeParams(0.7f);
            setLayer(*solarize, kSolarizeLayerRow, mode, opacity);
            Image runs[2][2];
            for (const mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::Level::Avx2}) {
                const int at = level == mp_simd::Level::Avx2 ? 1 : 0;
                mp_simd::setLevel(level);
                runs[at][0] = runInPlace(MP_calcPixelBorder, *border, source, width, height);
                runs[at][1] = runInPlace(MP_calcPixelColorSolarize, *solarize, source, width, height);
            }
            mp_simd::setLevel(saved);
            EXPECT_EQ(runs[0][0], runs[1][0]) << "border, opacity " << opacity << ", mode " << mode;
            EXPECT_EQ(runs[0][1], runs[1][1]) << "solarize, opacity " << opacity << ", mode " << mode;
        }
    }
}

// Solarised pixels worked from the definition: t = lum x k folded back by 2 at most
// twice, the colour scaled so its largest channel is the triangle wave of t.
TEST_F(BorderSolarize, SolarizeWorkedPixels)
{
    struct Case {
        const char *what;
        float strength;
        Pixel pixel;
    };
    const Case cases[] = {
        {"black stays black", 0.5f, Pixel{0, 0, 0}},
        {"strength 0: the luminance x 0.999", 0.0f, Pixel{40000, 40000, 40000}},
        {"strength 0, colour", 0.0f, Pixel{50000, 20000, 10000}},
        {"falling edge of the wave", 0.4f, Pixel{60000, 30000, 0}},
        {"one fold", 0.5f, Pixel{50000, 40000, 30000}},
        {"two folds", 1.0f, Pixel{65535, 65535, 65535}},
        {"two folds, colour", 1.0f, Pixel{30000, 60000, 45000}},
    };
    for (const Case &c : cases) {
        const double k = c.strength * 5.0 + 0.999;
        const double r = c.pixel[0] / 65535.0, g = c.pixel[1] / 65535.0, b = c.pixel[2] / 65535.0;
        const double lum = 0.25 * r + 0.5 * g + 0.25 * b;
        double t = lum * k;
        for (int fold = 0; fold < 2 && t >= 2.0; ++fold)
            t -= 2.0;
        std::array<double, 3> expected{double(c.pixel[0]), double(c.pixel[1]), double(c.pixel[2])};
        if (t > 0.0 && lum > 0.0) {
            const double wave = t > 1.0 ? 2.0 - t : t;
            const double largest = std::max({r, g, b});
            expected = {r / largest * wave * 65535.0, g / largest * wave * 65535.0, b / largest * wave * 65535.0};
        }
        for (const float mode : {0.0f, 48.0f}) {
            auto params = solarizeParams(c.strength);
            setLayer(*params, kSolarizeLayerRow, mode);
            expectNear(pixelAt(runInPlace(MP_calcPixelColorSolarize, *params, imageOf({c.pixel}), 1, 1), 0), expected,
                       1.5, c.what);
        }
    }
}

// Where lum x k comes to exactly 2 or 4 the fold leaves 0 and the pixel keeps its colour,
// while the level below it lies at the foot of the wave, nearly black. Red alone with
// the luminance weight 1 makes lum the red value itself.
TEST_F(BorderSolarize, SolarizeFoldsToItsSourceAtTwoAndFour)
{
    int found[2] = {0, 0};
    for (const float strength : {0.2002f, 0.2f, 0.3f, 0.5f, 0.6002f, 0.7f, 0.8f, 0.9f, 1.0f}) {
        const float k = strength * 5.0f + 0.999f;
        for (int level = 1; level <= 65535; ++level) {
            const float t = float(level) * MP_INV_65535 * k;
            if (t != 2.0f && t != 4.0f)
                continue;
            ++found[t == 4.0f ? 1 : 0];
            auto params = solarizeParams(strength, 1.0f, 0.0f, 0.0f);
            const Pixel exact{uint16_t(level), 0, 0}, below{uint16_t(level - 1), 0, 0};
            const Image result = runInPlace(MP_calcPixelColorSolarize, *params, imageOf({exact, below}), 2, 1);
            EXPECT_EQ(pixelAt(result, 0), (Pixel{converted(uint16_t(level)), 0, 0})) << "t " << t << " k " << k;
            EXPECT_LT(pixelAt(result, 1)[0], 10) << "t " << t << " k " << k;
        }
    }
    EXPECT_GT(found[0], 0);
    EXPECT_GT(found[1], 0);
}

// Slider and colour values a preset holds outside their ranges are held to them; the
// results stay in range on 1-pixel pictures too.
TEST_F(BorderSolarize, PresetValuesOutsideTheirRanges)
{
    const Image source = patternImage(9, 7);
    EXPECT_EQ(runInPlace(MP_calcPixelBorder, *borderParams({5.0f, -2.0f, {3.0, -1.0, 0.5}}), source, 9, 7),
              runInPlace(MP_calcPixelBorder, *borderParams({1.0f, 0.0f, {1.0, 0.0, 0.5}}), source, 9, 7));
    EXPECT_EQ(runInPlace(MP_calcPixelColorSolarize, *solarizeParams(9.0f), source, 9, 7),
              runInPlace(MP_calcPixelColorSolarize, *solarizeParams(1.0f), source, 9, 7));
    EXPECT_EQ(runInPlace(MP_calcPixelColorSolarize, *solarizeParams(std::nanf("")), source, 9, 7),
              runInPlace(MP_calcPixelColorSolarize, *solarizeParams(0.0f), source, 9, 7));
    // A single pixel lies in the frame.
    EXPECT_EQ(runInPlace(MP_calcPixelBorder, *borderParams({0.4f, 0.05f, {1, 1, 1}}), imageOf({Pixel{5, 6, 7}}), 1, 1),
              imageOf({Pixel{65535, 65535, 65535}}));
}

// Refused calls write nothing; an aborted run says so and writes nothing.
TEST_F(BorderSolarize, RefusedAndAbortedRuns)
{
    const Image source = patternImage(6, 4);
    for (const auto entry : {MP_calcPixelBorder, MP_calcPixelColorSolarize}) {
        auto params = borderParams({0.4f, 0.05f, {1, 1, 1}});
        Image input = source, output(source.size(), 7);
        EXPECT_EQ(entry(6, 4, input.data(), output.data(), 8, 6, params.get()), MP_BADSIZE);
        EXPECT_EQ(entry(6, 4, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
        EXPECT_EQ(output, Image(source.size(), 7));
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(output, Image(source.size(), 7));
        EXPECT_EQ(input, source);
    }
}

} // namespace border_solarize_test
