#include "core/resample.h"

#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace resample_test {

std::vector<uint16_t> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> dist(0, 65535);
    std::vector<uint16_t> v(n);
    for (uint16_t &x : v)
        x = uint16_t(dist(rng));
    return v;
}

// A grey RGB16 image from one value per pixel.
std::vector<uint16_t> grey(const std::vector<int> &values)
{
    std::vector<uint16_t> img;
    for (int v : values)
        img.insert(img.end(), {uint16_t(v), uint16_t(v), uint16_t(v)});
    return img;
}

std::vector<int> redChannel(const std::vector<uint16_t> &img)
{
    std::vector<int> out;
    for (size_t i = 0; i < img.size(); i += 3)
        out.push_back(img[i]);
    return out;
}

TEST(Resample, SameSizeRegionIsCopied)
{
    const int srcW = 140, srcH = 100;
    const auto src = noise(size_t(srcW) * srcH * 3, 1);
    std::vector<uint16_t> dst(100 * 100 * 3);
    ASSERT_EQ(MP_ResampleRGB16(100, 100, 100, srcW, srcH, 20, 0, 120, 100, src.data(), dst.data()), 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst[(size_t(y) * 100 + x) * 3 + c], src[(size_t(y) * srcW + x + 20) * 3 + c])
                    << x << "," << y;
}

// Enlarging 2 x 2 to 4 x 4 samples at 0, 0.5, 1, 1.5 on both axes; the right and bottom
// neighbours are clamped, so the last column and row repeat the edge. Worked by hand.
TEST(Resample, EnlargingInterpolatesAndRepeatsTheEdge)
{
    const auto src = grey({0, 1000, 2000, 3000});
    std::vector<uint16_t> dst(16 * 3);
    ASSERT_EQ(MP_ResampleRGB16(4, 4, 4, 2, 2, 0, 0, 2, 2, src.data(), dst.data()), 0);
    const std::vector<int> expected = {0,    500,  1000, 1000, //
                                       1000, 1500, 2000, 2000, //
                                       2000, 2500, 3000, 3000, //
                                       2000, 2500, 3000, 3000};
    EXPECT_EQ(redChannel(dst), expected);
}

// Halving 4 x 4 averages each 2 x 2 block; the quotient is truncated (11.75 -> 11).
TEST(Resample, HalvingAveragesBlocks)
{
    const auto src = grey({10, 11, 100, 300,   //
                           12, 14, 200, 401,   //
                           0, 0, 65535, 65535, //
                           0, 7, 65535, 65535});
    std::vector<uint16_t> dst(4 * 3);
    ASSERT_EQ(MP_ResampleRGB16(2, 2, 2, 4, 4, 0, 0, 4, 4, src.data(), dst.data()), 0);
    EXPECT_EQ(redChannel(dst), (std::vector<int>{11, 250, 1, 65535}));
}

// One-pixel stripes of 0 and 60000 tell the methods apart at a ratio of exactly 2: bilinear
// lands on the even (black) columns, the area average sees both.
TEST(Resample, AreaAverageOnlyWhenBothAxesShrinkByTwo)
{
    struct Case {
        int srcW, srcH, dstW, dstH;
        int expected;
    };
    const Case cases[] = {
        {100, 100, 50, 50, 30000}, // both axes by 2: area
        {100, 30, 50, 20, 0},      // heights by 1.5: bilinear
        {100, 100, 50, 60, 0},
    };
    for (const Case &c : cases) {
        std::vector<int> stripes(size_t(c.srcW) * c.srcH);
        for (size_t i = 0; i < stripes.size(); ++i)
            stripes[i] = (i % c.srcW) % 2 ? 60000 : 0;
        const auto src = grey(stripes);
        for (bool threaded : {false, true}) {
            std::vector<uint16_t> dst(size_t(c.dstW) * c.dstH * 3, 1);
            auto resample = threaded ? MP_MT_ResampleRGB16 : MP_ResampleRGB16;
            resample(c.dstW, c.dstH, c.dstW, c.srcW, c.srcH, 0, 0, c.srcW, c.srcH, src.data(), dst.data());
            for (uint16_t v : dst)
                ASSERT_EQ(v, c.expected) << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH;
        }
    }
}

// The threaded twin gives the calling-thread result, writes only the destination rows'
// first dstW pixels (the rest of each row stride is left alone) and the mono16 variant
// gives the same values as one channel of the RGB16 bilinear.
TEST(Resample, BandsMatchTheCallingThread)
{
    MP_UI_Init("", 8, 1920, 1080);
    const int srcW = 97, srcH = 61;
    const auto src = noise(size_t(srcW) * srcH * 3, 2);
    struct Case {
        int dstW, dstH;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        {40, 17, 0, 0, 97, 61},          // area
        {150, 101, 3.5f, 2.25f, 90, 60}, // enlarging, fractional origin
        {7, 3, 10, 10, 90, 50},          // area, fewer rows than threads
        {60, 5, 0, 0, 97, 61},           // bilinear: width shrinks by less than 2
    };
    for (const Case &c : cases) {
        const int stride = c.dstW + 3;
        std::vector<uint16_t> single(size_t(stride) * c.dstH * 3, 7);
        std::vector<uint16_t> banded = single;
        MP_ResampleRGB16(c.dstW, c.dstH, stride, srcW, srcH, c.x0, c.y0, c.x1, c.y1, src.data(), single.data());
        MP_MT_ResampleRGB16(c.dstW, c.dstH, stride, srcW, srcH, c.x0, c.y0, c.x1, c.y1, src.data(), banded.data());
        EXPECT_EQ(single, banded) << c.dstW << "x" << c.dstH;
        for (int y = 0; y < c.dstH; ++y)
            for (int x = c.dstW; x < stride; ++x)
                ASSERT_EQ(banded[(size_t(y) * stride + x) * 3], 7);
    }

    const auto plane = noise(size_t(srcW) * srcH, 3);
    const auto planeAsRGB = [&] {
        std::vector<int> values(plane.begin(), plane.end());
        return grey(values);
    }();
    std::vector<uint16_t> mono(150 * 101);
    std::vector<uint16_t> rgb(150 * 101 * 3);
    MP_MT_ResampleMono16(150, 101, 150, srcW, srcH, 3.5f, 2.25f, 90, 60, plane.data(), mono.data());
    MP_ResampleRGB16(150, 101, 150, srcW, srcH, 3.5f, 2.25f, 90, 60, planeAsRGB.data(), rgb.data());
    EXPECT_EQ(std::vector<int>(mono.begin(), mono.end()), redChannel(rgb));
}

TEST(Resample, DegenerateArgumentsLeaveTheDestinationAlone)
{
    const auto src = noise(4 * 4 * 3, 4);
    std::vector<uint16_t> dst(4 * 4 * 3, 9);
    const std::vector<uint16_t> untouched = dst;
    EXPECT_EQ(MP_ResampleRGB16(0, 4, 4, 4, 4, 0, 0, 4, 4, src.data(), dst.data()), 0);
    EXPECT_EQ(MP_MT_ResampleRGB16(4, -1, 4, 4, 4, 0, 0, 4, 4, src.data(), dst.data()), 0);
    EXPECT_EQ(MP_ResampleRGB16(4, 4, 4, 0, 4, 0, 0, 4, 4, src.data(), dst.data()), 0);
    EXPECT_EQ(MP_ResampleRGB16(4, 4, 4, 4, 4, 0, 0, 4, 4, nullptr, dst.data()), 0);
    MP_MT_ResampleMono16(4, 4, 4, 4, 4, 0, 0, 4, 4, src.data(), nullptr);
    EXPECT_EQ(dst, untouched);

    // A same-size region hanging over the source's edge repeats the edge pixels instead of
    // reading past the image.
    const auto small = grey({1, 2, 3, 4});
    std::vector<uint16_t> out(4 * 3);
    EXPECT_EQ(MP_ResampleRGB16(2, 2, 2, 2, 2, 1, 1, 3, 3, small.data(), out.data()), 0);
    EXPECT_EQ(redChannel(out), (std::vector<int>{4, 4, 4, 4}));
}

} // namespace resample_test
