#include "operators/artwork/smoke.h"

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

namespace smoke_test
{

using namespace tone_test;

constexpr int kColourRow = 7, kLayerRow = 8, kGeometryRow = 9;

class Smoke : public ToneOperatorTest
{
protected:
    // Catalogue defaults at preview scale `scale`, smoke colour `grey`, with the kernel
    // rows the kernel runner fills for the operator's reach (25 x scale).
    static std::unique_ptr<MP_Params> smokeParams(float scale = 1.0f, float grey = 0.1f)
    {
        auto params = detail_test::neighbourhoodParams();
        params->previewscalingfactor = scale;
        const float sliders[] = {0.25f, 0.50f, 0.75f, 0.50f, 0.40f, 0.70f, 0.0f};
        for (int r = 0; r < 7; ++r)
            params->p[r][0] = sliders[r];
        for (int k = 2; k < 5; ++k)
            params->p[kColourRow][k] = grey;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(std::max(1, int(scale * 25.0f)), params.get());
        return params;
    }

    static Image run(const MP_Params &settings, const Image &source, int width, int height, int *result = nullptr)
    {
        Image image = source;
        auto params = std::make_unique<MP_Params>(settings);
        const int code = MP_CalcPixelByName("MP_calcPixelSmoke", width, height, image.data(), image.data(), 6, 6,
                                            params.get(), -1, 0, 0);
        if (result)
            *result = code;
        else
            EXPECT_EQ(code, 0);
        return image;
    }

    // Dark ground with a bright block in the lower part: structure for smoke to rise from.
    static Image chimney(int width, int height)
    {
        Image image(size_t(width) * size_t(height) * 3, 6000);
        for (int y = height * 2 / 3; y < height * 5 / 6; ++y)
            for (int x = width / 3; x < width * 2 / 3; ++x)
                for (int c = 0; c < 3; ++c)
                    image[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = 40000;
        return image;
    }

    // How far each pixel moved towards white (smoke colour 1) per region.
    static void smokeBy(const Image &result, const Image &source, int width, int height, int splitRow, double &above,
                        double &below, double &left, double &right)
    {
        above = below = left = right = 0.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * width + size_t(x)) * 3 + size_t(c);
                    const double added = double(result[i]) - double(converted(source[i]));
                    (y < splitRow ? above : below) += added;
                    (x < width / 2 ? left : right) += added;
                }
    }
};

// A picture without structure starts no particle: every pixel is its source through the
// round trip, whatever the smoke colour.
TEST_F(Smoke, NoStructureLeavesTheSource)
{
    constexpr int width = 40, height = 30;
    const Image plain(size_t(width) * height * 3, 21000);
    for (float grey : {0.0f, 1.0f})
        EXPECT_EQ(run(*smokeParams(1.0f, grey), plain, width, height), Image(plain.size(), converted(21000)));
}

// The final mix is (1 - o) smoke + o source per channel, o = max(0, 1 - sqrt(3 density)):
// the runs with smoke colours 0 and 1 give o of every pixel, and the run with a mixed
// colour is predicted from them. The smoke covers some pixels fully and leaves others.
TEST_F(Smoke, MixesTowardsTheSmokeColourByDensity)
{
    constexpr int width = 48, height = 40;
    // Fine texture: particles start all over it and their tracks pile up.
    Image source(size_t(width) * height * 3, 6000);
    for (int y = 0; y < height; ++y)
        for (int x = (y & 1); x < width; x += 2)
            for (int c = 0; c < 3; ++c)
                source[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = 40000;
    auto params = smokeParams(0.01f, 0.0f); // a small preview: dense smoke
    params->p[2][0] = 1.0f;
    const Image black = run(*params, source, width, height);
    for (int k = 2; k < 5; ++k)
        params->p[kColourRow][k] = 1.0f;
    const Image white = run(*params, source, width, height);
    params->p[kColourRow][2] = 0.2f;
    params->p[kColourRow][3] = 0.5f;
    params->p[kColourRow][4] = 0.9f;
    const Image tinted = run(*params, source, width, height);
    const float tint[3] = {0.2f, 0.5f, 0.9f};
    int touched = 0, covered = 0;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const double cover = (double(white[3 * i]) - double(black[3 * i])) / 65535.0; // 1 - o
        touched += cover > 0.01 ? 1 : 0;
        covered += cover > 0.999 ? 1 : 0;
        for (int c = 0; c < 3; ++c) {
            const double expected = cover * tint[c] * 65535.0 + double(black[3 * i + size_t(c)]);
            EXPECT_NEAR(double(tinted[3 * i + size_t(c)]), expected, 3.0) << "pixel " << i << " channel " << c;
        }
    }
    EXPECT_GT(touched, 50);
    EXPECT_GT(covered, 0);
}

// Smoke rises: more of it lies above the bright block than below; the wind blows it to
// the side it names; "Variation" draws other swirl frequencies and so another picture.
TEST_F(Smoke, RisesFollowsTheWindAndVaries)
{
    constexpr int width = 60, height = 48;
    const Image source = chimney(width, height);
    auto params = smokeParams(1.0f, 1.0f);
    params->p[2][0] = 0.3f; // thin smoke: the sums stay below full cover
    double above, below, left, right;
    const Image calm = run(*params, source, width, height);
    smokeBy(calm, source, width, height, height * 2 / 3, above, below, left, right);
    EXPECT_GT(above, 0.0);
    EXPECT_GT(above, 2.0 * below);

    double sides[2][2];
    for (int side = 0; side < 2; ++side) {
        auto windy = std::make_unique<MP_Params>(*params);
        windy->p[3][0] = float(side);
        smokeBy(run(*windy, source, width, height), source, width, height, height * 2 / 3, above, below, sides[side][0],
                sides[side][1]);
    }
    EXPECT_GT(sides[0][0], sides[0][1]);
    EXPECT_GT(sides[1][1], sides[1][0]);

    auto varied = std::make_unique<MP_Params>(*params);
    varied->p[6][0] = 0.01f;
    const Image other = run(*varied, source, width, height);
    EXPECT_NE(other, calm);
    EXPECT_EQ(run(*varied, source, width, height), other);
}

// The density sums are exact and the start pixels do not depend on how the columns are
// shared out: the same picture for one thread or four (other passes and bands, tracks
// blown across the bands by a strong wind), and in place or into a second buffer.
TEST_F(Smoke, SameResultForAnyThreadCountAndInPlace)
{
    constexpr int width = 97, height = 43;
    const Image source = chimney(width, height);
    auto calm = smokeParams();
    auto windy = std::make_unique<MP_Params>(*calm);
    windy->p[3][0] = 1.0f;
    windy->p[5][0] = 1.0f;
    for (const MP_Params *params : {calm.get(), windy.get()}) {
        const Image first = run(*params, source, width, height);
        MP_UI_Init("", 1, 1920, 1080);
        const Image oneThread = run(*params, source, width, height);
        MP_UI_Init("", 3, 1920, 1080);
        const Image threeThreads = run(*params, source, width, height);
        MP_UI_Init("", 4, 1920, 1080);
        EXPECT_EQ(oneThread, first);
        EXPECT_EQ(threeThreads, first);
    }
    expectInPlaceMatchesSeparate("MP_calcPixelSmoke", *calm, source, width, height);
}

// Pinned outputs on a random picture of odd size, calm and in a gale with full swirl
// (tracks blown across the bands), and on a picture wider than a strip in a gale (tracks
// blown past their task's strip): one thread, three and eight, on every instruction set. Speed work on the tracks must
// not change one bit.
TEST_F(Smoke, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 131, height = 97;
    const Image source = detail_test::randomPicture(width, height, 0x5E0C3u);
    struct Case {
        float wind, swirl, variation;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, 0.7f, 0.0f, 0xf8e055493d4d7be1ull},
        {1.0f, 1.0f, 0.6f, 0xffe5a1d21adac6c4ull},
    };
    // Wider than a task's strip and high enough that the gale blows tracks far past it.
    constexpr int wideWidth = 600, wideHeight = 200;
    const Image wide = detail_test::randomPicture(wideWidth, wideHeight, 0x5E0C4u);
    auto gale = smokeParams(0.2f);
    gale->p[3][0] = 1.0f;
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = smokeParams();
            params->p[3][0] = c.wind;
            params->p[5][0] = c.swirl;
            params->p[6][0] = c.variation;
            detail_test::expectRecordedHash(detail_test::imageHash(run(*params, source, width, height)), c.hash,
                                            "wind " + std::to_string(c.wind) + setting);
        }
        detail_test::expectRecordedHash(detail_test::imageHash(run(*gale, wide, wideWidth, wideHeight)),
                                        0x5dafbb67bd9db102ull, "wide gale" + setting);
    });
}

// Opacity mixes the result with the source; geometry sets keep particles from starting
// outside them, which changes the picture.
TEST_F(Smoke, OpacityAndGeometry)
{
    constexpr int width = 40, height = 30;
    const Image source = chimney(width, height);
    auto params = smokeParams();
    const Image full = run(*params, source, width, height);
    auto half = std::make_unique<MP_Params>(*params);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image mixed = run(*half, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_NEAR(mixed[i], (double(source[i]) + double(full[i])) / 2.0, 1.5) << i;
    EXPECT_NE(full, Image(source.size(), 0));

    auto shaped = std::make_unique<MP_Params>(*params);
    detail_test::setShapes(*shaped, kGeometryRow);
    EXPECT_NE(run(*shaped, source, width, height), full);
}

// Tiny and one-pixel-wide pictures, sliders at their ends and preset values outside
// every range finish without reading or writing outside the buffers; with a dark smoke
// colour the result never brightens the ground. A wrong pixel size is refused, and an
// abort leaves the destination as it was.
TEST_F(Smoke, ExtremeSettingsSizesAndAbort)
{
    struct Case {
        int width, height;
        float slider, scale;
    };
    const Case cases[] = {{1, 1, 0.5f, 1.0f},    {1, 30, 1.0f, 1.0f},    {30, 1, 1.0f, 1.0f}, {24, 16, 0.0f, 1.0f},
                          {24, 16, 1.0f, 0.01f}, {24, 16, 1.0e9f, 1.0f}, {24, 16, NAN, NAN},  {24, 16, -4.0f, 0.0f}};
    for (const Case &c : cases) {
        auto params = smokeParams(std::isfinite(c.scale) && c.scale > 0.0f ? c.scale : 1.0f, 0.0f);
        params->previewscalingfactor = c.scale;
        for (int r = 0; r < 7; ++r)
            params->p[r][0] = c.slider;
        Image source(size_t(c.width) * size_t(c.height) * 3, 30000);
        source[0] = 65535; // some structure even in one pixel wide pictures
        int code = -5;
        const Image result = run(*params, source, c.width, c.height, &code);
        EXPECT_EQ(code, 0) << c.width << "x" << c.height << " slider " << c.slider;
        for (size_t i = 0; i < source.size(); ++i)
            EXPECT_LE(result[i], converted(source[i])) << c.width << "x" << c.height << " slider " << c.slider;
    }

    auto params = smokeParams();
    Image image(4 * 4 * 3, 100);
    EXPECT_EQ(MP_calcPixelSmoke(4, 4, image.data(), image.data(), 6, 8, params.get()), MP_BADSIZE);
    EXPECT_EQ(image, Image(4 * 4 * 3, 100));

    constexpr int width = 20, height = 14;
    const Image source = chimney(width, height);
    Image input = source, destination(source.size(), 7);
    MP_UI_SetAbort(1);
    const int code = MP_calcPixelSmoke(width, height, input.data(), destination.data(), 6, 6, params.get());
    MP_UI_SetAbort(0);
    EXPECT_EQ(code, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);
}

} // namespace smoke_test
