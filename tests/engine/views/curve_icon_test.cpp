// The compression curve picture: a background with a dotted grid, and below a curve whose
// shape follows the setting.

#include "views/curve_icon.h"

#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace curve_icon_test {

constexpr uint32_t kBackground = 0xFF2E2E2Eu;

// The height of the filled area in column x.
int FilledHeight(const std::vector<uint32_t> &pixels, int w, int h, int x)
{
    int filled = 0;
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
        if (p == kBackground)
            break;
        ++filled;
    }
    return filled;
}

TEST(CurveIcon, FillsTheAreaUnderACurveThatFollowsTheSetting)
{
    const int w = 101, h = 61;
    MP_UI_SetBackgroundColor(0x2E2E2E);
    EXPECT_EQ(MP_UI_RenderCurveIcon(nullptr, w, h, w, 0.5f), -2);

    std::vector<uint32_t> neutral(size_t(w) * h, 0u), compressed(size_t(w) * h, 0u);
    ASSERT_EQ(MP_UI_RenderCurveIcon(neutral.data(), w, h, w, 0.5f), 0);
    ASSERT_EQ(MP_UI_RenderCurveIcon(compressed.data(), w, h, w, 0.9f), 0);
    for (uint32_t p : neutral)
        EXPECT_EQ(p >> 24, 0xFFu) << "every pixel is opaque";
    // The curve rises from left to right, and a stronger setting lifts its dark part.
    const int x = 31; // off the grid lines
    EXPECT_LT(FilledHeight(neutral, w, h, x), FilledHeight(neutral, w, h, 71));
    EXPECT_GT(FilledHeight(compressed, w, h, x), FilledHeight(neutral, w, h, x));
    EXPECT_NE(neutral, compressed);
    // Column 60 at 0.5: x = 0.6 reaches y = 0.61, so trunc(0.61 x 61) = 37 rows of grey
    // trunc(60 / 101 x 255).
    EXPECT_EQ(FilledHeight(neutral, w, h, 60), 37);
    EXPECT_EQ(neutral[size_t(h - 1) * w + 60], 0xFF979797u);
    // 0 and 1 are equally steep but place the curve differently.
    std::vector<uint32_t> lowest(size_t(w) * h), highest(size_t(w) * h);
    MP_UI_RenderCurveIcon(lowest.data(), w, h, w, 0.0f);
    MP_UI_RenderCurveIcon(highest.data(), w, h, w, 1.0f);
    EXPECT_NE(FilledHeight(lowest, w, h, x), FilledHeight(highest, w, h, x));

    // A row length beyond the width leaves the rest of each row alone.
    std::vector<uint32_t> padded(size_t(w + 3) * h, 7u);
    ASSERT_EQ(MP_UI_RenderCurveIcon(padded.data(), w, h, w + 3, 0.5f), 0);
    EXPECT_EQ(padded[size_t(w)], 7u);
    EXPECT_EQ(padded[size_t(w + 3) * 2 + 1], neutral[size_t(w) * 2 + 1]);
}

} // namespace curve_icon_test
