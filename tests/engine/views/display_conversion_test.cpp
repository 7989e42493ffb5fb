#include "core/engine_init.h"
#include "core/engine_state.h"
#include "views/display_conversion.h"
#include "views/letterbox.h"
#include "views/pixel_loupe.h"

#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace display_conversion_test {

class DisplayConversion : public ::testing::Test {
protected:
    void SetUp() override { start(8); }
    static void start(int threads)
    {
        MP_UI_Init("", threads, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
};

uint32_t opaque(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TEST_F(DisplayConversion, ARGB32AndRGB24KeepTheHighByteOfEveryChannel)
{
    struct Case {
        int threads, width, height;
    };
    // One pixel on eight workers (seven empty bands), odd sizes, and a small image on many
    // workers, where the RGB24 conversion takes fewer bands.
    for (const Case c : {Case{8, 1, 1}, Case{3, 13, 7}, Case{64, 101, 67}}) {
        start(c.threads);
        const int rowLength = c.width + 3;
        const std::vector<uint16_t> src = qm_test::patternImage(rowLength, c.height);
        std::vector<uint32_t> argb(size_t(rowLength) * c.height, 0x12345678u);
        std::vector<uint8_t> rgb24(size_t(c.width) * c.height * 3 + 1, 0xAB);
        MP_UI_ConvertRGB48ToARGB32(rowLength, c.height, src.data(), argb.data());
        MP_UI_ConvertRGB48ToRGB24(c.width, c.height, rowLength, 0, src.data(), rgb24.data());
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint16_t *p = &src[(size_t(y) * rowLength + x) * 3];
                ASSERT_EQ(argb[size_t(y) * rowLength + x], opaque(p[0] >> 8, p[1] >> 8, p[2] >> 8)) << x << "," << y;
                const uint8_t *q = &rgb24[(size_t(y) * c.width + x) * 3];
                ASSERT_EQ(q[0], p[0] >> 8);
                ASSERT_EQ(q[1], p[1] >> 8);
                ASSERT_EQ(q[2], p[2] >> 8);
            }
        }
        EXPECT_EQ(rgb24.back(), 0xAB) << "wrote past the packed rows";
    }

    // While a calculation is being aborted the task queue takes nothing: the bands then
    // run on the calling thread, so the picture is still written.
    {
        const uint16_t white[6] = {65535, 65535, 65535, 256, 512, 768};
        uint32_t two[2] = {0, 0};
        MP_UI_SetAbort(1);
        MP_UI_ConvertRGB48ToARGB32(2, 1, white, two);
        MP_UI_SetAbort(0);
        EXPECT_EQ(two[0], 0xFFFFFFFFu);
        EXPECT_EQ(two[1], opaque(1, 2, 3));
    }

    // Null buffers and empty sizes write nothing.
    uint16_t src[3] = {65535, 65535, 65535};
    uint32_t dst = 7;
    MP_UI_ConvertRGB48ToARGB32(0, 1, src, &dst);
    MP_UI_ConvertRGB48ToARGB32(1, 1, nullptr, &dst);
    EXPECT_EQ(dst, 7u);
}

TEST(Letterbox, ImageRectangleInsideTheLabel)
{
    struct Case {
        int lw, lh, iw, ih;
        float l, t, r, b;    // integer placement
        float fl, ft, fr, fb; // floating placement
    };
    const Case cases[] = {
        {100, 100, 200, 100, 0, 0.25f, 1, 0.75f, 0, 0.25f, 1, 0.75f},
        {100, 100, 50, 50, 0, 0, 1, 1, 0, 0, 1, 1},
        {200, 100, 100, 100, 0.25f, 0, 0.75f, 1, 0.25f, 0, 0.75f, 1},
        // 3 x 2 into 100 x 100: the integer form truncates the height to 66 and halves
        // the gap downwards, the floating form keeps 66.67 centred.
        {100, 100, 3, 2, 0, 0.17f, 1, 0.83f, 0, 100.0f / 6 / 100, 1, (50 + 100.0f / 3) / 100},
        {0, 100, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0}, // no label: no placement, no division by 0
        {100, 100, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        float l = -1, t = -1, r = -1, b = -1;
        EXPECT_EQ(MP_UI_CalcLabelImageRect(c.lw, c.lh, c.iw, c.ih, &l, &t, &r, &b), 1);
        EXPECT_FLOAT_EQ(l, c.l);
        EXPECT_FLOAT_EQ(t, c.t) << c.iw << "x" << c.ih;
        EXPECT_FLOAT_EQ(r, c.r);
        EXPECT_FLOAT_EQ(b, c.b);
        EXPECT_EQ(MP_UI_CalcFitRect(c.lw, c.lh, c.iw, c.ih, &l, &t, &r, &b), 1);
        EXPECT_NEAR(l, c.fl, 1e-5);
        EXPECT_NEAR(t, c.ft, 1e-5) << c.iw << "x" << c.ih;
        EXPECT_NEAR(r, c.fr, 1e-5);
        EXPECT_NEAR(b, c.fb, 1e-5);
    }
    // Every output is optional.
    EXPECT_EQ(MP_UI_CalcFitRect(10, 10, 10, 10, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(Letterbox, FitSizeIntoBoxKeepsThePicturesAspect)
{
    struct Case {
        int w, h, iw, ih, ew, eh;
    };
    const Case cases[] = {
        {300, 300, 4000, 3000, 300, 225}, {300, 100, 4000, 3000, 133, 100},
        {5000, 100, 4000, 3000, 4000, 3000}, // larger than the picture
        {0, 100, 4000, 3000, 4000, 3000},
    };
    for (const Case &c : cases) {
        int w = c.w, h = c.h;
        FitSizeIntoBox(w, h, c.iw, c.ih);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

TEST(PixelLoupe, SevenBySevenCellsWithFramedCentre)
{
    uint32_t cells[49];
    for (int i = 0; i < 49; ++i)
        cells[i] = 0x00010203u * uint32_t(i + 1); // alpha 0: ignored
    std::vector<uint32_t> out(105 * 105, 0);
    MP_UI_RenderPixelLoupe(105, 105, 7, 7, cells, out.data());
    const auto at = [&](int x, int y) { return out[size_t(y) * 105 + x]; };
    for (int i = 0; i < 105; ++i) {
        EXPECT_EQ(at(i, 0), 0xFFFFFFFFu);
        EXPECT_EQ(at(i, 104), 0xFFFFFFFFu);
        EXPECT_EQ(at(0, i), 0xFFFFFFFFu);
        EXPECT_EQ(at(104, i), 0xFFFFFFFFu);
    }
    // Centre cell (3, 3) spans 45..59 and is framed in white; its neighbours in grey.
    EXPECT_EQ(at(45, 50), 0xFFFFFFFFu);
    EXPECT_EQ(at(59, 50), 0xFFFFFFFFu);
    EXPECT_EQ(at(50, 45), 0xFFFFFFFFu);
    EXPECT_EQ(at(44, 50), 0xFF2E2E2Eu);
    EXPECT_EQ(at(60, 50), 0xFF2E2E2Eu);
    EXPECT_EQ(at(15, 20), 0xFF2E2E2Eu);
    EXPECT_EQ(at(20, 14), 0xFF2E2E2Eu);
    EXPECT_EQ(at(50, 50), 0xFF000000u | cells[24]);
    EXPECT_EQ(at(7, 7), 0xFF000000u | cells[0]);
    EXPECT_EQ(at(97, 97), 0xFF000000u | cells[48]);
}

} // namespace display_conversion_test
