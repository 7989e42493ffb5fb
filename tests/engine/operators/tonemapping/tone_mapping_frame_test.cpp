/*
 * Runs the ten tone mappers by name and checks the behaviour they share: radius and step, weight
 * tables, masks, mixing, column wrapping, abort and progress. Mapper results are mostly compared
 * with a second run or with the converted source, not with worked values, so a change of formula
 * in one mapper need not show here. Panorama mode, option bits, the abort flag and the progress
 * reporter outlive a single run, so each test that sets one puts it back.
 */
#include "operators/tonemapping/tone_mapping_frame.h"

#include "core/geometry_sets.h"
#include "core/progress.h"
#include "engine/operators/tonemapping/tone_mapping_fixtures.h"
#include "operators/tonemapping/iterative_pass.h"

#include <memory>

namespace tone_mapping_frame_test {

using namespace tm_test;

const char *const kNames[] = {
    "MP_calcPixelTMmeandiff", "MP_calcPixelTMmeanlog",     "MP_calcPixelTMmeanlin", "MP_calcPixelTMmeanexp",
    "MP_calcPixelTMfattal",   "MP_calcPixelTMintense",     "MP_calcPixelTMgradlum", "MP_calcPixelTMconstgradlum",
    "MP_calcPixelTMsigmoid",  "MP_calcPixelTMlummeangrad",
};

// Takes the image by value and runs in place on that copy, and copies the settings too, so a
// caller can use the same source and record for several runs and compare the results.
Image runByName(const char *name, const MP_Params &settings, Image image, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0), 0)
        << name;
    return image;
}

// A plain TEST, since it needs only a parameter record; gtest does not let TEST and TEST_F share a
// suite name, hence the separate name from the fixture below.
TEST(ToneMappingFrame, RadiusIsCutToTheLoopStepAndKeptWithin1To500)
{
    struct Case {
        float slider, preview, multiplier, cpuMultiplier;
        int loopstep;
        int radius, step;
    };
    // The first row in numbers: 0.5 x 500 x 0.5 = 125, the step grows to 1 + 12 = 13, and the 9
    // whole steps that fit give 9 x 13 = 117. In the third row no whole step of 9 fits into 5, so
    // the radius would be 0 without the lower bound.
    const Case cases[] = {
        {0.5f, 1.0f, 0.5f, 10.2375f, 1, 117, 13}, // 125 at step 1 + 125 / 10
        {0.0f, 1.0f, 1.0f, 10.0f, 1, 1, 1},       // raised to 1
        {0.01f, 1.0f, 1.0f, 1.0f, 4, 1, 9},       // 5 below its step 4 + 5: raised to 1
        {0.5f, 0.5f, 1.0f, 1000.0f, 1, 125, 1},   {3.0f, 1.0f, 1.0f, 1000.0f, 1, 500, 1}, // beyond the table: 500
        {0.1f, 1.0f, 1.0f, 1000.0f, 0, 50, 1},                                            // no loop step: every pixel
    };
    for (const Case &c : cases) {
        auto params = tone_test::makeParams();
        params->p[0][0] = c.slider;
        params->previewscalingfactor = c.preview;
        params->unit_kernel_multiplier = c.multiplier;
        params->cpu_loopstep_mulitplier = c.cpuMultiplier;
        params->loopstep = c.loopstep;
        int step = 0;
        EXPECT_EQ(MP_TMRadius(params.get(), &step), c.radius) << c.slider;
        EXPECT_EQ(step, c.step) << c.slider;
    }
}

// Adds nothing to ToneMappingTest; it gives these tests a suite name of their own on the same
// set-up.
class ToneMappingFrameTest : public ToneMappingTest
{
};

TEST_F(ToneMappingFrameTest, KernelWeightsAreFlatOrGaussianAndTheDifferenceWeightIsSymmetric)
{
    // The second argument scales the squared distance to a whole number n, and the weight is
    // exp(-n / 65535). Here offset (-3, 5) gives 34 / 100, cut to 0 and so exactly 1, while the
    // corner gives 200 / 100 = 2.
    MP_TMCalcKernelWeights(10, 1.0f / 100.0f);
    EXPECT_EQ(MP_KernelWeightRow(0)[0], 1.0f);
    EXPECT_EQ(MP_KernelWeightRow(-3)[5], 1.0f);
    EXPECT_FLOAT_EQ(MP_KernelWeightRow(10)[-10], std::exp(-2.0f / 65535.0f));
    // Refills the same table: the corner's squared distance 200 now reaches 65535, so its weight
    // is exp(-1), and the edge's 100 reaches about half of that.
    MP_TMCalcKernelWeights(10, 65535.0f / 200.0f);
    EXPECT_NEAR(MP_KernelWeightRow(-10)[10], std::exp(-1.0), 1e-5);
    EXPECT_NEAR(MP_KernelWeightRow(0)[10], std::exp(-0.5), 1e-4);

    auto params = settings(0.0f);
    // Fills the tables read below, so it has to come first. The reciprocal is 1 / (d / 65535 +
    // 0.001), which stays finite at d = 0, and negative indices are valid so that a signed
    // luminance difference can be looked up directly.
    MP_TMTableRows(0, MP_TM_TABLE_SIZE, params.get());
    EXPECT_FLOAT_EQ(MP_TMReciprocal[0], 1000.0f);
    EXPECT_FLOAT_EQ(MP_TMReciprocal[65535], 1.0f / 1.001f);
    for (int d : {1, 77, 40000, 65535})
        EXPECT_EQ(MP_TMReciprocal[-d], MP_TMReciprocal[d]) << d;
    // The record's mask curve is flat at 1, so an entry in the middle of the table must be 1 as
    // well.
    EXPECT_EQ(MP_TMSplineTable[12345], 1.0f);
}

TEST_F(ToneMappingFrameTest, EveryMapperRunsInPlaceAsBetweenTwoBuffersAndIgnoresTheDetailRows)
{
    auto params = settings(0.02f);
    for (const char *name : kNames) {
        tone_test::expectInPlaceMatchesSeparate(name, *params);
        // Differs from params only in the two detail rows, so the exact comparison below fails if
        // either of them has an effect.
        auto detail = settings(0.02f);
        detail->p[3][0] = 1.0f;
        detail->p[4][0] = 0.5f;
        // With radius 10 and only 9 rows, every pixel's neighbourhood reaches past the top or
        // bottom edge.
        const Image source = tone_test::patternImage(23, 9);
        EXPECT_EQ(runByName(name, *detail, source, 23, 9), runByName(name, *params, source, 23, 9)) << name;
    }
}

// Within an additive geometry set the mixing worker gives (1 - g) x source + g x the plain
// result; outside it the source stays. Its eight-pixel blocks start wherever the set
// begins, so border and interior walks meet other pixels than in the plain run.
TEST_F(ToneMappingFrameTest, MixingWorkerFollowsTheGeometrySetAndTheLayerOpacity)
{
    constexpr int width = 61, height = 23;
    const Image source = tone_test::patternImage(width, height);
    for (const char *name : kNames) {
        auto plain = settings(0.02f);
        const Image full = runByName(name, *plain, source, width, height);

        auto limited = settings(0.02f);
        const float set[8] = {1, 0.3f, 0.9f, 0.5f, 0.5f, 1, 0.6f, 0.5f};
        std::copy(set, set + 8, limited->p[7]);
        // A second copy is prepared so that the test can ask for each pixel's g itself; limited
        // goes to the run unprepared.
        auto prepared = std::make_unique<MP_Params>(*limited);
        MP_PrepareGeometrySets(width, height, 7, prepared.get());
        // If the set counted as inactive, the comparison below would no longer exercise the
        // geometry mixing.
        ASSERT_NE(prepared->geometry_needed, 0);
        const Image mixed = runByName(name, *limited, source, width, height);

        const Image faded = runByName(name, *settings(0.02f, 40.0f), source, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float g = MP_calcGeometryMethodOpacity(x, y, width, height, 7, prepared.get());
                for (int c = 0; c < 3; ++c) {
                    const size_t i = 3 * (size_t(y) * width + x) + c;
                    // Where g is 0 the source still goes through the engine's number conversion,
                    // so the reference is the converted value and not the raw one.
                    const double want =
                        g <= 0.0f ? tone_test::converted(source[i]) : (1.0 - g) * source[i] + g * full[i];
                    ASSERT_NEAR(mixed[i], want, 1.5) << name << " at " << x << ", " << y;
                    // The opacity mixes before the clamp: only results inside 0..1 compare.
                    if (full[i] != 0 && full[i] != 65535) {
                        // Why clamped results are left out: a source of 0.5 and an unclamped
                        // result of 1.5 mix to 0.3 + 0.6 = 0.9, but from the stored 1.0 this
                        // formula would expect 0.7.
                        ASSERT_NEAR(faded[i], 0.6 * source[i] + 0.4 * full[i], 1.5) << name << " at " << x << ", " << y;
                    }
                }
            }
    }
}

TEST_F(ToneMappingFrameTest, MaskCurveAtZeroAndFullEdgeProtectionKeepTheSource)
{
    constexpr int width = 29, height = 11;
    // Pixels up to luminance 0.99 (no light compression at p[2][0] = 0).
    Image source = tone_test::patternImage(width, height);
    // At p[2][0] = 0 compression starts above 0.99. Halving caps each sample at 32767, about 0.5,
    // so the compressed colour equals the source and any difference comes from the mask or the
    // protection.
    for (uint16_t &v : source)
        v = uint16_t(v / 2);
    Image expected(source.size());
    std::transform(source.begin(), source.end(), expected.begin(), tone_test::converted);
    for (const char *name : kNames) {
        auto masked = settings(0.02f);
        masked->p[2][0] = 0.0f;
        tone_test::setFlatCurve(*masked, 5, 0.0f);
        EXPECT_EQ(runByName(name, *masked, source, width, height), expected) << name;

        // Exponent 0: D is 0 everywhere, so every pixel keeps its compressed colour.
        auto protectedParams = settings(0.02f);
        protectedParams->p[2][0] = 0.0f;
        protectedParams->tmedgeprotectmul = 1.0f;
        protectedParams->tmedgeprotectexp = 0.0f;
        EXPECT_EQ(runByName(name, *protectedParams, source, width, height), expected) << name;

        // Below 0.001 the protection is off altogether.
        auto off = settings(0.02f);
        // The exponent 0 would hold every pixel at a multiplier of 1, as above, so matching the
        // plain run shows that the multiplier alone switches the protection off.
        off->tmedgeprotectmul = 0.0009f;
        off->tmedgeprotectexp = 0.0f;
        EXPECT_EQ(runByName(name, *off, source, width, height),
                  runByName(name, *settings(0.02f), source, width, height))
            << name;
    }
}

// In panorama mode the left column's neighbourhood reaches round to the right edge; rows
// never wrap, so the top row does not see the bottom one.
TEST_F(ToneMappingFrameTest, PanoramaModeWrapsColumnsButNotRows)
{
    constexpr int width = 24, height = 10;
    Image source(size_t(width) * height * 3, 20000);
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 3; ++c)
            source[3 * (size_t(y) * width + width - 1) + c] = 65000;
    // The bright bottom row is the counterpart of the bright right column: it would show up in the
    // top row's result if rows wrapped too.
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < width; ++x)
            source[3 * (size_t(height - 1) * width + x) + c] = 65000;
    for (float slider : {0.0f, 0.004f}) { // the 3 x 3 worker, and radius 2
        const Image flat = runByName("MP_calcPixelTMconstgradlum", *settings(slider), source, width, height);
        MP_UI_SetPanoramaMode(1);
        const Image panorama = runByName("MP_calcPixelTMconstgradlum", *settings(slider), source, width, height);
        // Switched off before the checks and before the next slider value, whose flat run must not
        // wrap.
        MP_UI_SetPanoramaMode(0);
        // Row 5 at radius 2 sees rows 3 to 7, clear of the bright bottom row, so only the wrapped
        // right column can change this pixel.
        const size_t middleLeft = 3 * (size_t(height / 2) * width);
        EXPECT_NE(panorama[middleLeft], flat[middleLeft]) << slider;
        EXPECT_EQ(panorama[3 * 5], flat[3 * 5]) << slider; // top row, away from both sides
    }
}

TEST_F(ToneMappingFrameTest, PixelWhoseWalkMeetsNoSampleKeepsItsSource)
{
    // Loop step 2 and radius 1: the rows -1 and 1 lie outside a one-pixel image.
    auto params = settings(0.0f, 99.0f);
    // No whole step of 2 fits into radius 1, so the radius is raised back to 1 and the walk goes
    // from -1 straight to 1, stepping over the centre row. With no sample there is no weight to
    // divide by.
    params->loopstep = 2;
    const Image source = tone_test::imageOf({{40000, 30000, 20000}});
    const Image kept =
        tone_test::imageOf({{tone_test::converted(40000), tone_test::converted(30000), tone_test::converted(20000)}});
    for (const char *name : kNames)
        EXPECT_EQ(runByName(name, *params, source, 1, 1), kept) << name;
}

// With option bits but no ratio bit the colour map keeps what it starts from: the fixed
// weights, so the result matches the one without option bits up to the weights' rounding.
TEST_F(ToneMappingFrameTest, ColourMapWithoutRatioBitStartsFromTheFixedWeights)
{
    constexpr int width = 19, height = 7;
    const Image source = tone_test::patternImage(width, height);
    for (const char *name : {"MP_calcPixelTMfattal", "MP_calcPixelTMsigmoid"}) {
        const Image plain = runByName(name, *settings(0.01f), source, width, height);
        MP_UI_SetOptionBits(0x20);
        const Image mapped = runByName(name, *settings(0.01f), source, width, height);
        // Cleared before the loop, because a failing ASSERT leaves the test at once and would
        // carry the bits into later tests.
        MP_UI_SetOptionBits(0);
        // 200 of 65535 is about 0.3 %, room for rounding but not for a different set of weights.
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(mapped[i], plain[i], 200.0) << name << " value " << i;
    }
}

TEST_F(ToneMappingFrameTest, AbortedRunLeavesTheDestinationAsItWas)
{
    const Image source = tone_test::patternImage(16, 8);
    for (const char *name : {"MP_calcPixelTMmeandiff", "MP_calcPixelTMsigmoid"}) {
        // Separate buffers, with the destination filled with 7, make a partial write visible.
        Image input = source, destination(source.size(), 7);
        auto params = settings(0.01f);
        MP_UI_SetAbort(1);
        // An aborted run also returns 0, so a caller cannot tell from the result whether the
        // destination was written.
        const int result =
            MP_CalcPixelByName(name, 16, 8, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, 0) << name;
        EXPECT_EQ(destination, Image(source.size(), 7)) << name;
    }
}

// At namespace scope because the reporter lambda captures nothing and so cannot reach a local
// list.
std::vector<std::pair<int, float>> g_reports;

TEST_F(ToneMappingFrameTest, ProgressRisesToTheEndOfTheWindowAndTheIterativePassReportsNothing)
{
    const MP_ProgressReporter previous = MP_GetProgressReporter();
    MP_SetProgressReporter([](int id, float f) { g_reports.emplace_back(id, f); });
    constexpr int width = 16, height = 600; // several passes
    Image image = tone_test::patternImage(width, height);
    auto params = settings(0.004f);
    g_reports.clear();
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelTMfattal", width, height, image.data(), image.data(), 6, 6, params.get(),
                                 3, 0.2f, 0.5f),
              0);
    // At least two reports, or the loop below would have no pair to compare; equal neighbours are
    // allowed.
    ASSERT_GE(g_reports.size(), 2u);
    for (size_t i = 1; i < g_reports.size(); ++i)
        EXPECT_GE(g_reports[i].second, g_reports[i - 1].second);
    EXPECT_EQ(g_reports.back().first, 3);
    // The window starts at 0.2 and is 0.5 long, so the last report must be 0.2 + 0.5 = 0.7.
    EXPECT_FLOAT_EQ(g_reports.back().second, 0.7f);

    g_reports.clear();
    std::vector<uint16_t> luminance(size_t(width) * height), colmap(size_t(width) * height * 3);
    params = settings(0.004f);
    // The image already holds the mapped result, which does not matter here: only the return value
    // and the absence of reports are checked. The pass gets one luminance value and three colour
    // map values per pixel.
    ASSERT_EQ(MP_TMcalcIterPass(width, height, image.data(), image.data(), 6, 6, params.get(), luminance.data(),
                                colmap.data()),
              0);
    EXPECT_TRUE(g_reports.empty());
    // Put back so that later runs do not go on adding to g_reports.
    MP_SetProgressReporter(previous);
}

} // namespace tone_mapping_frame_test
