#include "core/polar_transform.h"

#include "core/engine_init.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "operators/effects/sine_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace polar_transform_test {

void startEngine(int threads)
{
    MP_UI_Init("", threads, 1920, 1080);
}

// A grey image whose value grows by 100 per row: a sample at row position y reads about
// 100 y, so the tests can see where a pixel was taken from.
std::vector<uint16_t> rowRamp(int w, int h)
{
    std::vector<uint16_t> img(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (size_t i = size_t(y) * w * 3; i < size_t(y + 1) * w * 3; ++i)
            img[i] = uint16_t(100 * y);
    return img;
}

uint16_t at(const std::vector<uint16_t> &img, int w, int x, int y)
{
    return img[(size_t(y) * w + x) * 3];
}

TEST(SineTable, SlicesFillOnePeriod)
{
    std::fill(MP_CalcCurveLUT(), MP_CalcCurveLUT() + MP_CURVE_LUT_SIZE, 5.0f);
    TaskFuncParams task{};
    MP_MT_RunTableSlices(&MP_FillSineTableTask, &task, 3);
    const double twoPi = 2.0 * 3.14159265358979;
    for (int i = 0; i < MP_CURVE_LUT_SIZE; ++i)
        ASSERT_NEAR(MP_CurveLUT[i], std::sin(i / 65535.0 * twoPi), 2e-6) << i;
    EXPECT_EQ(MP_CurveLUT[0], 0.0f);
}

// Rotation 0.75, swirl 0.5 and zoom 0 turn the image by a quarter: output (cx + d, cy)
// comes from (cx, cy + 0.9995 d) and (cx - d, cy) from (cx, cy - 0.9995 d).
TEST(PolarTransform, QuarterTurn)
{
    startEngine(4);
    const int w = 40, h = 40;
    const auto src = rowRamp(w, h);
    std::vector<uint16_t> dst(src.size());
    ASSERT_EQ(MP_MT_TransformPolar(w, h, src.data(), dst.data(), 0.75f, 0.5f, 0.0f, 0.5f, 0.5f, 0), MP_SUCCESS);
    for (int d = 1; d < 19; ++d) {
        EXPECT_NEAR(at(dst, w, 20 + d, 20), 100.0 * (20 + 0.9995 * d), 2.0) << d;
        EXPECT_NEAR(at(dst, w, 20 - d, 20), 100.0 * (20 - 0.9995 * d), 2.0) << d;
    }
}

// A zoom of -0.5 halves the source distance's divisor: (cx + d, cy) reads row
// cy + 1.999 d, which leaves the image from d = 10 on. Without wrap those pixels are
// black; with wrap they come from the top of the image.
TEST(PolarTransform, OutsideIsBlackUnlessWrapped)
{
    startEngine(4);
    const int w = 40, h = 40;
    const auto src = rowRamp(w, h);
    std::vector<uint16_t> plain(src.size());
    std::vector<uint16_t> wrapped(src.size());
    ASSERT_EQ(MP_MT_TransformPolar(w, h, src.data(), plain.data(), 0.75f, 0.5f, -0.5f, 0.5f, 0.5f, 0), MP_SUCCESS);
    ASSERT_EQ(MP_MT_TransformPolar(w, h, src.data(), wrapped.data(), 0.75f, 0.5f, -0.5f, 0.5f, 0.5f, 1), MP_SUCCESS);
    EXPECT_NEAR(at(plain, w, 25, 20), 100.0 * (20 + 1.999 * 5), 2.0);
    EXPECT_NEAR(at(wrapped, w, 25, 20), 100.0 * (20 + 1.999 * 5), 2.0);
    EXPECT_EQ(at(plain, w, 32, 20), 0);
    EXPECT_NEAR(at(wrapped, w, 32, 20), 100.0 * (20 + 1.999 * 12 - h), 2.0);
}

// Several passes of bands (h = 1200 with 8 threads runs 2; h = 3074 runs 6, whose float
// band ends stop short of the last row) give the one-thread result with every row
// written: the source has no zero, so a skipped row keeps the destination's zeros.
TEST(PolarTransform, BandsAndPassesCoverEveryRowOnce)
{
    for (int h : {10, 1200, 3074}) {
        const int w = 5;
        std::mt19937 rng{unsigned(h)};
        std::uniform_int_distribution<int> dist(1, 200);
        std::vector<uint16_t> src(size_t(w) * h * 3);
        for (uint16_t &v : src)
            v = uint16_t(dist(rng));

        startEngine(1);
        std::vector<uint16_t> single(src.size(), 0);
        ASSERT_EQ(MP_MT_TransformPolar(w, h, src.data(), single.data(), 0.6f, 0.3f, 0.2f, 0.4f, 0.5f, 1), 0);
        startEngine(8);
        std::vector<uint16_t> banded(src.size(), 0);
        ASSERT_EQ(MP_MT_TransformPolar(w, h, src.data(), banded.data(), 0.6f, 0.3f, 0.2f, 0.4f, 0.5f, 1), 0);
        EXPECT_EQ(std::count(banded.begin(), banded.end(), 0), 0) << "h = " << h;
        EXPECT_EQ(single, banded) << "h = " << h;

        // In place through the work image, the same result.
        std::vector<uint16_t> inPlace = src;
        ASSERT_EQ(MP_MT_TransformPolar(w, h, inPlace.data(), inPlace.data(), 0.6f, 0.3f, 0.2f, 0.4f, 0.5f, 1), 0);
        EXPECT_EQ(inPlace, banded) << "h = " << h;
    }
}

TEST(PolarTransform, RefusesBadArguments)
{
    std::vector<uint16_t> img(12, 3);
    EXPECT_EQ(MP_MT_TransformPolar(0, 4, img.data(), img.data(), 0.75f, 0.5f, 0.0f, 0.5f, 0.5f, 0), MP_BADSIZE);
    EXPECT_EQ(MP_MT_TransformPolar(4, -1, img.data(), img.data(), 0.75f, 0.5f, 0.0f, 0.5f, 0.5f, 0), MP_BADSIZE);
    EXPECT_EQ(MP_MT_TransformPolar(2, 2, nullptr, img.data(), 0.75f, 0.5f, 0.0f, 0.5f, 0.5f, 0), MP_ZEROPOINTER);
    EXPECT_EQ(img, std::vector<uint16_t>(12, 3));
    // A zoom of -1 puts every source point at infinity: black without wrap, no crash with.
    std::vector<uint16_t> src(4 * 4 * 3, 500);
    std::vector<uint16_t> dst(src.size(), 1);
    EXPECT_EQ(MP_MT_TransformPolar(4, 4, src.data(), dst.data(), 0.75f, 0.5f, -1.0f, 0.5f, 0.5f, 1), MP_SUCCESS);
    EXPECT_EQ(MP_MT_TransformPolar(4, 4, src.data(), dst.data(), 0.75f, 0.5f, -1.0f, 0.5f, 0.5f, 0), MP_SUCCESS);
}

} // namespace polar_transform_test
