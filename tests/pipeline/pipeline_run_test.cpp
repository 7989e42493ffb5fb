#include "pipeline/post_processing.h"

#include "pipeline_fakes.h"

#include "support/build_paths.h"
#include "support/memory_limit.h"

#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/tone/basic_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace pipeline_run_test
{

using Names = std::vector<std::string>;

class PipelineRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void SetUp() override
    {
        host.dockAccess = &dock;
        PP_SetHost(&host);
        recorder.host = &host;
        prepare(4, 3);
    }
    void TearDown() override
    {
        PP_SetHost(nullptr);
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetSelectivePainterActive(0);
        MP_UI_SetBatchMode(0);
        MP_UI_SetPainterOpen(0);
        MP_UI_SetPanoramaMode(0);
    }

    void prepare(int w, int h, bool thumbnail = false)
    {
        source.resize(size_t(w) * size_t(h) * 3);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint16_t((i * 9973 + 555) % 65536);
        CPostProcessing::PrepareResultBuffer(source.data(), QSize(w, h), QSize(-1, -1), thumbnail);
    }
    std::vector<uint16_t> result() const
    {
        const QSize size = CPostProcessing::GetResultSize();
        const uint16_t *p = CPostProcessing::GetResultBuffer();
        return std::vector<uint16_t>(p, p + size.width() * size.height() * 3);
    }
    size_t indexOf(const std::string &entry) const
    {
        return size_t(std::find(host.log.begin(), host.log.end(), entry) - host.log.begin());
    }
    void grainOn(int passes)
    {
        dock.grainOn.insert(FakeDock::eGrainAnalog);
        dock.grainPasses = passes;
        dock.grainISO[FakeDock::eGrainAnalog] = 0.6f;
    }

    // The steps of ARunWithAFailedOperatorOrStageIsNotKept in its own process: 0 when each
    // did as it should, else the number of the first that did not (said on the error output).
    // The run under the limit has marginPictures pictures of address space beyond what the
    // process holds, and the operator returns shortResult there.
    int failedRunIsNotKept(const SPPOperator &op, float intensity, float marginPictures, int shortResult)
    {
        constexpr int width = 1200, height = 800;
        constexpr size_t pictureBytes = size_t(width) * height * 6;
        set.Operators() = {op};
        dock.intensity = intensity;
        recorder.passOn = {op.Kernel.toStdString()};
        const auto run = [&](size_t addressSpaceMargin = 0) {
            recorder.runs.clear();
            prepare(width, height);
            {
                std::optional<qm_test::ScopedAddressSpaceLimit> limit;
                if (addressSpaceMargin > 0) {
                    MP_ReleaseWorkBuffers(); // no block of the last run to lend again
                    limit.emplace(addressSpaceMargin);
                }
                set.Process(width, height, false);
            }
            return !recorder.runs.empty();
        };
        const auto failure = [](int step, const char *what) {
            std::fprintf(stderr, "step %d: %s\n", step, what);
            return step;
        };

        if (!run())
            return failure(1, "the first run calculated nothing");
        const std::vector<uint16_t> whole = result();
        float &value = set.Operators()[0].Parameters[0].pfValues[0];
        const float wanted = value;
        value = 0.2f;
        run(); // the kept result now holds this run, in a copy of the picture's size
        value = wanted;
        if (!run(size_t(marginPictures * float(pictureBytes))) || result() == whole)
            return failure(2, "the run under the limit had its memory");
        if (recorder.named(op.Kernel.toStdString()).back()->result != shortResult)
            return failure(3, "the operator under the limit returned another result than it does");
        if (!run())
            return failure(4, "the failed run was kept and taken");
        if (result() != whole)
            return failure(5, "the run after the failed one lacks what failed");
        if (run() || result() != whole)
            return failure(6, "a whole run is not kept");
        return 0;
    }

    FakeDock dock;
    FakeHost host;
    KernelRecorder recorder;
    CPostProcessing set;
    std::vector<uint16_t> source;
};

std::vector<uint16_t> applied(const SPPOperator &op, std::vector<uint16_t> image, int width, int height)
{
    MP_Params params;
    CPostProcessing::InitParams(params, width, height, width, height);
    for (int i = 0; i < op.Parameters.size(); ++i)
        std::copy(op.Parameters[i].pfValues, op.Parameters[i].pfValues + 256, params.p[i]);
    MP_calcPixelBasicTools(width, height, image.data(), image.data(), 6, 6, &params);
    return image;
}

TEST_F(PipelineRun, GreyConversionStackAndIntensityOnTheProcessor)
{
    recorder.passOn = {"MP_calcPixelBasicTools"};
    const SPPOperator op = basicTools(0.7f, 0.6f, 0.4f);
    set.Operators().append(op);
    dock.filterHue = 0.3f; // no effect without strength
    dock.filterStrength = 0.0f;

    // Unfiltered grey: (R + G + B) x 0.33333 in every channel.
    std::vector<uint16_t> grey(source.size());
    for (size_t i = 0; i < source.size(); i += 3) {
        const float v = float(source[i]) * 0.33333f + float(source[i + 1]) * 0.33333f + float(source[i + 2]) * 0.33333f;
        std::fill_n(grey.begin() + long(i), 3, uint16_t(int(std::min(v, 65535.0f))));
    }
    const std::vector<uint16_t> stacked = applied(op, grey, 4, 3);

    for (float intensity : {0.5f, 0.5005f, 0.5011f, 0.75f}) {
        recorder.runs.clear();
        CPostProcessing::PrepareResultBuffer(source.data(), QSize(4, 3), QSize(-1, -1), false);
        dock.intensity = intensity;
        set.Process(4, 3, false);

        // Within 0.001 of the middle no blend happens at all.
        const int k = std::fabs(intensity - 0.5f) > 0.001f ? int(2.0f * intensity * 8192.0f) : 8192;
        std::vector<uint16_t> expected(grey.size());
        for (size_t i = 0; i < grey.size(); ++i)
            expected[i] = uint16_t(std::clamp(grey[i] + (((int(stacked[i]) - grey[i]) * k) >> 13), 0, 65535));
        EXPECT_EQ(result(), expected) << intensity;
        EXPECT_EQ(recorder.names(), (Names{"MP_calcPixelColorSpectrum", "MP_calcPixelExtendedColorSpectrum",
                                           "MP_calcPixelLocalContrast", "MP_calcPixelBasicTools"}));
    }
    // Neutral spectrum sliders give 0.5 rows; no filter strength gives the full 0.25.
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[0][0], 0.5f);
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[8][1], 100.0f);
    EXPECT_FLOAT_EQ(recorder.runs[2].params->p[1][0], 0.25f);
    EXPECT_FALSE(set.settingsChanged);
}

TEST_F(PipelineRun, NothingWithoutAResultBuffer)
{
    CPostProcessing::ReleaseResultBuffers();
    set.Process(4, 3, false);
    set.Process(4, 3, true);
    EXPECT_TRUE(recorder.runs.empty());
}

TEST_F(PipelineRun, SmallImagesRunWithoutPanoramaWrap)
{
    const struct {
        int w, h, during;
    } cases[] = {{499, 500, 0}, {500, 499, 0}, {500, 500, 1}};
    for (const auto &c : cases) {
        prepare(c.w, c.h);
        MP_UI_SetPanoramaMode(1);
        recorder.runs.clear();
        set.Process(c.w, c.h, false);
        ASSERT_FALSE(recorder.runs.empty());
        EXPECT_EQ(recorder.runs[0].panoramaMode, c.during) << c.w << " x " << c.h;
        EXPECT_EQ(MP_UI_GetPanoramaMode(), 1);
    }
}

TEST_F(PipelineRun, ARunKeepsItsModesAndLeavesTheSwitchesAsTheUserSetThem)
{
    // The user flips the panorama switch (and another caller the gradient mask mode)
    // while a run is under way, as the progress display lets events through: the run
    // goes on with the modes it started with, and the switches stay as flipped.
    const struct {
        int w, h, before, flippedTo, during;
    } cases[] = {{4, 3, 0, 1, 0}, {4, 3, 1, 0, 0}, {500, 500, 1, 0, 1}, {500, 500, 0, 1, 0}};
    set.Operators().append(basicTools(0.7f));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.before << " -> " << c.flippedTo);
        prepare(c.w, c.h);
        MP_UI_SetPanoramaMode(c.before);
        MP_UI_SetMaskGradientMode(1);
        // Each case calculates: the small pictures run with the same modes whatever the
        // switch says, so the first one's kept result would stand in for the second.
        CPostProcessing::ReleaseKeptResults();
        recorder.runs.clear();
        recorder.onRun = [&c](const KernelRun &) {
            MP_UI_SetPanoramaMode(c.flippedTo);
            MP_UI_SetMaskGradientMode(1);
        };
        set.Process(c.w, c.h, false);
        recorder.onRun = nullptr;
        ASSERT_GE(recorder.runs.size(), 2u);
        for (const KernelRun &run : recorder.runs)
            EXPECT_EQ(run.panoramaMode, c.during) << run.name;
        EXPECT_EQ(MP_UI_GetPanoramaMode(), c.flippedTo);
        EXPECT_EQ(MP_UI_GetMaskGradientMode(), 1);
    }
    MP_UI_SetMaskGradientMode(0);
}

// The user moves the dock's controls while a run lets events through: every stage of the
// run works with the settings as they stood when it began, and the next run with the new
// ones.
TEST_F(PipelineRun, DockChangesDuringARunReachOnlyTheNextRun)
{
    set.Operators().append(basicTools(0.7f));
    set.Process(4, 3, false);
    const Names unchanged = recorder.names();
    ASSERT_FALSE(unchanged.empty());

    recorder.runs.clear();
    recorder.onRun = [this](const KernelRun &) {
        grainOn(2);
        dock.toneType = 1;
    };
    set.Process(4, 3, false);
    recorder.onRun = nullptr;
    EXPECT_EQ(recorder.names(), unchanged);

    recorder.runs.clear();
    set.Process(4, 3, false);
    EXPECT_EQ(recorder.named("MP_calcPixelAnalogGrain").size(), 2u);
    EXPECT_EQ(recorder.named("MP_calcPixelSepia").size(), 1u);
}

TEST_F(PipelineRun, GrainOnlyInFullRunsInEqualShares)
{
    grainOn(3);
    prepare(4, 3, true);
    set.settingsChanged = true;
    set.Process(4, 3, true);
    EXPECT_TRUE(recorder.named("MP_calcPixelAnalogGrain").empty());
    EXPECT_TRUE(set.settingsChanged); // thumbnail runs leave the flag

    set.Process(4, 3, false);
    const auto grain = recorder.named("MP_calcPixelAnalogGrain");
    ASSERT_EQ(grain.size(), 3u);
    const float opacities[3] = {100.0f, 50.0f, 100.0f / 3.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(grain[i]->params->p[6][1], opacities[i]);
        EXPECT_FLOAT_EQ(grain[i]->params->p[1][0], 0.2f); // ISO shared by the passes
        EXPECT_FLOAT_EQ(grain[i]->offset, 0.25f + float(i) * 0.25f / 3.0f);
    }
    // Grain space 2 chooses the HSL kernel.
    dock.grainSpace = 2;
    recorder.runs.clear();
    set.Process(4, 3, false);
    EXPECT_EQ(recorder.named("MP_calcPixelAnalogHSLGrain").size(), 3u);
}

// The grain passes run the engine's analog grain on the texture of the chosen form (form
// 3: slot 903). Without that texture the engine refuses the grain, and the passes leave the
// picture as it was: such a run lacks its grain and is not kept, so the same run calculates
// again, where one with the texture stands in for the next.
TEST_F(PipelineRun, AnalogGrainPassesStampTheFormsTexture)
{
    dock.analogForm = 3;
    dock.analogSize = 0.5f;
    recorder.passOn = {"MP_calcPixelAnalogGrain"};
    const auto run = [&] {
        recorder.runs.clear();
        prepare(24, 16);
        set.Process(24, 16, false);
        return result();
    };
    const std::vector<uint16_t> without = run();
    grainOn(2);
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(run(), without);
        EXPECT_EQ(recorder.named("MP_calcPixelAnalogGrain").size(), 2u) << again;
    }

    MP_UI_AllocTexture(903, 16, 16, 6, 0);
    auto *texels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(903));
    for (int i = 0; i < 16 * 16 * 3; ++i)
        texels[i] = uint16_t((i * 7919) % 65536);
    const std::vector<uint16_t> grained = run();
    EXPECT_EQ(recorder.named("MP_calcPixelAnalogGrain").size(), 2u);
    EXPECT_NE(grained, without);
    EXPECT_EQ(run(), grained);
    EXPECT_TRUE(recorder.runs.empty());
    MP_UI_FreeTexture(903);
}

TEST_F(PipelineRun, SelectivePainterEarlyOrLateAndNeverInBatchMode)
{
    grainOn(1);
    dock.toneType = 1;
    MP_UI_SetSelectivePainterActive(1);

    dock.painterOptimize = true;
    set.Process(4, 3, false);
    EXPECT_LT(indexOf("painter"), indexOf("MP_calcPixelSepia"));

    host.log.clear();
    dock.painterOptimize = false;
    set.Process(4, 3, false);
    EXPECT_GT(indexOf("painter"), indexOf("MP_calcPixelAnalogGrain"));
    EXPECT_LT(indexOf("painter"), host.log.size());

    host.log.clear();
    MP_UI_SetBatchMode(1);
    set.Process(4, 3, false);
    EXPECT_EQ(indexOf("painter"), host.log.size());
}

TEST_F(PipelineRun, UnprocessedOperatorGetsTheCopyWithoutAColourBlend)
{
    set.Operators().append(makeOperator("MP_calcPixelOriginalBlend", {0.5f}));
    set.Process(4, 3, false);
    const auto runs = recorder.named("MP_calcPixelOriginalBlend");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0]->source, nullptr);
    EXPECT_NE(runs[0]->source, runs[0]->destination);
    EXPECT_EQ(runs[0]->destination, CPostProcessing::GetResultBuffer());
}

// Detail recovery after a brightening gets the unprocessed copy as its reference and
// changes the brightened picture.
TEST_F(PipelineRun, DetailRecoveryRestoresFromTheUnprocessedCopy)
{
    recorder.passAll = true;
    set.Operators().append(basicTools(0.9f));
    set.Process(4, 3, false);
    const std::vector<uint16_t> brightened = result();
    ASSERT_NE(brightened, source);

    set.Operators().append(
        withFlatMaskLayerAndGeometry(makeOperator("MP_calcPixelDeNoiseRecover", {1.0f, 1.0f}, false)));
    std::vector<uint16_t> reference;
    recorder.onRun = [&](const KernelRun &run) {
        if (run.name == "MP_calcPixelDeNoiseRecover")
            reference.assign(run.source, run.source + source.size());
    };
    prepare(4, 3); // the run starts again from the loaded picture
    set.Process(4, 3, false);
    EXPECT_EQ(reference, source);
    EXPECT_NE(result(), brightened);
}

TEST_F(PipelineRun, AbortedRunLeavesTheFlagsClearAndTheButtonEnabled)
{
    set.Operators().append(basicTools(0.9f));
    recorder.onRun = [](const KernelRun &) { MP_UI_SetAbort(1); };
    set.Process(4, 3, false);
    EXPECT_EQ(MP_UI_GetAbort(), 0);
    EXPECT_EQ(MP_UI_GetPostProcessingBusy(), 0);
    EXPECT_LT(indexOf("recalc on"), host.log.size());
    EXPECT_LT(indexOf("skip next"), host.log.size());
}

// A run on the result buffer whose stamp matches the kept result's takes it: no kernel
// runs and the pixels are the calculated ones. An aborted run keeps nothing, and a change
// of a value, of the source or of the size class calculates again.
TEST_F(PipelineRun, TheKeptResultStandsInOnlyForTheSameRun)
{
    recorder.passAll = true;
    set.Operators().append(basicTools(0.7f));
    const uint64_t calculations = CPostProcessing::GetFullSizeCalculationCount();
    const auto runAgain = [&] {
        recorder.runs.clear();
        prepare(4, 3);
        set.Process(4, 3, false);
        return !recorder.runs.empty();
    };

    recorder.onRun = [](const KernelRun &) { MP_UI_SetAbort(1); };
    EXPECT_TRUE(runAgain());
    recorder.onRun = nullptr;
    EXPECT_TRUE(runAgain()) << "the aborted run kept nothing";
    const std::vector<uint16_t> calculated = result();
    EXPECT_FALSE(runAgain());
    EXPECT_EQ(result(), calculated);
    EXPECT_EQ(CPostProcessing::GetFullSizeCalculationCount(), calculations + 2);
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(), size_t(4 * 3 * 6));

    set.Operators()[0].Parameters[0].pfValues[0] = 0.8f;
    EXPECT_TRUE(runAgain());
    EXPECT_NE(result(), calculated);
    set.Operators()[0].Parameters[0].pfValues[0] = 0.7f;
    EXPECT_TRUE(runAgain()) << "only the last result is kept";

    source[5] ^= 1; // the same size, one value apart
    recorder.runs.clear();
    CPostProcessing::PrepareResultBuffer(source.data(), QSize(4, 3), QSize(-1, -1), false);
    set.Process(4, 3, false);
    EXPECT_FALSE(recorder.runs.empty());

    // A preview of the picture is kept beside its full-size result.
    recorder.runs.clear();
    set.Process(8, 6, false);
    EXPECT_FALSE(recorder.runs.empty());
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(), size_t(2 * 4 * 3 * 6));
    CPostProcessing::ReleaseResultBuffers();
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(), 0u);

    // A batch calculates every picture once: nothing is kept for it.
    MP_UI_SetBatchMode(1);
    EXPECT_TRUE(runAgain());
    EXPECT_TRUE(runAgain());
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(), 0u);
    MP_UI_SetBatchMode(0);
}

// A run in which an operator or a stage could not have its memory lacks that one's work:
// nothing of it is kept, and the same run, with the same stamp, calculates anew once the
// memory is there. The shortage is real: the address space is cut to what the process holds
// and a margin more (half a picture, unless the case says otherwise), after the kept result's
// own copy of the picture exists; each case runs in a process of its own, where no block the
// earlier runs freed can serve the failing one.
TEST_F(PipelineRun, ARunWithAFailedOperatorOrStageIsNotKept)
{
    if (TestBuildUnderSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
    const struct {
        const char *name;
        SPPOperator op;
        float intensity;
        int shortResult; // what the operator returns under the limit
        float marginPictures = 0.5f;
    } cases[] = {
        // At half opacity the smoothing blends a blurred copy, which it asks for on every run.
        {"operator", makeOperator("MP_calcPixelGaussSmooth", {0.4f}, true, 0.0f, 50.0f), 0.5f, MP_OUTOFMEMORY},
        // The intensity blend needs a copy of the grey picture from before the stack.
        {"intensity blend", basicTools(0.8f), 0.8f, MP_SUCCESS},
        // The polarising filter gets its own work image, but the local contrast it chains
        // first does not get its planes: the filter goes on from the source and returns
        // success all the same.
        {"chained step of a composite", makeOperator("MP_calcPixelPolfilter", {0.6f, 0.4f, 0.7f}), 0.5f, MP_SUCCESS,
         1.3f},
        // The grain's smoothing blur cannot get its work plane: the grain stays unsmoothed and
        // the operator returns success, as it always has.
        {"helper of an operator",
         withFlatMaskLayerAndGeometry(makeOperator("MP_calcPixelAddGrain", {0.6f, 0.3f}, false)), 0.5f, MP_SUCCESS,
         0.25f},
    };
    const qm_test::ScopedShortageChildren children;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::exit(failedRunIsNotKept(c.op, c.intensity, c.marginPictures, c.shortResult)),
                    ::testing::ExitedWithCode(0), "");
    }
}

// A painter works on the result without its own passes: that picture is kept beside the
// one the saves take, so that a painter opened and closed costs the next save nothing.
TEST_F(PipelineRun, APaintersPictureIsKeptBesideTheResultTheSavesTake)
{
    recorder.passAll = true;
    set.Operators().append(basicTools(0.7f));
    const int stencils = MP_UI_GetStencilActive();
    const auto calculates = [&](bool forPainter) {
        MP_UI_SetPainterOpen(forPainter ? 1 : 0);
        MP_UI_SetStencilActive(forPainter ? 0 : 1);
        recorder.runs.clear();
        prepare(4, 3);
        set.Process(4, 3, false);
        MP_UI_SetPainterOpen(0);
        MP_UI_SetStencilActive(stencils);
        return !recorder.runs.empty();
    };
    host.painterPasses = true;
    EXPECT_TRUE(calculates(false)) << "the save's result";
    EXPECT_TRUE(calculates(true)) << "the painter's picture";
    EXPECT_FALSE(calculates(false)) << "the save's result is still kept";
    EXPECT_FALSE(calculates(true)) << "and the painter's beside it";
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(), size_t(2 * 4 * 3 * 6));

    // Without painter passes in use both are one picture, kept once.
    host.painterPasses = false;
    CPostProcessing::ReleaseKeptResults();
    EXPECT_TRUE(calculates(true));
    EXPECT_FALSE(calculates(false));
    EXPECT_EQ(CPostProcessing::GetKeptResultBytes(), size_t(4 * 3 * 6));
}

// The marks are a viewing aid: they go onto the screen's copy of the result buffer's run,
// never onto the result itself, never while a painter is open and never onto a caller's
// image (a batch's picture).
TEST_F(PipelineRun, FocusPeakingMarksOnlyTheScreensCopyOfTheResult)
{
    set.Process(4, 3, false);
    const std::vector<uint16_t> plain = result();
    EXPECT_EQ(CPostProcessing::GetScreenResultBuffer(), CPostProcessing::GetResultBuffer());

    dock.focusPeaking = true;
    MP_UI_SetPainterOpen(1);
    prepare(4, 3);
    set.Process(4, 3, false);
    EXPECT_EQ(indexOf("focus peaking"), host.log.size());
    EXPECT_EQ(CPostProcessing::GetScreenResultBuffer(), CPostProcessing::GetResultBuffer());

    MP_UI_SetPainterOpen(0);
    prepare(4, 3);
    set.Process(4, 3, false);
    EXPECT_LT(indexOf("focus peaking"), host.log.size());
    EXPECT_NE(CPostProcessing::GetScreenResultBuffer(), CPostProcessing::GetResultBuffer());
    EXPECT_EQ(result(), plain);

    host.log.clear();
    std::vector<uint16_t> image = source;
    set.ProcessImage(4, 3, false, image.data(), 4, 3);
    EXPECT_EQ(indexOf("focus peaking"), host.log.size());
    EXPECT_EQ(image, plain);

    // The next run on the result buffer without the marks shows it as it is.
    dock.focusPeaking = false;
    prepare(4, 3);
    set.Process(4, 3, false);
    EXPECT_EQ(CPostProcessing::GetScreenResultBuffer(), CPostProcessing::GetResultBuffer());
}

} // namespace pipeline_run_test
