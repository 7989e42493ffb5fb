#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace image_statistics_test {

void startEngine(int threads)
{
    MP_UI_Init("", threads, 1920, 1080);
    MP_UI_SetLogOutput(0);
}

std::vector<uint16_t> uniformImage(int w, int h, uint16_t r, uint16_t g, uint16_t b)
{
    std::vector<uint16_t> img(size_t(w) * h * 3);
    for (size_t i = 0; i < img.size(); i += 3) {
        img[i] = r;
        img[i + 1] = g;
        img[i + 2] = b;
    }
    return img;
}

// Deterministic photo-like content: gradients plus a hashed texture.
std::vector<uint16_t> texturedImage(int w, int h)
{
    std::vector<uint16_t> img(size_t(w) * h * 3);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                const int base = (x * 40000 / std::max(1, w)) + (y * 20000 / std::max(1, h)) + c * 1000;
                img[(size_t(y) * w + x) * 3 + c] = uint16_t(std::min(65535, base + int(state >> 22)));
            }
    return img;
}

class ImageStatistics : public ::testing::Test {
protected:
    void SetUp() override { startEngine(8); }
};

TEST_F(ImageStatistics, MeanLuminanceOfGreyImage)
{
    const auto grey = uniformImage(16, 16, 32768, 32768, 32768);
    const float exact = 32768.0f / 65535.0f;
    EXPECT_NEAR(MP_GetAverageLuminance(16, 16, grey.data()), exact, 1e-5f);
    EXPECT_NEAR(MP_MT_GetAverageLuminance(16, 16, grey.data()), exact, 1e-5f);
    // Quick estimate: 8-bit weights lose a little.
    EXPECT_NEAR(MP_UI_GetAverageLuminance(16, 16, grey.data()), exact, 0.005f);

    // 6 x 6 samples 2 x 2 pixels but divides by 1 x 1: the result is clamped.
    const auto small = uniformImage(6, 6, 32768, 32768, 32768);
    EXPECT_FLOAT_EQ(MP_UI_GetAverageLuminance(6, 6, small.data()), 1.0f);

    EXPECT_EQ(MP_UI_GetAverageLuminance(3, 16, grey.data()), 0.0f);
    EXPECT_EQ(MP_GetAverageLuminance(16, 16, nullptr), 0.0f);
    EXPECT_EQ(MP_MT_GetAverageLuminance(0, 16, grey.data()), 0.0f);
}

TEST_F(ImageStatistics, MeanLuminanceUsesTheWeights)
{
    MP_UI_SetLuminanceWeights(0.25f, 0.25f, 0.5f);
    // One red and one blue pixel: (0.25 + 0.5) / 2.
    const std::vector<uint16_t> img = {65535, 0, 0, 0, 0, 65535};
    EXPECT_NEAR(MP_GetAverageLuminance(2, 1, img.data()), 0.375f, 1e-6f);
    EXPECT_NEAR(MP_MT_GetAverageLuminance(2, 1, img.data()), 0.375f, 1e-6f);
    EXPECT_NEAR(MP_GetAverageLuminance(1, 2, img.data()), 0.375f, 1e-6f);
}

TEST_F(ImageStatistics, WideRowsMatchNarrowRows)
{
    // 30000 pixels per row takes the float path; the same pixels as 2 x 15000 rows the
    // integer path.
    const auto img = texturedImage(30000, 2);
    const float wide = MP_GetAverageLuminance(30000, 2, img.data());
    const float narrow = MP_GetAverageLuminance(15000, 4, img.data());
    EXPECT_NEAR(wide, narrow, 1e-4f);
    EXPECT_NEAR(MP_MT_GetAverageLuminance(30000, 2, img.data()), narrow, 1e-4f);
}

TEST_F(ImageStatistics, OneThreadAgainstMany)
{
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {1, 37}, {37, 1}, {7, 5}, {333, 301}, {1000, 1000}};
    for (const Size &s : sizes) {
        const auto img = texturedImage(s.w, s.h);
        startEngine(1);
        const float mean1 = MP_MT_GetAverageLuminance(s.w, s.h, img.data());
        float min1, max1;
        MP_MT_GetLuminanceMinMax(s.w, s.h, img.data(), &min1, &max1);
        startEngine(13);
        const float meanN = MP_MT_GetAverageLuminance(s.w, s.h, img.data());
        float minN, maxN;
        MP_MT_GetLuminanceMinMax(s.w, s.h, img.data(), &minN, &maxN);
        float minS, maxS;
        MP_GetLuminanceMinMax(s.w, s.h, img.data(), &minS, &maxS);
        EXPECT_NEAR(mean1, meanN, 1e-5f) << s.w << "x" << s.h;
        EXPECT_NEAR(meanN, MP_GetAverageLuminance(s.w, s.h, img.data()), 1e-5f) << s.w << "x" << s.h;
        EXPECT_EQ(min1, minN);
        EXPECT_EQ(max1, maxN);
        EXPECT_EQ(minS, minN);
        EXPECT_EQ(maxS, maxN);
    }
}

TEST_F(ImageStatistics, LuminanceMinMax)
{
    const std::vector<uint16_t> img = {0, 0, 0, 65535, 65535, 65535};
    float mn = -1, mx = -1;
    MP_GetLuminanceMinMax(2, 1, img.data(), &mn, &mx);
    EXPECT_NEAR(mn, 0.0f, 1e-6f);
    EXPECT_NEAR(mx, 1.0f, 1e-3f);
    MP_GetLuminanceMinMax(2, 1, img.data(), nullptr, nullptr);

    // Nothing to measure: the starting values show through.
    MP_GetLuminanceMinMax(2, 0, img.data(), &mn, &mx);
    EXPECT_NEAR(mn, float(INT_MAX) / 1073725440.0f, 1e-6f);
    EXPECT_EQ(mx, 0.0f);
}

TEST_F(ImageStatistics, MultiThreadedMinimumOfWhiteImage)
{
    // The weighted value of white (about 1.07e9) lies above 1e9; the band results must
    // not be combined from a starting value below it.
    const auto white = uniformImage(500, 500, 65535, 65535, 65535);
    float single = 0, multi = 0;
    MP_GetLuminanceMinMax(500, 500, white.data(), &single, nullptr);
    MP_MT_GetLuminanceMinMax(500, 500, white.data(), &multi, nullptr);
    EXPECT_GT(single, 0.999f);
    EXPECT_EQ(multi, single);
}

TEST_F(ImageStatistics, BorderAverageColour)
{
    // A border band of colour A (depth d) around colour B: only A is sampled when the
    // depth is right.
    struct Case {
        int w, h, depthX, depthY;
    };
    const Case cases[] = {{100, 100, 4, 4}, {1000, 2000, 10, 10}, {60, 300, 2, 10}};
    for (const Case &c : cases) {
        std::vector<uint8_t> argb(size_t(c.w) * c.h * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const bool border = x < c.depthX || x >= c.w - c.depthX || y < c.depthY || y >= c.h - c.depthY;
                uint8_t *p = &argb[(size_t(y) * c.w + x) * 4];
                p[0] = border ? 30 : 200; // blue
                p[1] = border ? 20 : 200; // green
                p[2] = border ? 10 : 200; // red
                p[3] = 255;
            }
        uint8_t r = 0, g = 0, b = 0;
        MP_UI_GetBorderAverageColor(c.w, c.h, argb.data(), &r, &g, &b);
        EXPECT_EQ(r, 10) << c.w << "x" << c.h;
        EXPECT_EQ(g, 20);
        EXPECT_EQ(b, 30);
    }
    // Below 25 pixels on both sides nothing is sampled.
    std::vector<uint8_t> tiny(20 * 20 * 4, 99);
    uint8_t r = 1;
    MP_UI_GetBorderAverageColor(20, 20, tiny.data(), &r, nullptr, nullptr);
    EXPECT_EQ(r, 0);
}

TEST_F(ImageStatistics, KelvinGains)
{
    float r, g, b;
    const float red = MP_KelvinToRGB(6500.0f, &r, &g, &b);
    EXPECT_EQ(red, r);
    EXPECT_FLOAT_EQ(r, 1.0f);
    // ln(6500) x 100.04 - 623.6 = 254.71
    EXPECT_NEAR(g, std::pow(254.71f / 255.0f, 2.0f), 1e-4f);
    EXPECT_FLOAT_EQ(b, 1.0f);

    MP_KelvinToRGB(700.0f, &r, nullptr, nullptr);
    EXPECT_EQ(r, 0.0f);
    // 3000 K: red from the power branch, 3000^-1.5 x 5.61e7 + 148 = 489 -> 255.
    EXPECT_FLOAT_EQ(MP_KelvinToRGB(3000.0f, &r, &g, &b), 1.0f);
    EXPECT_LT(b, g);
    // Without a red output the blue gain is returned.
    EXPECT_EQ(MP_KelvinToRGB(3000.0f, nullptr, nullptr, nullptr), b);
}

TEST_F(ImageStatistics, WhiteValue)
{
    const auto img = uniformImage(9, 9, 65535, 32768, 0);
    float r, g, b;
    MP_GetWhiteValueFromPicture(9, 9, img.data(), &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_NEAR(g, 32768.0f / 65535.0f, 1e-6f);
    EXPECT_EQ(b, 0.0f);

    MP_GetWhiteValue(-1.0f, 9, 9, img.data(), &r, &g, &b);
    EXPECT_NEAR(g, std::pow(32768.0f / 65535.0f, 2.0f), 1e-6f);

    float kr, kg, kb;
    MP_KelvinToRGB(5000.0f, &kr, &kg, &kb);
    MP_GetWhiteValue(5000.0f, 9, 9, img.data(), &r, &g, &b);
    EXPECT_EQ(r, kr);
    EXPECT_EQ(g, kg);
    EXPECT_EQ(b, kb);

    // A picture no wider than 4 pixels has no sample.
    MP_GetWhiteValueFromPicture(4, 9, img.data(), &r, &g, &b);
    EXPECT_EQ(r, 0.0f);
}

TEST_F(ImageStatistics, FitToMegapixels)
{
    struct Case {
        int w, h;
        float megapixels, outW, outH, scale;
    };
    const Case cases[] = {
        {4000, 3000, 1.0f, 1154, 865, 0.2886f},
        {800, 600, 1.0f, 800, 600, 1.0f},
        {3000, 4000, 1.0f, 865, 1154, 0.2886f},
    };
    for (const Case &c : cases) {
        float w = 0, h = 0, scale = 0;
        MP_FitToMegapixels(c.w, c.h, c.megapixels, &w, &h, &scale);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH);
        EXPECT_NEAR(scale, c.scale, 1e-4f);
        EXPECT_NEAR(MP_UI_GetPreviewScalingFactor(), c.scale, 1e-4f);
        EXPECT_LE(w * h, c.megapixels * 1e6f);
    }
    float w = 0, h = 0;
    MP_FitToMegapixels(4000, 3000, 1.0f, &w, &h, nullptr);
    EXPECT_EQ(w, 1154.0f);
}

TEST_F(ImageStatistics, SplineTable)
{
    std::vector<float> out(65536, -1.0f);
    {
        // Collinear knots: a straight line.
        const float xs[] = {0.0f, 0.5f, 1.0f}, ys[] = {0.0f, 0.5f, 1.0f};
        MP_CalcSplineTable(0.0f, 1.0f, 65535, out.data(), 3, xs, ys);
        for (int i = 0; i < 65536; i += 257)
            EXPECT_NEAR(out[i], float(i) / 65535.0f, 1e-4f) << i;
    }
    {
        // Natural cubic through four knots: hits the knots, and the undershoot between
        // the high knots and the low one is cut at 0.
        const float xs[] = {0.0f, 0.3f, 0.6f, 1.0f}, ys[] = {1.0f, 0.0f, 1.0f, 0.0f};
        MP_CalcSplineTable(0.0f, 1.0f, 1000, out.data(), 4, xs, ys);
        EXPECT_NEAR(out[0], 1.0f, 1e-4f);
        EXPECT_NEAR(out[600], 1.0f, 1e-2f);
        int zeros = 0;
        for (int i = 0; i <= 1000; ++i) {
            EXPECT_GE(out[i], 0.0f);
            zeros += out[i] == 0.0f;
        }
        EXPECT_GT(zeros, 0);
        // The position is accumulated in floats, so the last one falls just short of 1.
        EXPECT_NEAR(out[1000], 0.0f, 1e-3f);
    }
    {
        // Two knots at the same position stay finite.
        const float xs[] = {0.0f, 0.5f, 0.5f, 1.0f}, ys[] = {0.0f, 0.4f, 0.6f, 1.0f};
        MP_CalcSplineTable(0.0f, 1.0f, 100, out.data(), 4, xs, ys);
        for (int i = 0; i <= 100; ++i)
            EXPECT_TRUE(std::isfinite(out[i])) << i;
    }
    {
        // One knot: a constant.
        const float xs[] = {0.2f}, ys[] = {0.7f};
        MP_CalcSplineTable(0.0f, 1.0f, 10, out.data(), 1, xs, ys);
        for (int i = 0; i <= 10; ++i)
            EXPECT_FLOAT_EQ(out[i], 0.7f);
    }
}

} // namespace image_statistics_test
