// Flood fill of a mask at a position: the fill level from the opacity, walls at or above
// the level, 4-connectivity, the refusals, and a large winding region filled on a thread
// with a small stack.

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "masks/mask_fill.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mask_fill_test
{

constexpr uint16_t W = 65535; // a wall for every level

class MaskFill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
        MP_UI_SetAbort(0);
    }
};

TEST_F(MaskFill, LevelsAndWalls)
{
    struct Case {
        const char *name;
        int width, height, x, y, opacity;
        std::vector<uint16_t> before, after;
    } cases[] = {
        {"zeros become 65535 - 192", 3, 2, 1, 1, 65535, {0, 0, 0, 0, 0, 0}, std::vector<uint16_t>(6, 65343)},
        {"level 0: only the seed is set", 3, 1, 1, 0, 192, {5, 1000, 5}, {5, 0, 5}},
        {"opacity below 192 is level 0", 3, 1, 0, 0, 100, {1000, 0, 0}, {0, 0, 0}},
        {"a pixel at the level is a wall", 4, 1, 0, 0, 10192, {0, 10000, 0, 0}, {10000, 10000, 0, 0}},
        {"a pixel just below it is not", 4, 1, 0, 0, 10192, {0, 9999, 0, 0}, std::vector<uint16_t>(4, 10000)},
        {"a seed above the level is lowered", 3, 1, 1, 0, 10192, {0, 50000, 0}, {10000, 10000, 10000}},
        {"corners do not join", 2, 2, 0, 0, 30192, {0, W, W, 0}, {30000, W, W, 0}},
        {"opacity beyond 16 bits is held at 65535", 2, 1, 0, 0, 100000, {0, 0}, {65343, 65343}},
        {"1 x 1", 1, 1, 0, 0, 20192, {40000}, {20000}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        MP_UI_FillMaskAtPos(c.x, c.y, c.width, c.height, c.before.data(), c.opacity);
        EXPECT_EQ(c.before, c.after);
    }
}

TEST_F(MaskFill, ARingStopsTheFill)
{
    // A one-pixel ring of 65535 two pixels around the centre of a 9 x 9 mask; outside it
    // and inside it the mask holds 100.
    std::vector<uint16_t> mask(81, 100);
    for (int y = 2; y <= 6; ++y)
        for (int x = 2; x <= 6; ++x)
            if (x == 2 || x == 6 || y == 2 || y == 6)
                mask[size_t(y) * 9 + x] = W;
    std::vector<uint16_t> expected = mask;
    for (int y = 3; y <= 5; ++y)
        for (int x = 3; x <= 5; ++x)
            expected[size_t(y) * 9 + x] = 30000;
    MP_UI_FillMaskAtPos(4, 4, 9, 9, mask.data(), 30192);
    EXPECT_EQ(mask, expected);

    // Filled from outside, the ring keeps the inside as it was.
    MP_UI_FillMaskAtPos(0, 8, 9, 9, mask.data(), 20192);
    for (size_t i = 0; i < mask.size(); ++i) {
        const int x = int(i % 9), y = int(i / 9);
        const bool outside = x < 2 || x > 6 || y < 2 || y > 6;
        ASSERT_EQ(mask[i], outside ? 20000 : expected[i]) << x << "," << y;
    }
}

TEST_F(MaskFill, RefusalsChangeNothing)
{
    std::vector<uint16_t> mask(12, 0);
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, 3}, std::pair{0, -5}})
        MP_UI_FillMaskAtPos(x, y, 4, 3, mask.data(), 65535);
    MP_UI_FillMaskAtPos(0, 0, 0, 3, mask.data(), 65535);
    MP_UI_FillMaskAtPos(0, 0, 4, 3, nullptr, 65535);
    MP_UI_SetAbort(1);
    MP_UI_FillMaskAtPos(0, 0, 4, 3, mask.data(), 65535);
    MP_UI_SetAbort(0);
    EXPECT_EQ(mask, std::vector<uint16_t>(12, 0));
}

TEST_F(MaskFill, LogLines)
{
    MP_UI_SetLogOutput(1);
    std::vector<uint16_t> mask(6, 0);
    testing::internal::CaptureStdout();
    MP_UI_FillMaskAtPos(0, 0, 3, 2, mask.data(), 70000);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("isizex=3, isizey=2, *mask="), std::string::npos) << out;
    EXPECT_NE(out.find("opacity=65535) \r\n"), std::string::npos) << out;
    for (const char *line : {"Prepare Buffer.. ", "Flood fill...... ", "Finalize Buffer. ", "Free Memory..... "})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_NE(out.find(" - Iterations: 3  MaxAm: 3\r\n"), std::string::npos) << out;

    testing::internal::CaptureStdout();
    MP_UI_FillMaskAtPos(5, 0, 3, 2, mask.data(), 1000); // refused, yet the lists' line is printed
    const std::string refused = testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused.find("Prepare Buffer"), std::string::npos);
    EXPECT_NE(refused.find("Free Memory..... "), std::string::npos);
    MP_UI_SetLogOutput(0);
}

// A serpentine corridor through a 1001 x 1001 mask: walls on every odd row, open at
// alternate ends, so the one free region winds through all 501 corridors.
struct WindingFill {
    static constexpr int kSide = 1001;
    std::vector<uint16_t> mask = std::vector<uint16_t>(size_t(kSide) * kSide, 0);
    WindingFill()
    {
        for (int y = 1; y < kSide; y += 2)
            for (int x = 0; x < kSide; ++x)
                mask[size_t(y) * kSide + x] = x == ((y / 2) % 2 == 0 ? kSide - 1 : 0) ? 0 : W;
    }
    static void *run(void *self)
    {
        auto *fill = static_cast<WindingFill *>(self);
        MP_UI_FillMaskAtPos(0, 0, kSide, kSide, fill->mask.data(), 40192);
        return nullptr;
    }
};

TEST_F(MaskFill, AWindingRegionOnASmallStack)
{
    WindingFill fill;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &WindingFill::run, &fill), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    for (int y = 0; y < WindingFill::kSide; ++y)
        for (int x = 0; x < WindingFill::kSide; ++x) {
            const uint16_t v = fill.mask[size_t(y) * WindingFill::kSide + x];
            ASSERT_TRUE(v == 40000 || v == W) << x << "," << y;
        }
    EXPECT_EQ(fill.mask[size_t(WindingFill::kSide) * WindingFill::kSide - 1], 40000); // the corridor's far end
}

} // namespace mask_fill_test
