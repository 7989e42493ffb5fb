#include "hdr/detail_weight_maps.h"
#include "hdr/table_weight_maps.h"
#include "hdr/weight_map_frame.h"

#include "core/dispatcher.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "hdr_fixtures.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace weight_maps_test {

using hdr_test::Image;
using Plane = std::vector<uint16_t>;

constexpr uint16_t kGuard = 0xBEEF;

// The weight-map kernels besides the constant map.
const char *const kMembers[] = {
    "MP_calcPixelFastHDRentropy",    "MP_calcPixelFastHDRmaxentropy", "MP_calcPixelFastHDRabsdist",
    "MP_calcPixelFastHDRrgbabsdist", "MP_calcPixelFastHDRdistance",   "MP_calcPixelFastHDRrgrbgb",
    "MP_calcPixelHDRdetail",         "MP_calcPixelHDRrgbdetail",
};

class WeightMapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(4); }

    // p1 halo, p2 strength, p3 day-night N, p5 exponent E; radius p0 0 (R = 1) unless set.
    static std::unique_ptr<MP_Params> record(float n, float e, float strength = 0.5f, float halo = 0.5f)
    {
        auto params = qm_test::zeroedParams();
        params->p[1][0] = halo;
        params->p[2][0] = strength;
        params->p[3][0] = n;
        params->p[5][0] = e;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->cpu_loopstep_mulitplier = 100.0f;
        params->kernel_exponent = 1.0f;
        return params;
    }

    // Runs `name` through the dispatcher into a plane of its own, followed by guard values
    // that must stay; the source must stay too.
    static Plane run(const char *name, const Image &image, int w, int h, const MP_Params &settings)
    {
        Image source = image;
        Plane plane(size_t(w) * size_t(h) + 4, kGuard);
        auto params = std::make_unique<MP_Params>(settings);
        EXPECT_EQ(MP_CalcPixelByName(name, w, h, source.data(), plane.data(), 6, 2, params.get(), -1, 0, 1), 0)
            << name;
        EXPECT_EQ(source, image) << name << " wrote its source";
        for (size_t i = plane.size() - 4; i < plane.size(); ++i)
            EXPECT_EQ(plane[i], kGuard) << name << " wrote past its plane";
        plane.resize(size_t(w) * size_t(h));
        return plane;
    }

    static Image pixel(uint16_t r, uint16_t g, uint16_t b) { return Image{r, g, b}; }
};

TEST_F(WeightMapTest, ConstantMapStoresTheStrength)
{
    struct Case {
        float strength;
        uint16_t code;
    };
    const Case cases[] = {{0.0f, 1}, {-0.5f, 1}, {0.5f, 32768}, {1.0f, 65535}, {3.0f, 65535}};
    const Image image = qm_test::patternImage(7, 5);
    for (const Case &c : cases) {
        auto params = record(0.0f, 1.0f, c.strength);
        EXPECT_EQ(run("MP_calcPixelHDRaverage", image, 7, 5, *params), Plane(35, c.code)) << c.strength;
    }
    EXPECT_EQ(run("MP_calcPixelHDRaverage", image, 7, 0, *record(0.0f, 1.0f)), Plane());
}

TEST_F(WeightMapTest, TableMembersHaveTheirWorkedWeights)
{
    // Strength 0.5 makes F = 1. Luminance weights 0.3, 0.59, 0.11 at K = 16383 are 4914,
    // 9665 and 1802, so grey g has L = (g x 16381) >> 14.
    struct Case {
        const char *kernel;
        float n, e, halo;
        Image pixel;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        // E = 0: c = x^0 = 1 for every entry, so |1 - c| = 0 and every weight 0.
        {"MP_calcPixelFastHDRentropy", 0.5f, 0.0f, 0.5f, pixel(30000, 20000, 10000), 1, 0},
        // N = 0, E = 1: (1 - x)^2; black gets F = 1, white 0.
        {"MP_calcPixelFastHDRabsdist", 0.0f, 1.0f, 0.5f, pixel(0, 0, 0), 65535, 0},
        {"MP_calcPixelFastHDRabsdist", 0.0f, 1.0f, 0.5f, pixel(65535, 65535, 65535), 1, 0},
        {"MP_calcPixelFastHDRabsdist", 0.0f, 1.0f, 0.5f, pixel(32768, 32768, 32768), 16390, 1}, // L 32762
        // The largest channel is the index: x = 32768 / 65535 gives (1 - x)^2 = 0.2499924.
        {"MP_calcPixelFastHDRrgbabsdist", 0.0f, 1.0f, 0.5f, pixel(0, 32768, 0), 16384, 1},
        {"MP_calcPixelFastHDRrgbabsdist", 0.0f, 1.0f, 0.5f, pixel(0, 0, 0), 65535, 0},
        // Mid-grey: log2(2 - 2 |0.5 - x|) = 1 = c; with N = 1 the weight is c^2 F. Black and
        // white: c = 0.
        {"MP_calcPixelFastHDRdistance", 1.0f, 1.0f, 0.5f, pixel(32774, 32774, 32774), 65535, 2},
        {"MP_calcPixelFastHDRdistance", 1.0f, 1.0f, 0.5f, pixel(0, 0, 0), 1, 0},
        {"MP_calcPixelFastHDRdistance", 1.0f, 1.0f, 0.5f, pixel(65535, 65535, 65535), 1, 0},
        // Entropy term H = -c log2 c is largest, 0.530737, at c = 1/e (channel 24109); N there.
        {"MP_calcPixelFastHDRmaxentropy", 0.530737f, 1.0f, 0.5f, pixel(100, 24109, 2000), 34782, 2},
        // Black: c = (0.001 / 65535)^E stays positive, H tiny but finite.
        {"MP_calcPixelFastHDRmaxentropy", 0.5f, 1.0f, 0.5f, pixel(0, 0, 0), 1, 0},
        // Pure red at K = 16384 (4915, 9666, 1802): chroma 45871, L 19659 = 0.299977. Halo 1
        // gives B = 0.001: 0.69995^0.001 x (1 - |0.3 - 0.299977|) = 0.99962.
        {"MP_calcPixelFastHDRrgrbgb", 0.3f, 1.0f, 1.0f, pixel(65535, 0, 0), 65510, 2},
        // Grey has chroma 0, and 0^B = 0.
        {"MP_calcPixelFastHDRrgrbgb", 0.3f, 1.0f, 1.0f, pixel(30000, 30000, 30000), 1, 0},
    };
    for (const Case &c : cases) {
        const Plane plane = run(c.kernel, c.pixel, 1, 1, *record(c.n, c.e, 0.5f, c.halo));
        EXPECT_NEAR(double(plane[0]), c.expected, c.tolerance)
            << c.kernel << " at " << c.pixel[0] << ", " << c.pixel[1] << ", " << c.pixel[2];
    }
}

TEST_F(WeightMapTest, ZeroStrengthWritesOneEverywhere)
{
    // F = (2 x 0)^3 = 0 for every member; images of one row or column included.
    const int sizes[][2] = {{37, 29}, {1, 9}, {9, 1}};
    for (const char *kernel : kMembers) {
        for (const auto &size : sizes) {
            const Image image = qm_test::patternImage(size[0], size[1]);
            EXPECT_EQ(run(kernel, image, size[0], size[1], *record(0.5f, 1.0f, 0.0f)),
                      Plane(size_t(size[0]) * size_t(size[1]), 1))
                << kernel << " " << size[0] << " x " << size[1];
        }
        EXPECT_EQ(run(kernel, Image(3, 0), 1, 0, *record(0.5f, 1.0f)), Plane()) << kernel;
    }
}

TEST_F(WeightMapTest, DetailOfOneBrightPixelInTheFivePointCross)
{
    // Grey 16384 at the centre of black: L = 16381, and with E = 1 its power is 16381. The
    // centre has A = 4 v^2, each edge neighbour v^2 (the centre below or above it), corners
    // 0. Cross sums: centre 8 v^2, edge pixel 6 v^2 (itself twice at the border), corner
    // 2 v^2 (its two edge neighbours).
    // Weights: sqrt(sum) / 65535 x (1 - m / 65535) x 0.2 with m = 16383 at the centre, 0 at
    // the edges.
    Image image = hdr_test::flatImage(3, 3, 0);
    std::fill(image.begin() + 12, image.begin() + 15, 16384);
    const Plane plane = run("MP_calcPixelHDRdetail", image, 3, 3, *record(0.0f, 1.0f));
    EXPECT_NEAR(plane[4], 6950, 1);
    for (int edge : {1, 3, 5, 7})
        EXPECT_NEAR(plane[size_t(edge)], 8025, 1) << edge;
    for (int corner : {0, 2, 6, 8})
        EXPECT_NEAR(plane[size_t(corner)], 4634, 1) << corner;

    // The colour form adds the largest channel difference, unsquared: 4 x 20000 at the
    // centre, so its cross sums 160000; m = 6666: 400 / 65535 x 0.17966 = 0.0010966.
    Image green = hdr_test::flatImage(3, 3, 0);
    green[13] = 20000;
    EXPECT_NEAR(run("MP_calcPixelHDRrgbdetail", green, 3, 3, *record(0.0f, 1.0f))[4], 72, 1);
}

TEST_F(WeightMapTest, DetailWindowSumsEqualThePlainSumOverTheKernelRows)
{
    // Radius 0.1 x 50 = 5 (step 1): spans of up to 11 values, summed in fours.
    auto params = record(0.3f, 1.0f);
    params->p[0][0] = 0.1f;
    MP_CalcKernelLx(5, params.get());
    ASSERT_EQ(MP_HDRWeightRadius(params.get()), 5);
    const int sizes[][2] = {{23, 17}, {1, 12}, {12, 1}};
    for (const auto &size : sizes) {
        const int w = size[0], h = size[1];
        const Image image = hdr_test::Scene(w, h, 8, 1.0f, 3.0f).render(w, h);
        const Plane plane = run("MP_calcPixelHDRdetail", image, w, h, *params);

        auto luminance = [&](int x, int y) {
            const uint16_t *px = &image[(size_t(std::clamp(y, 0, h - 1)) * w + size_t(std::clamp(x, 0, w - 1))) * 3];
            return double((px[0] * 4914 + px[1] * 9665 + px[2] * 1802) >> 14);
        };
        std::vector<double> energy(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double v = luminance(x, y);
                constexpr int neighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
                double a = 0.0;
                for (const auto &n : neighbours)
                    a += (luminance(x + n[0], y + n[1]) - v) * (luminance(x + n[0], y + n[1]) - v);
                energy[size_t(y) * w + x] = a;
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double sum = 0.0;
                for (int ky = -5; ky <= 5; ++ky) {
                    const int lx = params->lx[MP_MAX_KERNEL_HEIGHT + ky];
                    for (int kx = -lx; kx <= lx; ++kx)
                        if (y + ky >= 0 && y + ky < h && x + kx >= 0 && x + kx < w)
                            sum += energy[size_t(y + ky) * w + x + kx];
                }
                const uint16_t *px = &image[(size_t(y) * w + x) * 3];
                const int mean = ((px[0] + px[1] + px[2]) * 5461) >> 14;
                const double weight = std::sqrt(sum) / 65535.0 * (1.0 - std::fabs(0.3 - mean / 65535.0)) * 0.2;
                ASSERT_NEAR(plane[size_t(y) * w + x], std::floor(std::min(1.0, weight) * 65534.0 + 1.0), 1.0)
                    << w << " x " << h << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(WeightMapTest, DetailOfAFlatImageIsOneAndRadiusSelectsTheForm)
{
    const Image flat = hdr_test::flatImage(19, 11, 23456);
    const Image scene = hdr_test::Scene(40, 30, 12, 2.0f, 5.0f).render(40, 30);
    auto cross = record(0.5f, 1.0f);
    auto window = record(0.5f, 1.0f);
    window->p[0][0] = 0.04f; // radius 2
    MP_CalcKernelLx(2, window.get());
    for (const char *kernel : {"MP_calcPixelHDRdetail", "MP_calcPixelHDRrgbdetail"}) {
        EXPECT_EQ(run(kernel, flat, 19, 11, *cross), Plane(19 * 11, 1)) << kernel;
        EXPECT_EQ(run(kernel, flat, 19, 11, *window), Plane(19 * 11, 1)) << kernel;
        EXPECT_NE(run(kernel, scene, 40, 30, *cross), run(kernel, scene, 40, 30, *window)) << kernel;
    }
}

TEST_F(WeightMapTest, DetailWithoutScratchWritesNothing)
{
    // Two float planes of 2^20 x 2^20 pixels cannot be had; nothing may be read or written.
    uint16_t source[3] = {}, destination[2] = {kGuard, kGuard};
    auto params = record(0.5f, 1.0f);
    for (auto entry : {MP_calcPixelHDRdetail, MP_calcPixelHDRrgbdetail}) {
        EXPECT_EQ(entry(1 << 20, 1 << 20, source, destination, 6, 2, params.get()), MP_OUTOFMEMORY);
        EXPECT_EQ(destination[0], kGuard);
    }
}

} // namespace weight_maps_test
