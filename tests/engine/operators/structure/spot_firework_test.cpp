#include "operators/structure/spot_firework.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace spot_firework_test
{

using namespace tone_test;

constexpr int kSpotTestSlot = MP_STRUCTURE_SPOT_FIRST_SLOT;

class SpotLight : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_FreeTexture(kSpotTestSlot);
    }
};

// A spot picture of one colour, `side` texels square.
void fillSpot(int side, const std::array<uint8_t, 3> &colour)
{
    MP_UI_AllocTexture(kSpotTestSlot, side, side, 3, 0);
    uint8_t *texels = MP_UI_GetTextureData(kSpotTestSlot);
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < side * side; ++i)
        std::memcpy(texels + 3 * i, colour.data(), 3);
}

std::unique_ptr<MP_Params> spotParams(float size, float angle, float strength, float sharpness, float px, float py,
                                      const std::array<float, 3> &colour = {1.0f, 1.0f, 1.0f})
{
    auto params = makeParams();
    params->p[1][0] = size;
    params->p[2][0] = angle;
    params->p[3][0] = strength;
    params->p[4][0] = sharpness;
    params->p[5][0] = px;
    params->p[5][1] = py;
    params->p[6][2] = colour[0];
    params->p[6][3] = colour[1];
    params->p[6][4] = colour[2];
    setLayer(*params, 7);
    return params;
}

// A picture that fills the canvas up to its centre and well beyond (1099 texels: the canvas
// from 0 to 1098) lights every pixel of an image whose stamp is three times its side alike,
// whatever the turn: worked pixels of the light added by strength, colour and gamma, on
// the integer fast path and on the mixing path (layer mode 48 keeps the effect colour).
TEST_F(SpotLight, WorkedPixelsUnderAnEvenLight)
{
    constexpr int width = 6, height = 4;
    fillSpot(MP_STRUCTURE_SPOT_CANVAS_END, {200, 100, 40});
    struct Case {
        float strength, sharpness;
        std::array<float, 3> colour;
        uint16_t source;
    } cases[] = {
        {0.5f, 0.0f, {1.0f, 1.0f, 1.0f}, 10000}, // gamma 1: the bytes x 256
        {1.0f, 1.0f, {1.0f, 1.0f, 1.0f}, 30000}, // gamma 4
        {0.8f, 0.5f, {1.0f, 0.0f, 0.0f}, 20000}, // only red receives light
        {1.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 60000}, // capped at 65535
        {0.0f, 0.3f, {0.4f, 0.7f, 1.0f}, 12345}, // no strength: unchanged
    };
    const uint8_t bytes[3] = {200, 100, 40};
    for (const Case &c : cases)
        for (const float mode : {0.0f, 48.0f}) {
            SCOPED_TRACE(testing::Message() << "strength " << c.strength << ", sharpness " << c.sharpness << ", mode "
                                            << mode);
            auto params = spotParams(1.0f, 0.3f, c.strength, c.sharpness, 0.5f, 0.5f, c.colour);
            setLayer(*params, 7, mode);
            const Image out = runInPlace(MP_calcPixelStructureSpot, *params,
                                         imageOf(std::vector<Pixel>(width * height, Pixel{c.source, c.source, c.source})),
                                         width, height);
            const float gamma = 3.0f * std::pow(c.sharpness, 0.75f) + 1.0f;
            const float s = std::pow(c.strength, 0.8f);
            for (int ch = 0; ch < 3; ++ch) {
                const int light = int(std::pow(float(bytes[ch] * 256) / 65535.0f, gamma) * 65535.0f);
                double expected;
                if (mode == 0.0f) {
                    const int q = int(s * 32767.0f), m = int(c.colour[size_t(ch)] * 32767.0f);
                    expected = std::min(65535, ((q * ((m * light) >> 15)) >> 15) + c.source);
                } else {
                    expected = std::min(1.0, c.source / 65535.0 + light / 65535.0 * c.colour[size_t(ch)] * s) * 65535.0;
                }
                for (int i = 0; i < width * height; ++i)
                    ASSERT_NEAR(double(out[size_t(i) * 3 + size_t(ch)]), expected, mode == 0.0f ? 0.0 : 2.0)
                        << "pixel " << i << ", channel " << ch;
            }
        }
}

// The brightness-weighted centre of the light a shipped-size picture adds to a black image.
void lightCentre(const Image &out, int width, double &cx, double &cy)
{
    double sum = 0, sx = 0, sy = 0;
    for (size_t i = 0; i < out.size() / 3; ++i) {
        const double v = out[3 * i];
        sum += v;
        sx += v * double(i % size_t(width));
        sy += v * double(i / size_t(width));
    }
    ASSERT_GT(sum, 0.0);
    cx = sx / sum + 0.5;
    cy = sy / sum + 0.5;
}

// The picture sits off the canvas centre: with "Winkel" in the middle the spot hangs
// straight below "Position" by about 0.255 times the stamp's side; other angles swing it
// about "Position" at that distance.
TEST_F(SpotLight, AngleSwingsTheSpotAboutThePosition)
{
    constexpr int width = 240, height = 240;
    fillSpot(MP_STRUCTURE_SPOT_SIZE, {255, 255, 255});
    // Half side d = 240 x (2.99 x 0.2 + 0.01) / 1174 x 587 = 72.96: a stamp of 145 pixels.
    const double side = 2.0 * 240.0 * (2.99 * 0.2 + 0.01) / 2.0;
    const Image black(size_t(width) * height * 3, 0);
    double cx = 0, cy = 0;
    lightCentre(runInPlace(MP_calcPixelStructureSpot, *spotParams(0.2f, 0.5f, 1.0f, 0.0f, 0.5f, 0.4f), black, width,
                           height),
                width, cx, cy);
    EXPECT_NEAR(cx, 120.0, 2.0);
    EXPECT_NEAR(cy, 96.0 + 0.255 * side, 3.0);
    for (const float angle : {0.0f, 0.25f, 0.75f, 0.9f}) {
        SCOPED_TRACE(angle);
        double ax = 0, ay = 0;
        lightCentre(runInPlace(MP_calcPixelStructureSpot, *spotParams(0.2f, angle, 1.0f, 0.0f, 0.5f, 0.4f), black,
                               width, height),
                    width, ax, ay);
        EXPECT_NEAR(std::hypot(ax - 120.0, ay - 96.0), 0.255 * side, 3.0);
        EXPECT_GT(std::hypot(ax - cx, ay - cy), 10.0);
    }
}

TEST_F(SpotLight, LayerModeGeometryAndInPlace)
{
    fillSpot(MP_STRUCTURE_SPOT_SIZE, {180, 150, 90});
    const auto settings = spotParams(0.3f, 0.5f, 0.7f, 0.4f, 0.5f, 0.2f, {0.9f, 0.6f, 0.3f});
    // Layer mode 48 keeps the effect colour: the open run mixes in single precision as the
    // shaped one does.
    auto general = std::make_unique<MP_Params>(*settings);
    setLayer(*general, 7, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelStructureSpot, *general, 8, [](uint16_t v) { return converted(v); });
    expectInPlaceMatchesSeparate("MP_calcPixelStructureSpot", *settings, gentleImage(40, 30), 40, 30);
    // The fast worker's 15-bit factors against the general worker's single precision.
    expectDirectMatchesMixed("MP_calcPixelStructureSpot", *settings, 7, 4, gentleImage(40, 30), 40, 30);
}

// Tiny pictures, the smallest and the largest stamp, positions at and beyond the corners,
// presets out of range, and a picture larger than the canvas holds: all run inside.
TEST_F(SpotLight, ExtremeSettingsStayInside)
{
    struct Shape {
        int width, height;
    } shapes[] = {{1, 1}, {1, 29}, {31, 1}, {5, 3}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Setting {
        float size, angle, px, py;
    } settings[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {5.0f, nan, -2.0f, 3.0f}};
    // Each run turns the whole canvas: every shape and setting with the shipped picture,
    // the small and the oversized picture on two of them; the workers alternate.
    int run = 0;
    const auto expectInside = [&](const Shape &shape, const Setting &s) {
        SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height << ", size " << s.size);
        auto params = spotParams(s.size, s.angle, 1.0f, 1.0f, s.px, s.py);
        setLayer(*params, 7, (run++ % 2) != 0 ? 48.0f : 0.0f);
        const Image source = patternImage(shape.width, shape.height);
        Image input = source, destination(source.size(), 7);
        EXPECT_EQ(MP_calcPixelStructureSpot(shape.width, shape.height, input.data(), destination.data(), 6, 6,
                                            params.get()),
                  MP_SUCCESS);
        EXPECT_EQ(input, source);
    };
    fillSpot(MP_STRUCTURE_SPOT_SIZE, {255, 128, 9});
    for (const Shape &shape : shapes)
        for (const Setting &s : settings)
            expectInside(shape, s);
    // A picture larger than the canvas loses its first columns and rows.
    for (const int side : {7, MP_STRUCTURE_SPOT_CANVAS + 60}) {
        SCOPED_TRACE(side);
        fillSpot(side, {255, 128, 9});
        expectInside(shapes[3], settings[1]);
        expectInside(shapes[0], settings[2]);
    }
}

TEST_F(SpotLight, RefusalsLeaveTheDestination)
{
    constexpr int width = 9, height = 7;
    const Image source = patternImage(width, height);
    const auto run = [&](uint16_t *src, uint16_t *dst, int bytes) {
        auto params = spotParams(0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f);
        return MP_CalcPixelByName("MP_calcPixelStructureSpot", width, height, src, dst, 6, bytes, params.get(), -1, 0,
                                  0);
    };
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "empty slot";
    MP_UI_AllocTexture(kSpotTestSlot, 4, 4, 6, 0);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "an RGB16 picture";
    fillSpot(MP_STRUCTURE_SPOT_SIZE, {255, 255, 255});
    EXPECT_EQ(run(input.data(), destination.data(), 8), MP_BADSIZE);
    EXPECT_EQ(run(input.data(), nullptr, 6), MP_ZEROPOINTER);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelStructureSpot", width, height, input.data(), destination.data(), 6, 6,
                                 nullptr, -1, 0, 0),
              MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);
}

// ---- The firework

constexpr int kFireworkTestSlot = MP_STRUCTURE_FIREWORK_FIRST_SLOT;

class Firework : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_FreeTexture(kFireworkTestSlot);
    }
};

// A firework picture of one colour, or a pattern when `patterned`.
void fillBurst(int side, const std::array<uint8_t, 3> &colour, bool patterned = false)
{
    MP_UI_AllocTexture(kFireworkTestSlot, side, side, 3, 0);
    uint8_t *texels = MP_UI_GetTextureData(kFireworkTestSlot);
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < side * side; ++i)
        for (int c = 0; c < 3; ++c)
            texels[3 * i + c] = patterned ? uint8_t((i * 37 + c * 91 + (i / side) * 53) % 256) : colour[size_t(c)];
}

std::unique_ptr<MP_Params> fireworkParams(float size, float intensity, float hue, float saturation, float random,
                                          float px = 0.5f, float py = 0.5f, float angle = 0.5f)
{
    auto params = makeParams();
    params->p[1][0] = size;
    params->p[2][0] = angle;
    params->p[3][0] = intensity;
    params->p[4][0] = hue;
    params->p[5][0] = saturation;
    params->p[6][0] = random;
    params->p[7][0] = px;
    params->p[7][1] = py;
    setLayer(*params, 8);
    return params;
}

// The middle of a burst of one colour is lit evenly (the turn, the stamp and the blurs keep
// an even light even), so its pixel follows three lays of the light blend
// E = min(1, c P1[S] + (1 - c) S + c), c = T s, each mixed in by the opacity; a pixel far
// from the burst keeps its value. T is the tinted light worked out by hand.
TEST_F(Firework, WorkedPixelsOfTheThreeLays)
{
    constexpr int width = 120, height = 120;
    const double v = 200.0 * 256.0 / 65535.0;
    struct Case {
        std::array<uint8_t, 3> texel;
        float intensity, hue, saturation, opacity;
        std::array<double, 3> tinted;
        uint16_t source;
    } cases[] = {
        {{200, 0, 0}, 0.5f, 0.5f, 0.5f, 100.0f, {v, 0.0, 0.0}, 20000},
        // Turned by 120 degrees: red light lands on green.
        {{200, 0, 0}, 0.6f, 0.5f + 1.0f / 3.0f, 0.5f, 100.0f, {0.0, v, 0.0}, 30000},
        // Saturation down to its floor of 0.001: nearly grey.
        {{200, 0, 0}, 0.4f, 0.5f, 0.0f, 100.0f, {v, 0.999 * v, 0.999 * v}, 10000},
        // Saturation up on a grey light: full red, mixed back by the light's mean.
        {{200, 200, 200}, 0.3f, 0.5f, 1.0f, 100.0f, {v, v * v, v * v}, 25000},
        // Half opacity in every lay.
        {{120, 160, 200}, 0.5f, 0.5f, 0.5f, 50.0f,
         {120.0 * 256 / 65535, 160.0 * 256 / 65535, 200.0 * 256 / 65535}, 40000},
        // No intensity: c = 0 and E = S.
        {{255, 255, 255}, 0.0f, 0.5f, 0.5f, 100.0f, {1.0, 1.0, 1.0}, 33333},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "intensity " << c.intensity << ", hue " << c.hue << ", saturation "
                                        << c.saturation << ", opacity " << c.opacity);
        fillBurst(16, c.texel);
        auto params = fireworkParams(1.0f, c.intensity, c.hue, c.saturation, 0.0f);
        setLayer(*params, 8, 0.0f, c.opacity);
        const Image out = runInPlace(MP_calcPixelStructureFirework, *params,
                                     imageOf(std::vector<Pixel>(width * height, Pixel{c.source, c.source, c.source})),
                                     width, height);
        const float e1 = 1.0f + 1.9f * 1.2f * c.intensity;
        const double s = 1.9 * c.intensity;
        const double opacity = c.opacity / 100.0;
        const Pixel middle = pixelAt(out, size_t(height / 2) * width + width / 2);
        for (int ch = 0; ch < 3; ++ch) {
            const double light = c.tinted[size_t(ch)] * s;
            double level = c.source;
            for (int lay = 0; lay < 3; ++lay) {
                const double src = level / 65535.0;
                const double lifted = std::pow(float(int(level)) / 65535.0f, e1);
                const double e = std::min(1.0, light * lifted + (1.0 - light) * src + light);
                level = std::floor((src + (e - src) * opacity) * 65535.0);
            }
            EXPECT_NEAR(double(middle[size_t(ch)]), level, 4.0) << "channel " << ch;
        }
        const Pixel corner = pixelAt(out, 0);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(double(corner[size_t(ch)]), c.source, 1.0) << "far from the burst, channel " << ch;
        EXPECT_EQ(params->p[8][0], 0.0f);
    }
}

// The random offsets depend only on "Zufall": the same value gives the same picture on every
// call, another value another one. The user's layer mode is restored in the record.
TEST_F(Firework, TheJitterFollowsZufallOnly)
{
    constexpr int width = 80, height = 60;
    fillBurst(32, {}, true);
    const Image source = gentleImage(width, height);
    auto settings = fireworkParams(1.0f, 0.7f, 0.6f, 0.6f, 0.4f, 0.5f, 0.5f, 0.3f);
    const Image first = runInPlace(MP_calcPixelStructureFirework, *settings, source, width, height);
    EXPECT_NE(first, source);
    EXPECT_EQ(runInPlace(MP_calcPixelStructureFirework, *settings, source, width, height), first);
    auto other = std::make_unique<MP_Params>(*settings);
    other->p[6][0] = 0.9f;
    EXPECT_NE(runInPlace(MP_calcPixelStructureFirework, *other, source, width, height), first);
    setLayer(*settings, 8, 9.0f, 80.0f);
    Image image = source;
    EXPECT_EQ(MP_calcPixelStructureFirework(width, height, image.data(), image.data(), 6, 6, settings.get()), 0);
    EXPECT_EQ(settings->p[8][0], 9.0f);
}

TEST_F(Firework, LayerModeGeometryAndInPlace)
{
    fillBurst(32, {}, true);
    const auto settings = fireworkParams(1.0f, 0.6f, 0.55f, 0.6f, 0.3f);
    // Each of the three lays is gated by the shapes: outside them the source stays; inside,
    // where the lays compound, the light only lifts, up to the open result.
    constexpr int width = 40, height = 30;
    const Image source = gentleImage(width, height);
    const Image open = runInPlace(MP_calcPixelStructureFirework, *settings, source, width, height);
    auto shaped = std::make_unique<MP_Params>(*settings);
    detail_test::setShapes(*shaped, 9);
    const Image gated = runInPlace(MP_calcPixelStructureFirework, *shaped, source, width, height);
    auto probe = std::make_unique<MP_Params>(*shaped);
    MP_PrepareGeometrySets(width, height, 9, probe.get());
    int outside = 0, lifted = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = MP_calcGeometryMethodOpacity(x, y, width, height, 9, probe.get());
            for (int c = 0; c < 3; ++c) {
                const size_t at = (size_t(y) * width + size_t(x)) * 3 + size_t(c);
                if (v <= 0.0f) {
                    ASSERT_EQ(gated[at], converted(source[at])) << x << "," << y;
                } else {
                    ASSERT_GE(int(gated[at]), int(source[at]) - 3) << x << "," << y;
                    ASSERT_LE(int(gated[at]), int(open[at]) + 3) << x << "," << y;
                    lifted += gated[at] > source[at] + 8;
                }
            }
            outside += v <= 0.0f;
        }
    EXPECT_GT(outside, 0);
    EXPECT_GT(lifted, 0);
    EXPECT_NE(open, source);
    expectInPlaceMatchesSeparate("MP_calcPixelStructureFirework", *settings, gentleImage(40, 30), 40, 30);
    expectDirectMatchesMixed("MP_calcPixelStructureFirework", *settings, 8, 1, gentleImage(40, 30), 40, 30);
}

// Tiny pictures, the smallest and largest burst, bursts at the upper and lower edge (the
// blur band clipped to the image), presets out of range: all run inside.
TEST_F(Firework, ExtremeSettingsStayInside)
{
    struct Shape {
        int width, height;
    } shapes[] = {{1, 1}, {1, 40}, {50, 1}, {64, 48}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Setting {
        float size, random, px, py;
    } settings[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.5f, 0.0f},
                    {4.0f, nan, -1.0f, 2.0f}};
    for (const int side : {MP_STRUCTURE_FIREWORK_SIZE, 2}) {
        fillBurst(side, {}, true);
        for (const Shape &shape : shapes)
            for (const Setting &s : settings)
                for (const float mode : {0.0f, 48.0f}) {
                    SCOPED_TRACE(testing::Message() << side << ": " << shape.width << " x " << shape.height << ", size "
                                                    << s.size);
                    auto params = fireworkParams(s.size, 1.0f, 0.3f, 0.8f, s.random, s.px, s.py, 0.1f);
                    setLayer(*params, 8, mode);
                    const Image source = patternImage(shape.width, shape.height);
                    Image input = source, destination(source.size(), 7);
                    EXPECT_EQ(MP_calcPixelStructureFirework(shape.width, shape.height, input.data(),
                                                            destination.data(), 6, 6, params.get()),
                              MP_SUCCESS);
                    EXPECT_EQ(input, source);
                }
    }
}

TEST_F(Firework, RefusalsLeaveTheDestination)
{
    constexpr int width = 9, height = 7;
    const Image source = patternImage(width, height);
    const auto run = [&](uint16_t *src, uint16_t *dst, int bytes) {
        auto params = fireworkParams(1.0f, 1.0f, 0.5f, 0.5f, 0.5f);
        return MP_CalcPixelByName("MP_calcPixelStructureFirework", width, height, src, dst, 6, bytes, params.get(), -1,
                                  0, 0);
    };
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "empty slot";
    MP_UI_AllocTexture(kFireworkTestSlot, 4, 4, 6, 0);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "an RGB16 picture";
    fillBurst(8, {255, 255, 255});
    EXPECT_EQ(run(input.data(), destination.data(), 8), MP_BADSIZE);
    EXPECT_EQ(run(nullptr, destination.data(), 6), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);
}

} // namespace spot_firework_test
