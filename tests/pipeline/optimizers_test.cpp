/*
 * Checks which kernels the automatic corrections of a CPostProcessing set start, and with which
 * parameter rows, progress shares and buffers. Each test switches optimizers on in a fake dock,
 * calls ProcessDeNoiseOptimizer, ProcessOptimizers or Process, and then reads the recorder's runs,
 * the estimates sent back to the dock and the host's log and progress. The recorded kernels leave
 * the pixels alone unless a test passes one on to the real runner or alters the image in onRun.
 * Switches, offsets and runs pile up within a test, so the loops over cases clear the runs before
 * each call.
 */
#include "pipeline/optimizers.h"
#include "pipeline/post_processing.h"

#include "pipeline_fakes.h"

#include "core/engine_buffers.h"
#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace optimizers_test {

using Names = std::vector<std::string>;

// Keeps the estimates in the order they arrive, so a test can compare the whole list or take the
// last entry. An empty list counts too: NoEstimatesForTheDockInBatchMode expects that nothing was
// added.
struct EstimatingDock : FakeDock {
    std::vector<std::pair<std::string, float>> estimates;
    void setDeNoiseEstimate(float e) override { estimates.emplace_back("denoise", e); }
    void setGammaEstimate(float e) override { estimates.emplace_back("gamma", e); }
    void setContrastEstimate(float e) override { estimates.emplace_back("contrast", e); }
    void setSharpenEstimate(float e) override { estimates.emplace_back("sharpen", e); }
};

// Computes the protection mask as "everything protected": the mask set holds the image
// as it was and a mask of 0, so the blend afterwards restores the image.
struct MaskingHost : FakeHost {
    // The entry lands in the list the recorder also writes kernel names to, which lets
    // ProtectionMaskLimitsTheRuns check that each mask comes before its kernel.
    void calcPresetMask(CExposureSeries *, uint16_t *image, int width, int height, int, int, int code) override
    {
        log.push_back("mask " + std::to_string(code));
        // Allocation has to come first, because the two calls below write straight through the
        // returned pointers. Their sizes are in bytes: three 16-bit channels make 6 per pixel for
        // the picture, one 16-bit value makes 2 for the mask.
        MP_UI_AllocMaskBuffers(width, height, 0);
        std::memcpy(MP_UI_GetMaskOriginalBuffer(), image, size_t(width) * size_t(height) * 6);
        std::memset(MP_UI_GetMaskBuffer(), 0, size_t(width) * size_t(height) * 2);
    }
};

// A curve row stores six points as pairs, x in the even slots and y in the odd ones. The x values
// must go from 0 to 1 in steps of 0.2; a wrong one is reported, but the y values are still
// returned.
std::vector<float> curveY(const MP_Params &p, int row)
{
    std::vector<float> y;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(p.p[row][2 * i], 0.2f * float(i));
        y.push_back(p.p[row][2 * i + 1]);
    }
    return y;
}

// The expected list needs at least six entries, since the loop indexes it without a check.
void expectCurve(const MP_Params &p, int row, const std::vector<float> &y)
{
    const std::vector<float> actual = curveY(p, row);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[size_t(i)], y[size_t(i)], 1e-6f) << "curve point " << i;
}

// Slot 0 of a layer row is the blend mode and slot 1 the opacity in percent, so a dock opacity of
// 0.5 shows up here as 50.
void expectLayer(const MP_Params &p, int row, float opacity)
{
    EXPECT_EQ(p.p[row][0], 0.0f);
    EXPECT_NEAR(p.p[row][1], opacity, 1e-4f);
}

class Optimizers : public ::testing::Test {
protected:
    // 1200 pixels, or 0.0012 megapixels: the contrast radius, which depends on size, stays near
    // its lower end unless a test passes a larger full size.
    static constexpr int W = 40, H = 30;

    // Runs once for the whole suite, so an engine switch changed by one test would still be set in
    // the next; TearDown puts them back.
    static void SetUpTestSuite()
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
    }
    void SetUp() override
    {
        host.dockAccess = &dock;
        PP_SetHost(&host);
        recorder.host = &host;
        // Half opacity separates the kernels that follow the dock, whose layer row then reads 50,
        // from those that still run at 100.
        dock.optimizerOpacity = 0.5f;
    }
    void TearDown() override
    {
        // The host is a member of the fixture and dies with it, so the pipeline has to let go of
        // the pointer here.
        PP_SetHost(nullptr);
        MP_UI_SetRealtimePreview(0);
        MP_UI_SetBrowseMode(0);
        MP_UI_SetBatchMode(0);
        MP_UI_ReleaseMaskBuffers(1);
        CPostProcessing::ReleaseResultBuffers();
    }

    static FakeDock::Optimizer optimizer(const std::string &name)
    {
        static const std::map<std::string, FakeDock::Optimizer> byName = {{"DeNoise", FakeDock::eOptimizerDeNoise},
                                                                          {"Gamma", FakeDock::eOptimizerGamma},
                                                                          {"Contrast", FakeDock::eOptimizerContrast},
                                                                          {"Color", FakeDock::eOptimizerColor},
                                                                          {"Sharpen", FakeDock::eOptimizerSharpen}};
        // at() throws on a name missing from the map, so a misspelt optimizer fails the test
        // instead of going unnoticed.
        return byName.at(name);
    }
    // Only adds to the set; a test that needs an exact combination has to clear optimizersOn
    // first.
    void turnOn(const std::vector<const char *> &names)
    {
        for (const char *name : names)
            dock.optimizersOn.insert(optimizer(name));
    }
    void setOffset(const char *name, float offset) { dock.optimizerOffsets[optimizer(name)] = offset; }

    // Members are destroyed in reverse order, so the recorder goes before the host it writes to,
    // and the host before its dock.
    EstimatingDock dock;
    MaskingHost host;
    KernelRecorder recorder;
    CPostProcessing set;
    // A uniform grey: with no noise or detail to find, the denoise estimate is 0 and the contrast
    // and sharpen estimates are 1.
    std::vector<uint16_t> image = std::vector<uint16_t>(size_t(W) * H * 3, 30000);
};

TEST_F(Optimizers, DeNoiseOnAFlatImageRunsWithTheOffsetAlone)
{
    turnOn({"DeNoise"});
    setOffset("DeNoise", 0.3f);
    set.ProcessDeNoiseOptimizer(W, H, false, image.data(), W, H);

    ASSERT_EQ(recorder.names(), (Names{"MP_calcPixelDeNoiseLumHD"}));
    const KernelRun &run = recorder.runs[0];
    EXPECT_NEAR(run.params->p[0][0], 0.09f, 1e-6f); // clamp(0.3 + 0)^2
    EXPECT_FLOAT_EQ(run.params->p[1][0], 0.112f);
    expectCurve(*run.params, 2, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    expectLayer(*run.params, 3, 100.0f);
    EXPECT_EQ(run.step, 12);
    EXPECT_EQ(run.offset, 0.0f);
    EXPECT_EQ(run.scale, 1.0f);
    EXPECT_TRUE(run.upload && run.readBack);
    // Source and destination are the same pointer: the kernel works in place on the caller's
    // image.
    EXPECT_EQ(run.source, image.data());
    EXPECT_EQ(run.destination, image.data());
    EXPECT_EQ(dock.estimates, (std::vector<std::pair<std::string, float>>{{"denoise", 0.0f}}));
    EXPECT_EQ(host.progress.back(), (std::pair<int, float>{12, 1.0f}));
}

// Each case holds one reason that must be enough to keep the kernel from starting. Step 12 is
// still reported as finished, exactly once, so the progress reaches its end even when the work is
// skipped.
TEST_F(Optimizers, DeNoiseStaysOutOfQuickRuns)
{
    struct Case {
        const char *what;
        bool thumbnail, realtime, browse, on;
    };
    const Case cases[] = {{"thumbnail", true, false, false, true},
                          {"real-time preview", false, true, false, true},
                          {"browse mode", false, false, true, true},
                          {"switch off", false, false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.on)
            dock.optimizersOn.insert(FakeDock::eOptimizerDeNoise);
        else
            dock.optimizersOn.erase(FakeDock::eOptimizerDeNoise);
        // Both modes are written on each pass, on or off, so a case does not inherit the switch of
        // the one before.
        MP_UI_SetRealtimePreview(c.realtime ? 1 : 0);
        MP_UI_SetBrowseMode(c.browse ? 1 : 0);
        recorder.runs.clear();
        host.progress.clear();
        set.ProcessDeNoiseOptimizer(W, H, c.thumbnail, image.data(), W, H);
        EXPECT_TRUE(recorder.runs.empty());
        EXPECT_EQ(host.progress, (std::vector<std::pair<int, float>>{{12, 1.0f}}));
    }
}

// A white image reads as fully bright, so the gamma estimate is 0 and z is the offset.
// b = (0.4 z + 0.3)^1.07, then to the type's exponent; from 0.5 on it brightens through
// the basic tools, below through the dynamic luminance; four types add light and shadow.
TEST_F(Optimizers, GammaByOptimizerType)
{
    struct Case {
        int type;
        float offset;
        float exponent;
        bool lightShadow;
        float light, shadow;
    };
    // Type 0 with offset 1 gives b = 0.7^1.07 = 0.683 and takes the basic tools. Type 1 with
    // offset 0.2 gives 0.38^1.07 = 0.355, to the power 1.1 about 0.320, and takes the dynamic
    // luminance with 2 (0.320 - 0.5) + 0.5 = 0.140. Type -1 expects the same as type 0.
    const Case cases[] = {
        {0, 1.0f, 1.0f, false, 0, 0},       {1, 0.2f, 1.1f, false, 0, 0},     {4, 1.0f, 0.75f, true, 0.1f, 0.4f},
        {9, 0.0f, 0.4f, true, 0.5f, 0.5f},  {10, 0.5f, 2.09f, true, 0.5f, 0.3f}, {11, 0.0f, 1.8f, true, 0.5f, 0.5f},
        {6, 0.5f, 1.0f, true, 0.55f, 0.45f}, {-1, 1.0f, 1.0f, false, 0, 0},
    };
    // No kernel is passed on in this test, so no real kernel alters the white image between the
    // cases.
    std::fill(image.begin(), image.end(), uint16_t(65535));
    turnOn({"Gamma"});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        dock.optimizerType = c.type;
        setOffset("Gamma", c.offset);
        recorder.runs.clear();
        set.ProcessOptimizers(W, H, false, image.data(), W, H);

        const float b = std::pow(std::pow(0.4f * c.offset + 0.3f, 1.07f), c.exponent);
        const char *tone = b >= 0.5f ? "MP_calcPixelBasicTools" : "MP_calcPixelDynamicLuminance";
        Names expected{"MP_calcPixelautomaticbwpoint", tone};
        if (c.lightShadow)
            expected.push_back("MP_calcPixelLightShadow");
        ASSERT_EQ(recorder.names(), expected);

        const MP_Params &levels = *recorder.runs[0].params;
        EXPECT_NEAR(levels.lummin, 1.0f, 1e-3f); // 14-bit luminance weights
        EXPECT_NEAR(levels.lummax, 1.0f, 1e-3f);
        expectLayer(levels, 0, 50.0f);
        // Step -1 keeps the levels run apart from the runs of step 13, which is how
        // ProgressSharesFollowTheSwitches leaves it out when it compares shares.
        EXPECT_EQ(recorder.runs[0].step, -1);

        const MP_Params &t = *recorder.runs[1].params;
        if (b >= 0.5f) {
            EXPECT_FLOAT_EQ(t.p[0][0], 0.5f);
            EXPECT_FLOAT_EQ(t.p[1][0], 0.5f);
            EXPECT_NEAR(t.p[2][0], b, 1e-4f);
            expectCurve(t, 3, {0.0f, 0.4f, 0.5f, 0.5f, 0.4f, 0.0f});
            expectLayer(t, 4, 100.0f);
        } else {
            // Stretches b from the range 0 to 0.5 onto -0.5 to 0.5. The result is not clamped at
            // 0: type 10 gives b = 0.212 and so about -0.076.
            EXPECT_NEAR(t.p[0][0], 2.0f * (b - 0.5f) + 0.5f, 1e-4f);
            expectLayer(t, 2, 50.0f);
        }
        EXPECT_EQ(t.lummin, levels.lummin) << "the record is set up once per call";
        if (c.lightShadow) {
            const MP_Params &l = *recorder.runs[2].params;
            EXPECT_FLOAT_EQ(l.p[0][0], 1.0f);
            EXPECT_NEAR(l.p[2][0], c.light, 1e-4f);
            EXPECT_NEAR(l.p[3][0], c.shadow, 1e-4f);
            expectLayer(l, 4, 50.0f);
        }
        // Guards the next line, as back() on an empty vector is undefined.
        ASSERT_FALSE(dock.estimates.empty());
        EXPECT_NEAR(dock.estimates.back().second, 0.0f, 1e-4f);
    }
}

// A flat image has no fine contrast: the estimate is 1 and c = clamp(1 + offset). The
// local-contrast radius grows with the full image's megapixels F as M = min(F / 18, 1).
TEST_F(Optimizers, ContrastByOptimizerType)
{
    struct Run {
        const char *kernel;
        float p0, p1;
    };
    struct Case {
        int type;
        int fullScale; // full size = current size x fullScale
        std::vector<Run> runs;
    };
    // The offset set below is c - 1 = -0.5, so together with the estimate of 1 the strength comes
    // out as c again.
    const float c = 0.5f;
    // 1200 / 1e6 / 18 is about 0.00007, so type 0 at full scale 1 expects a radius just above 0.2.
    const float M1 = float(W * H) / 1.0e6f / 18.0f;
    // A factor of 150 on both sides makes 6000 x 4500, or 27 megapixels; 27 / 18 = 1.5 is capped
    // at 1, so type 3 expects 0.1 + 0.1 = 0.2 there. Type 4 chains two kernels, and type 5 runs
    // the soft detail alone.
    const Case cases[] = {
        {0, 1, {{"MP_calcPixelLocalContrast", 0.8f * M1 + 0.2f, std::pow(c, 1.4f)}}},
        {3, 1, {{"MP_calcPixelLocalContrast", 0.1f * M1 + 0.1f, 0.25f * c}}},
        {3, 150, {{"MP_calcPixelLocalContrast", 0.2f, 0.25f * c}}},
        {4, 150,
         {{"MP_calcPixelLocalContrast", 0.75f, c}, {"MP_calcPixelSoftDetail", 0.5f, 0.25f * std::pow(c, 0.333f) + 0.5f}}},
        {5, 1, {{"MP_calcPixelSoftDetail", 0.5f, std::pow(c, 0.333f)}}},
        {7, 1, {{"MP_calcPixelLocalContrast", 0.6f * M1 + 0.2f, 0.4f * std::pow(c, 1.5f)}}},
        {11, 150, {{"MP_calcPixelLocalContrast", 1.0f, 0.4f * std::pow(c, 1.2f)}}},
    };
    turnOn({"Contrast"});
    setOffset("Contrast", c - 1.0f);
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " full x" << k.fullScale);
        dock.optimizerType = k.type;
        recorder.runs.clear();
        // The first size is the full picture's and decides the radius; the last one describes the
        // pixels in the buffer, which stay 40 x 30.
        set.ProcessOptimizers(W * k.fullScale, H * k.fullScale, false, image.data(), W, H);
        // Ends the test on a wrong count, because the loop indexes the recorded runs by the
        // expected ones.
        ASSERT_EQ(recorder.runs.size(), k.runs.size());
        for (size_t i = 0; i < k.runs.size(); ++i) {
            const KernelRun &run = recorder.runs[i];
            const MP_Params &p = *run.params;
            EXPECT_EQ(run.name, k.runs[i].kernel);
            EXPECT_NEAR(p.p[0][0], k.runs[i].p0, 1e-4f);
            EXPECT_NEAR(p.p[1][0], k.runs[i].p1, 1e-4f);
            if (run.name == "MP_calcPixelLocalContrast")
                expectCurve(p, 2, {0.0f, 0.345f, 0.475f, 0.475f, 0.345f, 0.0f});
            else
                expectCurve(p, 2, {0.5f, 0.45f, 0.325f, 0.175f, 0.05f, 0.0f});
            expectLayer(p, 3, 100.0f);
            EXPECT_EQ(run.step, 13);
            // Both runs of type 4 get the whole range of step 13, offset 0 and scale 1, instead of
            // half each.
            EXPECT_EQ(run.offset, 0.0f);
            EXPECT_NEAR(run.scale, 1.0f, 1e-6f);
        }
        EXPECT_EQ(dock.estimates.back(), (std::pair<std::string, float>{"contrast", 1.0f}));
    }
}

// The estimate of 1 and the offset of -0.25 add up to the 0.75 expected in row 0. Rows 0 to 6 hold
// single values, row 7 the curve and row 8 the layer.
TEST_F(Optimizers, SharpenRunsWithItsFixedSettings)
{
    turnOn({"Sharpen"});
    setOffset("Sharpen", -0.25f);
    set.ProcessOptimizers(W, H, false, image.data(), W, H);
    ASSERT_EQ(recorder.names(), (Names{"MP_calcPixelMaskHDLumSharpen"}));
    const MP_Params &p = *recorder.runs[0].params;
    // A flat image needs all the sharpening: estimate 1.
    const float expected[7] = {0.75f, 0.112f, 0.75f, 0.1f, 0.5f, 0.0f, 0.0f};
    for (int row = 0; row < 7; ++row)
        EXPECT_FLOAT_EQ(p.p[row][0], expected[row]) << "row " << row;
    expectCurve(p, 7, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    expectLayer(p, 8, 100.0f);
    EXPECT_EQ(dock.estimates.back(), (std::pair<std::string, float>{"sharpen", 1.0f}));
}

// The engine has the masked sharpening the optimiser names: a textured picture comes
// back sharpened, a flat one as it was.
TEST_F(Optimizers, SharpenChangesATexturedImage)
{
    turnOn({"Sharpen"});
    setOffset("Sharpen", 0.5f);
    // Without this the recorder would only note the run, and the picture could not change.
    recorder.passOn.insert("MP_calcPixelMaskHDLumSharpen");
    std::vector<uint16_t> textured(image.size());
    // Neighbouring pixels alternate between 20000 and 26000, with a repeatable scatter of 0 to
    // 2000 per channel on top. The highest possible value, 28000, fits 16 bits.
    for (size_t i = 0; i < textured.size(); ++i)
        textured[i] = uint16_t(20000 + ((i / 3) % 2) * 6000 + int((i * 2654435761u) % 2001u));
    // Both pictures are processed in place, so the comparisons need copies from before the runs.
    const std::vector<uint16_t> before = textured, flat = image;
    set.ProcessOptimizers(W, H, false, textured.data(), W, H);
    // Checked before the second call, after which the recorder would hold two runs.
    ASSERT_EQ(recorder.names(), (Names{"MP_calcPixelMaskHDLumSharpen"}));
    EXPECT_NE(textured, before);
    set.ProcessOptimizers(W, H, false, image.data(), W, H);
    // Leaves two levels of 65535 for rounding, and stops at the first larger difference instead of
    // reporting up to 3600 samples.
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_LE(std::abs(int(image[i]) - int(flat[i])), 2) << i;
}

TEST_F(Optimizers, ProgressSharesFollowTheSwitches)
{
    struct Expect {
        const char *kernel;
        float offset, scale;
    };
    struct Case {
        std::vector<const char *> on;
        bool realtime;
        std::vector<Expect> runs;
    };
    // The shares fit weights of 1 for gamma, 2 for contrast, 1 for colour and 6 for sharpening,
    // divided by the sum of those switched on. All four make 10, so contrast gets 0.2, starting at
    // 0.1; contrast and sharpening alone make 8, hence 0.25 and 0.75. Colour starts no kernel but
    // still counts: in the last case gamma gets 1 / 8 = 0.125.
    const Case cases[] = {
        {{"Gamma", "Contrast", "Color", "Sharpen"},
         false,
         {{"MP_calcPixelBasicTools", 0.0f, 0.1f},
          {"MP_calcPixelLocalContrast", 0.1f, 0.2f},
          {"MP_calcPixelMaskHDLumSharpen", 0.3f, 0.6f}}},
        {{"Contrast", "Sharpen"}, false, {{"MP_calcPixelLocalContrast", 0.0f, 0.25f}, {"MP_calcPixelMaskHDLumSharpen", 0.25f, 0.75f}}},
        // Real-time preview skips the sharpening but keeps its share.
        {{"Gamma", "Color", "Sharpen"}, true, {{"MP_calcPixelBasicTools", 0.0f, 0.125f}}},
    };
    // Lifts b to 0.5 or more, so that gamma uses the basic tools kernel the cases name.
    setOffset("Gamma", 1.0f);
    for (const Case &c : cases) {
        dock.optimizersOn.clear();
        turnOn(c.on);
        MP_UI_SetRealtimePreview(c.realtime ? 1 : 0);
        recorder.runs.clear();
        host.progress.clear();
        set.ProcessOptimizers(W, H, false, image.data(), W, H);
        size_t checked = 0;
        // Runs outside step 13, such as gamma's levels, are skipped; the count after the loop
        // catches expected runs that never came.
        for (const KernelRun &run : recorder.runs) {
            if (run.step != 13)
                continue;
            ASSERT_LT(checked, c.runs.size());
            const Expect &e = c.runs[checked++];
            EXPECT_EQ(run.name, e.kernel);
            EXPECT_NEAR(run.offset, e.offset, 1e-6f) << e.kernel;
            EXPECT_NEAR(run.scale, e.scale, 1e-6f) << e.kernel;
        }
        EXPECT_EQ(checked, c.runs.size());
        EXPECT_EQ(host.progress, (std::vector<std::pair<int, float>>{{13, 1.0f}}));
    }
}

// The host saves the picture with a mask of 0, each recorded run then overwrites the picture with
// 100, and the closing blend has to bring 30000 back everywhere.
TEST_F(Optimizers, ProtectionMaskLimitsTheRuns)
{
    int series = 0; // the series is only handed through to the host
    set.SetExposureSeries(reinterpret_cast<CExposureSeries *>(&series));
    dock.optimizerProtectCode = 3;
    const std::vector<uint16_t> before = image;
    // Every run darkens the image; the mask protects all of it.
    recorder.onRun = [this](const KernelRun &) { std::fill(image.begin(), image.end(), uint16_t(100)); };

    // The colour switch runs nothing, but still computes and applies the mask.
    turnOn({"Color"});
    set.ProcessOptimizers(W, H, false, image.data(), W, H);
    EXPECT_TRUE(recorder.runs.empty());
    EXPECT_EQ(host.log, (Names{"mask 3"}));
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr) << "mask buffers released";

    turnOn({"Contrast", "DeNoise"});
    // Only the log starts afresh; the colour switch is still on from the first half.
    host.log.clear();
    set.ProcessOptimizers(W, H, false, image.data(), W, H);
    set.ProcessDeNoiseOptimizer(W, H, false, image.data(), W, H);
    // Each of the two calls asks for its own mask, and does so before its kernel runs.
    EXPECT_EQ(host.log, (Names{"mask 3", "MP_calcPixelLocalContrast", "mask 3", "MP_calcPixelDeNoiseLumHD"}));
    EXPECT_EQ(image, before);
    // The series is a local variable and the set outlives it, so the pointer is taken out again.
    set.SetExposureSeries(nullptr);
}

TEST_F(Optimizers, NoEstimatesForTheDockInBatchMode)
{
    turnOn({"DeNoise", "Gamma", "Contrast", "Sharpen"});
    MP_UI_SetBatchMode(1);
    set.ProcessDeNoiseOptimizer(W, H, false, image.data(), W, H);
    set.ProcessOptimizers(W, H, false, image.data(), W, H);
    // One run each for denoise, contrast and sharpening and two for gamma, its levels and its tone
    // kernel, make five: batch mode silences the estimates, not the work.
    EXPECT_EQ(recorder.runs.size(), 5u);
    EXPECT_TRUE(dock.estimates.empty());
}

TEST_F(Optimizers, PipelineRunsThemAroundTheStackUnlessStructureIsOn)
{
    std::vector<uint16_t> source(size_t(W) * H * 3, 20000);
    CPostProcessing::PrepareResultBuffer(source.data(), QSize(W, H), QSize(-1, -1), false);
    turnOn({"DeNoise", "Contrast"});
    set.Process(W, H, false);
    // Finds the first run of a kernel, where step 0 accepts any step. The step matters for the
    // local contrast, which a Process run also starts without any optimizer. When nothing matches,
    // the number of runs comes back.
    auto indexOf = [this](const char *kernel, int step) {
        for (size_t i = 0; i < recorder.runs.size(); ++i)
            if (recorder.runs[i].name == kernel && (step == 0 || recorder.runs[i].step == step))
                return i;
        return recorder.runs.size();
    };
    const size_t denoise = indexOf("MP_calcPixelDeNoiseLumHD", 12);
    const size_t greyConversion = indexOf("MP_calcPixelColorSpectrum", 0);
    const size_t contrast = indexOf("MP_calcPixelLocalContrast", 13);
    EXPECT_LT(denoise, greyConversion);
    EXPECT_LT(greyConversion, contrast);
    // Rules out the not-found value for the contrast and, through the two comparisons above, for
    // the other runs as well.
    EXPECT_LT(contrast, recorder.runs.size());

    recorder.runs.clear();
    set.SetStructureDetection(1, 0.0f, 1, 1, 1, 1, true, 0, 0, 0, 0);
    // Both optimizers are still switched on in the dock, so it is the structure detection that has
    // to keep them out of this run.
    set.Process(W, H, false);
    for (const KernelRun &run : recorder.runs)
        EXPECT_TRUE(run.name != "MP_calcPixelDeNoiseLumHD" && run.step != 13) << run.name;
}

} // namespace optimizers_test
