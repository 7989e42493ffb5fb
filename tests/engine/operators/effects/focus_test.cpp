#include "operators/effects/focus.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace focus_test
{

using namespace tone_test;

constexpr int kBlurRow = 0, kRadiusRow = 1, kCentreRow = 2, kLayerRow = 3, kGeometryRow = 4;

class Focus : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // Reach `reach` at full size with loop step `loopstep`, the kernel rows of that reach,
    // luminance weights 1/4, 1/2, 1/4.
    static std::unique_ptr<MP_Params> focusParams(int reach, float radius, float cx = 0.5f, float cy = 0.5f,
                                                  int loopstep = 1)
    {
        auto params = detail_test::neighbourhoodParams(loopstep);
        params->p[kBlurRow][0] = (float(reach) + 0.5f) / 500.0f;
        params->p[kRadiusRow][0] = radius;
        params->p[kCentreRow][0] = cx;
        params->p[kCentreRow][1] = cy;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(std::max(reach, 1), params.get());
        return params;
    }
};

// The depth of field written out plainly from its definition: the range-weighted mean
// over the stepped kernel rows, the pixel's share alpha = dz^4 / (d^2 + dz^2)^2 kept.
Image reference(const Image &source, int width, int height, int reach, int step, const MP_Params &params)
{
    std::vector<int> lum(size_t(width) * size_t(height));
    const int wr = int(params.lumr * 16384.0f), wg = int(params.lumg * 16384.0f), wb = int(params.lumb * 16384.0f);
    for (size_t i = 0; i < lum.size(); ++i)
        lum[i] = (source[3 * i] * wr + source[3 * i + 1] * wg + source[3 * i + 2] * wb) >> 14;
    const float k = 65535.0f / float(reach * 2 * reach);
    const float v = 1.99f * std::pow(1.0f - params.p[kRadiusRow][0], 0.33f);
    const float dz = 2.0f - std::fabs(v);
    const float m = std::min(float(width), float(height));
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int lc = lum[size_t(y) * width + x];
            float w = 0.0f, sum[3] = {};
            int ky = -reach;
            while (y + ky < 0)
                ky += step;
            for (; ky <= std::min(reach, height - 1 - y); ky += step) {
                const int hw = params.lx[MP_MAX_KERNEL_HEIGHT + ky];
                int kx = -hw;
                while (x + kx < 0)
                    kx += step;
                for (; kx <= std::min(hw, width - 1 - x); kx += step) {
                    const size_t q = size_t(y + ky) * width + (x + kx);
                    const float g = 1.0f / (float(std::abs(lum[q] - lc)) / 65535.0f + 0.25f) *
                                    MP_ExpTable[std::min(65535, int(float(kx * kx + ky * ky) * k))];
                    w += g;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += g * float(source[3 * q + c]);
                }
            }
            const float dx = (float(x) * (1.0f / float(width)) - params.p[kCentreRow][0]) * (float(width) / m);
            const float dy = (float(y) * (1.0f / float(height)) - params.p[kCentreRow][1]) * (float(height) / m);
            const float d = dx * dx + dy * dy + dz * dz;
            const float alpha = dz * dz * dz * dz / (d * d);
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * width + x) * 3 + c;
                out[i] = w > 0.0f ? uint16_t(int(alpha * float(source[i]) + (1.0f - alpha) * (sum[c] * (1.0f / w))))
                                  : source[i];
            }
        }
    return out;
}

// Reaches, loop steps, sharp zones and centres against the plain definition, on both the
// direct path and the mix (layer mode 48 leaves the operator's colour as it is); the
// pixel at the centre keeps its source exactly.
TEST_F(Focus, MatchesItsDefinition)
{
    struct Case {
        int reach, step;
        float radius, cx, cy;
    };
    const Case cases[] = {
        {1, 1, 0.5f, 0.5f, 0.5f}, {3, 1, 0.0f, 0.5f, 0.5f}, {4, 2, 1.0f, 0.25f, 0.75f},
        {6, 3, 0.3f, 0.0f, 1.0f}, {2, 1, 0.7f, 0.9f, 0.1f},
    };
    constexpr int width = 20, height = 12;
    const Image source = patternImage(width, height);
    for (const Case &c : cases) {
        auto params = focusParams(c.reach, c.radius, c.cx, c.cy, c.step);
        const Image expected = reference(source, width, height, c.reach, c.step, *params);
        for (float mode : {0.0f, 48.0f}) {
            auto run = std::make_unique<MP_Params>(*params);
            setLayer(*run, kLayerRow, mode);
            const Image got = runInPlace(MP_calcPixelFocus, *run, source, width, height);
            int worst = 0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(int(got[i]) - int(expected[i])));
            EXPECT_LE(worst, mode == 0.0f ? 1 : 2) << "reach " << c.reach << ", mode " << mode;
        }
    }
    auto centred = focusParams(3, 0.0f, 0.5f, 0.5f);
    const Image sharp = runInPlace(MP_calcPixelFocus, *centred, source, width, height);
    const size_t centre = size_t(height / 2) * width + width / 2;
    EXPECT_EQ(pixelAt(sharp, centre), pixelAt(source, centre));
    EXPECT_NE(sharp, source);
}

// "Radius" 100 %: a pixel one shorter side away from the centre keeps 64 % of itself. A
// white dot in the corner of a black square at the centre's distance 1 (its dx = 1, dy =
// 0 when the centre lies on its row) becomes 0.64 of white plus 0.36 of its mean.
TEST_F(Focus, TheFullSharpZoneKeepsTwoThirdsAtOneSide)
{
    constexpr int width = 4, height = 4;
    Image source(size_t(width) * height * 3, 0);
    std::fill_n(source.begin() + 3 * 3, 3, uint16_t(65535)); // pixel (3, 0)
    auto params = focusParams(1, 1.0f, -0.25f, 0.0f);
    const Image expected = reference(source, width, height, 1, 1, *params);
    const Image got = runInPlace(MP_calcPixelFocus, *params, source, width, height);
    EXPECT_NEAR(got[9], expected[9], 1);
    EXPECT_GT(got[9], 0.64 * 65535.0);
    EXPECT_LT(got[9], 65535);
}

// A flat picture stays as it is (up to the truncation of a float mean); in place equals separate buffers; outside the
// geometry shapes the source stays.
TEST_F(Focus, FlatInPlaceAndGeometry)
{
    constexpr int width = 11, height = 9;
    const Image flat(size_t(width) * height * 3, 23456);
    for (uint16_t v : runInPlace(MP_calcPixelFocus, *focusParams(3, 0.0f), flat, width, height))
        ASSERT_TRUE(v == 23456 || v == 23455) << v;
    auto params = focusParams(3, 0.2f, 0.3f, 0.6f);
    expectInPlaceMatchesSeparate("MP_calcPixelFocus", *params, gentleImage(37, 29), 37, 29);
    setLayer(*params, kLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelFocus, *params, kGeometryRow, converted);
}

// Extreme settings read nothing outside the picture: the widest reach and reach 0 on
// tiny and one-pixel-wide pictures, a loop step beyond the reach (pixels at the edges
// whose walk meets no sample keep their value), preset values outside the sliders' range.
TEST_F(Focus, ExtremeSettingsStayInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{5, 4}}) {
        const Image source = patternImage(width, height);
        for (float blur : {0.0f, 1.0f, 5.0f, nan}) {
            auto params = focusParams(1, 0.0f);
            params->p[kBlurRow][0] = blur;
            MP_CalcKernelLx(500, params.get());
            EXPECT_EQ(runInPlace(MP_calcPixelFocus, *params, source, width, height).size(), source.size());
        }
        for (float odd : {-2.0f, 3.0f, nan}) {
            auto params = focusParams(2, odd, odd, odd);
            for (float mode : {0.0f, 48.0f}) {
                setLayer(*params, kLayerRow, mode);
                const Image got = runInPlace(MP_calcPixelFocus, *params, source, width, height);
                EXPECT_EQ(got, runInPlace(MP_calcPixelFocus, *params, source, width, height));
            }
        }
    }
    // Reach 1 on the grid of step 3: the first row has no row of its walk in the picture.
    constexpr int width = 6, height = 5;
    const Image source = patternImage(width, height);
    auto sparse = focusParams(1, 0.0f, 0.5f, 0.5f, 3);
    sparse->cpu_loopstep_mulitplier = 1000.0f;
    const Image got = runInPlace(MP_calcPixelFocus, *sparse, source, width, height);
    EXPECT_EQ(got, reference(source, width, height, 1, 3, *sparse));
    for (int x = 0; x < width; ++x)
        EXPECT_EQ(pixelAt(got, size_t(x)), pixelAt(source, size_t(x))) << x;
}

// An aborted run leaves the destination as it was and says so.
TEST_F(Focus, AnAbortedRunWritesNothing)
{
    constexpr int width = 9, height = 8;
    const Image source = patternImage(width, height);
    Image image = source;
    auto params = focusParams(2, 0.0f);
    MP_UI_SetAbort(1);
    const int32_t result = MP_calcPixelFocus(width, height, image.data(), image.data(), 6, 6, params.get());
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(image, source);
}

} // namespace focus_test
