#include "operators/effects/offset_mirrors.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace offset_mirrors_test
{

using namespace tone_test;

constexpr int kLayerRow = 2, kGeometryRow = 3;

class OffsetMirrors : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }
};

// Every channel of pixel (x, y) distinct: 100 x (3 (y w + x) + c) + 1000.
Image rampImage(int width, int height)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(1000 + 100 * i);
    return image;
}

std::unique_ptr<MP_Params> offsetParams(float horizontal, float vertical)
{
    auto params = makeParams();
    params->p[0][0] = horizontal;
    params->p[1][0] = vertical;
    setLayer(*params, kLayerRow);
    return params;
}

std::unique_ptr<MP_Params> mirrorParams(float direction, float x, float y)
{
    auto params = makeParams();
    params->p[0][0] = direction;
    params->p[1][0] = x;
    params->p[1][1] = y;
    setLayer(*params, kLayerRow);
    return params;
}

Image run(const char *name, const MP_Params &settings, Image image, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0), 0)
        << name;
    return image;
}

Pixel at(const Image &image, int width, int x, int y)
{
    return pixelAt(image, size_t(y) * size_t(width) + size_t(x));
}

TEST_F(OffsetMirrors, OffsetShiftsCyclicallyWithWrapAroundSampling)
{
    constexpr int W = 8, H = 6;
    const Image source = rampImage(W, H);
    // Both middles: the sample falls on the pixel itself.
    EXPECT_EQ(run("MP_calcPixelOffset", *offsetParams(0.5f, 0.5f), source, W, H), source);
    // Horizontal 1.0 moves the picture half its width right: the left half shows the
    // right half and vice versa; vertical 0.0 moves it half its height up.
    const Image halves = run("MP_calcPixelOffset", *offsetParams(1.0f, 0.0f), source, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(at(halves, W, x, y), at(source, W, (x + W / 2) % W, (y + H / 2) % H)) << x << ", " << y;
    // A quarter pixel to the right (slider 0.5 + 1/32 on 8 columns): the sample at
    // x - 0.25 mixes the pixel with its left neighbour, the first column with the last.
    const Image quarter = run("MP_calcPixelOffset", *offsetParams(0.5f + 1.0f / 32.0f, 0.5f), source, W, H);
    for (int x : {0, 3}) {
        const Pixel left = at(source, W, (x + W - 1) % W, 2), own = at(source, W, x, 2);
        const Pixel got = at(quarter, W, x, 2);
        for (int c = 0; c < 3; ++c) {
            // Weight 0.75 x 16384 = 12288 on the right tap, in 14-bit fixed point.
            const int expected = (int(left[size_t(c)]) * 4096 + int(own[size_t(c)]) * 12288) >> 14;
            EXPECT_EQ(int(got[size_t(c)]), expected) << "column " << x << ", channel " << c;
        }
    }
}

TEST_F(OffsetMirrors, OffsetIsTheWrapAroundSamplerAtEveryPixel)
{
    constexpr int W = 37, H = 29;
    const Image source = patternImage(W, H);
    for (auto [h, v] : {std::pair{0.8f, 0.35f}, std::pair{0.13f, 0.99f}, std::pair{0.0f, 1.0f}}) {
        const Image result = run("MP_calcPixelOffset", *offsetParams(h, v), source, W, H);
        const float dx = float(W) * (1.0f - h - 0.5f), dy = float(H) * (1.0f - v - 0.5f);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int r, g, b;
                MP_tex2D16intBilinearSeemlessInt(float(x) + dx, float(y) + dy, W, H, source.data(), &r, &g, &b);
                ASSERT_EQ(at(result, W, x, y), (Pixel{uint16_t(r), uint16_t(g), uint16_t(b)}))
                    << x << ", " << y << " at " << h << ", " << v;
            }
    }
}

TEST_F(OffsetMirrors, HorizontalMirrorReplacesOneSideByTheOther)
{
    constexpr int W = 9, H = 4;
    const Image source = rampImage(W, H);
    // Default: direction -1 with the line at column trunc(0.5 x 9) = 4: the left part takes
    // the mirror image of the right part through the float round trip; the rest stays.
    const Image left = run("MP_calcPixelHorMirror", *mirrorParams(0.0f, 0.5f, 0.5f), source, W, H);
    const Image right = run("MP_calcPixelHorMirror", *mirrorParams(1.0f, 0.5f, 0.5f), source, W, H);
    const Image none = run("MP_calcPixelHorMirror", *mirrorParams(0.5f, 0.5f, 0.5f), source, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Pixel own = at(source, W, x, y), mirrored = at(source, W, 8 - x, y);
            const Pixel expectLeft = x < 4 ? mirrored : own, expectRight = x > 4 ? mirrored : own;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(at(left, W, x, y)[size_t(c)], converted(expectLeft[size_t(c)])) << x << ", " << y;
                EXPECT_EQ(at(right, W, x, y)[size_t(c)], converted(expectRight[size_t(c)])) << x << ", " << y;
                EXPECT_EQ(at(none, W, x, y)[size_t(c)], converted(own[size_t(c)])) << x << ", " << y;
            }
        }
    // Direction 0.5 mixes half and half, on the affected side only.
    const Image half = run("MP_calcPixelHorMirror", *mirrorParams(0.75f, 0.5f, 0.5f), source, W, H);
    for (int x : {2, 6}) {
        const Pixel own = at(source, W, x, 1), mirrored = at(source, W, 8 - x, 1);
        for (int c = 0; c < 3; ++c) {
            const float s = float(own[size_t(c)]) * kUnit, m = float(mirrored[size_t(c)]) * kUnit;
            const float mixed = x > 4 ? m * 0.5f + (1.0f - 0.5f) * s : s;
            EXPECT_EQ(at(half, W, x, 1)[size_t(c)], uint16_t(int(mixed * 65535.0f))) << x;
        }
    }
}

TEST_F(OffsetMirrors, VerticalMirrorLeavesPixelsWithoutPartnerAsTheyAre)
{
    constexpr int W = 3, H = 10;
    const Image source = rampImage(W, H);
    // The line at row trunc(0.2 x 10) = 2, direction 1: rows 3 and 4 take rows 1 and 0;
    // rows 5 on have their partner above the picture and keep their colour.
    const Image result = run("MP_calcPixelVerMirror", *mirrorParams(1.0f, 0.5f, 0.2f), source, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Pixel expected = y == 3 || y == 4 ? at(source, W, x, 4 - y) : at(source, W, x, y);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(at(result, W, x, y)[size_t(c)], converted(expected[size_t(c)])) << x << ", " << y;
        }
    // Direction -1 above a line at 0.2: rows 0 and 1 take rows 4 and 3.
    const Image up = run("MP_calcPixelVerMirror", *mirrorParams(0.0f, 0.5f, 0.2f), source, W, H);
    EXPECT_EQ(at(up, W, 1, 0)[0], converted(at(source, W, 1, 4)[0]));
    EXPECT_EQ(at(up, W, 1, 5)[0], converted(at(source, W, 1, 5)[0]));
}

TEST_F(OffsetMirrors, InPlaceMixedAndOutOfRangeSettings)
{
    const auto offset = offsetParams(0.8f, 0.35f);
    const auto hor = mirrorParams(0.1f, 0.4f, 0.5f);
    const auto ver = mirrorParams(0.9f, 0.5f, 0.6f);
    const std::pair<const char *, const MP_Params *> operators[] = {{"MP_calcPixelOffset", offset.get()},
                                                                    {"MP_calcPixelHorMirror", hor.get()},
                                                                    {"MP_calcPixelVerMirror", ver.get()}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[name, settings] : operators) {
        expectInPlaceMatchesSeparate(name, *settings);
        // Layer mode 48 has no meaning: the blend worker's colour is the plain worker's
        // within the truncation of the plain store.
        expectDirectMatchesMixed(name, *settings, kLayerRow, 1);
        // A preset's values far outside their ranges, and 1 x 1 and one-column pictures:
        // no crash, no endless wrap, every value written from the source's range.
        for (float value : {-1e30f, 1e30f, 7.3f, nan}) {
            for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{5, 1}, std::pair{6, 5}}) {
                auto odd = std::make_unique<MP_Params>(*settings);
                odd->p[0][0] = value;
                odd->p[1][0] = value;
                odd->p[1][1] = value;
                const Image source = rampImage(w, h);
                const Image result = run(name, *odd, source, w, h);
                const uint16_t highest = *std::max_element(source.begin(), source.end());
                for (uint16_t v : result)
                    ASSERT_LE(v, highest) << name << " with " << value << " on " << w << " x " << h;
            }
        }
    }
}

TEST_F(OffsetMirrors, LayerOpacityAndGeometry)
{
    constexpr int W = 9, H = 4;
    const Image source = rampImage(W, H);
    const Image full = run("MP_calcPixelHorMirror", *mirrorParams(0.0f, 0.5f, 0.5f), source, W, H);
    // Opacity 0 returns the source through the round trip, everywhere.
    auto transparent = mirrorParams(0.0f, 0.5f, 0.5f);
    setLayer(*transparent, kLayerRow, 0.0f, 0.0f);
    const Image kept = run("MP_calcPixelHorMirror", *transparent, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;
    // A geometry set around the left edge only: its centre column takes the mirror image
    // as without the set, while column 3, outside it, keeps its colour through the round
    // trip (257 comes back as 256, 258 as 258).
    auto shaped = mirrorParams(0.0f, 0.5f, 0.5f);
    const float set[8] = {1.0f, 0.12f, 2.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f};
    std::copy(set, set + 8, shaped->p[kGeometryRow]);
    Image special = source;
    special[9] = 257;
    special[10] = 258;
    const Image masked = run("MP_calcPixelHorMirror", *shaped, special, W, H);
    EXPECT_EQ(masked[9], 256);
    EXPECT_EQ(masked[10], 258);
    for (int y = 0; y < H; ++y) {
        // The mixing path's single-precision steps may end one level lower.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(masked, W, 0, y)[size_t(c)], at(full, W, 0, y)[size_t(c)], 1) << y;
        if (y == 0)
            continue;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at(masked, W, 3, y)[size_t(c)], converted(at(source, W, 3, y)[size_t(c)])) << y;
    }
    MP_FreeGeometrySetBuffers();
}

TEST_F(OffsetMirrors, AnAbortedRunLeavesTheDestination)
{
    constexpr int W = 8, H = 6;
    Image image = rampImage(W, H);
    const Image before = image;
    auto params = mirrorParams(0.0f, 0.5f, 0.5f);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelHorMirror(W, H, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(image, before);
}

} // namespace offset_mirrors_test
