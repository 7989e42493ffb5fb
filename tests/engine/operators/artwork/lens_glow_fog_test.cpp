#include "operators/artwork/lens_glow_fog.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace lens_glow_fog_test
{

using namespace tone_test;

constexpr int kGlowLayerRow = 7, kFogLayerRow = 6;

struct GlowSettings {
    float amount = 0.60f, size = 0.50f, shape = 0.50f, rays = 0.20f, strength = 0.30f;
    float x = 0.5f, y = 0.5f;
    float colour[3] = {0.9f, 0.9f, 0.7f};
};

std::unique_ptr<MP_Params> glowParams(const GlowSettings &s)
{
    auto params = makeParams();
    params->p[0][0] = s.amount;
    params->p[1][0] = s.size;
    params->p[2][0] = s.shape;
    params->p[3][0] = s.rays;
    params->p[4][0] = s.strength;
    params->p[5][0] = s.x;
    params->p[5][1] = s.y;
    for (int c = 0; c < 3; ++c)
        params->p[6][2 + c] = s.colour[c];
    setLayer(*params, kGlowLayerRow);
    return params;
}

// The glow written out plainly, pixel by pixel.
Image glowReference(const Image &source, int width, int height, const GlowSettings &s)
{
    const float power = ((s.shape - 0.5f) * 0.8f + 0.5f) * 4.0f;
    const float rays = 47.0f * s.rays + 3.0f;
    const float lx = float(width) * s.x, ly = float(height) * s.y;
    float amplitude[3], length2 = 0.0f;
    for (const float c : s.colour)
        length2 += (c + 0.001f) * (c + 0.001f);
    for (int c = 0; c < 3; ++c)
        amplitude[c] = (s.colour[c] + 0.001f) / std::sqrt(length2) * s.amount * 65535.0f;
    const float rp = std::pow(2.0f * s.size * std::min(float(width), float(height)), power);
    const float inverse = rp > 0.0f ? 1.0f / rp : 1.0f;
    Image out = source;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float d = std::pow(float(std::fabs(double(ly) - double(y))), power) +
                            std::pow(float(std::fabs(double(lx) - double(x))), power);
            if (!(rp > d))
                continue;
            const float e = s.strength > 0.0f
                                ? 0.5f + 0.5f * s.strength * std::sin(std::atan2(ly - float(y), lx - float(x)) * rays)
                                : 0.5f;
            const float q = 1.0f - std::sqrt(d * inverse);
            const float v = (q * e) * (q * e) + (q * q) * (q * q);
            for (int c = 0; c < 3; ++c) {
                uint16_t &channel = out[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
                channel = uint16_t(int(std::min(65535.0f, float(channel) + v * amplitude[c])));
            }
        }
    return out;
}

struct FogSettings {
    float type = 0.0f, width = 0.5f, density = 0.80f, structure = 0.50f;
    float line[4] = {0.1f, 0.85f, 0.9f, 0.85f};
    float colour[3] = {0.9f, 0.9f, 0.9f};
};

std::unique_ptr<MP_Params> fogParams(const FogSettings &s)
{
    auto params = makeParams();
    params->p[0][0] = s.type;
    params->p[1][0] = s.width;
    params->p[2][0] = s.density;
    params->p[3][0] = s.structure;
    for (int i = 0; i < 4; ++i)
        params->p[4][i] = s.line[i];
    for (int c = 0; c < 3; ++c)
        params->p[5][2 + c] = s.colour[c];
    setLayer(*params, kFogLayerRow);
    return params;
}

// Fog structure i of our own: 8-bit RGB, the green channel its own pattern.
constexpr int kFogWidth = 7, kFogHeight = 5;
std::vector<uint8_t> fogPicture(int index)
{
    std::vector<uint8_t> picture(size_t(kFogWidth) * kFogHeight * 3);
    for (int y = 0; y < kFogHeight; ++y)
        for (int x = 0; x < kFogWidth; ++x) {
            uint8_t *px = &picture[(size_t(y) * kFogWidth + size_t(x)) * 3];
            px[0] = 7;
            px[1] = uint8_t((40 + 29 * x + 53 * y + 31 * index) % 256);
            px[2] = 250;
        }
    return picture;
}

// The fog written out plainly, pixel by pixel, on the plain worker's terms.
Image fogReference(const Image &source, int width, int height, const FogSettings &s, const MP_Params &params,
                   const std::vector<uint8_t> &texture)
{
    const float k = 4.0f - 4.0f * s.width;
    const float x1 = s.line[0], y1 = s.line[1], dx = s.line[2] - x1, dy = s.line[3] - y1;
    float l2 = dx * dx + dy * dy;
    if (!(l2 > 0.0f))
        l2 = 0.001f;
    Image out = source;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = float(x) / float(width), v = float(y) / float(height);
            const float t = ((u - x1) * dx + (v - y1) * dy) / l2;
            const float ex = x1 + t * dx - u, ey = y1 + t * dy - v;
            const float q = 2.0f * k * std::sqrt(ex * ex + ey * ey);
            if (q >= 1.0f)
                continue;
            const float tex = MP_tex2D8intBilinearSeemlessG(float(x) * float(kFogWidth - 1) / float(width),
                                                            float(y) * float(kFogHeight - 1) / float(height), kFogWidth,
                                                            kFogHeight, texture.data());
            uint16_t *px = &out[(size_t(y) * size_t(width) + size_t(x)) * 3];
            const float lum =
                (float(px[0]) * params.lumr + float(px[1]) * params.lumg + float(px[2]) * params.lumb) / 65535.0f;
            const float fa = tex * (1.0f - lum * s.structure) * (1.0f - q * q) * s.density;
            for (int c = 0; c < 3; ++c)
                px[c] = uint16_t(int((1.0f - fa) * float(px[c]) + fa * (s.colour[c] * 65535.0f)));
        }
    return out;
}

// The eight structures into their slots (an engine start empties the texture table).
void installFogs()
{
    for (int i = 0; i < MP_FOG_TEXTURE_COUNT; ++i) {
        const std::vector<uint8_t> picture = fogPicture(i);
        MP_UI_AllocTexture(MP_FOG_TEXTURE_FIRST_SLOT + i, kFogWidth, kFogHeight, 3, 0);
        std::copy(picture.begin(), picture.end(), MP_UI_GetTextureData(MP_FOG_TEXTURE_FIRST_SLOT + i));
    }
}

class LensGlowFog : public ToneOperatorTest
{
protected:
    void SetUp() override { installFogs(); }
    void TearDown() override
    {
        for (int i = 0; i < MP_FOG_TEXTURE_COUNT; ++i)
            MP_UI_FreeTexture(MP_FOG_TEXTURE_FIRST_SLOT + i);
        MP_UI_SetAbort(0);
        MP_UI_Init("", 4, 1920, 1080);
    }
};

// The glow as its formula gives it, with one thread and several: the catalogue defaults,
// the diamond and the rounded rectangle, no rays, many strong rays, a light in a corner,
// a glow larger than the picture, and the smallest pictures.
TEST_F(LensGlowFog, GlowAsTheFormulaGivesIt)
{
    struct Case {
        int width, height;
        GlowSettings settings;
    };
    const Case cases[] = {
        {60, 50, {}},
        {60, 50, {0.8f, 0.3f, 0.0f, 0.5f, 0.6f, 0.3f, 0.4f}},
        {60, 50, {0.8f, 0.3f, 1.0f, 1.0f, 1.0f, 0.6f, 0.6f, {0.1f, 0.5f, 1.0f}}},
        {60, 50, {1.0f, 0.4f, 0.5f, 0.2f, 0.0f, 0.0f, 1.0f}},
        {45, 31, {0.7f, 1.0f, 0.7f, 0.8f, 0.5f, 0.9f, 0.1f}},
        {1, 1, {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
        {1, 30, {1.0f, 0.3f, 0.2f, 0.5f, 0.5f, 0.0f, 0.5f}},
        {30, 1, {1.0f, 0.3f, 0.9f, 0.5f, 0.5f, 0.5f, 0.0f}},
    };
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : cases) {
            const Image source = gentleImage(c.width, c.height);
            EXPECT_EQ(runInPlace(MP_calcPixelLensGlow, *glowParams(c.settings), source, c.width, c.height),
                      glowReference(source, c.width, c.height, c.settings))
                << c.width << " x " << c.height << ", " << threads << " threads";
        }
    }
}

// Worked by hand with a circle (P = 2) of radius 2 x 0.25 x 20 = 10 around (10, 10), no
// rays (E = 0.5) and a white colour at half amount, 65535 / 2 / sqrt(3) = 18918.3 a
// channel: the centre gains (0.5^2 + 1) times that, a pixel 5 away (q = 0.5) 0.125 times,
// a pixel 10 away (on the rim) nothing. A black colour gives an even grey; a white pixel
// stays white; "Größe" 0 changes nothing.
TEST_F(LensGlowFog, GlowWorkedPixels)
{
    const Image source = greyRow(std::vector<uint16_t>(20 * 20, 1000));
    GlowSettings circle{0.5f, 0.25f, 0.5f, 0.2f, 0.0f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}};
    const Image result = runInPlace(MP_calcPixelLensGlow, *glowParams(circle), source, 20, 20);
    expectNear(pixelAt(result, 10 * 20 + 10), {24647.8, 24647.8, 24647.8}, 1.0, "centre");
    expectNear(pixelAt(result, 10 * 20 + 15), {3364.8, 3364.8, 3364.8}, 1.0, "5 pixels right");
    EXPECT_EQ(pixelAt(result, 0 * 20 + 10), pixelAt(source, 10)) << "on the rim";

    GlowSettings black = circle;
    std::fill(std::begin(black.colour), std::end(black.colour), 0.0f);
    const Pixel grey = pixelAt(runInPlace(MP_calcPixelLensGlow, *glowParams(black), source, 20, 20), 10 * 20 + 12);
    EXPECT_GT(grey[0], 1000);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);

    const Image white = greyRow(std::vector<uint16_t>(20 * 20, 65535));
    EXPECT_EQ(runInPlace(MP_calcPixelLensGlow, *glowParams(circle), white, 20, 20), white);
    GlowSettings none = circle;
    none.size = 0.0f;
    EXPECT_EQ(runInPlace(MP_calcPixelLensGlow, *glowParams(none), source, 20, 20), source);
}

// The fog as its formula gives it, with one thread and several: the defaults, each
// structure chosen by "Typ", a slanted line, fog everywhere ("Breite" 1), a line of no
// length (a spot), and the smallest pictures.
TEST_F(LensGlowFog, FogAsTheFormulaGivesIt)
{
    struct Case {
        int width, height;
        FogSettings settings;
        int slot;
    };
    const Case cases[] = {
        {60, 50, {}, 0},
        {60, 50, {1.0f / 7.0f, 0.3f, 0.9f, 0.2f, {0.0f, 0.1f, 1.0f, 0.9f}, {0.2f, 0.6f, 1.0f}}, 1},
        {60, 50, {0.5f, 1.0f, 1.0f, 0.8f}, 3},
        {60, 50, {1.0f, 0.7f, 0.6f, 0.0f, {0.4f, 0.4f, 0.4f, 0.4f}}, 7},
        {1, 1, {0.3f, 1.0f, 1.0f, 0.5f}, 2},
        {1, 30, {0.0f, 0.6f, 1.0f, 0.5f, {0.0f, 0.0f, 0.0f, 1.0f}}, 0},
        {30, 1, {0.0f, 0.6f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f, 0.0f}}, 0},
    };
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        installFogs();
        for (const Case &c : cases) {
            const Image source = gentleImage(c.width, c.height);
            const auto params = fogParams(c.settings);
            EXPECT_EQ(runInPlace(MP_calcPixelTiltFog, *params, source, c.width, c.height),
                      fogReference(source, c.width, c.height, c.settings, *params, fogPicture(c.slot)))
                << c.width << " x " << c.height << ", structure " << c.slot << ", " << threads << " threads";
        }
    }
}

// Worked by hand with fog everywhere ("Breite" 1: q = 0) over a structure of full green
// (65280 / 65535), no hold-back and half density: Fa = 0.498055, so a channel of 1000 goes
// to 0.501945 x 1000 + 0.498055 x the fog colour x 65535. "Dichte" 0 changes nothing, nor does fog
// on a white pixel with "Struktur" 1 (the luminance weights add up to 1).
TEST_F(LensGlowFog, FogWorkedPixels)
{
    MP_UI_AllocTexture(MP_FOG_TEXTURE_FIRST_SLOT, 2, 2, 3, 0);
    std::fill_n(MP_UI_GetTextureData(MP_FOG_TEXTURE_FIRST_SLOT), 12, uint8_t(255));
    const Image source = greyRow({1000, 1000, 65535, 65535});
    const FogSettings everywhere{0.0f, 1.0f, 0.5f, 0.0f, {0.1f, 0.5f, 0.9f, 0.5f}, {1.0f, 0.0f, 0.5f}};
    const Image result = runInPlace(MP_calcPixelTiltFog, *fogParams(everywhere), source, 2, 2);
    expectNear(pixelAt(result, 0), {33141.9, 501.9, 16821.9}, 1.0, "fog over grey 1000");

    FogSettings thin = everywhere;
    thin.density = 0.0f;
    EXPECT_EQ(runInPlace(MP_calcPixelTiltFog, *fogParams(thin), source, 2, 2), source);
    FogSettings held = everywhere;
    held.structure = 1.0f;
    auto params = fogParams(held);
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    const Image whiteHeld = runInPlace(MP_calcPixelTiltFog, *params, source, 2, 2);
    EXPECT_EQ(pixelAt(whiteHeld, 2), pixelAt(source, 2));
    EXPECT_NE(pixelAt(whiteHeld, 0), pixelAt(source, 0));
}

// Both operators: two buffers give what one gives, and the mix (a mode without meaning,
// half opacity) works against the unchanged picture.
TEST_F(LensGlowFog, BuffersAndMix)
{
    struct Case {
        const char *kernel;
        OperatorEntry entry;
        std::unique_ptr<MP_Params> params;
        int layerRow;
    };
    Case cases[] = {
        {"MP_calcPixelLensGlow", MP_calcPixelLensGlow, glowParams({0.8f, 0.3f, 0.4f, 0.5f, 0.6f, 0.4f, 0.6f}),
         kGlowLayerRow},
        {"MP_calcPixelTiltFog", MP_calcPixelTiltFog, fogParams({0.5f, 0.3f, 0.9f, 0.3f, {0.0f, 0.2f, 1.0f, 0.8f}}),
         kFogLayerRow},
    };
    const Image source = gentleImage(45, 40);
    for (Case &c : cases) {
        expectInPlaceMatchesSeparate(c.kernel, *c.params, source, 45, 40);
        expectDirectMatchesMixed(c.kernel, *c.params, c.layerRow, 1, source, 45, 40);
        auto half = std::make_unique<MP_Params>(*c.params);
        setLayer(*half, c.layerRow, 0.0f, 50.0f);
        const Image full = runInPlace(c.entry, *c.params, source, 45, 40);
        const Image mixed = runInPlace(c.entry, *half, source, 45, 40);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(mixed[i], (full[i] + source[i]) / 2.0, 1.0) << c.kernel << " " << i;
    }
}

// A fog without its structure leaves the picture as it is, and a second buffer receives
// the source; cancelled runs say so and leave a second buffer alone; a pixel size other
// than 6 or a missing buffer is refused; records no control allows (from a preset) run
// to an end inside the picture and the textures.
TEST_F(LensGlowFog, FailuresAndExtremes)
{
    const Image source = gentleImage(9, 7);
    MP_UI_FreeTexture(MP_FOG_TEXTURE_FIRST_SLOT);
    auto fog = fogParams({0.0f, 1.0f, 1.0f, 0.0f});
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(MP_calcPixelTiltFog(9, 7, input.data(), destination.data(), 6, 6, fog.get()), MP_SUCCESS);
    EXPECT_EQ(destination, source);
    EXPECT_EQ(runInPlace(MP_calcPixelTiltFog, *fog, source, 9, 7), source);
    MP_UI_AllocTexture(MP_FOG_TEXTURE_FIRST_SLOT, 4, 4, 6, 0); // a 16-bit picture is no structure
    EXPECT_EQ(runInPlace(MP_calcPixelTiltFog, *fog, source, 9, 7), source);

    const std::pair<OperatorEntry, std::unique_ptr<MP_Params>> entries[] = {
        {MP_calcPixelLensGlow, glowParams({})}, {MP_calcPixelTiltFog, fogParams({0.5f, 1.0f, 1.0f, 0.0f})}};
    for (const auto &[entry, params] : entries) {
        std::fill(destination.begin(), destination.end(), uint16_t(7));
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
        EXPECT_EQ(entry(9, 7, input.data(), nullptr, 6, 6, params.get()), MP_ZEROPOINTER);
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(destination, Image(source.size(), 7));
        EXPECT_EQ(input, source);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
        for (const float value : {-5.0f, 1e30f, -1e30f, nan}) {
            const Image tiny = gentleImage(width, height);
            const GlowSettings glow{value, value, value, value, value, value, value, {value, value, value}};
            EXPECT_EQ(runInPlace(MP_calcPixelLensGlow, *glowParams(glow), tiny, width, height).size(), tiny.size());
            const FogSettings band{value, value, value, value, {value, value, value, value}, {value, value, value}};
            EXPECT_EQ(runInPlace(MP_calcPixelTiltFog, *fogParams(band), tiny, width, height).size(), tiny.size());
        }
}

} // namespace lens_glow_fog_test
