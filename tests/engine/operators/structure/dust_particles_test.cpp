#include "operators/structure/dust_particles.h"

#include "core/blend_modes.h"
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
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace dust_particles_test
{

using namespace tone_test;

constexpr int kDustTestSlot = MP_STRUCTURE_DUST_FIRST_SLOT;

class DustSpecks : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_FreeTexture(kDustTestSlot);
    }
};

// An atlas of the shipped size whose every texel has green `dust` (red and blue white, as
// only green is read).
void fillAtlas(uint16_t dust, int size = MP_STRUCTURE_DUST_SIZE)
{
    MP_UI_AllocTexture(kDustTestSlot, size, size, 6, 0);
    auto *texels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(kDustTestSlot));
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < size * size; ++i) {
        texels[3 * i] = 65535;
        texels[3 * i + 1] = dust;
        texels[3 * i + 2] = 65535;
    }
}

std::unique_ptr<MP_Params> dustParams(float density, float size, float intensity, float random = 0.0f, float px = 0.0f,
                                      float py = 0.0f)
{
    auto params = makeParams();
    params->p[1][0] = density;
    params->p[2][0] = size;
    params->p[3][0] = intensity;
    params->p[4][0] = random;
    params->p[5][0] = px;
    params->p[5][1] = py;
    setLayer(*params, 6);
    return params;
}

// The first speck's centre with "Zufall" 0: the first two draws of the generator seeded
// with 305419896.
void firstCentre(int width, int height, int &x, int &y)
{
    uint32_t state = 305419896u;
    const auto next = [&state] {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    };
    x = int(float(next()) / 32767.0f * float(width));
    y = int(float(next()) / 32767.0f * float(height));
}

// One speck (density 0) of side 20 on a 100 x 40 picture of one colour, over an atlas of
// one dust value: the pixels of the speck's square, clipped to the picture, take the 10-bit
// shading, every other pixel stays. Run on the direct path and, through layer mode 48
// (which keeps the effect colour), on the mixing path.
TEST_F(DustSpecks, WorkedPixelsOfOneSpeckOnBothPaths)
{
    constexpr int width = 100, height = 40, side = 20;
    struct Case {
        float intensity;
        uint16_t dust, channel, expected;
    } cases[] = {
        {1.0f, 0, 40000, 0},            // s = 1, v = 0: black
        {0.5f, 0, 40000, 40000},        // s = 0: f = 1024, unchanged
        {0.75f, 32768, 40000, 30000},   // m = 512, f = 256 - 512 + 1024 = 768
        {0.0f, 0, 40000, 65535},        // s = -1, v = 0: + 65000, capped
        {0.25f, 32768, 40000, 56116},   // m = 512: (72232 x 512 >> 10) + (512 x 40000 >> 10)
        {0.0f, 64999, 20000, 20001},    // s = -1: just below the ground lifts by one level
        {1.0f, 65000, 40000, 40000},    // the ground draws nothing
    };
    int cx = 0, cy = 0;
    firstCentre(width, height, cx, cy);
    const int left = cx - side / 2, top = cy - side / 2;
    for (const Case &c : cases) {
        for (const float mode : {0.0f, 48.0f}) {
            SCOPED_TRACE(testing::Message() << "intensity " << c.intensity << ", dust " << c.dust << ", mode " << mode);
            fillAtlas(c.dust);
            // n = int(100 x 1 / 640 x 128) = 20.
            auto params = dustParams(0.0f, 1.0f, c.intensity);
            setLayer(*params, 6, mode);
            const Image out = runInPlace(MP_calcPixelStructureDust, *params,
                                         imageOf(std::vector<Pixel>(width * height, Pixel{c.channel, c.channel, c.channel})),
                                         width, height);
            int shaded = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool inside = x >= left && x < left + side && y >= top && y < top + side;
                    // The mixing path stores each value back through single precision.
                    const uint16_t level = inside ? c.expected : c.channel;
                    const uint16_t want = mode == 0.0f ? level : converted(level);
                    const Pixel got = pixelAt(out, size_t(y) * width + x);
                    ASSERT_EQ(got, (Pixel{want, want, want})) << "at " << x << ", " << y;
                    shaded += inside;
                }
            EXPECT_GT(shaded, 0);
        }
    }
}

// "Dichte" 1 gives 128 specks, and the same "Zufall" places them alike on every call;
// another "Zufall" elsewhere. Source and destination may be one buffer.
TEST_F(DustSpecks, SameSettingsGiveTheSameSpecks)
{
    constexpr int width = 64, height = 48;
    fillAtlas(20000);
    const Image source = gentleImage(width, height);
    const auto settings = dustParams(1.0f, 0.3f, 0.9f, 0.37f, 0.2f, 0.7f);
    const Image first = runInPlace(MP_calcPixelStructureDust, *settings, source, width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelStructureDust, *settings, source, width, height), first);
    EXPECT_NE(first, source);
    auto other = std::make_unique<MP_Params>(*settings);
    other->p[4][0] = 0.38f;
    EXPECT_NE(runInPlace(MP_calcPixelStructureDust, *other, source, width, height), first);
    expectInPlaceMatchesSeparate("MP_calcPixelStructureDust", *settings, source, width, height);
    expectDirectMatchesMixed("MP_calcPixelStructureDust", *settings, 6, 1, source, width, height);
}

TEST_F(DustSpecks, LayerModeAndGeometry)
{
    constexpr int width = 40, height = 30;
    fillAtlas(30000);
    const auto settings = dustParams(1.0f, 1.0f, 0.9f);
    detail_test::expectGeometryGates(MP_calcPixelStructureDust, *settings, 7, [](uint16_t v) { return converted(v); });
    const Image source = gentleImage(width, height);
    const Image effect = runInPlace(MP_calcPixelStructureDust, *settings, source, width, height);
    auto screened = std::make_unique<MP_Params>(*settings);
    setLayer(*screened, 6, 9.0f, 60.0f);
    const Image out = runInPlace(MP_calcPixelStructureDust, *screened, source, width, height);
    for (size_t i = 0; i < source.size(); i += 3) {
        const MP_Color s = MP_ColorFromRGB16(&source[i]);
        const MP_Color e = MP_ColorFromRGB16(&effect[i]);
        const MP_Color b = MP_calcLayerBlend(s, e, 9, 0.6f);
        expectNear(pixelAt(out, i / 3), {b.r * 65535.0, b.g * 65535.0, b.b * 65535.0}, 3, "screen at 60 %");
    }
}

// Tiny pictures, a speck side of 0, the largest specks, every "Position" corner (the
// centres wrap; the squares are clipped at the edges), presets out of range and an atlas
// smaller than the tiles' steps: all run without reading outside the picture or atlas.
TEST_F(DustSpecks, ExtremeSettingsStayInside)
{
    struct Shape {
        int width, height;
    } shapes[] = {{1, 1}, {1, 37}, {41, 1}, {7, 5}, {200, 3}};
    struct Setting {
        float density, size, px, py;
    } settings[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.99f, 0.0f},
                    {1.0f, 7.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}};
    for (const int atlasSize : {MP_STRUCTURE_DUST_SIZE, 4}) {
        fillAtlas(1000, atlasSize);
        for (const Shape &shape : shapes)
            for (const Setting &s : settings)
                for (const float mode : {0.0f, 48.0f}) {
                    SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height << ", size " << s.size);
                    auto params = dustParams(s.density, s.size, 1.0f, 0.5f, s.px, s.py);
                    setLayer(*params, 6, mode);
                    const Image source = patternImage(shape.width, shape.height);
                    Image destination(source.size(), 7);
                    Image input = source;
                    EXPECT_EQ(MP_calcPixelStructureDust(shape.width, shape.height, input.data(), destination.data(), 6,
                                                        6, params.get()),
                              MP_SUCCESS);
                    EXPECT_EQ(input, source);
                }
    }
    // A side of 0 draws nothing, the mix pass included.
    fillAtlas(0);
    const Image source = gentleImage(30, 20);
    auto nothing = dustParams(1.0f, 0.0f, 1.0f);
    setLayer(*nothing, 6, 0.0f, 50.0f);
    const Image out = runInPlace(MP_calcPixelStructureDust, *nothing, source, 30, 20);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(out[i], converted(source[i]));
}

TEST_F(DustSpecks, RefusalsLeaveTheDestination)
{
    constexpr int width = 9, height = 7;
    const Image source = patternImage(width, height);
    const auto run = [&](uint16_t *src, uint16_t *dst, int bytes, bool mixed) {
        auto params = dustParams(1.0f, 1.0f, 1.0f);
        if (mixed)
            setLayer(*params, 6, 9.0f);
        return MP_CalcPixelByName("MP_calcPixelStructureDust", width, height, src, dst, 6, bytes, params.get(), -1, 0,
                                  0);
    };
    for (const bool mixed : {false, true}) {
        Image input = source, destination(source.size(), 7);
        EXPECT_EQ(run(input.data(), destination.data(), 6, mixed), MP_OUTOFMEMORY) << "empty slot";
        MP_UI_AllocTexture(kDustTestSlot, 4, 4, 3, 0);
        EXPECT_EQ(run(input.data(), destination.data(), 6, mixed), MP_OUTOFMEMORY) << "an 8-bit atlas";
        fillAtlas(0);
        EXPECT_EQ(run(input.data(), destination.data(), 8, mixed), MP_BADSIZE);
        EXPECT_EQ(run(nullptr, destination.data(), 6, mixed), MP_ZEROPOINTER);
        EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelStructureDust", width, height, input.data(), destination.data(), 6, 6,
                                     nullptr, -1, 0, 0),
                  MP_ZEROPOINTER);
        MP_UI_SetAbort(1);
        EXPECT_EQ(run(input.data(), destination.data(), 6, mixed), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(destination, Image(source.size(), 7));
        EXPECT_EQ(input, source);
        MP_UI_FreeTexture(kDustTestSlot);
    }
}

} // namespace dust_particles_test
