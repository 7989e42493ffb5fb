#include "operators/artwork/fire.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fire_test
{

using namespace tone_test;

constexpr int kColourRow = 7, kLayerRow = 8, kGeometryRow = 9;

class Fire : public ToneOperatorTest
{
protected:
    // Catalogue defaults at preview scale `scale`, with the kernel rows the kernel runner
    // fills for the operator's reach (25 x scale).
    static std::unique_ptr<MP_Params> fireParams(float scale = 1.0f)
    {
        auto params = detail_test::neighbourhoodParams();
        params->previewscalingfactor = scale;
        const float sliders[] = {0.25f, 0.50f, 0.40f, 0.50f, 0.50f, 0.50f, 0.0f};
        for (int r = 0; r < 7; ++r)
            params->p[r][0] = sliders[r];
        params->p[kColourRow][2] = 0.7f;
        params->p[kColourRow][3] = 0.22f;
        params->p[kColourRow][4] = 0.05f;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(std::max(1, int(scale * 25.0f)), params.get());
        return params;
    }

    static Image run(const MP_Params &settings, const Image &source, int width, int height, int *result = nullptr)
    {
        Image image = source;
        auto params = std::make_unique<MP_Params>(settings);
        const int code = MP_CalcPixelByName("MP_calcPixelFire", width, height, image.data(), image.data(), 6, 6,
                                            params.get(), -1, 0, 0);
        if (result)
            *result = code;
        else
            EXPECT_EQ(code, 0);
        return image;
    }

    // Dark ground with a few bright blocks: structure for the flames to start from.
    static Image embers(int width, int height)
    {
        Image image(size_t(width) * size_t(height) * 3, 4000);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x / 5 + y / 7) % 3 == 0 && y > height / 3)
                    for (int c = 0; c < 3; ++c)
                        image[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = uint16_t(30000 + 6000 * c);
        return image;
    }

    // Light the fire added, summed over the columns left and right of the middle.
    static void sideLight(const Image &result, const Image &source, int width, int height, double &left, double &right)
    {
        left = right = 0.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * width + size_t(x)) * 3 + size_t(c);
                    const double added = double(result[i]) - double(source[i]);
                    (x < width / 2 ? left : right) += added;
                }
    }
};

// A picture without structure starts no flame: the glow stays empty and every pixel is
// its source through the round trip. With structure, "Aura" 0 on a picture large enough
// for the aura blur gives the flames no weight at all.
TEST_F(Fire, NoStructureOrNoAuraLeavesTheSource)
{
    constexpr int width = 40, height = 30;
    const Image plain(size_t(width) * height * 3, 21000);
    EXPECT_EQ(run(*fireParams(), plain, width, height), Image(plain.size(), converted(21000)));

    const Image source = embers(width, height);
    Image expected = source;
    for (uint16_t &v : expected)
        v = converted(v);
    auto noAura = fireParams();
    noAura->p[3][0] = 0.0f;
    EXPECT_EQ(run(*noAura, source, width, height), expected);
    EXPECT_NE(run(*fireParams(), source, width, height), expected);
}

// The final mix on a picture too small for the aura blur: the glow g of a pixel gives
// s + beta g (beta (gR + gG + gB) + 1) / (sR + sG + sB + 1), beta = 1 - "Aura" / 2. The
// glow is recovered from the run at "Aura" 0 (beta 1) and the run at "Aura" 1 (beta 0.5)
// predicted from it, pixel by pixel.
TEST_F(Fire, GlowIsAddedByTheFormulaOfTheAuraWeight)
{
    constexpr int width = 24, height = 16;
    const Image source = embers(width, height);
    auto params = fireParams(0.01f);
    params->p[2][0] = 0.0f; // brightest glow 0.25: nothing reaches white
    params->p[3][0] = 0.0f;
    const Image full = run(*params, source, width, height);
    params->p[3][0] = 1.0f;
    const Image half = run(*params, source, width, height);
    int glowing = 0;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        double s[3], d[3], sumS = 1.0, sumD = 0.0;
        for (int c = 0; c < 3; ++c) {
            s[c] = source[3 * i + size_t(c)] * double(kUnit);
            d[c] = full[3 * i + size_t(c)] / 65535.0 - s[c];
            sumS += s[c];
            sumD += d[c];
        }
        ASSERT_LT(full[3 * i], 65535) << i;
        const double T = (-1.0 + std::sqrt(1.0 + 4.0 * sumS * std::max(0.0, sumD))) / 2.0;
        glowing += T > 0.05 ? 1 : 0;
        for (int c = 0; c < 3; ++c) {
            const double g = d[c] * sumS / (T + 1.0);
            const double expected = (s[c] + 0.5 * g * (0.5 * T + 1.0) / sumS) * 65535.0;
            EXPECT_NEAR(double(half[3 * i + size_t(c)]), expected, 4.0) << "pixel " << i << " channel " << c;
        }
    }
    EXPECT_GT(glowing, 20);
}

// Flames rise: more light is added above the embers than below them, and the wind blows
// it to the side it names.
TEST_F(Fire, FlamesRiseAndFollowTheWind)
{
    constexpr int width = 48, height = 40;
    Image source(size_t(width) * height * 3, 3000);
    for (int y = 26; y < 30; ++y)
        for (int x = 20; x < 28; ++x)
            for (int c = 0; c < 3; ++c)
                source[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = 40000;
    // A small preview without the aura blur: the light lies where the flames ran.
    auto params = fireParams(0.01f);
    params->p[3][0] = 1.0f;
    const Image result = run(*params, source, width, height);
    double above = 0.0, below = 0.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * width + size_t(x)) * 3 + size_t(c);
                (y < 26 ? above : below) += double(result[i]) - double(converted(source[i]));
            }
    EXPECT_GT(above, 0.0);
    EXPECT_GT(above, 2.0 * below);

    double leftWind[2], rightWind[2];
    for (int side = 0; side < 2; ++side) {
        auto windy = std::make_unique<MP_Params>(*params);
        windy->p[4][0] = float(side);
        sideLight(run(*windy, source, width, height), source, width, height, leftWind[side], rightWind[side]);
    }
    EXPECT_GT(leftWind[0], rightWind[0]);
    EXPECT_GT(rightWind[1], leftWind[1]);
}

// The flames' sums are exact: the same picture on every run, for one thread or four (one
// task's strip of columns or four, with a strong wind blowing flames out of them), in
// place or into a second buffer.
TEST_F(Fire, SameResultForAnyThreadCountAndInPlace)
{
    constexpr int width = 97, height = 43;
    const Image source = embers(width, height);
    auto calm = fireParams();
    auto windy = std::make_unique<MP_Params>(*calm);
    windy->p[4][0] = 1.0f;
    for (const MP_Params *params : {calm.get(), windy.get()}) {
        const Image first = run(*params, source, width, height);
        EXPECT_EQ(run(*params, source, width, height), first);
        MP_UI_Init("", 1, 1920, 1080);
        const Image oneThread = run(*params, source, width, height);
        MP_UI_Init("", 4, 1920, 1080);
        EXPECT_EQ(oneThread, first);
    }
    expectInPlaceMatchesSeparate("MP_calcPixelFire", *calm, source, width, height);

    // Wide and high enough that flames blown from the first task's columns run past the
    // end of its strip and are summed atomically; one thread's strip holds them all.
    constexpr int wideWidth = 600, wideHeight = 240;
    const Image wide = embers(wideWidth, wideHeight);
    auto gale = fireParams(0.05f);
    gale->p[4][0] = 1.0f;
    const Image fourThreads = run(*gale, wide, wideWidth, wideHeight);
    MP_UI_Init("", 1, 1920, 1080);
    const Image oneThread = run(*gale, wide, wideWidth, wideHeight);
    MP_UI_Init("", 4, 1920, 1080);
    EXPECT_EQ(oneThread, fourThreads);
}

// Pinned outputs on a random picture of odd size, calm and in a gale, one at a small
// preview scale, and on a picture wider than a strip in a gale (flames blown past their
// task's strip): one thread, three and eight, on every instruction set. Speed work on the flames must not change one
// bit.
TEST_F(Fire, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 131, height = 97;
    const Image source = detail_test::randomPicture(width, height, 0xF12Eu);
    struct Case {
        float scale, wind, cohesion;
        uint64_t hash;
    };
    const Case cases[] = {
        {1.0f, 0.5f, 0.5f, 0x3d263b835530b5d1ull},
        {1.0f, 1.0f, 0.9f, 0x749d52c5be8c681full},
        {0.2f, 0.1f, 0.2f, 0x283a47353b8fa541ull},
    };
    // Wider than a task's strip and high enough that the gale blows flames far past it.
    constexpr int wideWidth = 600, wideHeight = 200;
    const Image wide = detail_test::randomPicture(wideWidth, wideHeight, 0xF12Fu);
    auto gale = fireParams(0.2f);
    gale->p[4][0] = 1.0f;
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = fireParams(c.scale);
            params->p[4][0] = c.wind;
            params->p[5][0] = c.cohesion;
            detail_test::expectRecordedHash(detail_test::imageHash(run(*params, source, width, height)), c.hash,
                                            "scale " + std::to_string(c.scale) + " wind " + std::to_string(c.wind) +
                                                setting);
        }
        detail_test::expectRecordedHash(detail_test::imageHash(run(*gale, wide, wideWidth, wideHeight)),
                                        0xa476b1ee6d11fd56ull, "wide gale" + setting);
    });
}

// Opacity mixes the result with the source (before the clamp, so a pixel the flames
// drove far past white stays white); geometry sets keep flames from starting outside
// them, which changes the picture.
TEST_F(Fire, OpacityAndGeometry)
{
    constexpr int width = 40, height = 30;
    const Image source = embers(width, height);
    auto params = fireParams();
    const Image full = run(*params, source, width, height);
    auto half = std::make_unique<MP_Params>(*params);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image mixed = run(*half, source, width, height);
    int unclamped = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        if (full[i] == 65535) {
            EXPECT_GE(mixed[i], (double(source[i]) + 65535.0) / 2.0 - 1.5) << i;
            continue;
        }
        EXPECT_NEAR(mixed[i], (double(source[i]) + double(full[i])) / 2.0, 1.5) << i;
        ++unclamped;
    }
    EXPECT_GT(unclamped, 100);

    auto shaped = std::make_unique<MP_Params>(*params);
    detail_test::setShapes(*shaped, kGeometryRow);
    const Image gated = run(*shaped, source, width, height);
    EXPECT_NE(gated, full);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_GE(gated[i], converted(source[i])) << i;
}

// Tiny and one-pixel-wide pictures, sliders at their ends and preset values outside
// every range finish without reading outside the picture; the result never darkens the
// source. A wrong pixel size is refused, and an abort leaves the destination as it was.
TEST_F(Fire, ExtremeSettingsSizesAndAbort)
{
    struct Case {
        int width, height;
        float slider, scale;
    };
    const Case cases[] = {{1, 1, 0.5f, 1.0f},    {1, 30, 1.0f, 1.0f},    {30, 1, 1.0f, 1.0f}, {24, 16, 0.0f, 1.0f},
                          {24, 16, 1.0f, 0.01f}, {24, 16, 1.0e9f, 1.0f}, {24, 16, NAN, NAN},  {24, 16, -4.0f, 0.0f}};
    for (const Case &c : cases) {
        auto params = fireParams(std::isfinite(c.scale) && c.scale > 0.0f ? c.scale : 1.0f);
        params->previewscalingfactor = c.scale;
        for (int r = 0; r < 7; ++r)
            params->p[r][0] = c.slider;
        for (int k = 2; k < 5; ++k)
            params->p[kColourRow][k] = c.slider;
        const Image source = embers(c.width, c.height);
        int code = -5;
        const Image result = run(*params, source, c.width, c.height, &code);
        EXPECT_EQ(code, 0) << c.width << "x" << c.height << " slider " << c.slider;
        for (size_t i = 0; i < source.size(); ++i)
            EXPECT_GE(result[i], converted(source[i])) << c.width << "x" << c.height << " slider " << c.slider;
    }

    auto params = fireParams();
    Image image(4 * 4 * 3, 100);
    EXPECT_EQ(MP_calcPixelFire(4, 4, image.data(), image.data(), 6, 8, params.get()), MP_BADSIZE);
    EXPECT_EQ(image, Image(4 * 4 * 3, 100));

    constexpr int width = 20, height = 14;
    const Image source = embers(width, height);
    Image input = source, destination(source.size(), 7);
    MP_UI_SetAbort(1);
    const int code = MP_calcPixelFire(width, height, input.data(), destination.data(), 6, 6, params.get());
    MP_UI_SetAbort(0);
    EXPECT_EQ(code, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);
}

} // namespace fire_test
