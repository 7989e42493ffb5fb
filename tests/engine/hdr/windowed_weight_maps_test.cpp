#include "hdr/colour_weight_maps.h"
#include "hdr/windowed_weight_maps.h"

#include "core/dispatcher.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "hdr/weight_map_frame.h"
#include "hdr_fixtures.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace windowed_weight_maps_test {

using hdr_test::Image;
using Plane = std::vector<uint16_t>;

constexpr uint16_t kGuard = 0xBEEF;
const char *const kAllMembers[] = {"MP_calcPixelHDRlinear",        "MP_calcPixelHDRloglinear",
                                   "MP_calcPixelHDRquadriclinear", "MP_calcPixelHDRlumentropy",
                                   "MP_calcPixelHDRlumrgb",        "MP_calcPixelHDRsatlig"};

class WindowedWeightMapTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(4); }

    // Halo 0.5, strength 0.5 (F = 1), day-night n, exponent 1; radius p0 x 50 with the loop
    // step 1 + R / divisor; the window rows are filled for the uncut radius, as the kernel
    // runner does.
    static std::unique_ptr<MP_Params> record(float radius, float n = 0.5f, float divisor = 100.0f)
    {
        auto params = qm_test::zeroedParams();
        params->p[0][0] = radius;
        params->p[1][0] = 0.5f;
        params->p[2][0] = 0.5f;
        params->p[3][0] = n;
        params->p[5][0] = 1.0f;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->cpu_loopstep_mulitplier = divisor;
        params->kernel_exponent = 1.0f;
        MP_CalcKernelLx(int(radius * 50.0f), params.get());
        return params;
    }

    static Plane run(const char *name, const Image &image, int w, int h, const MP_Params &settings)
    {
        Image source = image;
        Plane plane(size_t(w) * size_t(h) + 4, kGuard);
        auto params = std::make_unique<MP_Params>(settings);
        EXPECT_EQ(MP_CalcPixelByName(name, w, h, source.data(), plane.data(), 6, 2, params.get(), -1, 0, 1), 0) << name;
        EXPECT_EQ(source, image) << name << " wrote its source";
        for (size_t i = plane.size() - 4; i < plane.size(); ++i)
            EXPECT_EQ(plane[i], kGuard) << name << " wrote past its plane";
        plane.resize(size_t(w) * size_t(h));
        return plane;
    }

    static double encode(double w) { return std::floor(std::clamp(w, 0.0, 1.0) * 65534.0 + 1.0); }
};

TEST_F(WindowedWeightMapTest, FlatImagesHaveNoContrast)
{
    // Every difference is 0: linear, loglinear and quadric write 1, in the four-neighbour
    // form and in the window, on single rows and columns too.
    const int sizes[][2] = {{11, 7}, {1, 6}, {6, 1}};
    for (const char *kernel : {"MP_calcPixelHDRlinear", "MP_calcPixelHDRloglinear", "MP_calcPixelHDRquadriclinear"}) {
        for (float radius : {0.0f, 0.06f}) {
            for (const auto &size : sizes) {
                const Image flat = hdr_test::flatImage(size[0], size[1], 23456);
                EXPECT_EQ(run(kernel, flat, size[0], size[1], *record(radius)),
                          Plane(size_t(size[0]) * size_t(size[1]), 1))
                    << kernel << " radius " << radius << " " << size[0] << " x " << size[1];
            }
        }
    }
    // The entropy member still weighs the luminance: with equal samples every term is
    // (2 x)^B at 2 x = entropy of P, so w = entropy(P)^B x (1 - |N - P|) x F. Grey 32768
    // has P = 32766 at K = 16384; B = 0.5 x 1.99 + 0.001.
    const double x = 32766.0 / 65535.0, entropy = -x * std::log2(0.999 * x + 0.001);
    const double expected = encode(std::pow(entropy, 0.996) * (1.0 - std::fabs(0.5 - x)));
    for (float radius : {0.0f, 0.06f}) {
        const Plane plane = run("MP_calcPixelHDRlumentropy", hdr_test::flatImage(9, 8, 32768), 9, 8, *record(radius));
        for (uint16_t v : plane)
            ASSERT_NEAR(v, expected, 3) << radius;
    }
}

// The window of the members written out plainly: rows on the step grid from the clipped
// top, columns on the step grid from the clipped left, up to the clipped ends.
void walkWindow(int x, int y, int w, int h, int r, int step, const MP_Params &params,
                const std::function<void(int, int)> &sample)
{
    const int y1 = y - r < 0 ? -y : -r, y2 = y + r >= h - 1 ? h - 1 - y : r;
    for (int ky = y1; ky <= y2; ky += step) {
        const int lx = params.lx[MP_MAX_KERNEL_HEIGHT + ky];
        const int x1 = x - lx < 0 ? -x : -lx, x2 = x + lx >= w - 1 ? w - 1 - x : lx;
        for (int kx = x1; kx <= x2; kx += step)
            sample(kx, ky);
    }
}

TEST_F(WindowedWeightMapTest, WindowMembersAverageTheirGridSamples)
{
    // Radius 0.08 x 50 = 4 with divisor 4: step 1 + 4 / 4 = 2, radius stays 4; the window
    // is sampled on a grid of 2 and clipped at every edge, and the linear member divides by
    // the samples that remain.
    auto params = record(0.08f, 0.3f, 4.0f);
    int step = 0;
    ASSERT_EQ(MP_HDRWeightRadius(params.get(), &step), 4);
    ASSERT_EQ(step, 2);
    const int w = 15, h = 11;
    const Image image = hdr_test::Scene(w, h, 10, 1.0f, 3.0f).render(w, h);
    const auto luminance = [&](int i, double k) {
        const uint16_t *px = &image[size_t(i) * 3];
        return double((px[0] * int(0.3 * k) + px[1] * int(0.59 * k) + px[2] * int(0.11 * k)) >> 14);
    };
    const double halo = 0.5 * 1.99 + 0.001;
    const Plane linear = run("MP_calcPixelHDRlinear", image, w, h, *params);
    const Plane quadric = run("MP_calcPixelHDRquadriclinear", image, w, h, *params);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int at = y * w + x;
            const double p0 = luminance(at, 16383), q0 = luminance(at, 16384);
            double differences = 0.0, quadricSum = 0.0, rangeSum = 0.0;
            int samples = 0;
            walkWindow(x, y, w, h, 4, 2, *params, [&](int kx, int ky) {
                const int n = at + ky * w + kx;
                differences += std::floor(std::pow(std::fabs(luminance(n, 16383) - p0) / 65535.0, halo) * 65535.0);
                ++samples;
                const double d = std::fabs(q0 - luminance(n, 16384)) / 65535.0;
                const double g = std::exp(-std::min(1.0, (kx * kx + ky * ky) / 16.0));
                const double range = 1.0 / (d + 0.001);
                quadricSum += g * std::pow(d, 4.0 * halo) * range;
                rangeSum += g * range;
            });
            const double linearWeight = (1.0 - std::fabs(0.3 - p0 / 65535.0)) * differences / 65535.0 / samples;
            ASSERT_NEAR(linear[size_t(at)], encode(linearWeight), 2) << "linear at " << x << ", " << y;
            const double quadricWeight =
                std::pow(std::min(1.0, quadricSum / rangeSum * (1.0 - std::fabs(0.3 - q0 / 65535.0)) * 150.0), 0.125);
            ASSERT_NEAR(quadric[size_t(at)], encode(quadricWeight), 20) << "quadric at " << x << ", " << y;
        }
    }
}

TEST_F(WindowedWeightMapTest, ColourMembersWeighSaturationAndDeviation)
{
    // satlig, four-neighbour form, on black beside white in one row: for the black pixel
    // the neighbours above, below and left are itself (term 0), the right one differs in
    // value and saturation by 1 (term 1 + 1). With N = 0: day-night 10 at luminance 0.
    const Image pair{0, 0, 0, 65535, 65535, 65535};
    const Plane satlig = run("MP_calcPixelHDRsatlig", pair, 2, 1, *record(0.0f, 0.0f));
    const double e1 = std::exp(-1.0), lWhite = 65535.0 * 16383 / 16384;
    const double rangeWhite = 1.0 / (std::floor(lWhite) / 65535.0 + 0.001);
    const double total = 1000.0 + 3.0 * e1 * 1000.0 + e1 * rangeWhite;
    EXPECT_NEAR(satlig[0], encode(std::sqrt(std::min(1.0, e1 * rangeWhite * 2.0 * 10.0 / total))), 2);

    // A grey picture: lumrgb sees only what the truncated luminance weights leave of the
    // colour deviation, so its map stays near the floor, where a coloured picture's does not.
    const int w = 12, h = 10;
    const Image grey = hdr_test::Scene(w, h, 6, 1.0f, 3.0f).render(w, h);
    Image greyed = grey, coloured = grey;
    for (size_t i = 0; i < grey.size(); i += 3) {
        greyed[i] = greyed[i + 2] = greyed[i + 1];
        coloured[i] = uint16_t(coloured[i + 1] / 3);
    }
    for (float radius : {0.0f, 0.06f}) {
        for (uint16_t v : run("MP_calcPixelHDRlumrgb", greyed, w, h, *record(radius)))
            ASSERT_LT(v, 200) << radius;
        const Plane colouredMap = run("MP_calcPixelHDRlumrgb", coloured, w, h, *record(radius));
        EXPECT_GT(*std::max_element(colouredMap.begin(), colouredMap.end()), 20000) << radius;
    }
}

TEST_F(WindowedWeightMapTest, ZeroStrengthWritesOneAndMissingScratchWritesNothing)
{
    const Image image = qm_test::patternImage(13, 9);
    for (const char *kernel : kAllMembers) {
        for (float radius : {0.0f, 0.06f}) {
            auto params = record(radius);
            params->p[2][0] = 0.0f;
            EXPECT_EQ(run(kernel, image, 13, 9, *params), Plane(13 * 9, 1)) << kernel << " " << radius;
        }
    }
    uint16_t source[3] = {}, destination[2] = {kGuard, kGuard};
    auto params = record(0.0f);
    for (auto entry : {MP_calcPixelHDRlinear, MP_calcPixelHDRloglinear, MP_calcPixelHDRquadriclinear,
                       MP_calcPixelHDRlumentropy, MP_calcPixelHDRlumrgb, MP_calcPixelHDRsatlig}) {
        EXPECT_EQ(entry(1 << 20, 1 << 20, source, destination, 6, 2, params.get()), MP_OUTOFMEMORY);
        EXPECT_EQ(destination[0], kGuard);
    }
}

} // namespace windowed_weight_maps_test
