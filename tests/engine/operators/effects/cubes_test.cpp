#include "operators/effects/cubes.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace cubes_test
{

using namespace tone_test;

constexpr int kCurveRow = 3, kLayerRow = 4;
constexpr int kTextureWidth = 64, kTextureHeight = 512;

class Cubes : public ToneOperatorTest
{
protected:
    void SetUp() override { putCubes(kTextureWidth, kTextureHeight); }
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_FreeTexture(MP_CUBES_TEXTURE_SLOT);
    }

    // A cube picture of scattered texels, about one in five outside the cube (red 0).
    static void putCubes(int width, int height, int channels = 6)
    {
        MP_UI_AllocTexture(MP_CUBES_TEXTURE_SLOT, width, height, channels, 0);
        if (channels != 6)
            return;
        auto *texels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(MP_CUBES_TEXTURE_SLOT));
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                uint16_t *t = texels + (size_t(j) * size_t(width) + size_t(i)) * 3;
                const bool outside = (i * 7 + j * 13) % 5 == 0;
                t[0] = outside ? 0 : uint16_t(20000 + (i * 997 + j * 61) % 40000);
                t[1] = uint16_t(30000 + (i * 331 + j * 17) % 35000);
                t[2] = uint16_t((i * 113 + j * 997) % 65536);
            }
    }
};

std::unique_ptr<MP_Params> cubesParams(float size, float transparency, float border, float curve)
{
    auto params = makeParams();
    params->p[0][0] = size;
    params->p[1][0] = transparency;
    params->p[2][0] = border;
    setFlatCurve(*params, kCurveRow, curve);
    setLayer(*params, kLayerRow);
    return params;
}

// The cube layer laid cell by cell as the operator describes it: rows of cells from the
// top, each from the left, a later cell covering an earlier one.
Image referenceLayer(const Image &source, int width, int height, float size, float transparency, float border)
{
    const auto *texels = reinterpret_cast<const uint16_t *>(MP_UI_GetTextureData(MP_CUBES_TEXTURE_SLOT));
    const int h = int(size * 7.0f + 1.0f), b = int(border * 8.0f + 0.05f), o = b + 2 * h + 1;
    const float e = transparency;
    const auto texel = [&](int column, int row) {
        return texels + (size_t(row + 64 * (h - 1)) * kTextureWidth + size_t(column)) * 3;
    };
    Image layer(source.size(), 0);
    for (int k = 0;; ++k) {
        const int w = -2 * o + k * (2 * o - h);
        if (w >= height + 2 * o)
            break;
        for (int x = k % 2 == 0 ? -2 * o : -o; x < width + (k % 2 == 0 ? 2 : 3) * o; x += 2 * o) {
            const int top = std::max(0, w - o), bottom = std::min(height, w + o);
            const int left = std::max(0, x - o), right = std::min(width, x + o);
            long sums[3] = {0, 0, 0}, count = 0;
            for (int r = top; r < bottom; ++r)
                for (int c = left; c < right; ++c)
                    if (texel(c - x + o, r - w + o)[0] != 0) {
                        for (int ch = 0; ch < 3; ++ch)
                            sums[ch] += source[(size_t(r) * width + c) * 3 + ch];
                        ++count;
                    }
            for (int r = top; r < bottom; ++r)
                for (int c = left; c < right; ++c) {
                    const uint16_t *t = texel(c - x + o, r - w + o);
                    if (t[0] == 0)
                        continue;
                    for (int ch = 0; ch < 3; ++ch) {
                        const float average = float(count ? sums[ch] / count : 0);
                        const size_t at = (size_t(r) * width + c) * 3 + ch;
                        const float v = (float(source[at]) * e + (1.0f - e) * average) * float(t[ch]) * 1.5f / 65535.0f;
                        layer[at] = uint16_t(std::min(65535.0f, v));
                    }
                }
        }
    }
    return layer;
}

// With the curve at 1 everywhere the picture is the cube layer (black where no cube lies),
// for the smallest and the largest cells, each share of the picture's own colour, and
// pictures down to a single pixel; the thread count does not change it.
TEST_F(Cubes, TheFullCurveShowsTheLaidCubes)
{
    struct Case {
        float size, transparency, border;
        int width, height;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 37, 29},    // h 1, o 3: 6 x 6 cells, rows 5 apart
        {1.0f, 0.0f, 1.0f, 120, 90},   // h 8, b 8, o 25: 50 x 50 cells, texture rows 448..497
        {0.43f, 0.6f, 0.125f, 41, 33}, // the catalogue's size and border, partly transparent
        {0.3f, 1.0f, 0.5f, 37, 29},    // the picture itself, only shaded
        {0.0f, 0.3f, 0.0f, 1, 1},      {1.0f, 0.0f, 1.0f, 1, 9}, {0.43f, 0.5f, 0.125f, 9, 1},
    };
    for (const Case &c : cases) {
        const std::string what = std::to_string(c.size) + "/" + std::to_string(c.transparency) + "/" +
                                 std::to_string(c.border) + " on " + std::to_string(c.width) + " x " +
                                 std::to_string(c.height);
        const Image source = gentleImage(c.width, c.height);
        const auto params = cubesParams(c.size, c.transparency, c.border, 1.0f);
        for (const int threads : {4, 1}) {
            // A start of the engine empties the texture table.
            MP_UI_Init("", threads, 1920, 1080);
            putCubes(kTextureWidth, kTextureHeight);
            const Image layer = referenceLayer(source, c.width, c.height, c.size, c.transparency, c.border);
            const Image got = runInPlace(MP_calcPixelCubify, *params, source, c.width, c.height);
            int worst = 0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(int(got[i]) - int(converted(layer[i]))));
            EXPECT_LE(worst, 1) << what << ", " << threads << " threads";
        }
    }
    MP_UI_Init("", 4, 1920, 1080);
}

// The curve at the pixel's brightness weighs picture against cube: 0 keeps the picture,
// and a curve rising with the brightness mixes the two by it, on both workers.
TEST_F(Cubes, TheCurveWeighsPictureAgainstCubes)
{
    constexpr int W = 37, H = 29;
    const Image source = gentleImage(W, H);
    const Image kept = runInPlace(MP_calcPixelCubify, *cubesParams(0.43f, 0.0f, 0.125f, 0.0f), source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;

    auto rising = cubesParams(0.43f, 0.0f, 0.125f, 0.0f);
    for (int i = 0; i < 6; ++i)
        rising->p[kCurveRow][2 * i + 1] = 0.2f * float(i);
    const Image layer = referenceLayer(source, W, H, 0.43f, 0.0f, 0.125f);
    const Image got = runInPlace(MP_calcPixelCubify, *rising, source, W, H);
    const float *y = rising->p[kCurveRow] + 1;
    for (size_t p = 0; p < size_t(W) * H; ++p) {
        const int index = int(float(int(source[3 * p]) + source[3 * p + 1] + source[3 * p + 2]) * 0.33333f);
        const double m = MP_cubicSpline(float(index) * MP_CURVE_K, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, y[0], y[2], y[4],
                                        y[6], y[8], y[10], 1);
        ASSERT_GT(m, 0.05);
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(got[3 * p + c], (1 - m) * source[3 * p + c] + m * layer[3 * p + c], 2) << p;
    }
    expectDirectMatchesMixed("MP_calcPixelCubify", *rising, kLayerRow, 1, source, W, H);
    expectInPlaceMatchesSeparate("MP_calcPixelCubify", *rising, source, W, H);
}

TEST_F(Cubes, LayerOpacityAndGeometry)
{
    block_picture::expectLayerOpacityAndGeometry(
        "MP_calcPixelCubify", [] { return cubesParams(0.0f, 0.2f, 0.0f, 1.0f); }, kLayerRow);
}

// Without a cube picture of 16-bit texels large enough for the level's window there is
// nothing to lay: -1, and the destination keeps what it held.
TEST_F(Cubes, RefusesAMissingOrTooSmallCubePicture)
{
    constexpr int W = 9, H = 7;
    const Image source = gentleImage(W, H);
    struct Case {
        int width, height, channels;
        float size, border;
        int expected;
    } cases[] = {
        {0, 0, 0, 0.43f, 0.125f, -1},    // empty slot
        {64, 512, 3, 0.43f, 0.125f, -1}, // 8-bit texels
        {49, 512, 6, 1.0f, 1.0f, -1},    // one column short of the 50 the largest cell needs
        {64, 497, 6, 1.0f, 1.0f, -1},    // one row short of 448 + 50
        {64, 497, 6, 0.9f, 1.0f, 0},     // level 7 stays inside
    };
    for (const Case &c : cases) {
        MP_UI_FreeTexture(MP_CUBES_TEXTURE_SLOT);
        if (c.width > 0)
            putCubes(c.width, c.height, c.channels);
        Image image = source, destination(source.size(), 7);
        auto params = cubesParams(c.size, 0.0f, c.border, 1.0f);
        EXPECT_EQ(MP_calcPixelCubify(W, H, image.data(), destination.data(), 6, 6, params.get()), c.expected)
            << c.width << " x " << c.height;
        if (c.expected != 0) {
            EXPECT_EQ(destination, Image(source.size(), 7)) << c.width << " x " << c.height;
        }
        EXPECT_EQ(image, source);
    }
}

TEST_F(Cubes, RunsOnOddSettingsAndAnAbortLeavesTheDestination)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 1e30f;
    std::vector<std::unique_ptr<MP_Params>> settings;
    settings.push_back(cubesParams(huge, -huge, nan, 1.0f));
    settings.push_back(cubesParams(-huge, nan, huge, 0.5f));
    auto wild = cubesParams(0.5f, 0.5f, 0.5f, 0.0f);
    for (int i = 0; i < 6; ++i)
        wild->p[kCurveRow][2 * i + 1] = i % 2 ? nan : huge;
    settings.push_back(std::move(wild));
    for (const auto &params : settings)
        for (const auto &[w, h] : {std::pair{1, 1}, std::pair{3, 17}, std::pair{17, 3}}) {
            Image image = gentleImage(w, h), separate(image.size(), 0);
            auto first = std::make_unique<MP_Params>(*params), second = std::make_unique<MP_Params>(*params);
            ASSERT_EQ(MP_calcPixelCubify(w, h, image.data(), separate.data(), 6, 6, first.get()), 0);
            ASSERT_EQ(MP_calcPixelCubify(w, h, image.data(), image.data(), 6, 6, second.get()), 0);
            EXPECT_EQ(image, separate) << w << " x " << h;
        }

    constexpr int W = 21, H = 13;
    const Image source = gentleImage(W, H);
    Image image = source, destination(source.size(), 5);
    auto params = cubesParams(0.43f, 0.0f, 0.125f, 1.0f);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelCubify(W, H, image.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 5));
    EXPECT_EQ(image, source);
}

} // namespace cubes_test
