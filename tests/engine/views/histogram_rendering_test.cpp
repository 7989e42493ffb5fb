// Histogram curves of images whose samples are counted by hand, and the focus-peaking
// overlay, mask and contrast histogram on flat images and a single step.

#include "views/focus_peaking.h"
#include "views/histogram_rendering.h"

#include "core/color_math.h"
#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace histogram_rendering_test {

class HistogramRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void SetUp() override
    {
        MP_UI_GetLuminanceWeights(&r, &g, &b);
        // Integer weights 64, 128, 64: the luminance is (R + 2G + B) / 4.
        MP_UI_SetLuminanceWeights(0.25f, 0.5f, 0.25f);
    }
    void TearDown() override { MP_UI_SetLuminanceWeights(r, g, b); }
    float r = 0, g = 0, b = 0;
};

enum { Red, Green, Blue, Luminance };

// A 16 x 16 image: the histogram samples rows and columns 0, 4, 8 and 12, 16 samples.
// Sample k (row-major) takes pixels[k % pixels.size()].
std::vector<uint16_t> sampledImage(const std::vector<std::array<uint16_t, 3>> &pixels)
{
    std::vector<uint16_t> image(16 * 16 * 3, 0);
    int k = 0;
    for (int y = 0; y < 16; y += 4)
        for (int x = 0; x < 16; x += 4, ++k)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * 16 + size_t(x)) * 3 + size_t(c)] = pixels[size_t(k) % pixels.size()][size_t(c)];
    return image;
}

// The non-zero bins of one curve.
std::map<int, int64_t> nonZero(const std::vector<int64_t> &curves, int width, int curve)
{
    std::map<int, int64_t> bins;
    for (int i = 0; i <= width; ++i)
        if (const int64_t v = curves[size_t(curve) * size_t(width + 1) + size_t(i)])
            bins[i] = v;
    return bins;
}

TEST_F(HistogramRendering, CountsOfKnownImages)
{
    const int width = 40; // below 50: no smoothing
    using Bins = std::map<int, int64_t>;
    struct Case {
        const char *name;
        std::vector<std::array<uint16_t, 3>> pixels;
        int cumulative;
        int curve;
        Bins expected;
    } cases[] = {
        // bin = 40 x v >> 16.
        {"flat grey", {{32768, 32768, 32768}}, 0, Luminance, {{20, 16}}},
        {"black and white", {{0, 0, 0}, {65535, 65535, 65535}}, 0, Luminance, {{0, 8}, {39, 8}}},
        // One in four samples is white: 12 in the middle bin, 4 in the last.
        {"three to one", {{32768, 32768, 32768}, {32768, 32768, 32768}, {32768, 32768, 32768}, {65535, 65535, 65535}},
         0, Luminance, {{20, 12}, {39, 4}}},
        // (R + 2G + B) / 4 of pure red 65535 is 16383: bin 9; the red curve counts 65535 in bin 39.
        {"pure red, luminance", {{65535, 0, 0}}, 0, Luminance, {{9, 16}}},
        {"pure red, red", {{65535, 0, 0}}, 0, Red, {{39, 16}}},
        {"pure red, green", {{65535, 0, 0}}, 0, Green, {{0, 16}}},
        {"pure blue, blue", {{0, 0, 4096}}, 0, Blue, {{2, 16}}},
    };
    for (const Case &c : cases) {
        const auto image = sampledImage(c.pixels);
        std::vector<int64_t> curves(4 * (width + 1), -1);
        ASSERT_EQ(MP_UI_CalcHistogramCurves(image.data(), 16, 16, width, c.cumulative, curves.data()), 0) << c.name;
        EXPECT_EQ(nonZero(curves, width, c.curve), c.expected) << c.name;
    }

    // Cumulative: the running sum reaches all 16 samples in the last bin.
    const auto image = sampledImage({{32768, 32768, 32768}, {65535, 65535, 65535}});
    std::vector<int64_t> curves(4 * (width + 1));
    ASSERT_EQ(MP_UI_CalcHistogramCurves(image.data(), 16, 16, width, 1, curves.data()), 0);
    EXPECT_EQ(curves[size_t(Luminance) * (width + 1) + 19], 0);
    EXPECT_EQ(curves[size_t(Luminance) * (width + 1) + 20], 8);
    EXPECT_EQ(curves[size_t(Luminance) * (width + 1) + 39], 16);
    EXPECT_EQ(curves[size_t(Luminance) * (width + 1) + 40], 16);

    // From 50 bins on each bin is 64 x the mean of bins i - 1 .. i + 1 (radius max(1, 60 / 150)).
    std::vector<int64_t> smooth(4 * 61);
    const auto grey = sampledImage({{32768, 32768, 32768}});
    ASSERT_EQ(MP_UI_CalcHistogramCurves(grey.data(), 16, 16, 60, 0, smooth.data()), 1);
    EXPECT_EQ(nonZero(smooth, 60, Luminance), (Bins{{29, 341}, {30, 341}, {31, 341}})); // 64 x 16 / 3
}

TEST_F(HistogramRendering, PictureShowsTheLuminanceAsAShadedArea)
{
    // Bins 0, 19, 20 and 21 hold 4 samples each, so the outlines over 19..21 run flat
    // along row 1 and the area below them shows its grey trunc(i / 40 x 255).
    const int width = 40, height = 30;
    const auto image = sampledImage({{31130, 31130, 31130}, {32768, 32768, 32768}, {34500, 34500, 34500}, {0, 0, 0}});
    std::vector<uint32_t> picture(size_t(width) * height);
    ASSERT_EQ(MP_UI_RenderHistogram(image.data(), picture.data(), width, 16, 16, width, height, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(picture[size_t(15) * width + 19], 0xFF797979u);
    EXPECT_EQ(picture[size_t(15) * width + 20], 0xFF7F7F7Fu);
    EXPECT_EQ(picture[size_t(1) * width + 20], 0xFFFFFFFFu);
    EXPECT_EQ(picture[size_t(28) * width + 10], 0xFF202020u);
    EXPECT_EQ(picture[size_t(28) * width + 30], 0xFF202020u);
}

TEST_F(HistogramRendering, FocusPeakingOnFlatImagesAndAStep)
{
    const int w = 6, h = 4;
    std::vector<uint16_t> flat(size_t(w) * h * 3, 30000);
    // Every difference is 0: any threshold above 0 turns the image grey, threshold 0
    // tints with s = 0, which leaves (16383 x h) >> 14.
    auto image = flat;
    MP_UI_CalcFocusPeakingOverlay(w, h, image.data(), 0, 0, 255, 1);
    EXPECT_EQ(image, flat);
    image = flat;
    MP_UI_CalcFocusPeakingOverlay(w, h, image.data(), 0, 0, 255, 0);
    EXPECT_EQ(image[0], uint16_t((16383 * 30000) >> 14));
    std::vector<uint16_t> mask(flat.size(), 1);
    MP_UI_CalcFocusPeakingMask(w, h, flat.data(), mask.data(), 32768);
    EXPECT_EQ(mask, std::vector<uint16_t>(flat.size(), 0));

    // A step from 0 to 65535 between columns 2 and 3: columns 2 and 3 see three
    // neighbours across it, the others none. The grey plane is (R + G + B) / 3.
    std::vector<uint16_t> step(size_t(w) * h * 3, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 3; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                step[(size_t(y) * w + size_t(x)) * 3 + size_t(c)] = 65535;
    std::vector<uint16_t> grey(size_t(w) * h);
    MP_MT_RGB16ToGrey16(w, h, step.data(), grey.data());
    EXPECT_EQ(grey[3], 65535);
    image = step;
    MP_UI_CalcFocusPeakingOverlay(w, h, image.data(), 0, 0, 255, 1000);
    // Column 2, inner row: s = trunc(sqrt(3 x 65535 / 8 / 65536) x 16383) = 10032.
    const size_t inner = (size_t(1) * w + 2) * 3;
    EXPECT_EQ(image[inner], 0);
    EXPECT_EQ(image[inner + 2], uint16_t((255 * 256 * 10032) >> 14));
    EXPECT_EQ(image[(size_t(1) * w + 0) * 3 + 2], 0); // no contrast: grey 0
    MP_UI_CalcFocusPeakingMask(w, h, step.data(), mask.data(), 32767);
    // Exponent 32767 / 65535 + 0.5, just below 1: about the mean difference, 3/8.
    EXPECT_NEAR(mask[inner], 24575, 2);
    EXPECT_EQ(mask[0], 0);
}

TEST_F(HistogramRendering, FocusPeakingHistogramOfAFlatImage)
{
    const int width = 64, height = 20;
    std::vector<uint32_t> picture(size_t(width) * height);
    const auto at = [&](int x, int y) { return picture[size_t(y) * width + size_t(x)]; };
    // Every contrast is 0; four box filters of radius 65536 / 64 spread the count over
    // the first few columns. Column 1 is the scale, so its bar is full height.
    const std::vector<uint16_t> flat(40 * 40 * 3, 20000);
    ASSERT_EQ(MP_UI_RenderFocusPeakingHistogram(picture.data(), width, height, width, flat.data(), 40, 40, 0, 0, 255,
                                                65535),
              1);
    EXPECT_EQ(at(1, height - 2), 0xFF424242u); // g = 3 x (255 / 64) / 4 + 64 = 66
    EXPECT_EQ(at(40, height - 2), 0xFF202020u);
    // From the threshold column on the bars are tinted: ((0 + g) / 2, (0 + g) / 2, (255 + g) / 2).
    ASSERT_EQ(MP_UI_RenderFocusPeakingHistogram(picture.data(), width, height, width, flat.data(), 40, 40, 0, 0, 255, 0),
              1);
    EXPECT_EQ(at(1, height - 2), 0xFF2121A0u);

    // Of a 3 x 3 image only the centre is counted, and one count does not survive the
    // integer smoothing: no bars.
    const std::vector<uint16_t> tiny(27, 0);
    ASSERT_EQ(MP_UI_RenderFocusPeakingHistogram(picture.data(), width, height, width, tiny.data(), 3, 3, 0, 0, 255,
                                                65535),
              1);
    EXPECT_EQ(at(1, height - 2), 0xFF202020u);
    EXPECT_EQ(MP_UI_RenderFocusPeakingHistogram(nullptr, width, height, width, tiny.data(), 3, 3, 0, 0, 255, 0), 0);
}

TEST_F(HistogramRendering, LineStepsAreCappedByTheHeight)
{
    std::vector<uint32_t> picture(100 * 10, 0);
    ASSERT_EQ(MP_UI_DrawLineARGB32(picture.data(), 100, 100, 10, 0, 0, 100, 0, 255, 0, 0), 0);
    int set = 0;
    for (uint32_t px : picture)
        set += px == 0xFFFF0000u ? 1 : 0;
    EXPECT_EQ(set, 10);
    EXPECT_EQ(MP_UI_DrawLineARGB32(nullptr, 100, 100, 10, 0, 0, 1, 1, 0, 0, 0), -2);
}

} // namespace histogram_rendering_test
