#pragma once
// A picture of 4 x 4 blocks for the operators that move pixels about: each block has a
// colour that no other block has and none of it 0, so a bilinear sample anywhere inside a
// block returns the block's colour exactly, and where a point came from can be read off.

#include "core/dispatcher.h"
#include "core/geometry_sets.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace block_picture
{

using tone_test::Image;
using tone_test::Pixel;

constexpr int kBlock = 4;

inline Pixel blockColour(int bx, int by)
{
    return {uint16_t(1000 + 2000 * bx), uint16_t(1000 + 2000 * by), uint16_t(30000 + 500 * (bx + by))};
}

inline Image blockImage(int width, int height)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel c = blockColour(x / kBlock, y / kBlock);
            std::copy(c.begin(), c.end(), image.begin() + (size_t(y) * size_t(width) + size_t(x)) * 3);
        }
    return image;
}

// The operator of kernel `name` run in place on `image` with a copy of `settings`.
inline Image run(const char *name, const MP_Params &settings, Image image, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0), 0)
        << name;
    return image;
}

using Mapping = std::function<void(double x, double y, double &sx, double &sy)>;

// The bilinear sample of channel c at (sx, sy) in double precision, neighbours clamped to
// the picture: continuous in the point, so a point off by a rounding step changes it by a
// fraction of a level.
inline double sampled(const Image &image, int width, int height, double sx, double sy, int c)
{
    const int x0 = std::clamp(int(std::floor(sx)), 0, width - 1), y0 = std::clamp(int(std::floor(sy)), 0, height - 1);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const double fx = sx - std::floor(sx), fy = sy - std::floor(sy);
    const auto at = [&](int x, int y) { return double(image[(size_t(y) * size_t(width) + size_t(x)) * 3 + c]); };
    return (1 - fx) * ((1 - fy) * at(x0, y0) + fy * at(x0, y1)) + fx * ((1 - fy) * at(x1, y0) + fy * at(x1, y1));
}

// Every pixel whose point (by the mapping, in double precision) lies inside the picture
// carries the source's bilinear sample there; every one outside is black. Points within
// a hair of the border, where the two sides differ, are left out. Returns how many
// pixels were inside.
inline int expectMapped(const Image &source, const Image &result, int width, int height, const Mapping &mapping,
                        const std::string &what)
{
    constexpr double kHair = 0.01;
    // One report per case: the first wrong pixel ends the walk.
    const int failedBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    const auto failed = [&] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failedBefore;
    };
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sx, sy;
            mapping(x, y, sx, sy);
            const Pixel got = tone_test::pixelAt(result, size_t(y) * size_t(width) + size_t(x));
            if (sx < -kHair || sy < -kHair || sx > width - kHair || sy > height - kHair) {
                if (sx < -kHair || sy < -kHair || sx >= width + kHair || sy >= height + kHair) {
                    EXPECT_EQ(got, (Pixel{0, 0, 0}))
                        << what << " at " << x << ", " << y << " from " << sx << ", " << sy;
                }
                if (failed())
                    return inside;
                continue;
            }
            if (sx < kHair || sy < kHair)
                continue;
            ++inside;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], sampled(source, width, height, sx, sy, c), 3.0)
                    << what << " at " << x << ", " << y << " from " << sx << ", " << sy;
            if (failed())
                return inside;
        }
    return inside;
}

// The layer and geometry rows of a distortion on a 16 x 12 block picture: opacity 0 keeps
// the source, 50 % mixes halfway to the full result, and a geometry set about the left
// edge moves the pixels of column 0 (its soft edge leaves them just under full strength)
// while column 12 keeps its own. `settings()` makes the operator's record, whose layer row
// is `layerRow` and geometry row `layerRow + 1`.
template <class SettingsFn> void expectLayerOpacityAndGeometry(const char *name, SettingsFn &&settings, int layerRow)
{
    constexpr int W = 16, H = 12;
    const Image source = blockImage(W, H);
    const Image full = run(name, *settings(), source, W, H);
    auto transparent = settings();
    tone_test::setLayer(*transparent, layerRow, 0.0f, 0.0f);
    const Image kept = run(name, *transparent, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], tone_test::converted(source[i])) << name << " at " << i;
    auto half = settings();
    tone_test::setLayer(*half, layerRow, 0.0f, 50.0f);
    const Image mixed = run(name, *half, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(mixed[i], (int(source[i]) + int(full[i])) / 2, 1) << name << " at " << i;
    auto shaped = settings();
    const float set[8] = {1.0f, 0.12f, 2.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f};
    std::copy(set, set + 8, shaped->p[layerRow + 1]);
    const Image masked = run(name, *shaped, source, W, H);
    for (int y = 0; y < H; ++y)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(masked[(size_t(y) * W) * 3 + c], full[(size_t(y) * W) * 3 + c], 8) << name << " row " << y;
            EXPECT_EQ(masked[(size_t(y) * W + 12) * 3 + c], tone_test::converted(source[(size_t(y) * W + 12) * 3 + c]))
                << name << " row " << y;
        }
    MP_FreeGeometrySetBuffers();
}

} // namespace block_picture
