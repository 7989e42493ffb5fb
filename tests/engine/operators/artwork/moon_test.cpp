#include "operators/artwork/moon.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace moon_test
{

using namespace tone_test;

constexpr int kLayerRow = 6, kGeometryRow = 7;

struct Settings {
    float size = 0.20f, phase = 0.50f, intensity = 0.80f, colour = 0.25f, glow = 0.20f;
    float x = 0.5f, y = 0.5f;
    float previewScale = 1.0f;
};

std::unique_ptr<MP_Params> moonParams(const Settings &s)
{
    auto params = makeParams();
    params->p[0][0] = s.size;
    params->p[1][0] = s.phase;
    params->p[2][0] = s.intensity;
    params->p[3][0] = s.colour;
    params->p[4][0] = s.glow;
    params->p[5][0] = s.x;
    params->p[5][1] = s.y;
    params->previewscalingfactor = s.previewScale;
    setLayer(*params, kLayerRow);
    return params;
}

// A small moon picture of our own: 8-bit RGB, every channel its own gradient.
std::vector<uint8_t> moonPicture(int width, int height)
{
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    uint8_t(60 + (37 * x + 23 * y + 71 * c) % 196);
    return picture;
}

void installMoon(const std::vector<uint8_t> &picture, int width, int height)
{
    MP_UI_AllocTexture(MP_MOON_TEXTURE_SLOT, width, height, 3, 1);
    std::copy(picture.begin(), picture.end(), MP_UI_GetTextureData(MP_MOON_TEXTURE_SLOT));
}

// The moon written out plainly: the layer over the whole picture, the disc over every
// offset of its square (overwriting), the glow over its square (adding), each column
// wrapped modulo the width in a panorama and skipped outside the picture otherwise; then
// S + b L in 14-bit fixed point.
Image moonReference(const Image &source, int width, int height, const Settings &s, bool panorama,
                    const std::vector<uint8_t> &picture, int tw, int th)
{
    const float S = s.previewScale;
    const float rho = std::min(float(width), float(height)) * (s.size * S) / S * 0.5f + 1.0f;
    const int reach = int(rho) + 1;
    const float G = s.glow * 3.0f;
    const float rho2 = rho * (G * 2.0f + 1.0f);
    const int reach2 = int(rho2) + 1;
    const double phi = double(s.phase * 6.2831855f);
    const float lx = float(2.0 * std::sin(phi)), ly = float(-0.4 * std::sin(phi)), lz = float(2.0 * std::cos(phi));
    const float l2 = lx * lx + ly * ly + lz * lz;
    const float f = s.colour * 2.0f;
    float m[3];
    if (f < 1.0f) {
        m[0] = (f * 255.0f + (1.0f - f) * 255.0f) / 255.0f;
        m[1] = (f * 240.0f + (1.0f - f) * 255.0f) / 255.0f;
        m[2] = (f * 96.0f + (1.0f - f) * 255.0f) / 255.0f;
    } else {
        const float F = f - 1.0f;
        m[0] = ((1.0f - F) * 255.0f + F * 255.0f) / 255.0f;
        m[1] = ((1.0f - F) * 240.0f + F * 96.0f) / 255.0f;
        m[2] = ((1.0f - F) * 96.0f + F * 32.0f) / 255.0f;
    }
    const int cx = int(float(width) * s.x), cy = int(float(height) * s.y);
    const auto column = [&](int dx) {
        const int x = cx + dx;
        if (panorama)
            return ((x % width) + width) % width;
        return x >= 0 && x < width ? x : -1;
    };
    const auto shade = [&](float radius, int dx, int dy, float &r) {
        r = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy)) / radius;
        if (!(r < 1.0f))
            return -1.0f;
        const float z = std::sqrt(1.0f - r);
        const float nx = float(dx) / radius, ny = float(dy) / radius;
        const float k = nx * lx + ny * ly + z * lz;
        if (!(k < 0.0f))
            return -1.0f;
        return -(k / std::sqrt((nx * nx + ny * ny + z * z) * l2)) * z * 0.99f + 0.01f;
    };
    Image layer(source.size(), 0);
    for (int dy = -reach; dy < reach; ++dy) {
        const int y = cy + dy;
        if (y < 0 || y >= height)
            continue;
        for (int dx = -reach; dx < reach; ++dx) {
            float r;
            const float a = shade(rho, dx, dy, r);
            const int x = column(dx);
            if (a < 0.0f || x < 0)
                continue;
            float t[3];
            MP_tex2D8intBilinear(float(tw) * (float(dx) / float(reach) * 0.5f + 0.5f),
                                 float(th) * (float(dy) / float(reach) * 0.5f + 0.5f), tw, th, picture.data(), &t[0],
                                 &t[1], &t[2]);
            for (int c = 0; c < 3; ++c)
                layer[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    uint16_t(std::min(65535, int(t[c] * (m[c] * 65535.0f) * a)));
        }
    }
    for (int dy = -reach2; dy < reach2; ++dy) {
        const int y = cy + dy;
        if (y < 0 || y >= height)
            continue;
        for (int dx = -reach2; dx < reach2; ++dx) {
            float r;
            const float shading = shade(rho2, dx, dy, r);
            const int x = column(dx);
            if (shading < 0.0f || x < 0)
                continue;
            const float a = (1.0f - std::fabs(s.phase - 0.5f) * 2.0f) * 1.5f * (1.0f - r) * shading;
            for (int c = 0; c < 3; ++c) {
                uint16_t &v = layer[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
                v = uint16_t(std::min(65535, int(v) + int(a * (m[c] * 65535.0f * G * 0.25f))));
            }
        }
    }
    Image out(source.size());
    const int w = int(s.intensity * 16384.0f);
    for (size_t i = 0; i < source.size(); ++i) {
        const int sum = 16384 * int(source[i]) + w * int(layer[i]);
        out[i] = sum > 0x3FFFFFFF ? 65535 : uint16_t(sum >> 14);
    }
    return out;
}

class Moon : public ToneOperatorTest
{
protected:
    void SetUp() override { installMoon(moonPicture(kPictureWidth, kPictureHeight), kPictureWidth, kPictureHeight); }
    void TearDown() override
    {
        MP_UI_FreeTexture(MP_MOON_TEXTURE_SLOT);
        MP_UI_SetAbort(0);
        MP_UI_SetPanoramaMode(0);
        MP_UI_Init("", 4, 1920, 1080);
    }
    static constexpr int kPictureWidth = 13, kPictureHeight = 11;
};

// The disc, its glow and the final sum as the formulas give them, with one thread and with
// several: the catalogue defaults, other phases and colours, a moon over a corner, a
// small preview, a moon that runs over the sides of a panorama (wider than the picture
// too), and the smallest pictures.
TEST_F(Moon, LayerAndSumAsTheFormulasGiveThem)
{
    struct Case {
        int width, height;
        Settings settings;
        bool panorama;
    };
    const Case cases[] = {
        {60, 50, {}, false},
        {60, 50, {0.5f, 0.25f, 1.0f, 0.9f, 0.6f, 0.4f, 0.6f}, false}, // waxing half moon, red, strong glow
        {60, 50, {0.4f, 0.70f, 0.5f, 0.5f, 0.3f, 0.1f, 0.3f}, false},
        {60, 50, {0.6f, 0.50f, 0.8f, 0.0f, 1.0f, 0.0f, 0.0f}, false},        // over the top left corner
        {60, 50, {0.6f, 0.45f, 0.8f, 0.3f, 0.5f, 0.02f, 0.5f}, true},        // runs over the left side
        {30, 40, {1.0f, 0.55f, 1.0f, 1.0f, 1.0f, 0.9f, 0.5f}, true},         // glow wider than the picture
        {64, 40, {0.5f, 0.5f, 0.8f, 0.25f, 0.2f, 0.5f, 0.5f, 0.25f}, false}, // a small preview
        {1, 1, {1.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f}, false},
        {1, 30, {1.0f, 0.4f, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f}, true},
        {30, 1, {1.0f, 0.6f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f}, false},
    };
    const std::vector<uint8_t> picture = moonPicture(kPictureWidth, kPictureHeight);
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        installMoon(picture, kPictureWidth, kPictureHeight); // an engine start empties the texture table
        for (const Case &c : cases) {
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image source = gentleImage(c.width, c.height);
            const Image expected = moonReference(source, c.width, c.height, c.settings, c.panorama, picture,
                                                 kPictureWidth, kPictureHeight);
            EXPECT_EQ(runInPlace(MP_calcPixelMoon, *moonParams(c.settings), source, c.width, c.height), expected)
                << c.width << " x " << c.height << ", " << threads << " threads";
        }
    }
}

// Worked by hand on a moon picture of one grey: at the centre of the full moon the bulge
// faces the light straight on (K = -2, a = 1), the picture gives 128 x 256 / 65535 of
// white, and without glow the layer holds 32768 there; half intensity adds 16384. New moon
// and intensity 0 leave the picture exactly as it was; at "Phase" 0.25 only the left half
// is lit.
TEST_F(Moon, WorkedPixelsAndPhases)
{
    MP_UI_FreeTexture(MP_MOON_TEXTURE_SLOT);
    installMoon(std::vector<uint8_t>(4 * 4 * 3, 128), 4, 4);
    const Image source = greyRow(std::vector<uint16_t>(21 * 21, 1000));
    Settings full{0.8f, 0.5f, 0.5f, 0.0f, 0.0f, 10.0f / 21.0f + 0.001f, 10.0f / 21.0f + 0.001f};
    const Image result = runInPlace(MP_calcPixelMoon, *moonParams(full), source, 21, 21);
    const size_t centre = 10 * 21 + 10;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(result[3 * centre + size_t(c)], 1000 + 16384, 1) << c;
    // The corner lies outside the disc of radius 9.4.
    EXPECT_EQ(pixelAt(result, 0), pixelAt(source, 0));

    for (const Settings &unchanged : {Settings{0.8f, 0.0f}, Settings{0.8f, 1.0f}, Settings{0.8f, 0.5f, 0.0f}})
        EXPECT_EQ(runInPlace(MP_calcPixelMoon, *moonParams(unchanged), source, 21, 21), source);

    const Settings half{0.8f, 0.25f, 1.0f, 0.0f, 0.0f, 10.0f / 21.0f + 0.001f, 10.0f / 21.0f + 0.001f};
    const Image waxing = runInPlace(MP_calcPixelMoon, *moonParams(half), source, 21, 21);
    EXPECT_NE(pixelAt(waxing, centre - 5), pixelAt(source, centre - 5));
    EXPECT_EQ(pixelAt(waxing, centre + 5), pixelAt(source, centre + 5));
}

// Two buffers give what one gives; the mix (a mode without meaning, half opacity,
// geometry shapes) works against the unchanged picture; the disc keeps its share of the
// picture at every preview scale, and a scale of 0 counts as 1.
TEST_F(Moon, BuffersMixAndPreviewScale)
{
    const Settings big{0.9f, 0.45f, 0.75f, 0.3f, 0.4f};
    const auto params = moonParams(big);
    const Image source = gentleImage(40, 30);
    expectInPlaceMatchesSeparate("MP_calcPixelMoon", *params, source, 40, 30);
    expectDirectMatchesMixed("MP_calcPixelMoon", *params, kLayerRow, 1, source, 40, 30);
    auto half = std::make_unique<MP_Params>(*params);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image full = runInPlace(MP_calcPixelMoon, *params, source, 40, 30);
    const Image mixed = runInPlace(MP_calcPixelMoon, *half, source, 40, 30);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(mixed[i], (full[i] + source[i]) / 2.0, 1.0) << i;
    detail_test::expectGeometryGates(MP_calcPixelMoon, *params, kGeometryRow, converted);

    Settings unscaled = big, zero = big;
    zero.previewScale = 0.0f;
    EXPECT_EQ(runInPlace(MP_calcPixelMoon, *moonParams(zero), source, 40, 30),
              runInPlace(MP_calcPixelMoon, *moonParams(unscaled), source, 40, 30));
}

// Without an 8-bit moon picture in slot 1 the moon is refused (-1) with nothing written;
// a cancelled run says so and leaves a second buffer alone; a pixel size other than 6 or
// a missing buffer is refused; records no control allows (from a preset) run to an end
// inside the picture.
TEST_F(Moon, FailuresAndExtremes)
{
    const Image source = gentleImage(9, 7);
    auto params = moonParams({});
    Image input = source, destination(source.size(), 7);
    MP_UI_FreeTexture(MP_MOON_TEXTURE_SLOT);
    EXPECT_EQ(MP_calcPixelMoon(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_OUTOFMEMORY);
    MP_UI_AllocTexture(MP_MOON_TEXTURE_SLOT, 4, 4, 6, 0); // a 16-bit picture is no moon
    EXPECT_EQ(MP_calcPixelMoon(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_OUTOFMEMORY);
    EXPECT_EQ(destination, Image(source.size(), 7));
    installMoon(moonPicture(kPictureWidth, kPictureHeight), kPictureWidth, kPictureHeight);

    EXPECT_EQ(MP_calcPixelMoon(9, 7, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelMoon(9, 7, nullptr, destination.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelMoon(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
            for (const float value : {-5.0f, 1e30f, nan}) {
                const Settings extreme{value, value, value, value, value, value, value, value};
                const Image tiny = gentleImage(width, height);
                EXPECT_EQ(runInPlace(MP_calcPixelMoon, *moonParams(extreme), tiny, width, height).size(), tiny.size());
            }
    }
}

} // namespace moon_test
