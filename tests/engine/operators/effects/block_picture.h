#pragma once
// A picture of 4 x 4 blocks for the operators that move pixels about: each block has a
// colour that no other block has and none of it 0, so a bilinear sample anywhere inside a
// block returns the block's colour exactly, and where a point came from can be read off.

#include "core/dispatcher.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

} // namespace block_picture
