#include "operators/tone/vignette_reduction.h"

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/types.h"
#include "tone_fixtures.h"

#include <cmath>
#include <string>

namespace vignette_reduction_test {

using namespace tone_test;

class VignetteReduction : public ToneOperatorTest
{
};

Image reduce(float strength, float iterations, int width, int height, const Image &source, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = strength;
    params->p[1][0] = iterations;
    setLayer(*params, 2, 0.0f, opacity);
    Image image = source;
    EXPECT_EQ(MP_calcPixelReduceVignette(width, height, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

Image uniform(const Pixel &p, int count)
{
    return imageOf(std::vector<Pixel>(size_t(count), p));
}

TEST_F(VignetteReduction, StrengthZeroOnlyDesaturatesDeepShadows)
{
    // Without strength the value stays; below 1/16 the saturation shrinks by 4 x sqrt(V)
    // = 0.7071 in every iteration. (2048, 1024, 0) has V = 1/32 and the hue 1/12, so after
    // N iterations with S = 0.7071^N it is (2048, 2048 (1 - S / 2), 2048 (1 - S)).
    struct Case {
        float slider;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {0.0f, {2048, 1792, 1536}, "4 iterations"},
        {0.251f, {2048, 1920, 1792}, "6 iterations"},
        {1.0f, {2048, 2032, 2016}, "12 iterations"},
    };
    for (const Case &c : cases) {
        const Image out = reduce(0.0f, c.slider, 4, 1,
                                 imageOf({{2048, 1024, 0}, {40000, 20000, 10000}, {0, 0, 0}, {5000, 5000, 5000}}));
        expectNear(pixelAt(out, 0), c.expected, 4.0, c.what);
        // Brighter pixels and black come back up to the truncation of each store.
        expectNear(pixelAt(out, 1), {40000, 20000, 10000}, 4.0, c.what);
        EXPECT_EQ(pixelAt(out, 2), (Pixel{0, 0, 0})) << c.what;
        expectNear(pixelAt(out, 3), {5000, 5000, 5000}, 2.0, c.what);
    }
}

TEST_F(VignetteReduction, CorrectionGrowsTowardTheCorners)
{
    // Strength 0.25 on 10 x 10: blur radius (int)(10 x 0.25^1.3 x 0.48) = 0, so the blurred
    // value is the pixel's own, and c = 0.5. Each of the 4 iterations moves a grey V by
    // u x c x (V^2 / (V + 0.001) - V) x (1 - V^(1/4)), with u = 0 at (5, 5), 0.7071 at
    // (5, 0) and 1 at (0, 0): the dark pull of the small offset 0.001.
    struct Case {
        uint16_t grey;
        uint16_t corner, edge, centre, nearCorner;
    };
    const Case cases[] = {
        {16384, 16344, 16356, 16384, 16352},
        {4000, 3932, 3952, 4000, 3947},
        {60000, 59996, 59996, 60000, 59996},
    };
    for (const Case &c : cases) {
        const Image out = reduce(0.25f, 0.0f, 10, 10, uniform({c.grey, c.grey, c.grey}, 100));
        EXPECT_NEAR(pixelAt(out, 0)[0], c.corner, 2.0) << c.grey;
        EXPECT_NEAR(pixelAt(out, 5)[0], c.edge, 2.0) << c.grey;
        EXPECT_EQ(pixelAt(out, 55)[0], converted(c.centre)) << c.grey;
        EXPECT_NEAR(pixelAt(out, 99)[0], c.nearCorner, 2.0) << c.grey;
        EXPECT_EQ(pixelAt(out, 0)[0], pixelAt(out, 0)[2]) << "grey stays grey";
    }
}

TEST_F(VignetteReduction, LiftsDarkBordersAndKeepsTheCentre)
{
    // A grey radial fall-off from 0.8 in the middle to 0.3 in the corners.
    constexpr int width = 64, height = 48;
    Image image;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x - width / 2.0) / (width / 2.0), dy = (y - height / 2.0) / (height / 2.0);
            const auto v = uint16_t((0.8 - 0.5 * std::sqrt((dx * dx + dy * dy) / 2)) * 65535);
            image.insert(image.end(), {v, v, v});
        }
    }
    const Image out = reduce(1.0f, 0.251f, width, height, image);
    const size_t centre = size_t(height / 2) * width + width / 2;
    EXPECT_EQ(pixelAt(out, centre)[0], converted(image[centre * 3]));
    EXPECT_GT(pixelAt(out, 0)[0], image[0] + 5000) << "corner";
    EXPECT_GT(pixelAt(out, size_t(height - 1) * width + width - 1)[0], image.back() + 5000) << "corner";
    EXPECT_GT(pixelAt(out, width / 2)[0], image[width / 2 * 3] + 1000) << "top edge";

    // Opacity: 0 gives the source back, 50 % lies half way.
    const Image none = reduce(1.0f, 0.251f, width, height, image, 0.0f);
    const Image half = reduce(1.0f, 0.251f, width, height, image, 50.0f);
    for (size_t i = 0; i < image.size(); ++i) {
        ASSERT_EQ(none[i], converted(image[i])) << "value " << i;
        ASSERT_NEAR(half[i], (double(image[i]) + out[i]) / 2, 1.0) << "value " << i;
    }

    for (float opacity : {100.0f, 60.0f}) {
        auto params = makeParams();
        params->p[0][0] = 0.8f;
        params->p[1][0] = 0.251f;
        setLayer(*params, 2, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelReduceVignette", *params);
    }
}

std::vector<float> g_reports;
void recordProgress(int, float fraction)
{
    g_reports.push_back(fraction);
}

TEST_F(VignetteReduction, ReportsProgressAndRefusesWhatItCannotHold)
{
    const MP_ProgressReporter previous = MP_GetProgressReporter();
    MP_SetProgressReporter(recordProgress);
    auto params = makeParams();
    params->p[0][0] = 0.5f;
    setLayer(*params, 2);

    // Four iterations inside the window 0.2 .. 0.7: two reports per iteration, 0.95 of the
    // window after the last one, then completion.
    g_reports.clear();
    Image image = patternImage(16, 12);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelReduceVignette", 16, 12, image.data(), image.data(), 6, 6, params.get(),
                                 3, 0.2f, 0.5f),
              0);
    ASSERT_EQ(g_reports.size(), 10u);
    EXPECT_NEAR(g_reports[0], 0.2f + 0.5f * 0.125f, 1e-6);
    EXPECT_NEAR(g_reports[7], 0.2f + 0.5f * (0.99f / 4 + 0.95f * 3 / 4), 1e-6);
    EXPECT_NEAR(g_reports[8], 0.2f + 0.5f * 0.95f, 1e-6);
    EXPECT_NEAR(g_reports[9], 0.7f, 1e-6);

    // Working memory of 12 bytes per pixel cannot be had for 2^30 x 2^30 pixels: -1, the
    // destination untouched and the operator reported complete.
    g_reports.clear();
    Image small = patternImage(2, 2);
    const Image before = small;
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelReduceVignette", 1 << 30, 1 << 30, small.data(), small.data(), 6, 6,
                                 params.get(), 3, 0.2f, 0.5f),
              MP_OUTOFMEMORY);
    EXPECT_EQ(small, before);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NEAR(g_reports[0], 0.7f, 1e-6);
    MP_SetProgressReporter(previous);
}

// Values only a stored preset can carry run as the slider's nearest end: at most 12
// iterations and a blur within the picture, on a single pixel as on a picture.
TEST_F(VignetteReduction, ValuesBeyondTheSlidersRunAsTheirNearestEnd)
{
    const float nan = std::nanf("");
    const struct {
        float strength, iterations, heldStrength, heldIterations;
    } cases[] = {{0.5f, 100.0f, 0.5f, 1.0f},       {0.5f, 4294967.0f, 0.5f, 1.0f}, {0.5f, -2147483.0f, 0.5f, 0.0f},
                 {4294967.0f, 0.25f, 1.0f, 0.25f}, {-5.0f, 0.25f, 0.0f, 0.25f},    {nan, nan, 0.0f, 0.0f}};
    const Image picture = patternImage(24, 16), pixel = patternImage(1, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.strength) + ", " + std::to_string(c.iterations));
        EXPECT_EQ(reduce(c.strength, c.iterations, 24, 16, picture),
                  reduce(c.heldStrength, c.heldIterations, 24, 16, picture));
        EXPECT_EQ(reduce(c.strength, c.iterations, 1, 1, pixel), reduce(c.heldStrength, c.heldIterations, 1, 1, pixel));
    }
}

bool g_abortAtFirstReport = false;
void abortingReport(int, float fraction)
{
    g_reports.push_back(fraction);
    if (g_abortAtFirstReport)
        MP_UI_SetAbort(1);
}

// The abort flag ends the iterations: a run told to stop during its first one stops
// before the next, returns MP_ABORTED, reports itself complete and leaves the picture as
// it was.
TEST_F(VignetteReduction, AbortEndsTheIterations)
{
    const MP_ProgressReporter previous = MP_GetProgressReporter();
    MP_SetProgressReporter(abortingReport);
    auto params = makeParams();
    params->p[0][0] = 0.5f;
    params->p[1][0] = 1.0f; // 12 iterations
    setLayer(*params, 2);
    const Image source = patternImage(16, 12);
    Image image = source;
    g_reports.clear();
    g_abortAtFirstReport = true;
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelReduceVignette", 16, 12, image.data(), image.data(), 6, 6, params.get(),
                                 3, 0.2f, 0.5f),
              MP_ABORTED);
    g_abortAtFirstReport = false;
    MP_UI_SetAbort(0);
    EXPECT_EQ(image, source);
    // The first iteration's two reports, then completion.
    ASSERT_EQ(g_reports.size(), 3u);
    EXPECT_NEAR(g_reports[2], 0.7f, 1e-6);
    MP_SetProgressReporter(previous);
}

} // namespace vignette_reduction_test
