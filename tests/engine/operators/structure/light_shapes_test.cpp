#include "operators/structure/light_shapes.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "engine/operators/structure/structure_fixtures.h"
#include "operators/structure/glow_light_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace light_shapes_test
{

using namespace tone_test;

using Colour = std::array<double, 3>;
using Bytes = std::array<uint8_t, 3>;

class LightShapes : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot : {600, 630, 680, 790, 930, 931})
            MP_UI_FreeTexture(slot);
    }
};

// An 8-bit texture of `size` x `size`: `left` in the left half, `right` in the right one.
void lightFill(int slot, int size, const Bytes &left, const Bytes &right)
{
    MP_UI_AllocTexture(slot, size, size, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            std::memcpy(pixels + 3 * (size_t(y) * size + size_t(x)), (x < size / 2 ? left : right).data(), 3);
}
void lightFill(int slot, int size, const Bytes &colour)
{
    lightFill(slot, size, colour, colour);
}

double lightUnit(double v)
{
    return v / 65535.0;
}

// A stored 0..1 value as the next pass reads it.
double lightStored(double x)
{
    return std::floor(std::min(x, 1.0) * 65535.0) / 65535.0;
}

// Rows of the laser: size, angle, strength, aura, hue, saturation; flat curve at 1.
std::unique_ptr<MP_Params> laserParams(float strength, float aura, float hue = 0.5f, float saturation = 0.5f,
                                       float angle = 0.0f, float size = 0.0f)
{
    auto params = makeParams();
    params->p[1][0] = size;
    params->p[2][0] = angle;
    params->p[3][0] = strength;
    params->p[4][0] = aura;
    params->p[5][0] = hue;
    params->p[6][0] = saturation;
    setFlatCurve(*params, 7, 1.0f);
    setLayer(*params, 8);
    return params;
}

std::unique_ptr<MP_Params> windowParams(float strength, float aura = 0.0f)
{
    auto params = makeParams();
    params->p[3][0] = strength;
    params->p[4][0] = aura;
    setFlatCurve(*params, 5, 1.0f);
    setLayer(*params, 6);
    return params;
}

// The light blend of one channel: the laser's, or the window's with its darkening power.
double laserBlend(double s, double c, double strength)
{
    const double ci = c * strength;
    return std::min(1.0, ci * std::pow(s, 1.0 + 1.2 * strength) + (1.0 - ci) * s + ci);
}
double windowBlend(double s, double c, double strength)
{
    const double ci = c * strength;
    return std::min(1.0, (1.0 - ci) * std::pow(s, 1.0 + 0.8 * strength) + ci * std::pow(s, 1.0 + 1.2 * strength) + ci);
}

// ---- Worked pixels

// A 4 x 3 image under an 8 x 8 texture of one colour, "Größe" 0: the rectangle is the
// image, tu = 2x, so column 0 (tu = 0) stays unlit and the others are lit. Without "Aura"
// the laser's second pass changes nothing and the window's darkens once more.
TEST_F(LightShapes, LaserAndWindowWorkedPixels)
{
    struct Case {
        const char *what;
        bool window;
        Bytes texture;
        float strength, hue, saturation;
        Colour light; // the tinted light, 0..1
    };
    const double half = 128 * 256 / 65535.0, quarter = 64 * 256 / 65535.0, eighth = 32 * 256 / 65535.0;
    const double red = 255 * 256 / 65535.0;
    const Case cases[] = {
        {"laser, light of its own hue", false, {128, 64, 32}, 0.6f, 0.5f, 0.5f, {half, quarter, eighth}},
        {"laser at full strength", false, {128, 64, 32}, 1.0f, 0.5f, 0.5f, {half, quarter, eighth}},
        {"laser, half a turn of hue makes red cyan", false, {255, 0, 0}, 0.8f, 1.0f, 0.5f, {0.0, red, red}},
        {"laser, more saturation pulls the tint back by the mean",
         false,
         {255, 0, 0},
         0.8f,
         1.0f,
         1.0f,
         {red * red * 0.33333, (1.0 - red * 0.33333) * red, (1.0 - red * 0.33333) * red}},
        {"window light", true, {128, 64, 32}, 0.25f, 0.5f, 0.5f, {half, quarter, eighth}},
        // A grey light keeps the saturation floor 0.001.
        {"window at full strength", true, {255, 255, 255}, 1.0f, 0.5f, 0.5f, {red, red - 0.001, red - 0.001}},
    };
    const Pixel source{30000, 12000, 50000};
    constexpr int width = 4, height = 3;
    const Image image = imageOf(std::vector<Pixel>(size_t(width) * height, source));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        lightFill(c.window ? 790 : 930, 8, c.texture);
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = c.window ? windowParams(c.strength) : laserParams(c.strength, 0.0f, c.hue, c.saturation);
            setLayer(*params, c.window ? 6 : 8, 0.0f, opacity);
            const Image out = runInPlace(c.window ? MP_calcPixelLightWindow : MP_calcPixelStructureLaser, *params,
                                         image, width, height);
            const double mix = opacity * 0.01;
            for (int x = 0; x < width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const double s = lightUnit(source[size_t(ch)]);
                    const double light = x == 0 ? 0.0 : c.light[size_t(ch)];
                    double expected;
                    if (c.window) {
                        const double first = lightStored((1.0 - mix) * s + mix * windowBlend(s, light, c.strength));
                        expected = std::pow(first, 1.0 + 0.8 * c.strength);
                    } else {
                        expected = (1.0 - mix) * s + mix * laserBlend(s, light, c.strength);
                    }
                    for (int y = 0; y < height; ++y)
                        EXPECT_NEAR(out[(size_t(y) * width + size_t(x)) * 3 + size_t(ch)], expected * 65535.0, 2.5)
                            << "pixel " << x << "," << y << " channel " << ch << " at " << opacity << " %";
                }
        }
    }
}

// A light layer that is 0 everywhere: the laser returns the image; the window darkens it
// by its power in both passes.
TEST_F(LightShapes, DarkShapes)
{
    constexpr int width = 5, height = 4;
    const Image source = gentleImage(width, height);
    lightFill(930, 8, {0, 0, 0});
    Image kept = source;
    for (uint16_t &v : kept)
        v = converted(converted(v));
    EXPECT_EQ(runInPlace(MP_calcPixelStructureLaser, *laserParams(1.0f, 0.6f, 0.2f, 0.9f), source, width, height),
              kept);
    lightFill(790, 8, {0, 0, 0});
    const Image dark = runInPlace(MP_calcPixelLightWindow, *windowParams(0.5f, 1.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i) {
        const double once = lightStored(std::pow(lightUnit(source[i]), 1.4));
        EXPECT_NEAR(dark[i], std::pow(once, 1.4) * 65535.0, 2.0) << i;
    }
}

// "Winkel" 0.25 turns the shape a quarter turn: the lit left half of the texture comes to
// the top of the image.
TEST_F(LightShapes, QuarterTurnBringsTheLeftHalfToTheTop)
{
    constexpr int width = 16, height = 16;
    const Image source = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{20000, 20000, 20000}));
    lightFill(930, 32, {255, 255, 255}, {0, 0, 0});
    const Image plain = runInPlace(MP_calcPixelStructureLaser, *laserParams(1.0f, 0.0f), source, width, height);
    const Image turned =
        runInPlace(MP_calcPixelStructureLaser, *laserParams(1.0f, 0.0f, 0.5f, 0.5f, 0.25f), source, width, height);
    const auto at = [&](const Image &image, int x, int y) { return image[(size_t(y) * width + size_t(x)) * 3]; };
    EXPECT_GT(at(plain, 3, 8), 60000);
    EXPECT_EQ(at(plain, 12, 8), converted(converted(20000)));
    EXPECT_GT(at(turned, 8, 3), 60000);
    EXPECT_EQ(at(turned, 8, 12), converted(converted(20000)));
}

// "Größe" stretches the shape past the image: at the largest size its middle fills the
// image, and the unlit first column of the unstretched shape is lit.
TEST_F(LightShapes, SizeStretchesTheShapePastTheImage)
{
    constexpr int width = 6, height = 4;
    const Image source = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{20000, 20000, 20000}));
    lightFill(930, 8, {200, 200, 200});
    const Image fitted = runInPlace(MP_calcPixelStructureLaser, *laserParams(1.0f, 0.0f), source, width, height);
    const Image stretched =
        runInPlace(MP_calcPixelStructureLaser, *laserParams(1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f), source, width, height);
    EXPECT_EQ(fitted[0], converted(converted(20000)));
    EXPECT_GT(stretched[0], 21000);
    for (size_t i = 3; i < stretched.size(); ++i)
        EXPECT_EQ(stretched[i], stretched[i % 3]) << i;
}

// ---- The family of light overlays

struct LightKernel {
    const char *name;
    OperatorEntry entry;
    int slot;
    std::unique_ptr<MP_Params> (*settings)(); // with an "Aura" of 0 where there is one
    int layerRow, geometryRow;
    bool secondPassKeepsTheFirst; // the glow pass changes nothing at these settings
};

std::unique_ptr<MP_Params> lightFrameParams()
{
    auto params = laserParams(0.7f, 0.0f, 0.3f, 0.7f);
    params->p[1][0] = 0.3f;
    return params;
}

std::unique_ptr<MP_Params> lightGlowParams()
{
    auto params = makeParams();
    params->p[1][0] = 0.6f;
    params->p[2][0] = 0.4f;
    params->p[3][0] = 0.6f;
    params->p[4][0] = 0.3f;
    params->p[5][0] = 0.7f;
    params->p[6][0] = 0.4f;
    params->p[6][1] = 0.6f;
    setFlatCurve(*params, 7, 0.8f);
    setLayer(*params, 8);
    return params;
}

const LightKernel kLightKernels[] = {
    {"MP_calcPixelStructureLaser", MP_calcPixelStructureLaser, 930,
     [] { return laserParams(0.7f, 0.0f, 0.3f, 0.7f, 0.1f, 0.2f); }, 8, 9, true},
    {"MP_calcPixelLightWindow", MP_calcPixelLightWindow, 790, [] { return windowParams(0.6f, 0.5f); }, 6, 7, false},
    {"MP_calcPixelStructureGlow", MP_calcPixelStructureGlow, 600, lightGlowParams, 8, 9, false},
    {"MP_calcPixelLightBorder", MP_calcPixelLightBorder, 630, lightFrameParams, 8, 9, true},
    {"MP_calcPixelFaultExposure", MP_calcPixelFaultExposure, 680, lightFrameParams, 8, 9, true},
};

// A patterned 24 x 24 shape in the kernel's slot.
void lightPatterned(const LightKernel &kernel)
{
    constexpr int kSize = 24;
    MP_UI_AllocTexture(kernel.slot, kSize, kSize, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(kernel.slot);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < kSize * kSize * 3; ++i)
        pixels[i] = uint8_t((i * 7919 + (i / 3) * 104729) % 256);
}

TEST_F(LightShapes, FastAndGeneralWorkersAgreeAndInPlaceMatchesSeparate)
{
    for (const LightKernel &kernel : kLightKernels) {
        SCOPED_TRACE(kernel.name);
        lightPatterned(kernel);
        const auto settings = kernel.settings();
        expectDirectMatchesMixed(kernel.name, *settings, kernel.layerRow, 0);
        expectInPlaceMatchesSeparate(kernel.name, *settings);
    }
}

// Shapes gate both passes; the layer mode acts on the first pass (the glow pass has none).
TEST_F(LightShapes, LayerModeAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    for (const LightKernel &kernel : kLightKernels) {
        if (!kernel.secondPassKeepsTheFirst)
            continue;
        SCOPED_TRACE(kernel.name);
        lightPatterned(kernel);
        const auto settings = kernel.settings();
        detail_test::expectGeometryGates(kernel.entry, *settings, kernel.geometryRow,
                                         [](uint16_t v) { return converted(converted(v)); });
        const Image effect = runInPlace(kernel.entry, *settings, source, width, height);
        auto screened = std::make_unique<MP_Params>(*settings);
        setLayer(*screened, kernel.layerRow, 9.0f);
        const Image out = runInPlace(kernel.entry, *screened, source, width, height);
        for (size_t i = 0; i < source.size(); i += 3) {
            const MP_Color s = MP_ColorFromRGB16(&source[i]);
            const MP_Color e = MP_ColorFromRGB16(&effect[i]);
            const MP_Color b = MP_calcLayerBlend(s, e, 9, 1.0f);
            expectNear({out[i], out[i + 1], out[i + 2]}, {b.r * 65535.0, b.g * 65535.0, b.b * 65535.0}, 3, "screen");
        }
    }
}

TEST_F(LightShapes, RefusalsLeaveTheDestination)
{
    for (const LightKernel &kernel : kLightKernels) {
        SCOPED_TRACE(kernel.name);
        structure_test::expectRefusalsLeaveTheDestination(
            kernel.name, kernel.slot, [&] { return kernel.settings(); }, [&] { lightPatterned(kernel); });
    }
}

// Tiny and one-pixel-wide images and settings far outside their ranges (a NaN too) run
// without reading outside the image or the shape.
TEST_F(LightShapes, ExtremeSettingsAndShapes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const LightKernel &kernel : kLightKernels) {
        SCOPED_TRACE(kernel.name);
        lightPatterned(kernel);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
            for (const float value : {-5.0f, 1e30f, nan, 0.0f, 1.0f}) {
                auto params = kernel.settings();
                for (int row = 1; row < kernel.layerRow; ++row)
                    for (int i = 0; i < 12; ++i)
                        params->p[row][i] = value;
                Image out = patternImage(width, height);
                EXPECT_EQ(MP_CalcPixelByName(kernel.name, width, height, out.data(), out.data(), 6, 6, params.get(), -1,
                                             0, 0),
                          0)
                    << width << " x " << height << " at " << value;
            }
    }
}

} // namespace light_shapes_test
