#include "operators/tone/highlights.h"

#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "tone_fixtures.h"

#include <algorithm>

namespace highlights_test {

using namespace tone_test;

class Highlights : public ToneOperatorTest
{
protected:
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
    void TearDown() override
    {
        MP_UI_SetOptionBits(0);
        MP_UI_SetPanoramaMode(0);
    }
};

// ---- Highlight recovery: rows 0 strength, 1 smoothing, 2 contrast, 3 layer, 4 geometry.

std::unique_ptr<MP_Params> recoverParams(float strength, float smoothing = 0.5f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = strength;
    params->p[1][0] = smoothing;
    params->p[2][0] = 1.0f; // the hidden contrast slider's default: the squared luminance
    setLayer(*params, 3, 0.0f, opacity);
    return params;
}

Image recover(const Image &input, int width, int height, const MP_Params &params)
{
    return runInPlace(MP_calcPixelHighlightRecover, params, input, width, height);
}

TEST_F(Highlights, RecoveryPixelsWorkedByHand)
{
    // One-pixel images, so the blur has nothing to do (kernel size 0). Expectations follow
    // four iterations in which d stays that of the first, e.g. for grey 60000 at strength 1:
    // luminance 59996 squared gives 54927, d = 13731, and the channels go 55935, 49590,
    // 40792, 30606.
    struct Case {
        Pixel in;
        float strength;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {{60000, 60000, 60000}, 1.0f, {30606, 30606, 30606}, "bright grey stays grey, darkened"},
        {{10000, 10000, 10000}, 1.0f, {9694, 9694, 9694}, "dark grey barely moves"},
        {{60000, 50000, 20000}, 1.0f, {44141, 25153, 3999}, "strong colour keeps its own channels"},
        // Full scale is its own square, and the colour step gives it back exactly.
        {{65535, 65535, 65535}, 0.5f, {65535, 65535, 65535}, "white"},
        {{0, 0, 0}, 1.0f, {0, 0, 0}, "black"},
    };
    for (const Case &c : cases) {
        auto params = recoverParams(c.strength);
        expectNear(pixelAt(recover(imageOf({c.in}), 1, 1, *params), 0), c.expected, 3.0, c.what);
    }
}

TEST_F(Highlights, RecoveryAtStrengthZeroKeepsTheImage)
{
    constexpr int width = 37, height = 29;
    const Image input = patternImage(width, height);
    auto params = recoverParams(0.0f);
    const Image out = recover(input, width, height, *params);
    // Only the float step's rounding and truncation remain, at most one unit per iteration.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(out[i], input[i], 4.0) << "value " << i;
}

TEST_F(Highlights, RecoverySmoothingSpreadsTheLuminance)
{
    // A dark band beside a bright area: without smoothing it barely changes (as the lone
    // dark grey above), with full smoothing the bright neighbourhood darkens it further.
    constexpr int width = 200;
    Image input(width * 3, 10000);
    std::fill(input.begin(), input.begin() + 100 * 3, 60000);
    auto sharp = recoverParams(1.0f, 0.0f);
    auto smooth = recoverParams(1.0f, 1.0f);
    const Image a = recover(input, width, 1, *sharp);
    const Image b = recover(input, width, 1, *smooth);
    const Pixel darkNearEdge = pixelAt(a, 105);
    EXPECT_NEAR(darkNearEdge[0], 9694, 3);
    EXPECT_LT(pixelAt(b, 105)[0], 9000);
    EXPECT_GT(pixelAt(b, 95)[0], pixelAt(a, 95)[0]) << "the bright side takes the dark side's lower luminance";

    // A 360-degree panorama wraps around: the far right end borders the bright left end.
    MP_UI_SetPanoramaMode(1);
    auto wrapped = recoverParams(1.0f, 1.0f);
    const Image c = recover(input, width, 1, *wrapped);
    EXPECT_LT(pixelAt(c, 199)[0], pixelAt(b, 199)[0] - 500);
}

TEST_F(Highlights, RecoveryMixesWithTheUnprocessedImage)
{
    // Half opacity: the mean of the input and the full result, through the float mix.
    const Image input = imageOf({{60000, 60000, 60000}, {60000, 50000, 20000}});
    auto full = recoverParams(1.0f);
    auto half = recoverParams(1.0f, 0.5f, 50.0f);
    const Image processed = recover(input, 2, 1, *full);
    const Image mixed = recover(input, 2, 1, *half);
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_NEAR(mixed[i], (double(input[i]) + processed[i]) / 2, 1.0) << "value " << i;
}

TEST_F(Highlights, RecoveryWithSeparateBuffersGivesTheInPlaceResult)
{
    for (float opacity : {100.0f, 60.0f}) {
        auto params = recoverParams(0.8f, 0.3f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelHighlightRecover", *params);
    }
}

TEST_F(Highlights, RecoveryColourMapWithoutRatioBitsUsesTheFixedWeights)
{
    // Option bits without a ratio bit leave the colour map as handed over; it must then act
    // as the fixed luminance weights, not as whatever the heap held.
    constexpr int width = 37, height = 29;
    const Image input = patternImage(width, height);
    auto params = recoverParams(1.0f, 0.2f);
    const Image fixed = recover(input, width, height, *params);
    MP_UI_SetOptionBits(0x10);
    auto again = recoverParams(1.0f, 0.2f);
    EXPECT_EQ(recover(input, width, height, *again), fixed);

    // With a ratio bit the map holds channel ratios; a grey image has equal ones, so its
    // luminance, and the result, stay those of the fixed weights within a few units.
    MP_UI_SetOptionBits(0x100);
    const Image grey = imageOf({{50000, 50000, 50000}, {20000, 20000, 20000}, {65000, 65000, 65000}});
    auto withMap = recoverParams(1.0f);
    const Image mapped = recover(grey, 3, 1, *withMap);
    MP_UI_SetOptionBits(0);
    auto withoutMap = recoverParams(1.0f);
    const Image plain = recover(grey, 3, 1, *withoutMap);
    for (size_t i = 0; i < grey.size(); ++i)
        EXPECT_NEAR(mapped[i], plain[i], 8.0) << "value " << i;
}

std::vector<float> g_reports;
void recordReport(int, float fraction)
{
    g_reports.push_back(fraction);
}

TEST_F(Highlights, RecoveryReportsEachIterationAndFailsCleanly)
{
    g_reports.clear();
    MP_SetProgressReporter(recordReport);
    Image image = imageOf({{60000, 50000, 20000}});
    auto params = recoverParams(1.0f);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelHighlightRecover", 1, 1, image.data(), image.data(), 6, 6, params.get(),
                                 7, 0.2f, 0.4f),
              0);
    MP_SetProgressReporter(nullptr);
    ASSERT_EQ(g_reports.size(), 4u);
    for (size_t j = 0; j < 4; ++j)
        EXPECT_NEAR(g_reports[j], 0.2f + 0.1f * float(j + 1), 1e-6f);

    // A luminance plane that cannot be had: -1 and the image untouched.
    Image small = imageOf({{60000, 50000, 20000}});
    const Image before = small;
    auto huge = recoverParams(1.0f);
    EXPECT_EQ(MP_calcPixelHighlightRecover(1 << 20, 1 << 20, small.data(), small.data(), 6, 6, huge.get()), -1);
    EXPECT_EQ(small, before);
}

// ---- Highlight protection: rows 0 passes, 1 amount, 2 curve strength, 3 layer, 4 geometry.

std::unique_ptr<MP_Params> protectParams(float passes, float amount, float strength, float opacity = 100.0f)
{
    auto params = makeParams();
    // Weights that sum to exactly one in binary, so that white has luminance 1.
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    params->p[0][0] = passes;
    params->p[1][0] = amount;
    params->p[2][0] = strength;
    setLayer(*params, 3, 0.0f, opacity);
    return params;
}

Image protect(const Image &input, int width, int height, const MP_Params &params)
{
    return runInPlace(MP_calcPixelHighlightProtect, params, input, width, height);
}

TEST_F(Highlights, ProtectionCurveExponent)
{
    EXPECT_FLOAT_EQ(MP_HighlightProtectExponent(1, 0.0f), 0.625f);
    EXPECT_NEAR(MP_HighlightProtectExponent(1, 1.0f), 3.13606f, 1e-4f);
    EXPECT_NEAR(MP_HighlightProtectExponent(10, 1.0f), 1.93198f, 1e-4f);
    // The two branches meet at 1.25 where q crosses 0.5 (d = 0.25 / 0.45 / c).
    const float meet = 0.25f / 0.45f / std::sqrt(19.0f / 20.0f);
    EXPECT_NEAR(MP_HighlightProtectExponent(1, meet - 1e-4f), 1.25f, 1e-3f);
    EXPECT_NEAR(MP_HighlightProtectExponent(1, meet + 1e-4f), 1.25f, 1e-3f);
}

TEST_F(Highlights, ProtectionPixelsWorkedByHand)
{
    struct Case {
        Pixel in;
        float passes, amount, strength;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {{60000, 50000, 20000}, 0.0f, 1.0f, 0.5f, {55395, 46516, 18803}, "P = 1.1733"},
        {{60000, 50000, 20000}, 0.0f, 0.5f, 1.0f, {59649, 48039, 14308}, "half amount, P = 3.136"},
        {{65000, 65000, 10000}, 0.0f, 1.0f, 0.0f, {49407, 49407, 13775}, "P = 0.625"},
        {{60000, 50000, 20000}, 1.0f, 1.0f, 0.5f, {40938, 36303, 18464}, "ten compounding passes"},
        // A grey pixel's weighted mean is its value, so it comes back unchanged.
        {{30000, 30000, 30000}, 0.0f, 1.0f, 1.0f, {30000, 30000, 30000}, "grey"},
        // Luminance exactly 0 and exactly 1 pass through.
        {{0, 0, 0}, 0.0f, 1.0f, 1.0f, {0, 0, 0}, "black"},
        {{65535, 65535, 65535}, 0.0f, 1.0f, 1.0f, {65535, 65535, 65535}, "white"},
    };
    for (const Case &c : cases) {
        auto params = protectParams(c.passes, c.amount, c.strength);
        expectNear(pixelAt(protect(imageOf({c.in}), 1, 1, *params), 0), c.expected, c.passes > 0 ? 4.0 : 2.0, c.what);
    }
}

TEST_F(Highlights, ProtectionKeepsWhiteUnderWeightsBelowOne)
{
    // 0.3 + 0.59 + 0.1: white has a luminance just below 1 and no channel distance to weigh
    // by; it must stay white rather than collapse through 0 / 0.
    auto params = protectParams(0.0f, 1.0f, 1.0f);
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.1f;
    EXPECT_EQ(protect(imageOf({{65535, 65535, 65535}}), 1, 1, *params), imageOf({{65535, 65535, 65535}}));
}

TEST_F(Highlights, ProtectionPassCountStaysOnTheSlider)
{
    // A stored 5 would mean 46 passes and a curve exponent from the root of a negative
    // number; it runs as the slider's end, ten passes.
    const Image input = imageOf({{60000, 50000, 20000}, {65000, 65000, 10000}});
    auto atEnd = protectParams(1.0f, 1.0f, 0.5f);
    auto beyond = protectParams(5.0f, 1.0f, 0.5f);
    EXPECT_EQ(protect(input, 2, 1, *beyond), protect(input, 2, 1, *atEnd));
}

TEST_F(Highlights, ProtectionSeparateBuffersCompoundLikeInPlace)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto params = protectParams(1.0f, 1.0f, 0.7f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelHighlightProtect", *params);
    }
}

TEST_F(Highlights, ProtectionGeometryAndOpacity)
{
    // A disc in the middle of a 9 x 9 image: the corner keeps its source colour exactly,
    // the centre is protected.
    constexpr int size = 9;
    const Image input(size * size * 3, 0);
    Image bright = input;
    for (size_t i = 0; i < bright.size(); i += 3) {
        bright[i] = 60000;
        bright[i + 1] = 50000;
        bright[i + 2] = 20000;
    }
    auto params = protectParams(0.0f, 1.0f, 0.5f);
    const float disc[8] = {1.0f, 0.2f, 0.2f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
    std::copy(disc, disc + 8, params->p[4]);
    const Image out = protect(bright, size, size, *params);
    EXPECT_EQ(pixelAt(out, 0), (Pixel{60000, 50000, 20000}));
    const float g = MP_calcGeometryMethodOpacity(size / 2, size / 2, size, size, 4, params.get());
    ASSERT_GT(g, 0.5f);
    const Pixel centre = pixelAt(out, size * size / 2);
    expectNear(centre, {(1 - g) * 60000 + g * 55395, (1 - g) * 50000 + g * 46516, (1 - g) * 20000 + g * 18803}, 2.0,
               "disc centre");

    // Opacity 0: every pixel through the mix's conversion only.
    auto none = protectParams(0.0f, 1.0f, 0.5f, 0.0f);
    const Image kept = protect(bright, size, size, *none);
    EXPECT_EQ(pixelAt(kept, 40), (Pixel{60000, 50000, 20000}));
}

} // namespace highlights_test
