#include "operators/effects/glass_wave.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace glass_wave_test
{

using namespace tone_test;

constexpr int kGlassLayerRow = 3, kWaveLayerRow = 6, kWaveCurveRow = 5;
constexpr double kPi = 3.14159265358979;
constexpr double kSample = 1.5259022e-5; // a texel value as the sampler gives it

class GlassWave : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_FreeTexture(MP_GLASS_TEXTURE_SLOT);
    }
};

// Puts a texture of tw x th texels into the glass slot; texel (i, j) gets red red(i, j)
// and blue blue(i, j), green a value the pane must not read.
template <class RedFn, class BlueFn> void putGlass(int tw, int th, RedFn red, BlueFn blue, int channels = 6)
{
    MP_UI_AllocTexture(MP_GLASS_TEXTURE_SLOT, tw, th, channels, 0);
    if (channels != 6)
        return;
    auto *texels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(MP_GLASS_TEXTURE_SLOT));
    for (int j = 0; j < th; ++j)
        for (int i = 0; i < tw; ++i) {
            uint16_t *t = texels + (size_t(j) * size_t(tw) + size_t(i)) * 3;
            t[0] = red(i, j);
            t[1] = 12345;
            t[2] = blue(i, j);
        }
}

void putFlatGlass(uint16_t red, uint16_t blue)
{
    putGlass(
        8, 8, [=](int, int) { return red; }, [=](int, int) { return blue; });
}

std::unique_ptr<MP_Params> glassParams(float structure, float refraction, float lightX, float lightY)
{
    auto params = makeParams();
    params->p[0][0] = structure;
    params->p[1][0] = refraction;
    params->p[2][0] = lightX;
    params->p[2][1] = lightY;
    setLayer(*params, kGlassLayerRow);
    return params;
}

// The brightness factor of the pane at texel values (tr, tb) (0..1) for refraction rf and
// light (lx, ly), from the surface normal and the light direction.
double glassFactor(double tr, double tb, double rf, double lx, double ly)
{
    const double nx = -(tr * 4 - 2), ny = -(tb * 4 - 2);
    const double e = nx * lx + ny * ly + 1;
    const double shade = e > 0 ? e / std::sqrt((nx * nx + ny * ny + 1) * (lx * lx + ly * ly + 1)) : 0.0;
    return rf * rf * (shade - 0.5) + 1;
}

std::unique_ptr<MP_Params> waveParams(float fx, float fy, float ax, float ay, float zoom, float curve)
{
    auto params = makeParams();
    const float rows[] = {fx, fy, ax, ay, zoom};
    for (int row = 0; row < 5; ++row)
        params->p[row][0] = rows[row];
    setFlatCurve(*params, kWaveCurveRow, curve);
    setLayer(*params, kWaveLayerRow);
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    return params;
}

// A ramp along x, the same in every channel: value = base + step x.
Image rampImage(int width, int height, int base, int step)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = uint16_t(base + step * x);
    return image;
}

// Up to the store of the sampled value, which the frame's mix shares.
TEST_F(GlassWave, GlassWithoutRefractionLeavesThePicture)
{
    constexpr int W = 23, H = 17;
    putGlass(
        31, 29, [](int i, int j) { return uint16_t((i * 7919 + j * 31) % 65536); },
        [](int i, int j) { return uint16_t((i * 104729 + j * 613) % 65536); });
    const Image source = gentleImage(W, H);
    Image expected = source;
    for (uint16_t &v : expected)
        v = converted(v);
    for (const float light : {0.0f, 0.5f, 0.9f})
        EXPECT_EQ(runInPlace(MP_calcPixelGlasStruct, *glassParams(0.7f, 0.0f, light, 1.0f - light), source, W, H),
                  expected)
            << light;
}

// A texture of one slope everywhere moves every sample point by the same amount and
// lights every pixel alike: the ramp comes back shifted and scaled by the pane's factor.
TEST_F(GlassWave, GlassOfOneSlopeShiftsAndShadesTheWholePicture)
{
    constexpr int W = 40, H = 20, kBase = 2000, kStep = 1000;
    const Image source = rampImage(W, H, kBase, kStep);
    struct Case {
        uint16_t red, blue;
        float refraction, lightX, lightY;
    } cases[] = {
        {65535, 32768, 1.0f, 0.9f, 0.1f}, // steep along x, light from the upper right
        {0, 32768, 1.0f, 0.9f, 0.1f},     // the other way: sample points to the left
        {32768, 0, 0.6f, 0.5f, 0.5f},     // slope along y, light straight on
        {49152, 16384, 0.8f, 0.1f, 0.9f}, // diagonal slope, light from the lower left
        {0, 0, 1.0f, 0.0f, 0.0f},         // facing away from the light: shade 0
    };
    for (const Case &c : cases) {
        putFlatGlass(c.red, c.blue);
        const Image got =
            runInPlace(MP_calcPixelGlasStruct, *glassParams(0.2f, c.refraction, c.lightX, c.lightY), source, W, H);
        const double tr = c.red * kSample, tb = c.blue * kSample;
        const double k = glassFactor(tr, tb, c.refraction, c.lightX - 0.5, c.lightY - 0.5);
        const double shift = W * 0.05 * c.refraction * (tr - 0.5);
        const std::string what = std::to_string(c.red) + "/" + std::to_string(c.blue);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double at = std::clamp(x + shift, 0.0, double(W - 1));
                const double expected = std::min(65535.0, (kBase + kStep * at) * k);
                const Pixel p = pixelAt(got, size_t(y) * W + size_t(x));
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_NEAR(p[ch], expected, 3.0 + expected * 2e-4) << what << " at " << x << ", " << y;
            }
    }
}

// The pane's texture is centred on the picture and repeats: with "Struktur" at 0.36 the
// texture spans the picture once, so pixel x reads texel column (x - W/2) tw / W, wrapped.
TEST_F(GlassWave, GlassTextureIsCentredAndTiled)
{
    constexpr int W = 16, H = 8, TW = 4, TH = 2;
    const uint16_t reds[TW] = {65535, 50000, 16000, 0};
    const uint16_t blues[TH] = {60000, 8000};
    putGlass(
        TW, TH, [&](int i, int) { return reds[i]; }, [&](int, int j) { return blues[j]; });
    const Image source(size_t(W) * H * 3, 30000); // flat: only the light shows
    const Image got = runInPlace(MP_calcPixelGlasStruct, *glassParams(0.36f, 1.0f, 0.8f, 0.3f), source, W, H);
    // Pixels whose texture point falls on a texel: x = 0, 4, 8, 12 and y = 0, 4.
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4) {
            const int column = ((x - W / 2) * TW / W + TW) % TW, row = ((y - H / 2) * TH / H + TH) % TH;
            const double k = glassFactor(reds[column] * kSample, blues[row] * kSample, 1.0, 0.3, -0.2);
            expectNear(pixelAt(got, size_t(y) * W + size_t(x)), {30000 * k, 30000 * k, 30000 * k}, 2.0,
                       ("pixel " + std::to_string(x) + ", " + std::to_string(y)).c_str());
        }
}

TEST_F(GlassWave, GlassRefusesAnEmptyOrForeignSlot)
{
    constexpr int W = 9, H = 7;
    const Image source = gentleImage(W, H);
    auto params = glassParams(0.2f, 0.5f, 0.9f, 0.1f);
    // No texture, and one of 8-bit texels.
    for (const int channels : {0, 3}) {
        MP_UI_FreeTexture(MP_GLASS_TEXTURE_SLOT);
        if (channels)
            putGlass(
                8, 8, [](int, int) { return uint16_t(0); }, [](int, int) { return uint16_t(0); }, channels);
        Image image = source, destination(source.size(), 7);
        EXPECT_EQ(MP_calcPixelGlasStruct(W, H, image.data(), destination.data(), 6, 6, params.get()), -1) << channels;
        EXPECT_EQ(destination, Image(source.size(), 7)) << channels;
    }
}

// With both amplitudes 0, zoom 1 and no reflection the waves leave every point where it is
// (up to the float round trip of the sample point, which may land a hair before it).
TEST_F(GlassWave, WavesWithoutAmplitudeLeaveThePicture)
{
    constexpr int W = 37, H = 29;
    const Image source = gentleImage(W, H);
    auto params = waveParams(0.7f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f);
    params->anim_count = 17.0f;
    const Image got = runInPlace(MP_calcPixelWaveDistort, *params, source, W, H);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], converted(source[i]), 2) << i;
}

// The horizontal wave along x + y and the zoom about the centre, on a ramp along x: each
// pixel shows the ramp at the point the wave and the zoom give, or black off the picture.
TEST_F(GlassWave, WavesMoveAndZoomThePicture)
{
    constexpr int W = 60, H = 30, kBase = 3000, kStep = 900;
    const Image source = rampImage(W, H, kBase, kStep);
    struct Case {
        float frequency, amplitude, zoom;
        bool black; // some points leave the picture
    } cases[] = {
        {0.3f, 1.0f, 0.0f, true}, {0.1f, 0.5f, 0.0f, true}, {0.0f, 0.0f, 1.0f, false}, {0.5f, 0.7f, 0.4f, false}};
    for (const Case &c : cases) {
        const Image got = runInPlace(MP_calcPixelWaveDistort,
                                     *waveParams(c.frequency, 0.0f, c.amplitude, 0.0f, c.zoom, 0.0f), source, W, H);
        const double fx = c.frequency * 3 * 2 * kPi, q = 1.0 / (c.zoom + 1.0);
        int black = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double moved = W * 0.1 * c.amplitude * std::sin(fx / W * (x + y)) + x;
                const double xs = ((moved / W - 0.5) * q + 0.5) * W;
                const Pixel p = pixelAt(got, size_t(y) * W + size_t(x));
                // Points within a table step of the edge may fall either way.
                if (std::fabs(xs) < 0.05 || std::fabs(xs - W) < 0.05)
                    continue;
                if (xs < 0 || xs >= W) {
                    EXPECT_EQ(p, (Pixel{0, 0, 0})) << x << ", " << y;
                    ++black;
                    continue;
                }
                const double expected = kBase + kStep * std::min(xs, double(W - 1));
                ASSERT_NEAR(p[0], expected, 0.05 * kStep + 2) << c.frequency << " at " << x << ", " << y;
            }
        EXPECT_EQ(black > 0, c.black) << c.frequency;
    }
}

// With the reflection curve at 1 every pixel is brightened by r = (1 - |z| / 2)^4 / 2 +
// 1.001, z the highlight wave at the point shifted by the pixel's luminance.
TEST_F(GlassWave, WaveHighlightsFollowTheShiftedPoint)
{
    constexpr int W = 48, H = 32, kGrey = 30000;
    const Image source(size_t(W) * H * 3, kGrey);
    auto params = waveParams(0.4f, 0.6f, 0.0f, 0.0f, 0.0f, 1.0f);
    const Image got = runInPlace(MP_calcPixelWaveDistort, *params, source, W, H);
    const double fx = 0.4 * 6 * kPi, fy = 0.6 * 6 * kPi, l = kGrey * kSample * (0.3 + 0.59 + 0.11);
    double lowest = 2, highest = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double px = l * W * 0.1 + x, py = y - l * H * 0.1;
            const double z = std::cos(fy * 2.1 / H * (py - px)) + std::sin(fx * 1.7 / W * (py + px));
            const double r = std::pow(1 - std::fabs(z) * 0.5, 4) * 0.5 + 1.001;
            const double factor = got[(size_t(y) * W + size_t(x)) * 3] / double(kGrey);
            ASSERT_NEAR(factor, r, 0.003) << x << ", " << y;
            lowest = std::min(lowest, factor);
            highest = std::max(highest, factor);
        }
    EXPECT_GE(lowest, 1.0);
    EXPECT_LE(highest, 1.502);
    EXPECT_GT(highest - lowest, 0.3);
}

// The blend worker moves its waves at slightly other speeds: the same result while the
// animation stands at 0, another one once it runs.
TEST_F(GlassWave, WaveWorkersAgreeOnlyAtTheFirstFrame)
{
    constexpr int W = 37, H = 29;
    const Image source = gentleImage(W, H);
    auto params = waveParams(0.3f, 0.3f, 0.3f, 0.3f, 0.2f, 1.0f);
    expectDirectMatchesMixed("MP_calcPixelWaveDistort", *params, kWaveLayerRow, 1, source, W, H);
    params->anim_count = 40.0f;
    Image direct = source, mixed = source;
    auto plain = std::make_unique<MP_Params>(*params);
    auto blend = std::make_unique<MP_Params>(*params);
    setLayer(*blend, kWaveLayerRow, 48.0f);
    ASSERT_EQ(MP_calcPixelWaveDistort(W, H, direct.data(), direct.data(), 6, 6, plain.get()), 0);
    ASSERT_EQ(MP_calcPixelWaveDistort(W, H, mixed.data(), mixed.data(), 6, 6, blend.get()), 0);
    EXPECT_NE(direct, mixed);
}

TEST_F(GlassWave, BothRunInPlaceOnTinyPicturesAndOddSettings)
{
    putGlass(
        5, 3, [](int i, int j) { return uint16_t(i * 16000 + j * 1000); },
        [](int i, int j) { return uint16_t(60000 - i * 9000 - j * 7000); });
    const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 1e30f;
    struct Case {
        const char *name;
        std::unique_ptr<MP_Params> params;
    };
    std::vector<Case> cases;
    cases.push_back({"MP_calcPixelGlasStruct", glassParams(0.2f, 0.5f, 0.9f, 0.1f)});
    cases.push_back({"MP_calcPixelGlasStruct", glassParams(huge, -huge, nan, huge)});
    cases.push_back({"MP_calcPixelGlasStruct", glassParams(nan, nan, -huge, nan)});
    cases.push_back({"MP_calcPixelWaveDistort", waveParams(0.3f, 0.3f, 0.3f, 0.3f, 0.0f, 1.0f)});
    cases.push_back({"MP_calcPixelWaveDistort", waveParams(huge, -huge, huge, nan, -huge, 1.0f)});
    auto heavy = waveParams(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    // Luminance weights that add up to far more than 1, and a counter beyond the integers.
    heavy->lumr = heavy->lumg = heavy->lumb = 40.0f;
    heavy->anim_count = 3e12f;
    cases.push_back({"MP_calcPixelWaveDistort", std::move(heavy)});
    auto lost = waveParams(0.3f, 0.3f, 0.3f, 0.3f, 0.0f, 1.0f);
    lost->lumr = -nan;
    lost->anim_count = nan;
    cases.push_back({"MP_calcPixelWaveDistort", std::move(lost)});
    for (const Case &c : cases)
        for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{13, 11}}) {
            Image image = gentleImage(w, h), separate(image.size(), 0);
            auto first = std::make_unique<MP_Params>(*c.params), second = std::make_unique<MP_Params>(*c.params);
            ASSERT_EQ(MP_CalcPixelByName(c.name, w, h, image.data(), separate.data(), 6, 6, first.get(), -1, 0, 0), 0)
                << c.name << " " << w << " x " << h;
            ASSERT_EQ(MP_CalcPixelByName(c.name, w, h, image.data(), image.data(), 6, 6, second.get(), -1, 0, 0), 0);
            EXPECT_EQ(image, separate) << c.name << " " << w << " x " << h;
        }
}

TEST_F(GlassWave, AnAbortLeavesTheDestination)
{
    putFlatGlass(60000, 9000);
    constexpr int W = 21, H = 13;
    const Image source = gentleImage(W, H);
    struct Case {
        OperatorEntry entry;
        std::unique_ptr<MP_Params> params;
    } cases[] = {{MP_calcPixelGlasStruct, glassParams(0.2f, 0.5f, 0.9f, 0.1f)},
                 {MP_calcPixelWaveDistort, waveParams(0.3f, 0.3f, 0.3f, 0.3f, 0.0f, 1.0f)}};
    for (Case &c : cases) {
        Image image = source, destination(source.size(), 5);
        MP_UI_SetAbort(1);
        EXPECT_EQ(c.entry(W, H, image.data(), destination.data(), 6, 6, c.params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(destination, Image(source.size(), 5));
        EXPECT_EQ(image, source);
    }
}

} // namespace glass_wave_test
