#include "operators/artwork/rainbow_polar_light.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace rainbow_polar_light_test
{

using namespace tone_test;

constexpr const char *kRainbow = "MP_calcPixelRegenbogen";
constexpr const char *kAurora = "MP_calcPixelPolarLight";
constexpr int kLayerRow = 6; // both; geometry in row 7

struct Bow {
    float amount, radius, width, left, right, x, y;
};

std::unique_ptr<MP_Params> bowParams(const Bow &b)
{
    auto params = makeParams();
    const float sliders[5] = {b.amount, b.radius, b.width, b.left, b.right};
    for (int r = 0; r < 5; ++r)
        params->p[r][0] = sliders[r];
    params->p[5][0] = b.x;
    params->p[5][1] = b.y;
    setLayer(*params, kLayerRow);
    return params;
}

struct Curtain {
    float brightness, height, fluctuation, variant;
    std::array<float, 4> line;
    std::array<float, 3> colour = {0.55f, 0.98f, 0.69f};
};

std::unique_ptr<MP_Params> curtainParams(const Curtain &c)
{
    auto params = makeParams();
    const float sliders[4] = {c.brightness, c.height, c.fluctuation, c.variant};
    for (int r = 0; r < 4; ++r)
        params->p[r][0] = sliders[r];
    for (int i = 0; i < 4; ++i)
        params->p[4][i] = c.line[size_t(i)];
    for (int i = 0; i < 3; ++i)
        params->p[5][2 + i] = c.colour[size_t(i)];
    setLayer(*params, kLayerRow);
    return params;
}

// The catalogue defaults of the aurora.
const Curtain kDefaultCurtain{0.5f, 0.25f, 0.7f, 0.3f, {0.1f, 0.15f, 0.9f, 0.35f}};

// The picture once on the plain rows and once through the mix with layer mode 48, which
// has no meaning and so keeps the operator's colour.
std::array<Image, 2> bothPaths(const char *name, const MP_Params &settings, const Image &source, int width, int height)
{
    auto mixed = std::make_unique<MP_Params>(settings);
    setLayer(*mixed, kLayerRow, 48.0f);
    return {block_picture::run(name, settings, source, width, height),
            block_picture::run(name, *mixed, source, width, height)};
}

Image uniformImage(int width, int height, Pixel colour)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = colour[i % 3];
    return image;
}

class RainbowPolarLight : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_Init("", 4, 1920, 1080);
    }
};

// Worked from the formulas in single precision, on a 40 x 20 picture of one blue: the
// centre at (20, 16), the band's middle 10 pixels from it (edges at 8.94 and 11.06), the
// arc over the whole upper half ("Bogen links" 0, "Bogen rechts" 1), amount 0.5.
TEST_F(RainbowPolarLight, RainbowWorkedPixels)
{
    constexpr int W = 40, H = 20;
    const Pixel sky{8000, 12000, 30000};
    struct Case {
        int x, y;
        Pixel expected;
        const char *what;
    };
    const Case cases[] = {
        // a = 0.5, t = 0.5: stop 11 at full brightness, a white share z = 0.0397.
        {20, 6, {25243, 43870, 31879}, "band middle, straight above"},
        {20, 5, {9150, 12082, 30082}, "near the outer edge (stop 21.4, w = 0.085)"},
        {20, 7, {8883, 12017, 30831}, "near the inner edge (stop 0.6)"},
        {25, 8, {10494, 21136, 44869}, "a = 0.678, stop 5.27"},
        {14, 9, {11369, 13225, 38543}, "a = 0.274, stop 2.84"},
        // The ends of the arc fade to nothing; at a = 1 the fade's base rounds below 0.
        {30, 16, sky, "right end, a = 1"},
        {10, 16, sky, "left end, a = 0"},
        {20, 17, sky, "below the centre"},
        {20, 0, sky, "outside the bow"},
    };
    const Image source = uniformImage(W, H, sky);
    const auto params = bowParams({0.5f, 0.25f, 0.4f, 0.0f, 1.0f, 0.5f, 0.5f});
    for (const Image &result : bothPaths(kRainbow, *params, source, W, H))
        for (const Case &c : cases)
            expectNear(pixelAt(result, size_t(c.y) * W + size_t(c.x)),
                       {double(c.expected[0]), double(c.expected[1]), double(c.expected[2])}, 1.0, c.what);

    // The light only adds: white stays white.
    const Image white = uniformImage(W, H, {65535, 65535, 65535});
    EXPECT_EQ(block_picture::run(kRainbow, *params, white, W, H), white);
}

// Both buffers alike, both paths alike, and the layer rows and geometry sets of the
// family's mix.
TEST_F(RainbowPolarLight, BuffersPathsAndLayerMix)
{
    const auto bow = bowParams({0.8f, 0.5f, 0.6f, 0.1f, 0.9f, 0.5f, 0.3f});
    const Image picture = gentleImage(45, 40);
    expectInPlaceMatchesSeparate(kRainbow, *bow, picture, 45, 40);
    expectDirectMatchesMixed(kRainbow, *bow, kLayerRow, 1, picture, 45, 40);
    block_picture::expectLayerOpacityAndGeometry(
        kRainbow, [] { return bowParams({1.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f}); }, kLayerRow);

    const auto curtain = curtainParams({0.8f, 0.4f, 0.7f, 0.3f, {0.1f, 0.4f, 0.9f, 0.6f}});
    expectInPlaceMatchesSeparate(kAurora, *curtain, picture, 45, 40);
    expectDirectMatchesMixed(kAurora, *curtain, kLayerRow, 1, picture, 45, 40);
    auto half = std::make_unique<MP_Params>(*curtain);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image full = runInPlace(MP_calcPixelPolarLight, *curtain, picture, 45, 40);
    const Image mixed = runInPlace(MP_calcPixelPolarLight, *half, picture, 45, 40);
    for (size_t i = 0; i < picture.size(); ++i)
        ASSERT_NEAR(mixed[i], (full[i] + picture[i]) / 2.0, 1.0) << i;
}

// One ray worked by hand: a vertical line (every step advances) 0.15 pixels long has
// L = 1.5, so steps 0 and 1; step 0 lies at the line's end (envelope 0), step 1 has
// P = 1/3, envelope 0.4 x 8/9 with "Fluktuation" 0. At B = 10 and colour (1, 0.5, 0) the
// amplitudes are 910.2 and 455.1, halved between columns 5 and 6 (x = 5.5). The ray is
// int(0.7 x 10 x 0.6) = 4 rows high from row 8, profile points 0, 3, 6, 9 (weights
// 1, 35, 102, 145 x 256): (W x 455) >> 16 and (W x 227) >> 16.
TEST_F(RainbowPolarLight, AuroraWorkedRay)
{
    constexpr int W = 10, H = 20;
    const Pixel grey{1000, 1000, 1000};
    const Image source = uniformImage(W, H, grey);
    const auto params = curtainParams({0.4f, 0.5f, 0.0f, 0.0f, {0.55f, 0.5f, 0.55f, 0.5075f}, {1.0f, 0.5f, 0.0f}});
    const int redAdd[4] = {1, 62, 181, 257}, greenAdd[4] = {0, 31, 90, 128};
    const std::array<Image, 2> results = bothPaths(kAurora, *params, source, W, H);
    for (size_t path = 0; path < results.size(); ++path)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                Pixel expected = grey;
                if ((x == 5 || x == 6) && y >= 8 && y < 12) {
                    expected[0] = uint16_t(1000 + redAdd[y - 8]);
                    expected[1] = uint16_t(1000 + greenAdd[y - 8]);
                }
                // The mix stores its colours through the single-precision round trip.
                if (path == 1)
                    for (uint16_t &v : expected)
                        v = converted(v);
                EXPECT_EQ(pixelAt(results[path], size_t(y) * W + size_t(x)), expected)
                    << x << ", " << y << ", path " << path;
            }
}

// Settings that draw nothing leave the picture as it was: no brightness, a line of no
// length (its one step at the line's end), rays on the outermost columns, no radius.
TEST_F(RainbowPolarLight, SettingsThatDrawNothing)
{
    constexpr int W = 10, H = 20;
    const Image source = gentleImage(W, H);
    const Curtain quiet[] = {
        {0.0f, 0.5f, 0.7f, 0.3f, {0.1f, 0.2f, 0.9f, 0.6f}},   // "Intensität" 0
        {1.0f, 0.5f, 0.7f, 0.3f, {0.5f, 0.5f, 0.5f, 0.5f}},   // zero length
        {1.0f, 0.5f, 0.0f, 0.3f, {0.0f, 0.2f, 0.0f, 0.8f}},   // column 0
        {1.0f, 0.5f, 0.0f, 0.3f, {0.95f, 0.2f, 0.95f, 0.8f}}, // column width - 1
        {1.0f, 0.5f, 0.0f, 0.3f, {1.0f, 0.2f, 1.0f, 0.8f}},   // column width
    };
    for (const Curtain &c : quiet)
        EXPECT_EQ(runInPlace(MP_calcPixelPolarLight, *curtainParams(c), source, W, H), source)
            << c.line[0] << ", " << c.line[1];
    EXPECT_EQ(runInPlace(MP_calcPixelRegenbogen, *bowParams({1.0f, 0.0f, 0.4f, 0.1f, 0.9f, 0.5f, 0.5f}), source, W, H),
              source);
}

// The curtain is repeatable and the same for every thread count; "Variante" and the
// line's direction pick other curtains.
TEST_F(RainbowPolarLight, AuroraCurtains)
{
    constexpr int W = 80, H = 60;
    const Image source = gentleImage(W, H);
    auto reversed = kDefaultCurtain;
    reversed.line = {0.9f, 0.35f, 0.1f, 0.15f};
    auto other = kDefaultCurtain;
    other.variant = 0.5f;
    auto vertical = kDefaultCurtain;
    vertical.line = {0.5f, 0.1f, 0.5f, 0.8f};
    std::vector<Image> first;
    for (const int threads : {1, 4, 7}) {
        MP_UI_Init("", threads, 1920, 1080);
        std::vector<Image> results;
        for (const Curtain &c : {kDefaultCurtain, reversed, other, vertical})
            results.push_back(runInPlace(MP_calcPixelPolarLight, *curtainParams(c), source, W, H));
        if (first.empty())
            first = results;
        EXPECT_EQ(results, first) << threads << " threads";
    }
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i], source) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(first[i], first[j]) << i << ", " << j;
    }
    EXPECT_EQ(runInPlace(MP_calcPixelPolarLight, *curtainParams(kDefaultCurtain), source, W, H), first[0]);
}

// A cancelled run says so and leaves a second buffer alone; a pixel size other than 6 or
// a missing buffer is refused; records no control allows (from a preset) and the
// smallest pictures run to an end inside the picture.
TEST_F(RainbowPolarLight, FailuresAndExtremes)
{
    const Image source = gentleImage(9, 7);
    const auto bow = bowParams({1.0f, 0.5f, 0.4f, 0.1f, 0.9f, 0.5f, 0.5f});
    const auto curtain = curtainParams({1.0f, 0.5f, 0.7f, 0.3f, {0.1f, 0.15f, 0.9f, 0.35f}});
    for (const auto &[entry, params] : {std::pair<OperatorEntry, MP_Params *>{MP_calcPixelRegenbogen, bow.get()},
                                        std::pair<OperatorEntry, MP_Params *>{MP_calcPixelPolarLight, curtain.get()}}) {
        Image input = source, destination(source.size(), 7);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 8, params), MP_BADSIZE);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 8, 6, params), MP_BADSIZE);
        EXPECT_EQ(entry(9, 7, nullptr, destination.data(), 6, 6, params), MP_ZEROPOINTER);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 6, nullptr), MP_ZEROPOINTER);
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 6, params), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(destination, Image(source.size(), 7));
        EXPECT_EQ(input, source);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
        for (const float v : {-5.0f, 0.0f, 1.0f, 1e30f, nan}) {
            const Image tiny = gentleImage(width, height);
            for (const float mode : {0.0f, 3.0f}) {
                auto b = bowParams({v, v, v, v, v, v, v});
                setLayer(*b, kLayerRow, mode);
                EXPECT_EQ(runInPlace(MP_calcPixelRegenbogen, *b, tiny, width, height).size(), tiny.size());
                auto c = curtainParams({v, v, v, v, {v, v, v, v}, {v, v, v}});
                setLayer(*c, kLayerRow, mode);
                EXPECT_EQ(runInPlace(MP_calcPixelPolarLight, *c, tiny, width, height).size(), tiny.size());
            }
        }
}

} // namespace rainbow_polar_light_test
