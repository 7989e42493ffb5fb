#include "operators/structure/structure_vignette.h"

#include "core/blend_modes.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace structure_vignette_test
{

using namespace tone_test;

constexpr int kVignetteSlot = MP_STRUCTURE_VIGNETTE_FIRST_SLOT;
constexpr int kVignetteLastSlot = kVignetteSlot + MP_STRUCTURE_VIGNETTE_COUNT - 1;
constexpr const char *kVignetteKernel = "MP_calcPixelStructureVignette";

class StructureVignette : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot : {kVignetteSlot, kVignetteLastSlot})
            MP_UI_FreeTexture(slot);
    }
};

// An 8-bit texture of width x height in `slot`, the green channel of each pixel from
// green(x, y) (red and blue, which the kernel does not read, at 0 and 255).
template <class GreenFn> void fillVignette(int slot, int width, int height, GreenFn green)
{
    MP_UI_AllocTexture(slot, width, height, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *px = pixels + (size_t(y) * size_t(width) + size_t(x)) * 3;
            px[0] = 0;
            px[1] = green(x, y);
            px[2] = 255;
        }
}

std::unique_ptr<MP_Params> vignetteParams(float strength, float rounding = 0.0f, float px = 0.5f, float py = 0.5f)
{
    auto params = makeParams();
    params->p[1][0] = strength;
    params->p[2][0] = rounding;
    params->p[3][0] = px;
    params->p[3][1] = py;
    setLayer(*params, 4);
    return params;
}

// E = S f with f = 1 - s (1 - t), s = 4 value - 2, over a texture of one grey, on the fast
// worker and through the mix at 99 % opacity.
TEST_F(StructureVignette, WorkedPixels)
{
    struct Case {
        const char *what;
        uint8_t green;
        float strength;
        double factor; // f
    };
    const double t100 = 100.0 * 256.0 / 65535.0, t200 = 200.0 * 256.0 / 65535.0, t128 = 128.0 * 256.0 / 65535.0;
    const Case cases[] = {
        {"the middle of the slider leaves the image", 0, 0.5f, 1.0},
        {"full strength: a dark texture turns the pixel black", 100, 1.0f, 2.0 * t100 - 1.0},
        {"full strength: f = 2 t - 1", 200, 1.0f, 2.0 * t200 - 1.0},
        {"full brightening: a black texture triples the pixel", 0, 0.0f, 3.0},
        {"the default", 128, 0.75f, 1.0 - (1.0 - t128)},
        {"half brightening", 100, 0.25f, 1.0 + (1.0 - t100)},
        {"a strength beyond the slider is held to full", 200, 9.0f, 2.0 * t200 - 1.0},
    };
    const Pixel source{40000, 20000, 60000};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillVignette(kVignetteSlot, 8, 8, [&](int, int) { return c.green; });
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = vignetteParams(c.strength);
            setLayer(*params, 4, 0.0f, opacity);
            const Image out = runInPlace(MP_calcPixelStructureVignette, *params, imageOf({source, source}), 2, 1);
            const double mix = opacity * 0.01;
            for (int ch = 0; ch < 3; ++ch) {
                const double v = double(source[size_t(ch)]) / 65535.0;
                // The effect goes to the mix as it is; the mix's result is clamped.
                const double effect = v * c.factor;
                EXPECT_NEAR(out[size_t(ch)], std::clamp((1.0 - mix) * v + mix * effect, 0.0, 1.0) * 65535.0, 1.5)
                    << "channel " << ch << " at " << opacity << " %";
                EXPECT_EQ(out[size_t(ch)], out[3 + size_t(ch)]);
            }
        }
    }
    // No change at all where s = 0: every value comes back as the frame stores it.
    fillVignette(kVignetteSlot, 8, 8, [](int, int) { return uint8_t(17); });
    const Image source2 = patternImage(9, 7);
    const Image out = runInPlace(MP_calcPixelStructureVignette, *vignetteParams(0.5f), source2, 9, 7);
    for (size_t i = 0; i < source2.size(); ++i)
        ASSERT_EQ(out[i], converted(source2[i])) << i;
}

// Where an image pixel reads the texture: u = ((m 0.5 + 0.5) 0.75 + ox) tw with m = a^q
// (sign kept) for the centred column a, ox = (1 - x) / 4 for the position x; the same for
// rows. A texture whose green ramps 4 levels a texel along one axis, at s = 1 (f = t) over
// white, shows the position read as the output (t = 1024 u).
TEST_F(StructureVignette, TextureWindowFollowsRoundingAndPosition)
{
    constexpr int kTexture = 64, width = 8, height = 8;
    struct Case {
        const char *what;
        bool alongRows;
        float rounding, position;
        int at;          // column (or row) of the image
        double fraction; // where it reads the texture, as a fraction of its width (or height)
    };
    const Case cases[] = {
        {"the image centre reads the texture centre", false, 0.0f, 0.5f, 4, 0.5},
        {"the first column reads an eighth in", false, 0.0f, 0.5f, 0, 0.125},
        {"the first row reads an eighth in", true, 0.0f, 0.5f, 0, 0.125},
        {"linear between", false, 0.0f, 0.5f, 2, 0.3125},
        {"rounding 1 draws the middle out", false, 1.0f, 0.5f, 2, 0.40625},
        {"rounding 1 along the rows", true, 1.0f, 0.5f, 6, 0.59375},
        {"rounding keeps the edge", false, 1.0f, 0.5f, 0, 0.125},
        {"position 0 moves the window to the far end", false, 0.0f, 0.0f, 4, 0.625},
        {"position 1 moves it to the near end", true, 0.0f, 1.0f, 4, 0.375},
    };
    const Image white(size_t(width) * height * 3, 65535);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillVignette(kVignetteSlot, kTexture, kTexture,
                     [&](int x, int y) { return uint8_t(4 * (c.alongRows ? y : x)); });
        auto params = c.alongRows ? vignetteParams(0.75f, c.rounding, 0.5f, c.position)
                                  : vignetteParams(0.75f, c.rounding, c.position, 0.5f);
        const Image out = runInPlace(MP_calcPixelStructureVignette, *params, white, width, height);
        const int x = c.alongRows ? 3 : c.at, y = c.alongRows ? c.at : 3;
        EXPECT_NEAR(out[(size_t(y) * width + size_t(x)) * 3 + 1], 1024.0 * c.fraction * kTexture, 3.0);
    }
}

TEST_F(StructureVignette, FastAndGeneralWorkersAgreeAndInPlaceMatchesSeparate)
{
    fillVignette(kVignetteSlot, 24, 20, [](int x, int y) { return uint8_t((x * 11 + y * 7) % 256); });
    const auto settings = vignetteParams(0.9f, 0.3f, 0.4f, 0.7f);
    expectDirectMatchesMixed(kVignetteKernel, *settings, 4, 0);
    expectInPlaceMatchesSeparate(kVignetteKernel, *settings);
}

TEST_F(StructureVignette, LayerModeAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    fillVignette(kVignetteSlot, 24, 20, [](int x, int y) { return uint8_t((x * 11 + y * 7) % 256); });
    // A darkening that keeps the effect within 0..1 (f = 0.4 + 0.6 t), as the stored effect
    // the blend is checked against is clamped.
    const auto settings = vignetteParams(0.65f, 0.6f);
    detail_test::expectGeometryGates(MP_calcPixelStructureVignette, *settings, 5,
                                     [](uint16_t v) { return converted(v); });
    // A layer mode and opacity through the frame's blend of the plain effect.
    const Image effect = runInPlace(MP_calcPixelStructureVignette, *settings, source, width, height);
    auto screened = std::make_unique<MP_Params>(*settings);
    setLayer(*screened, 4, 9.0f, 60.0f);
    const Image out = runInPlace(MP_calcPixelStructureVignette, *screened, source, width, height);
    for (size_t i = 0; i < source.size(); i += 3) {
        const MP_Color s{float(source[i]) / 65535.0f, float(source[i + 1]) / 65535.0f, float(source[i + 2]) / 65535.0f};
        const MP_Color e{float(effect[i]) / 65535.0f, float(effect[i + 1]) / 65535.0f, float(effect[i + 2]) / 65535.0f};
        const MP_Color b = MP_calcLayerBlend(s, e, 9, 0.6f);
        expectNear({out[i], out[i + 1], out[i + 2]}, {b.r * 65535.0, b.g * 65535.0, b.b * 65535.0}, 3, "screen");
    }
}

TEST_F(StructureVignette, RefusalsLeaveTheDestination)
{
    constexpr int width = 9, height = 7;
    const Image source = patternImage(width, height);
    const auto run = [&](uint16_t *src, uint16_t *dst, int bytes, float mode = 0.0f) {
        auto params = vignetteParams(0.9f);
        setLayer(*params, 4, mode, 100.0f);
        return MP_CalcPixelByName(kVignetteKernel, width, height, src, dst, 6, bytes, params.get(), -1, 0, 0);
    };
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "empty slot";
    MP_UI_AllocTexture(kVignetteSlot, 4, 4, 6, 0);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "a slot of 16-bit pixels";
    fillVignette(kVignetteSlot, 5, 5, [](int x, int) { return uint8_t(40 * x); });
    EXPECT_EQ(run(input.data(), destination.data(), 8), MP_BADSIZE);
    EXPECT_EQ(run(nullptr, destination.data(), 6), MP_ZEROPOINTER);
    EXPECT_EQ(
        MP_CalcPixelByName(kVignetteKernel, width, height, input.data(), destination.data(), 6, 6, nullptr, -1, 0, 0),
        MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    Image inPlace = source;
    for (const float mode : {0.0f, 9.0f}) {
        EXPECT_EQ(run(input.data(), destination.data(), 6, mode), MP_ABORTED);
        EXPECT_EQ(run(inPlace.data(), inPlace.data(), 6, mode), MP_ABORTED);
    }
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);
    EXPECT_EQ(inPlace, source);
}

// Type 1 picks the last slot; tiny images and values far outside the sliders neither fail
// nor read outside the image or the texture.
TEST_F(StructureVignette, ExtremeSettingsAndSizes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fillVignette(kVignetteLastSlot, 3, 5, [](int x, int y) { return uint8_t(30 * x + 20 * y); });
    auto lastType = vignetteParams(1.0f);
    lastType->p[0][0] = 1.0f;
    const Image source = patternImage(6, 5);
    EXPECT_NE(runInPlace(MP_calcPixelStructureVignette, *lastType, source, 6, 5), source) << "the last type";
    fillVignette(kVignetteSlot, 1, 1, [](int, int) { return uint8_t(90); });
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
        for (const float value : {-5.0f, 1e30f, nan, 0.0f, 1.0f}) {
            auto params = vignetteParams(value, value, value, value);
            params->p[0][0] = value;
            Image out = patternImage(width, height);
            EXPECT_EQ(MP_CalcPixelByName(kVignetteKernel, width, height, out.data(), out.data(), 6, 6, params.get(), -1,
                                         0, 0),
                      0)
                << width << " x " << height << " at " << value;
        }
}

} // namespace structure_vignette_test
