#include "masks/sp_luminance_map.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "masks/sp_effects.h"

#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sp_luminance_map_test
{

constexpr uint16_t kUnwritten = 0xBEEF;

// The plane holds a third of the channel sum in 14-bit fixed point over the rectangle
// grown by the radius and clipped to the image, and nothing else.
TEST(SPLuminanceMap, WritesTheGrownRectangleOnly)
{
    MP_UI_Init("", 8, 1920, 1080);
    const int w = 7, h = 5;
    std::vector<uint16_t> image = qm_test::patternImage(w, h);
    const auto setPixel = [&](int x, int y, uint16_t r, uint16_t g, uint16_t b) {
        uint16_t *px = &image[(size_t(y) * w + x) * 3];
        px[0] = r, px[1] = g, px[2] = b;
    };
    setPixel(3, 2, 65535, 65535, 65535); // (196605 x 5461) >> 14 = 65531
    setPixel(2, 2, 30000, 30000, 30000); // 29998
    setPixel(4, 1, 0, 0, 2);             // 0
    SPEffectParams block{};
    MP_ResetSPEffectParams(&block);
    block.out_width = w;
    block.out_height = h;
    block.destination = image.data();

    struct Case {
        int x0, y0, x1, y1, radius;
        int xa, ya, xb, yb; // what is written
    } cases[] = {
        {3, 2, 4, 3, 1, 2, 1, 5, 4},   {3, 2, 4, 3, 0, 3, 2, 4, 3},
        {3, 2, 4, 3, -4, 3, 2, 4, 3},  // a negative radius counts as 0
        {3, 2, 4, 3, 100, 0, 0, 7, 5}, // clipped to the image
        {-3, 4, 20, 9, 0, 0, 4, 7, 5}, // a rectangle beyond the image is clipped too
        {5, 5, 6, 9, 0, 0, 0, 0, 0},   // below the image: nothing
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> plane(size_t(w) * h, kUnwritten);
        MP_CalcSPLuminanceMap(&block, plane.data(), c.x0, c.y0, c.x1, c.y1, c.radius);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= c.xa && x < c.xb && y >= c.ya && y < c.yb;
                const uint16_t *px = &image[(size_t(y) * w + x) * 3];
                const uint16_t expected = inside ? uint16_t(((int(px[0]) + px[1] + px[2]) * 5461) >> 14) : kUnwritten;
                ASSERT_EQ(plane[size_t(y) * w + x], expected) << x << "," << y << " radius " << c.radius;
            }
        if (c.radius == 1) {
            EXPECT_EQ(plane[2 * w + 3], 65531);
            EXPECT_EQ(plane[2 * w + 2], 29998);
            EXPECT_EQ(plane[1 * w + 4], 0);
        }
    }

    // Missing inputs write nothing.
    std::vector<uint16_t> plane(size_t(w) * h, kUnwritten);
    MP_CalcSPLuminanceMap(nullptr, plane.data(), 0, 0, w, h, 1);
    block.destination = nullptr;
    MP_CalcSPLuminanceMap(&block, plane.data(), 0, 0, w, h, 1);
    EXPECT_EQ(plane, std::vector<uint16_t>(size_t(w) * h, kUnwritten));
}

} // namespace sp_luminance_map_test
