#include "operators/detail/gradient_contrast.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/neighbourhood_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace gradient_contrast_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kContourRow = 1, kStrengthRow = 2, kQualityRow = 3, kCurveRow = 4, kLayerRow = 5;

struct Variant {
    const char *kernel;
    OperatorEntry entry;
    bool sharpen;
};
const Variant kVariants[] = {{"MP_calcPixelGradientHDSharpen", MP_calcPixelGradientHDSharpen, true},
                             {"MP_calcPixelGradientSoften", MP_calcPixelGradientSoften, false}};

// A grey image, one value per pixel.
Image greyImage(const std::vector<uint16_t> &values)
{
    std::vector<Pixel> pixels;
    for (uint16_t v : values)
        pixels.push_back({v, v, v});
    return imageOf(pixels);
}

class GradientContrast : public ToneOperatorTest
{
protected:
    // Gradient reach 2 (0.5 x 50 x 0.1) at a tenth of full size, with the kernel rows a
    // runner fills for it; the local-contrast run then reaches 5 pixels. Grey pixels have
    // their value as luminance.
    static std::unique_ptr<MP_Params> gradientParams(float contours, float strength, float opacity = 100.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->loopstep = 1;
        params->cpu_loopstep_mulitplier = 1000.0f;
        params->previewscalingfactor = 0.1f;
        params->unit_kernel_multiplier = 1.0f;
        params->kernel_exponent = 4.0f;
        MP_CalcKernelLx(2, params.get());
        params->p[kRadiusRow][0] = 0.5f;
        params->p[kContourRow][0] = contours;
        params->p[kStrengthRow][0] = strength;
        params->p[kQualityRow][0] = 0.223f;
        setFlatCurve(*params, kCurveRow, 1.0f);
        setLayer(*params, kLayerRow, 0.0f, opacity);
        return params;
    }

    // The mask worker over a whole image with tables for power k and `reach`.
    static std::vector<uint16_t> maskOf(const Image &image, int width, int height, const MP_Params &params, float k,
                                        int reach, bool inverse)
    {
        MP_GradientMaskTables tables;
        EXPECT_TRUE(tables.build(k, reach));
        std::vector<uint16_t> luminance(size_t(width) * size_t(height)), mask(luminance.size(), 0);
        MP_FillLuminancePlane(width, height, image.data(), luminance.data(), &params, 1);
        MP_GradientMaskJob job;
        job.width = width;
        job.height = height;
        job.source = image.data();
        job.luminance = luminance.data();
        job.mask = mask.data();
        job.tables = &tables;
        TaskFuncParams task{};
        task.params = const_cast<MP_Params *>(&params);
        task.job = &job;
        MP_MT_RunRowBands(inverse ? MP_CalcInverseGradientMask : MP_CalcGradientMask, &task, height, 3);
        return mask;
    }
};

// Reach 1, every kernel row one column either side, power 1 (the mask is G x 65535 up to
// truncation). Signed distance weights -1/2, 0, 1/2 and their magnitudes: inside a row
// gx = (a - c) / 2 over sx = 1, normalised x 5; at a cut edge only one neighbour weighs
// and sx = 1/2. A single row has no vertical weight (sy = 0, gy stays 0); three constant
// rows give the same numbers vertically.
TEST_F(GradientContrast, WorkedMaskPixelsAtEdgesAndInside)
{
    struct Case {
        int width, height;
        std::vector<uint16_t> grey;
        std::vector<int> expected; // the direct mask; the inverse is 65535 minus it
    };
    const Case cases[] = {
        // x = 0: 1000 / 2 x 5 / (1/2); x = 1: 3000 / 2 x 5; x = 2: 2000 / 2 x 5 / (1/2).
        {3, 1, {20000, 21000, 23000}, {5000, 7500, 10000}},
        // The same steps down the columns (three columns weigh in each row, sy = 3/2 at
        // the top and bottom); the left and right columns add a cut horizontal part.
        {3,
         3,
         {20000, 20000, 20000, 21000, 21000, 21000, 23000, 23000, 23000},
         {7500, 5000, 7500, 9167, 7500, 9167, 15000, 10000, 15000}},
        // Flat: nothing; a full-range step: G clamps at 1.
        {3, 1, {30000, 30000, 30000}, {0, 0, 0}},
        {2, 1, {0, 65535}, {65535, 65535}},
        // One pixel: no neighbour weighs at all.
        {1, 1, {40000}, {0}},
    };
    auto params = makeParams();
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    for (int dy = -1; dy <= 1; ++dy)
        params->lx[MP_MAX_KERNEL_HEIGHT + dy] = 1;
    for (const Case &c : cases)
        for (const bool inverse : {false, true}) {
            const std::vector<uint16_t> mask = maskOf(greyImage(c.grey), c.width, c.height, *params, 1.0f, 1, inverse);
            for (size_t i = 0; i < mask.size(); ++i)
                EXPECT_NEAR(mask[i], inverse ? 65535 - c.expected[i] : c.expected[i], 1)
                    << c.width << "x" << c.height << " pixel " << i << (inverse ? " inverse" : "");
        }
}

// A textured picture wide enough for the blocks of interior pixels, reach 3 under a
// superquadric kernel: every mask value agrees with the formula summed in double, the
// power table maps G as (G)^k, and both instruction-set levels give the same bits.
TEST_F(GradientContrast, MaskFollowsTheFormulaOnEveryPathAndLevel)
{
    constexpr int width = 37, height = 9, reach = 3;
    constexpr float k = 0.5635f;
    const Image image = gentleImage(width, height);
    auto params = makeParams();
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    params->kernel_exponent = 4.0f;
    MP_CalcKernelLx(reach + 2, params.get()); // wider rows than the reach: held to it

    const mp_simd::Level saved = mp_simd::level();
    mp_simd::setLevel(mp_simd::Level::Baseline);
    const std::vector<uint16_t> baseline = maskOf(image, width, height, *params, k, reach, false);
    mp_simd::setLevel(mp_simd::Level::Avx2);
    const std::vector<uint16_t> best = maskOf(image, width, height, *params, k, reach, false);
    mp_simd::setLevel(saved);
    EXPECT_EQ(baseline, best);

    const int wr = int(params->lumr * 16384.0f), wg = int(params->lumg * 16384.0f), wb = int(params->lumb * 16384.0f);
    const auto plane = [&](int x, int y) {
        const uint16_t *px = &image[(size_t(y) * width + size_t(x)) * 3];
        return double((px[0] * wr + px[1] * wg + px[2] * wb) >> 14) / 65535.0;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t *px = &image[(size_t(y) * width + size_t(x)) * 3];
            const double m = (px[0] * 0.3 + px[1] * 0.59 + px[2] * 0.11) / 65535.0;
            double gx = 0, gy = 0, sx = 0, sy = 0;
            for (int dy = std::max(-reach, -y); dy <= std::min(reach, height - 1 - y); ++dy) {
                const int h = std::min<int>(params->lx[MP_MAX_KERNEL_HEIGHT + dy], reach);
                for (int dx = std::max(-h, -x); dx <= std::min(h, width - 1 - x); ++dx) {
                    const double d = m - plane(x + dx, y + dy);
                    const double wx = dx == 0 ? 0.0 : (dx > 0 ? 1 : -1) * double(reach) / (std::abs(dx) + 1);
                    const double wy = dy == 0 ? 0.0 : (dy > 0 ? 1 : -1) * double(reach) / (std::abs(dy) + 1);
                    gx += d * wx;
                    gy += d * wy;
                    sx += std::fabs(wx);
                    sy += std::fabs(wy);
                }
            }
            gx = sx > 0 ? gx * 5 / sx : gx;
            gy = sy > 0 ? gy * 5 / sy : gy;
            const double g = std::min(1.0, std::fabs(gx) + std::fabs(gy));
            const double expected = std::pow(std::floor(g * 65535.0) / 65535.0, double(k)) * 65535.0;
            EXPECT_NEAR(best[size_t(y) * width + size_t(x)], expected, 3.0) << x << "," << y;
        }
}

// The whole run is the local-contrast operator at full (sharpen) or no (soften) strength,
// radius 0.1, with the operator's masking curve, blended into the source by the edge mask
// and "Stärke": a = ((M >> 2) trunc(t 16384)) >> 14 on the direct rows, b = M / 65535 t on
// the mixing path. The record comes back whole.
TEST_F(GradientContrast, BlendsTheLocalContrastRunThroughTheEdgeMask)
{
    constexpr int width = 23, height = 17;
    const Image source = gentleImage(width, height);
    for (const Variant &v : kVariants)
        for (const float strength : {0.0f, 0.6f, 1.0f})
            for (const float opacity : {100.0f, 99.0f}) {
                SCOPED_TRACE(std::string(v.kernel) + " at " + std::to_string(strength) + ", opacity " +
                             std::to_string(opacity));
                auto params = gradientParams(0.3f, strength, opacity);
                setFlatCurve(*params, kCurveRow, 0.8f);
                const auto original = std::make_unique<MP_Params>(*params);
                Image result = source;
                ASSERT_EQ(v.entry(width, height, result.data(), result.data(), 6, 6, params.get()), MP_SUCCESS);
                EXPECT_EQ(std::memcmp(params.get(), original.get(), sizeof(MP_Params)), 0) << "record changed";

                auto contrastRecord = std::make_unique<MP_Params>(*original);
                contrastRecord->p[0][0] = 0.1f;
                MP_CalcKernelLx(5, contrastRecord.get());
                contrastRecord->p[1][0] = v.sharpen ? 1.0f : 0.0f;
                setFlatCurve(*contrastRecord, 2, 0.8f);
                setLayer(*contrastRecord, 3);
                std::fill(std::begin(contrastRecord->p[4]), std::end(contrastRecord->p[4]), 0.0f);
                Image contrasted(source.size());
                Image input = source;
                ASSERT_EQ(MP_calcPixelLocalContrast(width, height, input.data(), contrasted.data(), 6, 6,
                                                    contrastRecord.get()),
                          MP_SUCCESS);
                const float k = 4.0f * std::pow((v.sharpen ? 0.7f : 0.3f) * 0.75f, 2.0f) + 0.001f;
                const std::vector<uint16_t> mask = maskOf(source, width, height, *original, k, 2, !v.sharpen);

                int blended = 0;
                for (size_t p = 0; p < mask.size(); ++p)
                    for (int c = 0; c < 3; ++c) {
                        const int V = source[3 * p + size_t(c)], C = contrasted[3 * p + size_t(c)];
                        double expected;
                        if (opacity == 100.0f) {
                            const int a = ((mask[p] >> 2) * int(strength * 16384.0f)) >> 14;
                            expected = (a * C + (16384 - a) * V) >> 14;
                        } else {
                            const double b = mask[p] / 65535.0 * strength;
                            const double e = (1 - b) * V + b * C;
                            expected = 0.99 * e + 0.01 * V;
                        }
                        EXPECT_NEAR(result[3 * p + size_t(c)], expected, opacity == 100.0f ? 0.0 : 1.5)
                            << "pixel " << p << ", channel " << c;
                        blended += result[3 * p + size_t(c)] != V;
                    }
                if (strength > 0.0f) {
                    EXPECT_GT(blended, 0) << "nothing was blended in";
                }
            }
}

// A flat picture has no edge: HD sharpen leaves it exactly, soften blends the whole
// (lowered) local contrast in. A step between two flat halves: HD sharpen changes only
// pixels near it, soften only pixels away from it.
TEST_F(GradientContrast, SharpenWorksOnEdgesAndSoftenOnFlatAreas)
{
    constexpr int width = 24, height = 8;
    const Image flat = greyImage(std::vector<uint16_t>(size_t(width) * height, 30000));
    auto params = gradientParams(0.5f, 1.0f);
    EXPECT_EQ(runInPlace(MP_calcPixelGradientHDSharpen, *params, flat, width, height), flat);
    EXPECT_NE(runInPlace(MP_calcPixelGradientSoften, *params, flat, width, height), flat);

    std::vector<uint16_t> halves;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            halves.push_back(x < width / 2 ? 20000 : 40000);
    const Image step = greyImage(halves);
    const Image sharpened = runInPlace(MP_calcPixelGradientHDSharpen, *params, step, width, height);
    const Image softened = runInPlace(MP_calcPixelGradientSoften, *params, step, width, height);
    const size_t row = 4 * width;
    for (size_t x = 0; x < size_t(width); ++x) {
        const bool nearStep = x + 3 >= size_t(width / 2) && x <= size_t(width / 2) + 2;
        if (!nearStep) {
            EXPECT_EQ(pixelAt(sharpened, row + x), pixelAt(step, row + x)) << x;
        }
        // The local-contrast run itself spares the step when it lowers contrast.
        if (x == size_t(width / 2) - 1 || x == size_t(width / 2)) {
            EXPECT_EQ(pixelAt(softened, row + x), pixelAt(step, row + x)) << x;
        }
    }
    EXPECT_LT(pixelAt(sharpened, row + width / 2 - 1)[0], 20000);
    EXPECT_GT(pixelAt(sharpened, row + width / 2)[0], 40000);
    EXPECT_NE(pixelAt(softened, row + 2), pixelAt(step, row + 2));
}

// In place and between buffers alike through the dispatcher; the mix with a meaningless
// layer mode agrees with the direct rows; geometry sets gate the effect.
TEST_F(GradientContrast, InPlaceMixAndGeometry)
{
    for (const Variant &v : kVariants) {
        auto params = gradientParams(0.5f, 1.0f);
        expectInPlaceMatchesSeparate(v.kernel, *params);
        expectDirectMatchesMixed(v.kernel, *params, kLayerRow, 2);
        expectGeometryGates(v.entry, *params, 6, converted);
    }
}

// Out-of-range and meaningless settings are held to their slider's range, "Qualität"
// changes nothing; tiny pictures and the largest radius stay inside the image; a run
// without memory or under the abort flag writes nothing and says so.
TEST_F(GradientContrast, ExtremeSettingsAndFailures)
{
    constexpr int width = 9, height = 7;
    const Image source = gentleImage(width, height);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.kernel);
        auto wild = gradientParams(7.0f, 9.0f);
        wild->p[kRadiusRow][0] = 40.0f;
        wild->p[kQualityRow][0] = nan;
        auto tame = gradientParams(1.0f, 1.0f);
        tame->p[kRadiusRow][0] = 1.0f;
        EXPECT_EQ(runInPlace(v.entry, *wild, source, width, height), runInPlace(v.entry, *tame, source, width, height));
        auto negative = gradientParams(-2.0f, nan);
        negative->p[kRadiusRow][0] = -1.0f;
        auto zero = gradientParams(0.0f, 0.0f);
        zero->p[kRadiusRow][0] = 0.0f;
        EXPECT_EQ(runInPlace(v.entry, *negative, source, width, height),
                  runInPlace(v.entry, *zero, source, width, height));

        // The largest reach at full size on pictures of one row, one column, one pixel.
        auto widest = gradientParams(0.5f, 1.0f);
        widest->p[kRadiusRow][0] = 1.0f;
        widest->previewscalingfactor = 1.0f;
        MP_CalcKernelLx(50, widest.get());
        for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 6}, std::pair{6, 1}, std::pair{9, 7}}) {
            Image image = gentleImage(w, h);
            auto record = std::make_unique<MP_Params>(*widest);
            EXPECT_EQ(v.entry(w, h, image.data(), image.data(), 6, 6, record.get()), MP_SUCCESS) << w << "x" << h;
        }

        Image image = source;
        auto params = gradientParams(0.5f, 1.0f);
        EXPECT_EQ(v.entry(1 << 30, 1 << 30, image.data(), image.data(), 6, 6, params.get()), MP_OUTOFMEMORY);
        MP_UI_SetAbort(1);
        EXPECT_EQ(v.entry(width, height, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(image, source);
    }
}

} // namespace gradient_contrast_test
