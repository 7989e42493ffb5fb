#include "operators/structure/spot_firework.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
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

} // namespace spot_firework_test
