#include "operators/tonemapping/retinex.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace retinex_test {

using Image = std::vector<uint16_t>;

class RetinexTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }

    // Scales p0, strength p1, contrast p2; a flat strength curve at `curve`; layer method 0
    // at the given opacity; no geometry.
    static std::unique_ptr<MP_Params> record(float scales, float strength, float contrast, float curve = 1.0f,
                                             float opacity = 100.0f)
    {
        auto params = qm_test::zeroedParams();
        params->p[0][0] = scales;
        params->p[1][0] = strength;
        params->p[2][0] = contrast;
        for (int i = 0; i < 6; ++i) {
            params->p[5][2 * i] = 0.2f * float(i);
            params->p[5][2 * i + 1] = curve;
        }
        params->p[6][1] = opacity;
        return params;
    }

    static Image run(const char *kernel, const Image &source, int w, int h, const MP_Params &settings)
    {
        Image image = source;
        auto params = std::make_unique<MP_Params>(settings);
        EXPECT_EQ(MP_CalcPixelByName(kernel, w, h, image.data(), image.data(), 6, 6, params.get(), -1, 0, 1), 0);
        return image;
    }

    // The stretch of a restored value onto 0..65535 for contrast d.
    static double stretched(double value, double d)
    {
        const double a = 3.0 * d;
        return std::floor(std::clamp((value - (20.0 - a)) * 65535.0 / (2.0 * a), 0.0, 65535.0));
    }
};

TEST_F(RetinexTest, WorkedValuesOfAFlatPicture)
{
    // Every blur of a flat plane is the plane itself, so each channel's logarithm over the
    // scales averages to ln(e / 256 + 1): with the curve at 1 the destination is the
    // stretched restoration (ln(128 (e + 1)) - ln(e0 + e1 + e2 + 3)) (ln(e + 1) - ln(e / 256 + 1)).
    // Contrast 0 gives the windows [17, 23] and [16.25, 23.75].
    const double e[3] = {1000, 2000, 3000};
    const double t = std::log(e[0] + e[1] + e[2] + 3);
    const double lumA = (0.3 * e[0] + 0.59 * e[1] + 0.11 * e[2]) / 256.0 + 1.0;
    for (const auto &[w, h] : {std::pair{1, 1}, std::pair{7, 5}}) {
        Image flat(size_t(w) * h * 3);
        for (size_t i = 0; i < flat.size(); ++i)
            flat[i] = uint16_t(e[i % 3]);
        for (float scales : {0.0f, 1.0f}) {
            const Image rgb = run("MP_calcPixelRetinex", flat, w, h, *record(scales, 1.0f, 0.0f));
            const Image lum = run("MP_calcPixelLumRetinex", flat, w, h, *record(scales, 1.0f, 0.0f));
            for (size_t i = 0; i < flat.size(); ++i) {
                const double v = e[i % 3] + 1.0;
                const double restored = (std::log(128.0 * v) - t) * (std::log(v) - std::log(e[i % 3] / 256.0 + 1.0));
                ASSERT_NEAR(rgb[i], stretched(restored, 1.0), 8) << w << " x " << h << ", " << scales << " at " << i;
                const double lumRestored = (std::log(128.0 * v) - t) * (std::log(v) - std::log(lumA));
                ASSERT_NEAR(lum[i], stretched(lumRestored, 1.25), 8) << w << " x " << h << ", " << scales;
            }
        }
    }
    // A curve strength of 2 reaches beyond the result (2 r - s): kept within 16 bits, where
    // red (r = 0) would go below 0 and green (r = 36724) and blue above 65535.
    EXPECT_EQ(run("MP_calcPixelRetinex", {1000, 2000, 3000}, 1, 1, *record(0.0f, 2.0f, 0.0f)),
              (Image{0, 65535, 65535}));
    // Red falls below the window, blue near its top: 0 and (22.72166 - 17) x 65535 / 6 = 62494.
    const Image one = run("MP_calcPixelRetinex", {1000, 2000, 3000}, 1, 1, *record(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(one[0], 0);
    EXPECT_NEAR(one[2], 62494, 2);
}

TEST_F(RetinexTest, BlackStaysBlackAndDarkChannelsShareOneFactor)
{
    // All channels 0: every logarithm is 0, the restored value 0 and below every window.
    for (const char *kernel : {"MP_calcPixelRetinex", "MP_calcPixelLumRetinex"})
        EXPECT_EQ(run(kernel, Image(8 * 6 * 3, 0), 8, 6, *record(0.5f, 1.0f, 0.5f)), Image(8 * 6 * 3, 0)) << kernel;
    // In the luminance form channel values 0 .. 7 count as 7.
    const Image dark = run("MP_calcPixelLumRetinex", {0, 7, 3, 0, 7, 3}, 2, 1, *record(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(dark[0], dark[1]);
    EXPECT_EQ(dark[1], dark[2]);
}

TEST_F(RetinexTest, StrengthCurveAndBlendingMixTheResultIn)
{
    const int w = 16, h = 12;
    const Image image = qm_test::patternImage(w, h);
    for (const char *kernel : {"MP_calcPixelRetinex", "MP_calcPixelLumRetinex"}) {
        // A curve of 0, or strength 0, leaves the source.
        EXPECT_EQ(run(kernel, image, w, h, *record(0.5f, 1.0f, 0.5f, 0.0f)), image) << kernel;
        EXPECT_EQ(run(kernel, image, w, h, *record(0.5f, 0.0f, 0.5f)), image) << kernel;
        // Blending takes the source through floats: 257 x (1 / 65535) x 0.99 + ... x 0.01
        // stores as 256.
        const Image blended = run(kernel, Image{257, 257, 257}, 1, 1, *record(0.5f, 0.0f, 0.5f, 1.0f, 99.0f));
        EXPECT_EQ(blended, (Image{256, 256, 256})) << kernel;
        // The full curve gives the retinex result; half opacity lies between.
        const Image full = run(kernel, image, w, h, *record(0.5f, 1.0f, 0.5f));
        const Image half = run(kernel, image, w, h, *record(0.5f, 1.0f, 0.5f, 1.0f, 50.0f));
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_NEAR(half[i], (double(image[i]) + full[i]) / 2.0, 1.0) << kernel << " at " << i;
    }
}

TEST_F(RetinexTest, ScaleCountIsClampedToOneToFive)
{
    const int w = 30, h = 20;
    const Image image = qm_test::patternImage(w, h);
    const Image one = run("MP_calcPixelRetinex", image, w, h, *record(0.0f, 1.0f, 0.5f));
    const Image five = run("MP_calcPixelRetinex", image, w, h, *record(1.0f, 1.0f, 0.5f));
    EXPECT_NE(one, five);
    EXPECT_EQ(run("MP_calcPixelRetinex", image, w, h, *record(7.0f, 1.0f, 0.5f)), five);
    EXPECT_EQ(run("MP_calcPixelRetinex", image, w, h, *record(-2.0f, 1.0f, 0.5f)), one);
}

TEST_F(RetinexTest, MissingMemoryLeavesTheDestination)
{
    uint16_t source[3] = {1, 2, 3}, destination[3] = {7, 7, 7};
    auto params = record(0.5f, 1.0f, 0.5f);
    for (auto entry : {MP_calcPixelRetinex, MP_calcPixelLumRetinex}) {
        EXPECT_EQ(entry(1 << 20, 1 << 20, source, destination, 6, 6, params.get()), MP_OUTOFMEMORY);
        EXPECT_EQ(destination[0], 7);
    }
}

} // namespace retinex_test
