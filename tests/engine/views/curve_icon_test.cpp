// The compression curve picture: a background with a dotted grid, and below a curve whose
// shape follows the setting.

#include "views/curve_icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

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

    // A row length beyond the width leaves the rest of each row alone.
    std::vector<uint32_t> padded(size_t(w + 3) * h, 7u);
    ASSERT_EQ(MP_UI_RenderCurveIcon(padded.data(), w, h, w + 3, 0.5f), 0);
    EXPECT_EQ(padded[size_t(w)], 7u);
    EXPECT_EQ(padded[size_t(w + 3) * 2 + 1], neutral[size_t(w) * 2 + 1]);
}

} // namespace
