#include "operators/artwork/kirlian_glow.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/artwork/glow_gradient.h"
#include "operators/detail/bilateral_variance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kirlian_glow_test
{

using namespace tone_test;
using detail_test::worstDifference;

constexpr int kSmoothingRow = 0, kLengthRow = 1, kGlowRow = 2, kOriginalRow = 3, kBaseRow = 4, kCohesionRow = 5,
              kNoiseRow = 6, kTintRow = 7, kLayerRow = 8, kGeometryRow = 9;
constexpr const char *kKernel = "MP_calcPixelKirlian";

class KirlianGlow : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }

    // The catalogue defaults at preview scale 0.2 (gradient reach 5, smoothing reach 10),
    // the kernel rows of the gradient reach as the kernel runner fills them.
    static std::unique_ptr<MP_Params> kirlianParams()
    {
        auto params = detail_test::neighbourhoodParams();
        params->previewscalingfactor = 0.2f;
        const float sliders[7] = {0.40f, 0.50f, 0.35f, 1.00f, 1.00f, 0.50f, 0.00f};
        for (int row = 0; row < 7; ++row)
            params->p[row][0] = sliders[row];
        params->p[kTintRow][2] = params->p[kTintRow][3] = params->p[kTintRow][4] = 1.0f;
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(5, params.get());
        return params;
    }

    static Image run(const MP_Params &settings, const Image &source, int width, int height)
    {
        Image image = source;
        auto params = std::make_unique<MP_Params>(settings);
        EXPECT_EQ(MP_CalcPixelByName(kKernel, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0),
                  MP_SUCCESS);
        return image;
    }
};

// Bright dots and a bright bar on a darker ramp: pixels that stand out, and flat parts.
Image dotsImage(int width, int height)
{
    Image image(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool bright = (x % 7 == 3 && y % 5 == 2) || (x >= 10 && x < 13 && y >= 4 && y < 11);
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * width + x) * 3 + c] =
                    bright ? uint16_t(50000 + 3000 * c) : uint16_t(6000 + 300 * x + 200 * y + 1000 * c);
        }
    return image;
}

// The smoothed picture and its glow gradient map, as the operator makes them.
struct KirlianStages {
    Image smoothed, map;
};

KirlianStages stagesOf(const Image &source, int width, int height, const MP_Params &params)
{
    auto copy = std::make_unique<MP_Params>(params);
    copy->p[0][0] = 0.1f;
    copy->p[1][0] = params.p[kSmoothingRow][0];
    setFlatCurve(*copy, 2, 1.0f);
    setLayer(*copy, 3);
    std::fill(std::begin(copy->p[4]), std::end(copy->p[4]), 0.0f);
    MP_CalcKernelLx(int(params.previewscalingfactor * 50.0f), copy.get());
    KirlianStages stages{Image(source.size()), Image(source.size())};
    Image input = source;
    EXPECT_EQ(MP_calcPixelImageSmooth(width, height, input.data(), stages.smoothed.data(), 6, 6, copy.get()), 0);
    auto mapParams = std::make_unique<MP_Params>(params);
    EXPECT_EQ(MP_MT_GlowGradientMap(width, height, stages.smoothed.data(), stages.map.data(), mapParams.get()), 0);
    return stages;
}

// The streaks traced one after another, pixel by pixel in rows, into one glow image, and
// the smoothed picture under it.
Image kirlianReference(const Image &source, int width, int height, const MP_Params &params, bool withGlow = true)
{
    const KirlianStages st = stagesOf(source, width, height, params);
    const float psf = std::sqrt(params.previewscalingfactor);
    const float e = std::sqrt(params.p[kLengthRow][0]) * psf * 0.01f + 0.989f;
    const float i0 = params.p[kGlowRow][0] / psf * 2.0f * 0.006f + 0.001f;
    const float b = 1.0f - 2.0f * params.p[kBaseRow][0];
    const float ab = 5.0f * b;
    const float a = (b > 0 ? 1.0f : (b < 0 ? -1.0f : 0.0f)) * (2.0f * params.p[kCohesionRow][0] - 1.0f) * -0.01f * 5.0f;
    const float q = params.p[kNoiseRow][0] * 0.02f;
    const float *t = params.p[kTintRow];
    const float length = std::sqrt(std::max(t[2] * t[2] + t[3] * t[3] + t[4] * t[4], 0.001f));
    const float tint[3] = {t[2] / length, t[3] / length, t[4] / length};
    std::vector<int16_t> noise(size_t(width) * height * 2);
    uint32_t state = 305419896u;
    for (int16_t &n : noise) {
        state = state * 214013u + 2531011u;
        n = int16_t(int((state >> 16) & 0x7FFF) * 2 - 32767);
    }
    int maxSteps = 0;
    for (float i = i0; maxSteps < 5000 && i >= 0.0001f; i *= e)
        ++maxSteps;
    std::vector<float> glow(source.size(), 0.0f);
    const Image &A = st.smoothed, &M = st.map;
    for (int y = 0; y < height && withGlow; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = (size_t(y) * width + x) * 3;
            const float ct = float(M[at + 1]) / 65535.0f - 0.5f;
            float o =
                (2.0f * std::fabs(ct) - 0.005f) * (std::sqrt(std::sqrt(float(width) * float(height))) * 0.5f) * 5000.0f;
            if (o < 1.0f)
                continue;
            o = std::min(o, float(maxSteps));
            float k[3], dk[3];
            for (int c = 0; c < 3; ++c) {
                k[c] = float(A[at + c]) / 65535.0f;
                dk[c] = (tint[c] - k[c]) / o;
            }
            float i = i0, px = float(x), py = float(y);
            float vx = (float(M[at]) / 65535.0f - 0.5f) * ab, vy = (float(M[at + 2]) / 65535.0f - 0.5f) * ab;
            for (int n = 0; n < int(o); ++n) {
                if (px < 0 || px >= float(width) || py < 0 || py >= float(height))
                    break;
                const size_t here = size_t(int(py)) * width + size_t(int(px));
                for (int c = 0; c < 3; ++c)
                    glow[3 * here + c] += k[c] * i;
                i *= e;
                if (q >= 0.001f) {
                    vx += float(noise[2 * here]) * q / 65535.0f;
                    vy += float(noise[2 * here + 1]) * q / 65535.0f;
                }
                if (std::fabs(a) >= 0.001f) {
                    vx += (float(M[3 * here]) - 32767.0f) * a / 65535.0f;
                    vy += (float(M[3 * here + 2]) - 32767.0f) * a / 65535.0f;
                }
                px += vx;
                py += vy;
                for (int c = 0; c < 3; ++c)
                    k[c] += dk[c];
            }
        }
    Image out(source.size());
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = uint16_t(int(std::min(1.0f, float(A[j]) / 65535.0f * params.p[kOriginalRow][0] + glow[j]) * 65535.0f));
    return out;
}

// "Basis" at 0.5: no streak leaves its pixel, so each pixel holds the whole decaying
// streak of its own (worked from the map's contrast channel); the flat parts start none.
TEST_F(KirlianGlow, StreaksThatStayOnTheirPixel)
{
    constexpr int width = 24, height = 16;
    const Image source = dotsImage(width, height);
    auto params = kirlianParams();
    params->p[kBaseRow][0] = 0.5f;
    params->p[kOriginalRow][0] = 0.5f;
    const Image result = run(*params, source, width, height);
    EXPECT_EQ(result, kirlianReference(source, width, height, *params));

    const KirlianStages st = stagesOf(source, width, height, *params);
    const size_t dot = size_t(2) * width + 3; // a bright dot on the ramp
    const float ct = float(st.map[3 * dot + 1]) / 65535.0f - 0.5f;
    ASSERT_GT(2.0f * std::fabs(ct), 0.01f);
    // I0 = 0.35 / sqrt(0.2) x 0.012 + 0.001, e = sqrt(0.5) sqrt(0.2) 0.01 + 0.989.
    const float i0 = 0.35f / std::sqrt(0.2f) * 2.0f * 0.006f + 0.001f;
    const float e = std::sqrt(0.5f) * std::sqrt(0.2f) * 0.01f + 0.989f;
    EXPECT_NEAR(i0, 0.010391f, 1e-5f);
    EXPECT_NEAR(e, 0.992162f, 1e-5f);
    // The dot's own streak brightens it far above the half of its smoothed value.
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(result[3 * dot + c], st.smoothed[3 * dot + c] / 2 + 5000) << c;
    // A flat picture starts no streak: "Original" 0 leaves it black.
    Image flat(size_t(width) * height * 3, 30000);
    params->p[kOriginalRow][0] = 0.0f;
    EXPECT_EQ(run(*params, flat, width, height), Image(flat.size(), 0));
}

// Moving streaks, straight (the defaults), pulled back ("Kohäsion" above the middle) and
// bent by the noise field, against one trace on one thread; the picture is the same on one
// thread and on several.
TEST_F(KirlianGlow, MovingStreaksOnAnyThreadCount)
{
    constexpr int width = 24, height = 40;
    const Image source = dotsImage(width, height);
    struct Case {
        float base, cohesion, noise;
    };
    for (const Case c :
         {Case{1.0f, 0.5f, 0.0f}, Case{0.0f, 0.9f, 0.0f}, Case{1.0f, 0.5f, 0.6f}, Case{0.2f, 0.1f, 0.3f}}) {
        auto params = kirlianParams();
        params->p[kBaseRow][0] = c.base;
        params->p[kCohesionRow][0] = c.cohesion;
        params->p[kNoiseRow][0] = c.noise;
        params->p[kOriginalRow][0] = 0.3f;
        params->p[kTintRow][3] = 0.2f;
        MP_UI_Init("", 1, 1920, 1080);
        const Image one = run(*params, source, width, height);
        MP_UI_Init("", 5, 1920, 1080);
        const Image several = run(*params, source, width, height);
        EXPECT_EQ(several, one) << c.base << " " << c.cohesion << " " << c.noise;
        // Sums grouped otherwise than in one trace differ in their last bits only.
        EXPECT_LE(worstDifference(one, kirlianReference(source, width, height, *params)), 1)
            << c.base << " " << c.cohesion << " " << c.noise;
        const Image unlit = kirlianReference(source, width, height, *params, false);
        size_t lit = 0;
        for (size_t i = 0; i < one.size(); ++i)
            lit += one[i] > unlit[i];
        EXPECT_GT(lit, one.size() / 10) << c.base << " " << c.cohesion << " " << c.noise;
    }
    MP_UI_Init("", 4, 1920, 1080);
    // Below 0.05 "Unruhe" changes nothing.
    auto calm = kirlianParams();
    auto faint = kirlianParams();
    faint->p[kNoiseRow][0] = 0.04f;
    EXPECT_EQ(run(*faint, source, width, height), run(*calm, source, width, height));
}

// Pinned outputs on random pictures of odd size at full size: straight streaks, pulled
// back, bent by the noise field and mixed at 70 % through shapes; on a wider picture whose
// runs of streak rows end in a short one, straight streaks, streaks bent by the noise
// alone and by the noise and the pull. One thread, three
// and eight, at the best instruction set and the baseline (the streaks have no wider
// form). Speed work on the streaks must not change one bit.
TEST_F(KirlianGlow, OutputsMatchTheRecordedHashes)
{
    struct Case {
        int width, height;
        float base, cohesion, noise;
        bool mixed;
        uint64_t hash;
    };
    const Case cases[] = {
        {131, 97, 1.0f, 0.5f, 0.0f, false, 0x09e648d2b05ea6a1ull},
        {131, 97, 0.1f, 0.9f, 0.0f, false, 0xc2004cb33f624e70ull},
        {131, 97, 1.0f, 0.8f, 0.5f, false, 0x2fd2f3888c998994ull},
        {131, 97, 0.7f, 0.3f, 0.2f, true, 0xead95c8afe049434ull},
        {300, 45, 1.0f, 0.5f, 0.0f, false, 0x51e704536f039dd7ull},
        {300, 45, 1.0f, 0.5f, 0.5f, false, 0x060461a405ec4541ull},
        {300, 45, 1.0f, 0.8f, 0.5f, false, 0x8cc36558c72d3b9aull},
    };
    const detail_test::SimdRestorer restore;
    for (const mp_simd::Level level : {mp_simd::supportedLevel(), mp_simd::Level::Baseline})
        for (const int threads : {1, 3, 8}) {
            MP_UI_Init("", threads, 1920, 1080);
            mp_simd::setLevel(level);
            for (const Case &c : cases) {
                const Image source = detail_test::randomPicture(c.width, c.height, 0xC0FFEEu);
                auto params = kirlianParams();
                params->previewscalingfactor = 1.0f;
                MP_CalcKernelLx(25, params.get());
                params->p[kBaseRow][0] = c.base;
                params->p[kCohesionRow][0] = c.cohesion;
                params->p[kNoiseRow][0] = c.noise;
                params->p[kOriginalRow][0] = 0.4f;
                if (c.mixed) {
                    setLayer(*params, kLayerRow, 0.0f, 70.0f);
                    detail_test::setShapes(*params, kGeometryRow);
                }
                const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " base " +
                                         std::to_string(c.base) + " cohesion " + std::to_string(c.cohesion) +
                                         " noise " + std::to_string(c.noise) + ", threads " + std::to_string(threads) +
                                         ", level " + std::to_string(int(level));
                detail_test::expectRecordedHash(detail_test::imageHash(run(*params, source, c.width, c.height)), c.hash,
                                                what);
            }
        }
}

// Tiny pictures at the largest reaches: nothing is read outside the picture, the tables or
// the kernel rows (the sanitizer build checks).
TEST_F(KirlianGlow, ExtremeSizes)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{2, 30}}) {
        for (float noise : {0.0f, 1.0f}) {
            auto params = kirlianParams();
            // A preview scale of 0 from a damaged record would divide the start intensity
            // by 0.
            params->previewscalingfactor = noise > 0.0f ? 1.0f : 0.0f;
            MP_CalcKernelLx(25, params.get());
            params->p[kSmoothingRow][0] = 1.0f;
            params->p[kNoiseRow][0] = noise;
            params->p[kCohesionRow][0] = 1.0f;
            const Image source = patternImage(size.width, size.height);
            Image result = source;
            EXPECT_EQ(MP_CalcPixelByName(kKernel, size.width, size.height, result.data(), result.data(), 6, 6,
                                         params.get(), -1, 0, 0),
                      MP_SUCCESS)
                << size.width << "x" << size.height;
        }
    }
}

TEST_F(KirlianGlow, InPlaceMixAndGeometry)
{
    auto params = kirlianParams();
    params->p[kOriginalRow][0] = 0.6f;
    const Image source = dotsImage(24, 16);
    expectInPlaceMatchesSeparate(kKernel, *params, source, 24, 16);
    expectDirectMatchesMixed(kKernel, *params, kLayerRow, 1, source, 24, 16);
    detail_test::expectGeometryGates(MP_calcPixelKirlian, *params, kGeometryRow, converted);
}

// Refused calls write nothing: a pixel that is not RGB16, a missing buffer; an aborted run
// leaves the destination as it was and says so. Sliders from a preset are held to 0..1.
TEST_F(KirlianGlow, RefusedAbortedAndOutOfRange)
{
    auto params = kirlianParams();
    const Image source = dotsImage(12, 8);
    Image output(source.size(), 7);
    for (const auto &[sourceBytes, destinationBytes] : {std::pair{8, 6}, std::pair{6, 8}}) {
        Image input = source;
        EXPECT_EQ(MP_calcPixelKirlian(12, 8, input.data(), output.data(), sourceBytes, destinationBytes, params.get()),
                  MP_BADSIZE);
    }
    EXPECT_EQ(MP_calcPixelKirlian(12, 8, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    Image input = source;
    EXPECT_EQ(MP_calcPixelKirlian(12, 8, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(output, Image(source.size(), 7));
    MP_UI_SetAbort(0);

    auto wild = kirlianParams();
    for (int row = 1; row < 7; ++row)
        wild->p[row][0] = row % 2 == 0 ? 9.0f : -4.0f;
    wild->p[kTintRow][2] = NAN;
    auto held = kirlianParams();
    for (int row = 1; row < 7; ++row)
        held->p[row][0] = row % 2 == 0 ? 1.0f : 0.0f;
    held->p[kTintRow][2] = 0.0f;
    EXPECT_EQ(run(*wild, source, 12, 8), run(*held, source, 12, 8));
}

} // namespace kirlian_glow_test
