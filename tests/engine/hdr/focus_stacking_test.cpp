/*
 * Recomputes focus weight maps in plain double arithmetic and compares them with the planes the
 * engine's kernels write. The fixture's record builds a parameter set with its window rows, run
 * calls a kernel by name, and measure, windowMeans and encode give the expected plane. Separate
 * tests cover the pyramid as a mean of three maps, the pair sums of the psf members, and a real
 * fusion in which the weights must pick the sharp shot. The kernel exponent and MP_DeGhostTable
 * are global, so changing one affects what runs later unless it is put back.
 */
#include "hdr/focus_stacking.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/resample.h"
#include "core/types.h"
#include "hdr/deghost_table.h"
#include "hdr/fusion_jobs.h"
#include "hdr_fixtures.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace focus_stacking_test {

using hdr_test::Image;
using Plane = std::vector<uint16_t>;

constexpr uint16_t kGuard = 0xBEEF;

// A weight of 0 becomes 1 and a weight of 1 becomes 65535, so the result is never 0; 0.5 gives
// 32767 + 1 = 32768. Values outside 0 to 1, such as one pushed below 0 by a threshold, are clamped
// first.
double encode(double w)
{
    return std::floor(std::clamp(w, 0.0, 1.0) * 65534.0 + 1.0);
}
const char *const kMembers[] = {
    "MP_calcPixelHDRfocusstackmce",        "MP_calcPixelHDRfocusstackmse",        "MP_calcPixelHDRfocusstackvar",
    "MP_calcPixelHDRfocusstackrgb",        "MP_calcPixelHDRfocusstackpyramidmce", "MP_calcPixelHDRfocusstackpyramidmse",
    "MP_calcPixelHDRfocusstackpyramidvar", "MP_calcPixelHDRfocusstackpyramidrgb", "MP_calcPixelHDRfocusstacklin",
    "MP_calcPixelHDRfocusstacklum",        "MP_calcPixelHDRfocusstackpsflum",     "MP_calcPixelHDRfocusstackpsfrgb",
};

class FocusStackingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(4); }

    // Radius p0 x 50 (loop step 1), weight 0.5 (G = 1), threshold t; window rows for the radius.
    static std::unique_ptr<MP_Params> record(float radius, float threshold = 0.0f, float weight = 0.5f)
    {
        auto params = qm_test::zeroedParams();
        params->p[0][0] = radius;
        params->p[2][0] = weight;
        params->p[3][0] = threshold;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->cpu_loopstep_mulitplier = 100.0f;
        params->kernel_exponent = 1.0f;
        // The window rows are derived from the whole radius, so 0.12 gives 6. windowMeans reads
        // the same rows, which keeps the expectation and the kernel on one window shape.
        MP_CalcKernelLx(int(radius * 50.0f), params.get());
        return params;
    }

    static Plane run(const char *name, const Image &image, int w, int h, const MP_Params &settings)
    {
        // The kernel works on copies of the image and the parameters, so a change it makes cannot
        // carry over to the next run, and a written source shows up in the comparison below.
        Image source = image;
        Plane plane(size_t(w) * size_t(h) + 4, kGuard);
        auto params = std::make_unique<MP_Params>(settings);
        // The 6 and 2 are bytes per pixel: three 16-bit channels in, one 16-bit weight out.
        EXPECT_EQ(MP_CalcPixelByName(name, w, h, source.data(), plane.data(), 6, 2, params.get(), -1, 0, 1), 0) << name;
        EXPECT_EQ(source, image) << name << " wrote its source";
        for (size_t i = plane.size() - 4; i < plane.size(); ++i)
            EXPECT_EQ(plane[i], kGuard) << name << " wrote past its plane";
        plane.resize(size_t(w) * size_t(h));
        return plane;
    }
};

// The measure of a pixel as written in words, in double precision.
double measure(int type, const Image &image, int w, int h, int x, int y)
{
    const auto px = [&](int cx, int cy) {
        return &image[(size_t(std::clamp(cy, 0, h - 1)) * w + size_t(std::clamp(cx, 0, w - 1))) * 3];
    };
    const auto lum = [&](const uint16_t *p) {
        return double((p[0] * 4915 + p[1] * 9666 + p[2] * 1802) >> 14); // 0.3, 0.59, 0.11 at 16384
    };
    const uint16_t *c = px(x, y);
    const int four[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    double total = 0.0;
    switch (type) {
    case 0:
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const uint16_t *n = px(x + dx, y + dy);
                const double e = std::fabs(double(n[0] + n[1] + n[2]) - (c[0] + c[1] + c[2])) / 65535.0 * 0.33333;
                total += e * e * e;
            }
        return std::sqrt(total * 0.125);
    case 1:
    case 2:
        // Four neighbours with three channels make twelve differences. If one neighbour alone is
        // off by the full range in all channels, type 1 gives sqrt(3 / 12) = 0.5 and type 2 gives
        // 3 / 12 = 0.25.
        for (const auto &o : four)
            for (int k = 0; k < 3; ++k) {
                const double d = (double(px(x + o[0], y + o[1])[k]) - c[k]) / 65535.0;
                total += type == 1 ? d * d : std::fabs(d);
            }
        return type == 1 ? std::sqrt(total / 12.0) : total / 12.0;
    default: {
        double values[5] = {lum(c)};
        for (int k = 0; k < 4; ++k)
            values[k + 1] = lum(px(x + four[k][0], y + four[k][1]));
        // The mean is cut to a whole number, as an integer division would do: 10, 10, 10, 10 and
        // 13 have the mean 10, and their deviations add up to 3.
        const double mean = std::floor((values[0] + values[1] + values[2] + values[3] + values[4]) / 5.0);
        for (double v : values)
            total += std::fabs(v - mean);
        return total / 65535.0 / 5.0;
    }
    }
}

// mean(x, y) over the clipped window of radius r with the record's rows.
Plane windowMeans(int w, int h, int r, const MP_Params &params,
                  const std::function<double(int x, int y, int nx, int ny)> &value,
                  const std::function<double(double sum, int count, int x, int y)> &mean)
{
    Plane plane(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0.0;
            int count = 0;
            for (int ny = std::max(0, y - r); ny <= std::min(h - 1, y + r); ++ny) {
                // lx holds the half width of each window row, indexed by its distance from the
                // centre row with MP_MAX_KERNEL_HEIGHT as zero, so the table has to be filled for
                // radius r beforehand.
                const int lx = params.lx[MP_MAX_KERNEL_HEIGHT + ny - y];
                // count takes in only pixels inside the image, so a window cut off at an edge is
                // divided by its smaller size. At (0, 0) with radius 6, only rows 0 to 6 of the 13
                // contribute.
                for (int nx = std::max(0, x - lx); nx <= std::min(w - 1, x + lx); ++nx, ++count)
                    sum += value(x, y, nx, ny);
            }
            plane[size_t(y) * w + x] = uint16_t(encode(mean(sum, count, x, y)));
        }
    return plane;
}

TEST_F(FocusStackingTest, FlatSourcesWeighOne)
{
    // No pixel differs from another, so each measure is 0 and encodes to 1. The threshold of 0.3
    // takes the value below 0, where it is clamped to the same 1. The two radii come to 0 and 5
    // pixels.
    for (const char *kernel : kMembers)
        for (float radius : {0.0f, 0.1f})
            EXPECT_EQ(run(kernel, hdr_test::flatImage(21, 13, 31000), 21, 13, *record(radius, 0.3f)), Plane(21 * 13, 1))
                << kernel << " radius " << radius;
}

TEST_F(FocusStackingTest, MeasureAndWindowMembersAverageOverTheWindow)
{
    // Radius 6: the sliding sums inside, the block sums of 4 near the edges; G = 1 and no
    // threshold, so the plane is the mean itself. Images of 40 x 30 and of single rows.
    const int sizes[][2] = {{40, 30}, {40, 1}, {1, 17}};
    auto params = record(0.12f);
    for (const auto &size : sizes) {
        const int w = size[0], h = size[1];
        const Image image = hdr_test::Scene(w, h, 30, 1.0f, 4.0f).render(w, h);
        const char *kernels[] = {"MP_calcPixelHDRfocusstackmce", "MP_calcPixelHDRfocusstackmse",
                                 "MP_calcPixelHDRfocusstackvar", "MP_calcPixelHDRfocusstackrgb"};
        for (int type = 0; type < 4; ++type) {
            std::vector<double> measures(size_t(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    measures[size_t(y) * w + x] = measure(type, image, w, h, x, y);
            const Plane expected = windowMeans(
                w, h, 6, *params, [&](int, int, int nx, int ny) { return measures[size_t(ny) * w + nx]; },
                [](double sum, int count, int, int) { return sum / count; });
            const Plane plane = run(kernels[type], image, w, h, *params);
            for (size_t i = 0; i < plane.size(); ++i)
                ASSERT_NEAR(plane[i], expected[i], 2) << kernels[type] << " " << w << " x " << h << " at " << i;
        }
        const auto lum = [&](int x, int y) {
            const uint16_t *p = &image[(size_t(y) * w + x) * 3];
            return double((p[0] * 4915 + p[1] * 9666 + p[2] * 1802) >> 14);
        };
        // lin compares a pixel with the mean of its window, while lum averages the separate
        // distances. For luminance 100 between neighbours of 0 and 200, lin is |3 x 100 - 300| / 3
        // = 0 and lum is 200 / 3 = 66.7, both before the division by 65535.
        const Plane lin = windowMeans(
            w, h, 6, *params, [&](int, int, int nx, int ny) { return lum(nx, ny); },
            [&](double sum, int count, int x, int y) { return std::fabs(count * lum(x, y) - sum) / count / 65535.0; });
        const Plane lumMeans = windowMeans(
            w, h, 6, *params, [&](int x, int y, int nx, int ny) { return std::fabs(lum(x, y) - lum(nx, ny)); },
            [](double sum, int count, int, int) { return sum / count / 65535.0; });
        EXPECT_EQ(run("MP_calcPixelHDRfocusstacklin", image, w, h, *params), lin) << w << " x " << h;
        EXPECT_EQ(run("MP_calcPixelHDRfocusstacklum", image, w, h, *params), lumMeans) << w << " x " << h;
    }
}

// The options' squarest kernel shape has exponent 0, which makes the block length of the
// window sums infinite: the rows are then summed pixel by pixel, to the same means.
TEST_F(FocusStackingTest, AKernelShapeOfExponentZeroSumsPixelByPixel)
{
    const Image image = hdr_test::Scene(40, 30, 30, 1.0f, 4.0f).render(40, 30);
    auto params = record(0.12f);
    const float exponent = MP_UI_GetKernelExponent();
    for (const char *kernel : {"MP_calcPixelHDRfocusstackmce", "MP_calcPixelHDRfocusstacklin"}) {
        const Plane blocks = run(kernel, image, 40, 30, *params);
        MP_UI_SetKernelExponent(0.0f);
        const Plane single = run(kernel, image, 40, 30, *params);
        // The exponent set here is global. It goes back before the comparison, because a failing
        // ASSERT_NEAR leaves the test at once and would keep 0 set for later ones.
        MP_UI_SetKernelExponent(exponent);
        for (size_t i = 0; i < blocks.size(); ++i)
            ASSERT_NEAR(single[i], blocks[i], 1) << kernel << " at " << i;
    }
}

TEST_F(FocusStackingTest, ThresholdsAndWeightShapeTheMap)
{
    // Weight 1 makes G = 8; the threshold of mse is 0.5 x 0.27 p3 below a megapixel.
    const int w = 24, h = 18;
    const Image image = hdr_test::Scene(w, h, 20, 1.0f, 4.0f).render(w, h);
    const Plane plain = run("MP_calcPixelHDRfocusstackmse", image, w, h, *record(0.06f));
    const Plane shaped = run("MP_calcPixelHDRfocusstackmse", image, w, h, *record(0.06f, 0.4f, 1.0f));
    for (size_t i = 0; i < plain.size(); ++i) {
        // This undoes encode. A mean of 0.1 then becomes 0.1 x 8 - 0.4 x 0.5 x 0.27 = 0.8 - 0.054
        // = 0.746, and means below 0.00675 end at the lowest value, 1.
        const double mean = (plain[i] - 1.0) / 65534.0;
        ASSERT_NEAR(shaped[i], encode(mean * 8.0 - 0.4 * 0.5 * 0.27), 9) << i; // x 8 the unit of the plain map
    }
}

TEST_F(FocusStackingTest, PyramidIsTheMeanOfThreeFullSizeMaps)
{
    const int w = 48, h = 36;
    const Image image = hdr_test::Scene(w, h, 30, 1.0f, 4.0f).render(w, h);
    auto params = record(0.06f);
    for (int type = 0; type < 4; ++type) {
        std::vector<uint32_t> sum(size_t(w) * h, 0);
        // The levels are 48 x 36, 24 x 18 and 12 x 9. Each smaller level is measured at its own
        // size and its map enlarged afterwards, while the full-size map goes into the sum as it
        // is. The comparison at the end is exact, so this order and the single integer division by
        // 3 matter.
        for (float scale : {1.0f, 0.5f, 0.25f}) {
            const int lw = int(w * scale), lh = int(h * scale);
            Image level(size_t(lw) * lh * 3);
            MP_MT_ResampleRGB16(float(lw), float(lh), float(lw), float(w), float(h), 0, 0, float(w), float(h),
                                image.data(), level.data());
            Plane map(size_t(lw) * lh), full(size_t(w) * h);
            ASSERT_EQ(MP_CalcFocusStackMeasure(type, lw, lh, scale == 1.0f ? image.data() : level.data(), map.data(),
                                               params.get()),
                      0);
            MP_MT_ResampleMono16(float(w), float(h), float(w), float(lw), float(lh), 0, 0, float(lw), float(lh),
                                 map.data(), full.data());
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += scale == 1.0f ? map[i] : full[i];
        }
        Plane expected(sum.size()), plane(sum.size());
        for (size_t i = 0; i < sum.size(); ++i)
            expected[i] = uint16_t(sum[i] / 3);
        ASSERT_EQ(MP_CalcFocusStackPyramid(type, w, h, image.data(), plane.data(), params.get()), 0);
        EXPECT_EQ(plane, expected) << type;
    }
}

TEST_F(FocusStackingTest, PointSpreadAveragesPowersOfNeighbourDifferences)
{
    // Radius 4 (grid step trunc(4^0.4) = 1): every pair of a pixel within 4 and its
    // neighbour in each of the eight directions, both inside.
    const int w = 14, h = 10;
    const Image image = hdr_test::Scene(w, h, 12, 1.0f, 3.0f).render(w, h);
    auto params = record(0.08f);
    const Plane lum = run("MP_calcPixelHDRfocusstackpsflum", image, w, h, *params);
    const Plane rgb = run("MP_calcPixelHDRfocusstackpsfrgb", image, w, h, *params);
    const auto luminance = [&](int x, int y) {
        const uint16_t *p = &image[(size_t(y) * w + x) * 3];
        return double((p[0] * 4915 + p[1] * 9666 + p[2] * 1802) >> 14);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double lumSum = 0.0, rgbSum = 0.0;
            int pairs = 0;
            // Pairs are counted per direction, so two neighbours inside the window come up once
            // from each end. The check of dx and dy in the wy loop drops the direction that points
            // at the pixel itself.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    for (int wy = -4; wy <= 4 && (dx || dy); ++wy)
                        for (int wx = -4; wx <= 4; ++wx) {
                            const int sx = x + wx, sy = y + wy, tx = sx + dx, ty = sy + dy;
                            // A pair counts only if both ends are inside; edge pixels are not
                            // repeated. At (0, 0) sx and sy run from 0 to 4, the nine directions
                            // give 14 x 14 = 196 pairs, less 25 for the zero direction, so 171
                            // remain instead of 8 x 81 = 648.
                            if (sx < 0 || sy < 0 || tx < 0 || ty < 0 || sx >= w || tx >= w || sy >= h || ty >= h)
                                continue;
                            ++pairs;
                            lumSum += std::pow(std::fabs(luminance(sx, sy) - luminance(tx, ty)) / 65535.0, 1.5);
                            for (int c = 0; c < 3; ++c)
                                rgbSum += std::pow(std::fabs(double(image[(size_t(sy) * w + sx) * 3 + c]) -
                                                             image[(size_t(ty) * w + tx) * 3 + c]) /
                                                       65535.0,
                                                   1.25);
                        }
            ASSERT_NEAR(lum[size_t(y) * w + x], encode(lumSum / pairs), 3) << x << ", " << y;
            ASSERT_NEAR(rgb[size_t(y) * w + x], encode(rgbSum / (3 * pairs)), 3) << x << ", " << y;
        }
}

TEST_F(FocusStackingTest, FusionTakesEachRegionFromItsSharpExposure)
{
    // Two shots of one textured scene: the first sharp on the left half and blurred on the
    // right, the second the other way round. Weighted by any member and fused, each half
    // comes out close to its sharp shot.
    const int w = 96, h = 64;
    const Image sharp = hdr_test::Scene(w, h, 160, 1.0f, 3.0f).render(w, h);
    Image blurred(sharp.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        sum += sharp[(size_t(std::clamp(y + dy, 0, h - 1)) * w + size_t(std::clamp(x + dx, 0, w - 1))) *
                                         3 +
                                     c];
                blurred[(size_t(y) * w + x) * 3 + c] = uint16_t(sum / 25);
            }
    Image left = sharp, right = sharp;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * w + x) * 3 + c;
                (x < w / 2 ? right : left)[i] = blurred[i];
            }
    // With the table and the correction planes at zero, the two exposures differ only in their
    // pixels and weights.
    std::memset(MP_DeGhostTable, 0, sizeof(MP_DeGhostTable));
    for (const char *kernel : kMembers) {
        auto params = record(0.06f);
        const Plane leftWeights = run(kernel, left, w, h, *params);
        const Plane rightWeights = run(kernel, right, w, h, *params);
        const std::vector<int16_t> corrections(size_t(w) * h, 0);
        // From here on record names the fusion struct and hides the fixture's function, so the
        // parameters have to be made above. The struct holds pointers into the vectors, which must
        // stay alive and keep their size until the rows are fused.
        HDRFusionParams record;
        record.width = w;
        record.height = h;
        record.exposures = {{left.data(), leftWeights.data(), corrections.data()},
                            {right.data(), rightWeights.data(), corrections.data()}};
        Image fused(sharp.size());
        record.outputImage = fused.data();
        MP_CalcHDRFusionRows(&record, 0, h);
        // Away from the seam and the picture's edges: the sharp shot outweighs the blurred
        // one wherever the blur changed the picture, and the fused picture keeps most of the
        // detail the blur took away.
        double fusedError = 0.0, blurredError = 0.0;
        int detailed = 0, sharpWins = 0;
        for (int y = 6; y < h - 6; ++y)
            for (int x = 6; x < w - 6; ++x) {
                // Columns 41 to 55 are left out: near the seam at 48 a window of radius 3 holds
                // sharp and blurred pixels together, and either shot may win.
                if (std::abs(x - w / 2) < 8)
                    continue;
                const size_t p = size_t(y) * w + x;
                if (std::abs(int(blurred[p * 3 + 1]) - int(sharp[p * 3 + 1])) > 2000) {
                    ++detailed;
                    sharpWins += (x < w / 2 ? leftWeights[p] > rightWeights[p] : rightWeights[p] > leftWeights[p]);
                }
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * w + x) * 3 + c;
                    fusedError += std::fabs(double(fused[i]) - sharp[i]);
                    blurredError += std::fabs(double(blurred[i]) - sharp[i]);
                }
            }
        // An even mix of the two shots would keep about half of the blur's error, so the limit of
        // 0.4 asks for weights that really choose.
        EXPECT_LT(fusedError, 0.4 * blurredError) << kernel;
        EXPECT_GT(sharpWins, detailed * 9 / 10) << kernel;
    }
}

TEST_F(FocusStackingTest, MissingScratchWritesNothing)
{
    // One source pixel and two destination words stand in for an image of 2^40 pixels, so the
    // kernel has to fail on its scratch memory before it touches either.
    uint16_t source[3] = {}, destination[2] = {kGuard, kGuard};
    auto params = record(0.0f);
    for (auto entry : {MP_calcPixelHDRfocusstackmse, MP_calcPixelHDRfocusstackpyramidvar, MP_calcPixelHDRfocusstacklin,
                       MP_calcPixelHDRfocusstacklum, MP_calcPixelHDRfocusstackpsflum}) {
        EXPECT_EQ(entry(1 << 20, 1 << 20, source, destination, 6, 2, params.get()), MP_OUTOFMEMORY);
        EXPECT_EQ(destination[0], kGuard);
    }
}

} // namespace focus_stacking_test
