#include "operators/tonemapping/iterative_mappers.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "operators/detail/soft_contrast.h"
#include "operators/tonemapping/iterative_pass.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace iterative_mappers_test {

using Image = std::vector<uint16_t>;

class IterativeMappersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }

    // The tone-mapping pass's rows 0..4 at mid settings, a flat final curve at `curve`,
    // layer method 0 at the given opacity, no geometry.
    static std::unique_ptr<MP_Params> record(float curve, float opacity = 100.0f, float strength = 0.6f)
    {
        auto params = qm_test::zeroedParams();
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->cpu_loopstep_mulitplier = 100.0f;
        params->kernel_exponent = 4.0f;
        params->p[0][0] = 0.1f;
        params->p[1][0] = strength;
        params->p[2][0] = 0.3f;
        setFlatCurve(*params, 5, curve);
        params->p[6][1] = opacity;
        return params;
    }

    static void setFlatCurve(MP_Params &params, int row, float y)
    {
        for (int i = 0; i < 6; ++i) {
            params.p[row][2 * i] = 0.2f * float(i);
            params.p[row][2 * i + 1] = y;
        }
    }

    static Image run(const char *kernel, const Image &source, int w, int h, const MP_Params &settings)
    {
        Image image = source;
        auto params = std::make_unique<MP_Params>(settings);
        EXPECT_EQ(MP_CalcPixelByName(kernel, w, h, image.data(), image.data(), 6, 6, params.get(), -1, 0, 1), 0);
        return image;
    }
};

TEST_F(IterativeMappersTest, SoftDetailGainsByTheRootOfLuminanceOverItsBlur)
{
    // Flat grey 32768: L = 32768 / 65535 (weights summing to 1), the plane
    // (16383 x 32768) >> 15 = 16383, so P = 16383 / 32767; a full mask and "Details" 1
    // (s = 1) give D = sqrt(L / (P + 0.001)) = 0.999025, and 0.999025 x 32768 = 32736.
    const int w = 6, h = 4;
    auto params = qm_test::zeroedParams();
    params->p[0][0] = 0.4f;
    params->p[1][0] = 1.0f;
    setFlatCurve(*params, 2, 1.0f);
    params->p[3][1] = 100.0f;
    Image image(size_t(w) * h * 3, 32768), plane(size_t(w) * h), map(image.size()), work(image.size());
    ASSERT_EQ(MP_calcPixelSoftDetailTmp(w, h, nullptr, image.data(), 6, 6, params.get(), plane.data(), map.data(),
                                        work.data()),
              0);
    EXPECT_EQ(image, Image(image.size(), 32736));

    // "Details" 0.5 (s = 0) changes nothing; a missing buffer stops either variant.
    params->p[1][0] = 0.5f;
    const Image pattern = qm_test::patternImage(w, h);
    image = pattern;
    ASSERT_EQ(MP_calcPixelSoftDetailTmp(w, h, nullptr, image.data(), 6, 6, params.get(), plane.data(), map.data(),
                                        work.data()),
              0);
    EXPECT_EQ(image, pattern);
    params->p[1][0] = 0.9f;
    EXPECT_EQ(
        MP_calcPixelSoftDetailTmp(w, h, nullptr, image.data(), 6, 6, params.get(), plane.data(), map.data(), nullptr),
        MP_OUTOFMEMORY);
    EXPECT_EQ(MP_calcPixelSoftContrastTmp(w, h, nullptr, image.data(), 6, 6, params.get(), plane.data(), nullptr,
                                          work.data()),
              MP_OUTOFMEMORY);
    EXPECT_EQ(image, pattern);
}

TEST_F(IterativeMappersTest, CurveMixBlendsTowardTheSourceIn14Bits)
{
    // A flat curve of 0.5: f = 8192, so work becomes (work + source) / 2, rounded down; a
    // curve at 1 leaves the work image as it is.
    auto params = record(0.5f);
    const Image source{1000, 2001, 65535, 0, 7, 40000};
    Image work{3000, 2000, 0, 65535, 8, 40000};
    MP_TMIterCurveMix(2, 1, source.data(), work.data(), params.get());
    EXPECT_EQ(work, (Image{2000, 2000, 32767, 32767, 7, 40000}));
    setFlatCurve(*params, 5, 1.0f);
    MP_TMIterCurveMix(2, 1, source.data(), work.data(), params.get());
    EXPECT_EQ(work, (Image{2000, 2000, 32767, 32767, 7, 40000}));
}

TEST_F(IterativeMappersTest, MappersIterateTheirPassesOnAWorkingImage)
{
    // Four iterations (the engine's settings): the tone-mapping pass with a flat curve at
    // C = min(1, c / (0.25 N)), then the second pass with growing smoothing 3 ((i + 1) / 4),
    // strength from s = 0.99 p1 + 0.01 and its own mask; written out here pass by pass.
    int iterations = 0;
    float ramp = 0.0f, exponent = 0.0f;
    MP_GetTMIterSettings(&iterations, &ramp, &exponent, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
    ASSERT_EQ(iterations, 4);
    const int w = 24, h = 18;
    const Image source = qm_test::patternImage(w, h);
    for (const bool contrast : {true, false}) {
        const char *kernel = contrast ? "MP_calcPixelTMitercontrast" : "MP_calcPixelTMiterbrillance";
        auto params = record(1.0f);
        Image work(source.size()), a(source.size()), b(source.size()), m(size_t(w) * h);
        Image input = source;
        const float s = 0.99f * params->p[1][0] + 0.01f;
        for (int i = 0; i < iterations; ++i) {
            auto copy = std::make_unique<MP_Params>(*params);
            setFlatCurve(*copy, 5, contrast ? 0.4f : 0.25f);
            copy->p[6][1] = 100.0f;
            MP_TMcalcIterPass(w, h, i == 0 ? input.data() : work.data(), work.data(), 6, 6, copy.get(), m.data(),
                              b.data());
            copy->p[0][0] = ramp * float(i + 1) / float(iterations);
            copy->p[3][1] = 100.0f;
            if (contrast) {
                copy->p[1][0] = 0.5f + std::min(0.5f, 0.5f * s);
                const float mask[12] = {0, 1, 0.2f, 0.9f, 0.4f, 0.65f, 0.6f, 0.35f, 0.8f, 0.1f, 1, 0};
                std::copy(mask, mask + 12, copy->p[2]);
                MP_calcPixelSoftDetailTmp(w, h, work.data(), work.data(), 6, 6, copy.get(), m.data(), b.data(),
                                          a.data());
            } else {
                copy->p[1][0] = 0.5f - std::min(0.5f, 0.1f * s);
                const float mask[12] = {0, 0, 0.2f, 0.8f, 0.4f, 1, 0.6f, 1, 0.8f, 0.8f, 1, 0};
                std::copy(mask, mask + 12, copy->p[2]);
                MP_calcPixelSoftContrastTmp(w, h, work.data(), work.data(), 6, 6, copy.get(), m.data(), b.data(),
                                            a.data());
            }
        }
        ASSERT_NE(work, source) << kernel;
        // The neutral curve skips the mix toward the source: the result is the iterated image.
        const Image iterated = run(kernel, source, w, h, *params);
        EXPECT_EQ(iterated, work) << kernel;
        // A curve of 0 takes every pixel back to the source.
        EXPECT_EQ(run(kernel, source, w, h, *record(0.0f)), source) << kernel;
        // Half opacity: the final blend of source and iterated image.
        const Image half = run(kernel, source, w, h, *record(1.0f, 50.0f));
        for (size_t i = 0; i < source.size(); i += 3) {
            const MP_Color c =
                MP_calcLayerBlend(MP_ColorFromRGB16(&source[i]), MP_ColorFromRGB16(&iterated[i]), 0, 0.5f);
            Image expected(3);
            MP_StoreRGB16(c, expected.data());
            ASSERT_EQ(Image(half.begin() + long(i), half.begin() + long(i) + 3), expected) << kernel << " at " << i;
        }
    }
}

TEST_F(IterativeMappersTest, MissingMemoryLeavesTheDestination)
{
    uint16_t source[3] = {1, 2, 3}, destination[3] = {7, 7, 7};
    auto params = record(1.0f);
    for (auto entry : {MP_calcPixelTMitercontrast, MP_calcPixelTMiterbrillance}) {
        EXPECT_EQ(entry(1 << 20, 1 << 20, source, destination, 6, 6, params.get()), MP_OUTOFMEMORY);
        EXPECT_EQ(destination[0], 7);
    }
}

} // namespace iterative_mappers_test
