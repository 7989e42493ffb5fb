#include "operators/effects/dissolve.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/random.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace dissolve_test
{

using namespace tone_test;

constexpr int kLayerRow = 3;

class Dissolve : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_SetVideoFrame(0);
        MP_UI_Init("", 4, 1920, 1080);
    }
};

struct Settings {
    float radius = 0.505f;
    float randomness = 0.5f;
    float smoothing = 0.25f;
};

std::unique_ptr<MP_Params> dissolveParams(const Settings &s, float previewScale = 1.0f)
{
    auto params = makeParams();
    params->previewscalingfactor = previewScale;
    params->p[0][0] = s.radius;
    params->p[1][0] = s.randomness;
    params->p[2][0] = s.smoothing;
    setLayer(*params, kLayerRow);
    return params;
}

// Every channel of every pixel distinct, so that a result value names the pixel it came
// from.
Image distinctImage(int width, int height)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(7 * i + 11);
    return image;
}

Image run(const MP_Params &settings, const Image &source, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    Image out(source.size(), 0);
    Image in = source;
    EXPECT_EQ(
        MP_CalcPixelByName("MP_calcPixelDissolve", width, height, in.data(), out.data(), 6, 6, params.get(), -1, 0, 0),
        0);
    EXPECT_EQ(in, source) << "the source is only read";
    return out;
}

// The dissolve step by step through the engine's own generator: one fixed seed, one
// reseed per video frame, per iteration and band (row ends (j + 1) h / 16) a band seed
// drawn from it and reseeded R times from the band's stream, whose draws then pick the
// column and the row move of every pixel of the band in raster order.
Image model(const Image &source, int width, int height, int iterations, int reseeds, int own)
{
    static const int moves[8] = {-3, -2, -1, 0, 0, 1, 2, 3};
    const auto seedFrom = [](int high, int low) { return int32_t(((high & 0x7FFF) << 16) + (low & 0x7FFF)); };
    MP_SetRandomSeed(305419896);
    const int frames = int(MP_UI_GetVideoFrameRate() * MP_UI_GetVideoPosInSeconds());
    for (int f = 0; f < frames; ++f) {
        const int a = MP_Random(), b = MP_Random();
        MP_SetRandomSeed(seedFrom(a, b));
    }
    Image current = source, next = source;
    for (int i = 0; i < iterations; ++i) {
        int firstRow = 0;
        for (int j = 0; j < 16; ++j) {
            const int a = MP_Random(), b = MP_Random();
            MP_SetRandomSeedIndexed(0, seedFrom(a, b));
            for (int r = 0; r < reseeds; ++r) {
                const int c = MP_RandomIndexed(0), d = MP_RandomIndexed(0);
                MP_SetRandomSeedIndexed(0, seedFrom(c, d));
            }
            const int endRow = (j + 1) * height / 16;
            for (int y = firstRow; y < endRow; ++y)
                for (int x = 0; x < width; ++x) {
                    const int xs = std::clamp(x + moves[MP_RandomIndexed(0) & 7], 0, width - 1);
                    const int ys = std::clamp(y + moves[MP_RandomIndexed(0) & 7], 0, height - 1);
                    for (int c = 0; c < 3; ++c) {
                        const int q = current[(size_t(ys) * size_t(width) + size_t(xs)) * 3 + size_t(c)];
                        const int o = current[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)];
                        next[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                            uint16_t((q * (256 - own) + o * own) >> 8);
                    }
                }
            firstRow = endRow;
        }
        std::swap(current, next);
    }
    return current;
}

// Radius sets the iteration count with the preview scale, Zufall the reseeds, Glättung
// the own colour's weight of 256; pictures of fewer than 16 rows leave bands empty.
TEST_F(Dissolve, FollowsTheBandStreamsOfTheFixedSeed)
{
    struct Case {
        Settings settings;
        float previewScale;
        int width, height, iterations, reseeds, own;
    };
    const Case cases[] = {
        {{0.505f, 0.5f, 0.25f}, 1.0f, 19, 37, 25, 50, 16}, // the catalogue's defaults
        {{0.0f, 0.0f, 0.0f}, 1.0f, 19, 37, 1, 0, 0},       // hard grain, fresh band seeds
        {{0.03f, 0.009f, 1.0f}, 1.0f, 23, 5, 2, 0, 64},    // three quarters neighbour
        {{1.0f, 1.0f, 0.5f}, 0.1f, 6, 17, 5, 100, 32},     // a small preview: fewer iterations
        {{0.06f, 0.2f, 0.1f}, 1.0f, 11, 16, 3, 20, 6},
    };
    for (const Case &c : cases) {
        const Image source = distinctImage(c.width, c.height);
        const Image expected = model(source, c.width, c.height, c.iterations, c.reseeds, c.own);
        EXPECT_EQ(run(*dissolveParams(c.settings, c.previewScale), source, c.width, c.height), expected)
            << c.width << "x" << c.height << " radius " << c.settings.radius;
    }
}

// Hard grain copies a pixel at most three columns and rows away, and no move is twice as
// likely as each single step: away from the edges about a quarter of the pixels keep
// their column.
TEST_F(Dissolve, HardGrainTakesNearNeighbours)
{
    constexpr int W = 64, H = 48;
    const Image source = distinctImage(W, H);
    const Image out = run(*dissolveParams({0.0f, 0.3f, 0.0f}), source, W, H);
    int sameColumn = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t at = (size_t(y) * W + size_t(x)) * 3;
            const size_t from = (size_t(out[at]) - 11) / 7 / 3;
            const int xs = int(from % W), ys = int(from / W);
            ASSERT_LE(std::abs(xs - x), 3) << x << "," << y;
            ASSERT_LE(std::abs(ys - y), 3) << x << "," << y;
            ASSERT_EQ(out[at + 1], source[from * 3 + 1]);
            ASSERT_EQ(out[at + 2], source[from * 3 + 2]);
            if (x >= 3 && x < W - 3)
                sameColumn += xs == x;
        }
    EXPECT_NEAR(double(sameColumn) / ((W - 6) * H), 0.25, 0.04);
}

// The 16 streams belong to fixed bands: every run, thread count and buffer layout gives
// the same picture.
TEST_F(Dissolve, SameOnEveryRunThreadCountAndInPlace)
{
    constexpr int W = 41, H = 53;
    const Image source = distinctImage(W, H);
    const auto params = dissolveParams({0.1f, 0.4f, 0.3f});
    const Image first = run(*params, source, W, H);
    EXPECT_EQ(run(*params, source, W, H), first);
    MP_UI_Init("", 1, 1920, 1080);
    EXPECT_EQ(run(*params, source, W, H), first);
    MP_UI_Init("", 7, 1920, 1080);
    EXPECT_EQ(run(*params, source, W, H), first);
    expectInPlaceMatchesSeparate("MP_calcPixelDissolve", *params, source, W, H);
}

// A video frame advances the fixed seed once per frame: consecutive frames differ, and
// each is as reproducible as a still.
TEST_F(Dissolve, VideoFramesReseed)
{
    constexpr int W = 20, H = 18;
    const Image source = distinctImage(W, H);
    const auto params = dissolveParams({0.05f, 0.1f, 0.0f});
    const Image still = run(*params, source, W, H);
    MP_UI_SetVideoFrame(3);
    const Image third = run(*params, source, W, H);
    EXPECT_EQ(third, model(source, W, H, 3, 10, 0));
    MP_UI_SetVideoFrame(4);
    EXPECT_NE(run(*params, source, W, H), third);
    EXPECT_NE(third, still);
}

// Tiny pictures keep every read inside them, and a preset's values beyond the sliders
// are held to their ends.
TEST_F(Dissolve, TinyPicturesAndValuesBeyondTheSliders)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}}) {
        const Image source = distinctImage(w, h);
        const Image out = run(*dissolveParams({1.0f, 1.0f, 0.0f}), source, w, h);
        EXPECT_EQ(out, model(source, w, h, 50, 100, 0)) << w << "x" << h;
        if (w * h == 1) {
            EXPECT_EQ(out, source);
        }
    }
    constexpr int W = 12, H = 10;
    const Image source = distinctImage(W, H);
    EXPECT_EQ(run(*dissolveParams({7.0f, 3.0f, 9.0f}, 4.0f), source, W, H), model(source, W, H, 50, 100, 64));
    EXPECT_EQ(run(*dissolveParams({-2.0f, nan, -1.0f}, nan), source, W, H), model(source, W, H, 1, 0, 0));
}

// Layer mode and opacity mix the dissolved picture with the source.
TEST_F(Dissolve, OpacityMixesWithTheSource)
{
    constexpr int W = 16, H = 12;
    const Image source = distinctImage(W, H);
    auto params = dissolveParams({0.05f, 0.5f, 0.0f});
    const Image full = run(*params, source, W, H);
    setLayer(*params, kLayerRow, 0.0f, 0.0f);
    const Image kept = run(*params, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;
    setLayer(*params, kLayerRow, 0.0f, 50.0f);
    const Image half = run(*params, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(half[i], (double(source[i]) + double(full[i])) / 2.0, 1.5) << i;
}

TEST_F(Dissolve, RefusalsAndAbortLeaveTheDestination)
{
    constexpr int W = 8, H = 6;
    const Image source = distinctImage(W, H);
    auto params = dissolveParams({});
    Image image = source;
    EXPECT_EQ(MP_calcPixelDissolve(W, H, image.data(), image.data(), 8, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelDissolve(W, H, image.data(), nullptr, 6, 6, params.get()), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelDissolve(W, H, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(image, source);
}

} // namespace dissolve_test
