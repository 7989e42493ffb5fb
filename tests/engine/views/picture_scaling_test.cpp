#include "core/engine_init.h"
#include "core/engine_state.h"
#include "views/picture_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace picture_scaling_test {

class PictureScaling : public ::testing::Test {
protected:
    void SetUp() override
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
};

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A picture whose pixel (x, y) is 0xFF000000 | x << 8 | y: every sample says where it came from.
std::vector<uint32_t> coordinatePicture(int w, int h)
{
    std::vector<uint32_t> picture(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture[size_t(y) * w + x] = 0xFF000000u | uint32_t(x << 8) | uint32_t(y);
    return picture;
}

std::vector<uint32_t> render(const std::vector<uint32_t> &src, int sw, int sh, double scale, int left, int top, int w,
                             int h, bool smooth, bool grey = false)
{
    std::vector<uint32_t> dst(size_t(w) * h, 0);
    MP_MT_RenderScaledPictureARGB32(sw, sh, sw, src.data(), scale, scale, left, top, w, h, w, dst.data(),
                                    smooth ? 1 : 0, grey ? 1 : 0);
    return dst;
}

TEST_F(PictureScaling, HalvingAveragesBlocksAndRepeatsTheLastColumnAndRow)
{
    // 3 x 3: the second column and row of the halved picture average the edge with itself.
    const std::vector<uint32_t> src = {
        0x00000000u, 0x04040404u, 0x10203040u, //
        0x02020202u, 0x03030303u, 0x10203040u, //
        0xFF0000FFu, 0xFF0000FFu, 0x00FF00FFu,
    };
    std::vector<uint32_t> dst(4, 0);
    MP_MT_HalvePictureARGB32(3, 3, 3, src.data(), 2, dst.data());
    EXPECT_EQ(dst[0], 0x02020202u); // (0 + 4 + 2 + 3) / 4 per channel, rounded
    EXPECT_EQ(dst[1], 0x10203040u);
    EXPECT_EQ(dst[2], 0xFF0000FFu);
    EXPECT_EQ(dst[3], 0x00FF00FFu);
}

TEST_F(PictureScaling, NearestSamplesPixelCentres)
{
    const std::vector<uint32_t> src = coordinatePicture(8, 4);
    struct Case {
        double scale; // source pixels per scene pixel
        int x, y;     // scene pixel
        int sx, sy;   // source pixel it shows
    };
    const Case cases[] = {
        {1.0, 5, 2, 5, 2},   {0.5, 0, 0, 0, 0},   {0.5, 1, 1, 0, 0}, {0.5, 11, 7, 5, 3},
        {2.0, 0, 0, 1, 1},   {2.0, 3, 1, 7, 3},   // halves show every second pixel from 1
        {1.0 / 3, 8, 5, 2, 1},                     // 300 %
    };
    for (const Case &c : cases) {
        const std::vector<uint32_t> one = render(src, 8, 4, c.scale, c.x, c.y, 1, 1, false);
        EXPECT_EQ(one[0], src[size_t(c.sy) * 8 + c.sx]) << c.scale << " at " << c.x << "," << c.y;
    }
    // A part of the scene equals the same part of the whole scene.
    const std::vector<uint32_t> whole = render(src, 8, 4, 0.25, 0, 0, 32, 16, false);
    const std::vector<uint32_t> part = render(src, 8, 4, 0.25, 9, 5, 7, 3, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(part[size_t(y) * 7 + x], whole[size_t(y + 5) * 32 + x + 9]);
}

TEST_F(PictureScaling, SmoothMixesTheFourNeighboursAndKeepsEdges)
{
    // Black and white columns.
    const std::vector<uint32_t> src = {kBlack, kWhite, kBlack, kWhite};
    // At 200 %: scene pixel 0 lies on the picture's edge (no mix), pixel 1 a quarter of
    // the way to the white pixel: 255 x 64 / 256 = 63 (truncated), pixel 2 three quarters.
    const std::vector<uint32_t> zoomed = render(src, 2, 2, 0.5, 0, 0, 4, 1, true);
    EXPECT_EQ(zoomed[0], kBlack);
    EXPECT_EQ(zoomed[1], 0xFF3F3F3Fu);
    EXPECT_EQ(zoomed[2], 0xFFBFBFBFu);
    EXPECT_EQ(zoomed[3], kWhite);
    // At 100 % every sample hits a pixel centre: the picture itself.
    EXPECT_EQ(render(src, 2, 2, 1.0, 0, 0, 2, 2, true), src);
}

TEST_F(PictureScaling, GreyUsesTheElevenSixteenFiveWeights)
{
    const std::vector<uint32_t> src = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, kWhite};
    for (bool smooth : {false, true}) {
        const std::vector<uint32_t> grey = render(src, 4, 1, 1.0, 0, 0, 4, 1, smooth, true);
        EXPECT_EQ(grey[0], 0xFF575757u) << smooth; // 11 x 255 / 32 = 87
        EXPECT_EQ(grey[1], 0xFF7F7F7Fu);           // 127
        EXPECT_EQ(grey[2], 0xFF272727u);           // 39
        EXPECT_EQ(grey[3], kWhite);
    }
}

} // namespace picture_scaling_test
