#pragma once
// Small helpers shared by the tone operator tests: one-pixel-per-case images, a record
// with the usual luminance weights, and the engine started once per test suite.

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/params.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tone_test
{

using Pixel = std::array<uint16_t, 3>;
using Image = std::vector<uint16_t>;

constexpr float kUnit = 1.0f / 65535.0f;

using qm_test::patternImage;

inline std::unique_ptr<MP_Params> makeParams()
{
    return qm_test::zeroedParams();
}

// A layer-effect row without a mode at full opacity.
inline void setLayer(MP_Params &params, int row, float mode = 0.0f, float opacityPercent = 100.0f)
{
    params.p[row][0] = mode;
    params.p[row][1] = opacityPercent;
}

// A six-point curve at height y everywhere.
inline void setFlatCurve(MP_Params &params, int row, float y)
{
    for (int i = 0; i < 6; ++i) {
        params.p[row][2 * i] = 0.2f * float(i);
        params.p[row][2 * i + 1] = y;
    }
}

// A source value as the final mix stores it back: v x k x 65535 in single precision,
// truncated.
inline uint16_t converted(uint16_t v)
{
    return uint16_t(int(float(v) * kUnit * 65535.0f));
}

inline Image imageOf(const std::vector<Pixel> &pixels)
{
    Image image;
    for (const Pixel &p : pixels)
        image.insert(image.end(), p.begin(), p.end());
    return image;
}

// A picture of grey pixels, one per value.
inline Image greyRow(const std::vector<uint16_t> &values)
{
    Image image;
    for (uint16_t v : values)
        image.insert(image.end(), {v, v, v});
    return image;
}

inline Pixel pixelAt(const Image &image, size_t index)
{
    return {image[3 * index], image[3 * index + 1], image[3 * index + 2]};
}

// The signature every per-pixel operator entry shares.
using OperatorEntry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

// Runs `entry` in place on `image` with a copy of `settings` (operators write into their
// record) and expects it to succeed.
inline Image runInPlace(OperatorEntry entry, const MP_Params &settings, Image image, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(entry(width, height, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

// Asserts that every channel lies within `tolerance` of the expectation.
inline void expectNear(const Pixel &actual, const std::array<double, 3> &expected, double tolerance, const char *what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(double(actual[c]), expected[c], tolerance) << what << ", channel " << c;
}

// A picture of gentle gradients with a little texture: neighbouring pixels stay close,
// as neighbourhood operators expect, and no two channels are alike.
inline Image gentleImage(int width, int height)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int ramp = 8000 + 900 * x + 700 * y + 5000 * c;
                const int texture = int((size_t(x) * 7919u + size_t(y) * 104729u + size_t(c) * 31u) % 1500u);
                image[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    uint16_t(std::min(ramp + texture, 65535));
            }
    return image;
}

// Runs the operator `name` through the dispatcher once between two buffers and once in
// place on `source` (width x height): both results must agree and the separate source
// must stay untouched.
inline void expectInPlaceMatchesSeparate(const char *name, const MP_Params &settings, const Image &source, int width,
                                         int height)
{
    Image input = source, separate(source.size(), 0), inPlace = source;
    auto first = std::make_unique<MP_Params>(settings);
    auto second = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, input.data(), separate.data(), 6, 6, first.get(), -1, 0, 0), 0)
        << name;
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, inPlace.data(), inPlace.data(), 6, 6, second.get(), -1, 0, 0), 0)
        << name;
    EXPECT_EQ(input, source) << name << " wrote its source";
    EXPECT_EQ(separate, inPlace) << name;
    EXPECT_NE(separate, source) << name << " changed nothing";
}

// The same on a 37 x 29 pattern (several bands).
inline void expectInPlaceMatchesSeparate(const char *name, const MP_Params &settings)
{
    constexpr int width = 37, height = 29;
    expectInPlaceMatchesSeparate(name, settings, patternImage(width, height), width, height);
}

// Runs the operator `name` through the dispatcher on `source` (width x height) once on the
// direct path and once through the frame's mix with layer mode 48, which has no meaning
// and so leaves the processed colour as it is: the two results agree within `tolerance`
// levels.
inline void expectDirectMatchesMixed(const char *name, const MP_Params &settings, int layerRow, int tolerance,
                                     const Image &source, int width, int height)
{
    Image direct = source, mixed = source;
    auto first = std::make_unique<MP_Params>(settings);
    setLayer(*first, layerRow);
    auto second = std::make_unique<MP_Params>(settings);
    setLayer(*second, layerRow, 48.0f);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, direct.data(), direct.data(), 6, 6, first.get(), -1, 0, 0), 0);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, mixed.data(), mixed.data(), 6, 6, second.get(), -1, 0, 0), 0);
    int worst = 0;
    for (size_t i = 0; i < direct.size(); ++i)
        worst = std::max(worst, std::abs(int(direct[i]) - int(mixed[i])));
    EXPECT_LE(worst, tolerance) << name;
    EXPECT_NE(direct, source) << name << " changed nothing";
}

// The same on a 37 x 29 pattern.
inline void expectDirectMatchesMixed(const char *name, const MP_Params &settings, int layerRow, int tolerance)
{
    constexpr int width = 37, height = 29;
    expectDirectMatchesMixed(name, settings, layerRow, tolerance, patternImage(width, height), width, height);
}

class ToneOperatorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
};

} // namespace tone_test
