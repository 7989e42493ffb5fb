/*
 * Drives CPostProcessing through whole operator stacks on an 8 x 6 picture and checks which
 * kernels run, in what order and with which record. A fake host collects progress while a recorder
 * notes each kernel run; kernels named in passOn, or all of them with passAll, also do their real
 * work, so those tests can compare pictures. Expected pictures come from calling the operator
 * functions directly or from a second stack with hand-built parameters. Host, mask buffers, option
 * bits and calc force mode are state shared outside the fixture, so tests must put back what they
 * change.
 */
#include "pipeline/post_processing.h"
#include "pipeline/preset_files.h"

#include "pipeline_fakes.h"

#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/image_statistics.h"
#include "core/kernel_info.h"
#include "masks/grey16_masks.h"
#include "masks/selection_masks.h"
#include "operators/tone/basic_tools.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace operator_stack_test {

// Each test gets a fresh host, recorder, stack and picture, while the library is initialised once
// for the whole suite. SetUp connects the host before a test runs anything; TearDown disconnects
// it and clears the mask buffers and the force mode, because a stack with a mask operator leaves
// both behind.
class OperatorStack : public ::testing::Test {
protected:
    // Initialisation is shared by the suite, so anything a test changes in the library's settings
    // outlives that test.
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void SetUp() override
    {
        // The host is registered globally by address. A second CPostProcessing made inside a test
        // therefore reports to the same host and recorder.
        PP_SetHost(&host);
        recorder.host = &host;
    }
    void TearDown() override
    {
        // Must come before the fixture's members are destroyed, since the registered pointer
        // refers to one of them.
        PP_SetHost(nullptr);
        MP_UI_ReleaseMaskBuffers(1);
        MP_UI_SetCalcForceMode(0);
    }

    // Works in place: the result replaces the contents of image. A test that needs the input
    // afterwards has to copy it, or compute its expected picture, before calling this.
    void run(bool thumbnail = false)
    {
        set.ProcessOperatorStack(width, height, thumbnail, image.data(), width, height, nullptr);
    }

    // Declared ahead of recorder, which holds its address, so the host is destroyed after it.
    FakeHost host;
    KernelRecorder recorder;
    CPostProcessing set;
    int width = 8;
    int height = 6;
    std::vector<uint16_t> image = pattern(8, 6);

    // Gives three interleaved 16-bit values per pixel that spread over the range and repeat
    // identically on every call. Value 0 is 1234, value 8 is 64586, and value 9 wraps from 72505
    // to 6969.
    static std::vector<uint16_t> pattern(int w, int h)
    {
        std::vector<uint16_t> v(size_t(w) * size_t(h) * 3);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = uint16_t((i * 7919 + 1234) % 65536);
        return v;
    }
};

// The operator applied directly, with the record a stack run gives it.
std::vector<uint16_t> applied(const SPPOperator &op, std::vector<uint16_t> image, int width, int height)
{
    // The record is initialised first and the parameter rows are copied over it, 256 floats per
    // row. The operator may have no more parameters than the record has rows, because nothing is
    // cut off here. The picture is taken by value, so the in-place call leaves the caller's copy
    // alone.
    MP_Params params;
    CPostProcessing::InitParams(params, width, height, width, height);
    for (int i = 0; i < op.Parameters.size(); ++i)
        std::copy(op.Parameters[i].pfValues, op.Parameters[i].pfValues + 256, params.p[i]);
    MP_calcPixelBasicTools(width, height, image.data(), image.data(), 6, 6, &params);
    return image;
}

// Runs an empty stack first and then one whose single operator is inactive. Neither may start a
// kernel or report progress.
TEST_F(OperatorStack, InactiveOperatorsRunNothing)
{
    run();
    SPPOperator idle = basicTools(0.9f);
    idle.bActive = false;
    set.Operators().append(idle);
    run();
    EXPECT_TRUE(recorder.runs.empty());
    EXPECT_TRUE(host.progress.empty());
}

TEST_F(OperatorStack, ParametersBeyondTheRecordsRowsAreDropped)
{
    // A preset may carry more parameters than the record has rows.
    SPPOperator op = makeOperator("MP_calcPixelChannelSmooth",
                                  {0, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f, 0.11f, 0.12f},
                                  false);
    // Thirteen values go in, and the value at index n is n / 100.
    set.Operators().append(op);
    EXPECT_TRUE(CPostProcessing::IsOperatorEffective(op));
    run();
    ASSERT_EQ(recorder.runs.size(), 1u);
    // 0.1 is the value at index 10, so the record has eleven rows and 0.11 and 0.12 find no place.
    // Had the surplus shifted or overwritten rows, the last row would hold something else.
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[MP_MAX_PARAMETER - 1][0], 0.1f);
}

// Sliders are held to 0..1, with NaN becoming 0, and curve coordinates to the same range. The
// layer mode has a lower end of 0 and the opacity an upper end of 100.
TEST_F(OperatorStack, PresetValuesAreHeldToTheirControlsRanges)
{
    // Values a preset may hold but no control can set: the operator sees the nearest
    // value its control allows.
    SPPOperator op = makeOperator("MP_calcPixelBasicTools", {1.7f, -0.4f, std::nanf("")}, true, -3.0f, 250.0f);
    SPPParameter curve;
    curve.eType = eSPLINE;
    for (int i = 0; i < 12; ++i)
        curve.pfValues[i] = i % 2 ? 1.5f : -0.5f;
    // Goes in after the three sliders and moves the layer row from index 3 to 4, which is where
    // mode and opacity are checked below.
    op.Parameters.insert(3, curve);
    set.Operators().append(op);
    run();
    ASSERT_EQ(recorder.runs.size(), 1u);
    const MP_Params &seen = *recorder.runs[0].params;
    EXPECT_EQ(seen.p[0][0], 1.0f);
    EXPECT_EQ(seen.p[1][0], 0.0f);
    // The NaN slider: an exact comparison with 0 also fails if NaN gets through, as NaN equals
    // nothing.
    EXPECT_EQ(seen.p[2][0], 0.0f);
    EXPECT_EQ(seen.p[3][0], 0.0f);
    EXPECT_EQ(seen.p[3][1], 1.0f);
    EXPECT_EQ(seen.p[4][0], 0.0f);
    EXPECT_EQ(seen.p[4][1], 100.0f);
}

TEST_F(OperatorStack, UnknownKernelIsPassedOverAndTheRestRuns)
{
    // The unknown name is passed on too, so its lookup really fails instead of being swallowed by
    // the recorder.
    recorder.passOn = {"MP_calcPixelNoSuchOperator", "MP_calcPixelBasicTools"};
    set.Operators().append(makeOperator("MP_calcPixelNoSuchOperator", {0.3f}));
    set.Operators().append(basicTools(0.8f, 0.6f));
    // Has to be computed before run(), which overwrites image.
    const std::vector<uint16_t> expected = applied(set.Operators()[1], image, width, height);
    run();
    EXPECT_EQ(image, expected);
    // The unknown kernel still counts as a recorded run and keeps its share of the progress range.
    ASSERT_EQ(recorder.runs.size(), 2u);
    // Progress: two operators share the range.
    EXPECT_FLOAT_EQ(recorder.runs[1].offset, 0.5f);
    EXPECT_FLOAT_EQ(recorder.runs[1].scale, 0.5f);
    EXPECT_EQ(host.progress.back(), std::make_pair(5, 1.0f));
}

// An operator with iprecalcSmooth set is preceded by a local contrast run. That run has its own
// row layout: two sliders, the curve, the layer, then the geometry. The operator's layer row 4 and
// geometry row 5 must therefore arrive one row earlier, in 3 and 4.
TEST_F(OperatorStack, SofteningRunTakesTheOperatorsOpacityAndGeometry)
{
    // The rows written below depend on this index: geometry in row 5, with the layer row just
    // before it.
    ASSERT_EQ(MP_GetGeometryParamIndex("MP_calcPixelBasicTools"), 5);
    SPPOperator op = basicTools(0.8f);
    op.iprecalcSmooth = 1;
    op.Parameters[4].pfValues[1] = 40.0f;                             // layer opacity
    op.Parameters[5].pfValues[0] = 1.0f;                              // one geometry set in use
    op.Parameters[5].pfValues[6] = 0.25f;
    set.Operators().append(op);
    run();
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"MP_calcPixelLocalContrast", "MP_calcPixelBasicTools"}));
    const MP_Params &soft = *recorder.runs[0].params;
    EXPECT_FLOAT_EQ(soft.p[0][0], 0.05f);
    EXPECT_FLOAT_EQ(soft.p[1][0], 0.0f);
    // Curve points are stored as x, y pairs, so point k (from 0) has its y at 2k + 1. The fifth
    // point is at index 9 and the sixth at 11.
    EXPECT_FLOAT_EQ(soft.p[2][9], 0.8f); // the fifth curve point dips
    EXPECT_FLOAT_EQ(soft.p[2][11], 1.0f);
    EXPECT_FLOAT_EQ(soft.p[3][1], 40.0f);
    EXPECT_FLOAT_EQ(soft.p[4][0], 1.0f);
    EXPECT_FLOAT_EQ(soft.p[4][6], 0.25f);
    // The two runs share the progress range of the one operator, half each.
    EXPECT_FLOAT_EQ(recorder.runs[0].offset, 0.0f);
    EXPECT_FLOAT_EQ(recorder.runs[0].scale, 0.5f);
    EXPECT_FLOAT_EQ(recorder.runs[1].offset, 0.5f);
    EXPECT_FLOAT_EQ(recorder.runs[1].scale, 0.5f);
    // The operator's own run gets its own rows back.
    EXPECT_FLOAT_EQ(recorder.runs[1].params->p[0][0], 0.8f);
}

// Four operators run in the order card, card, processor, card. The picture should travel to or
// from the card just where a neighbouring run does not already have it there.
TEST_F(OperatorStack, ConsecutiveGraphicsCardRunsKeepTheImageOnTheCard)
{
    // The expected transfers rest on this split: one kernel may use the card, the other is bound
    // to the processor.
    ASSERT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelChannelSmooth"), 0);
    ASSERT_EQ(MP_IsCPUOnlyKernel("MP_calcPixelBasicTools"), 1);
    set.Operators().append(makeOperator("MP_calcPixelChannelSmooth", {0.5f}));
    set.Operators().append(makeOperator("MP_calcPixelChannelSmooth", {0.5f}));
    set.Operators().append(basicTools(0.9f));
    set.Operators().append(makeOperator("MP_calcPixelChannelSmooth", {0.5f}));
    run();
    ASSERT_EQ(recorder.runs.size(), 4u);
    // The processor run in between needs no card copy of its own: the run before it
    // reads back, the run after it sends.
    const bool expected[4][2] = {{true, false}, {false, true}, {false, false}, {true, true}};
    // The first column is upload, the second read-back. Run 0 sends and leaves the picture on the
    // card, run 1 finds it there and fetches it, run 2 does neither, and run 3 stands alone and
    // needs both.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.runs[size_t(i)].upload, expected[i][0]) << i;
        EXPECT_EQ(recorder.runs[size_t(i)].readBack, expected[i][1]) << i;
    }
}

// With bCalcBW set, an end-point stretch is added after the operator and gets the luminance range
// of the picture as it then stands.
TEST_F(OperatorStack, EndPointStretchFollowsWithTheLuminanceRange)
{
    SPPOperator op = basicTools(0.7f);
    op.bCalcBW = true;
    set.Operators().append(op);
    run();
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"MP_calcPixelBasicTools", "MP_calcPixelbwpoint"}));
    const KernelRun &stretch = recorder.runs[1];
    // Measured after the run. No kernel is passed on here, so image still holds the picture that
    // the stretch was given.
    float lummin = 0.0f, lummax = 0.0f;
    MP_GetLuminanceMinMax(width, height, image.data(), &lummin, &lummax);
    EXPECT_FLOAT_EQ(stretch.params->lummin, lummin);
    EXPECT_FLOAT_EQ(stretch.params->lummax, lummax);
    EXPECT_FLOAT_EQ(stretch.params->p[0][0], 0.0f); // rows cleared
    // The same step value as the single thumbnail run of the noise reduction further down.
    EXPECT_EQ(stretch.step, -1);
}

// A full-size run makes two passes with the strengths reduced in the second. Mode 40 is given to
// both passes; a foreign mode such as 3 is replaced by 0 in the first, so it takes effect once, in
// the last.
TEST_F(OperatorStack, NoiseReductionScheduleKeepsOnlyItsOwnLayerModes)
{
    for (float mode : {40.0f, 3.0f}) {
        set.Operators().clear();
        recorder.runs.clear();
        set.Operators().append(makeOperator("MP_calcPixelDeNoiseHD", {0.6f, 0.4f, 0.0f}, true, mode));
        run();
        ASSERT_EQ(recorder.runs.size(), 2u);
        EXPECT_FLOAT_EQ(recorder.runs[0].params->p[3][0], mode == 40.0f ? 40.0f : 0.0f);
        EXPECT_FLOAT_EQ(recorder.runs[1].params->p[3][0], mode);
        EXPECT_FLOAT_EQ(recorder.runs[0].params->p[0][0], 0.6f);
        EXPECT_FLOAT_EQ(recorder.runs[1].params->p[0][0], 0.6f * 0.33333f);
        // The second slider is halved, 0.4 to 0.2, while the first falls to about a third, 0.6 to
        // 0.2.
        EXPECT_FLOAT_EQ(recorder.runs[1].params->p[1][0], 0.2f);
        // The picture stays on the card between the two passes.
        EXPECT_FALSE(recorder.runs[0].readBack);
        EXPECT_FALSE(recorder.runs[1].upload);
    }
    // A thumbnail run does it once with the operator's own values.
    recorder.runs.clear();
    // The stack still holds the operator of the last loop turn, with mode 3. With a single pass
    // there is no earlier one to keep the mode from, so it must arrive unchanged.
    run(true);
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[3][0], 3.0f);
    EXPECT_EQ(recorder.runs[0].step, -1);
}

// The iteration slider asks for up to 200 runs, and the sharpness can end them sooner.
TEST_F(OperatorStack, IterativeNoiseReductionStopsAtTheSharpnessFloor)
{
    // At full iterations, sharpness 1.0 reaches all 200 runs, 0.1 ends after 133 and 0.0005 after
    // the first. An iteration value of 0 still gives one run.
    const struct {
        float sharpness, iterations;
        size_t runs;
    } cases[] = {{0.0005f, 1.0f, 1}, {0.1f, 1.0f, 133}, {1.0f, 1.0f, 200}, {1.0f, 0.0f, 1}};
    for (const auto &c : cases) {
        set.Operators().clear();
        recorder.runs.clear();
        set.Operators().append(
            makeOperator("MP_calcPixelDeNoiseLumIterHD", {c.sharpness, 0.5f, c.iterations, 0.0f}, true, 5.0f));
        run();
        ASSERT_EQ(recorder.runs.size(), c.runs) << c.sharpness;
        // Only the last run applies the layer mode.
        EXPECT_FLOAT_EQ(recorder.runs.back().params->p[4][0], 5.0f);
        // With a single run, front and back are the same record, which rightly carries mode 5.
        if (c.runs > 1) {
            EXPECT_FLOAT_EQ(recorder.runs.front().params->p[4][0], 0.0f);
        }
    }
}

// The runs of the iterative noise reduction come from its "Iterationen" row; a row of
// another kind, which no range holds, still asks for at most the 200 of the slider's end.
TEST_F(OperatorStack, IterativeNoiseReductionIsBoundedWhateverItsRowHolds)
{
    // The large figures are about what the extremes of a 32-bit stored value decode to in
    // thousandths: 4294967295 gives roughly 4294967, and -2147483648 roughly -2147483. Too much
    // ends at 200 runs; negative or NaN still gives one.
    const struct {
        uint32_t kind;
        float iterations;
        size_t runs;
    } cases[] = {{eGEO, 4294967.0f, 200},
                 {eGEO, 100.0f, 200},
                 {eCOMBO, 1000.0f, 200},
                 {eGEO, -2147483.0f, 1},
                 {eGEO, std::nanf(""), 1}};
    for (const auto &c : cases) {
        set.Operators().clear();
        recorder.runs.clear();
        // Sharpness 1.0 allows the full 200 runs, as the test before shows, so the counts here
        // depend on the iteration row alone.
        SPPOperator op = makeOperator("MP_calcPixelDeNoiseLumIterHD", {1.0f, 0.5f, 0.0f, 0.0f});
        // The kind is changed after building, so the row no longer counts as a slider and is not
        // held to 0..1 as one.
        op.Parameters[2].eType = c.kind;
        op.Parameters[2].pfValues[0] = c.iterations;
        set.Operators().append(op);
        run();
        EXPECT_EQ(recorder.runs.size(), c.runs) << c.iterations;
    }
}

// A hand-written preset, one operator with the given parameter groups.
QString writePreset(const char *kernel, const QString &records)
{
    // Each call gets a new file name, so a later case cannot read the preset of an earlier one.
    static int counter = 0;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("stored_rows_%1.ini").arg(++counter));
    QFile file(path);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The section header comes first and the records follow it directly, so every Parameter_ key
    // belongs to this operator.
    file.write((QStringLiteral("[Operator_000000]\nKernel=%1\nbActive=true\n").arg(QLatin1String(kernel)) + records)
                   .toLatin1());
    // The file object closes on leaving the function, which writes out buffered text before the
    // caller loads the preset.
    return path;
}

// Parameter group j: its kind and one stored value as written.
QString storedRow(int j, int kind, const char *value)
{
    // Entries count from 1, so entry 1 is pfValues[0]. Values are in thousandths, 500 meaning 0.5.
    // The text goes in unchecked, which lets a case store "nan" or a number out of range.
    return QStringLiteral("Parameter_%1\\eType=%2\nParameter_%1\\pfValues\\size=1\n"
                          "Parameter_%1\\pfValues\\1\\uiValue=%3\n")
        .arg(j)
        .arg(kind)
        .arg(QLatin1String(value));
}

// Presets written by hand or by another program, whose rows hold what no control can
// set, under their own kind or another: read through the preset reader against the
// catalogue and run, the operator gets the nearest values its controls give, and the
// picture is the one those values give.
TEST_F(OperatorStack, StoredRowsOfAnyKindRunAsTheNearestControlValues)
{
    // Lists the kind each row ought to have, in row order. The stored rows below deliberately
    // disagree with it in kind, in value or in both.
    FakeDock dock;
    dock.catalogueKinds[QStringLiteral("MP_calcPixelAutoRGBTransform")] = {eSLIDER, eSLIDER, eCOMBO, eGEO};
    dock.catalogueKinds[QStringLiteral("MP_calcPixelDeNoiseLumIterHD")] = {eSLIDER, eSLIDER, eSLIDER,
                                                                           eSPLINE, eCOMBO,  eGEO};
    dock.catalogueKinds[QStringLiteral("MP_calcPixelReduceVignette")] = {eSLIDER, eSLIDER, eCOMBO, eGEO};
    // The host keeps just the address of this local, so loading and running have to take place
    // within the test body.
    host.dockAccess = &dock;
    // The kernels really run, since the pictures are compared as well as the records.
    recorder.passAll = true;
    // A template for the last two rows: %1 is the layer row and %2 the geometry row. Entry 2 of
    // the layer holds 100000 thousandths, an opacity of 100; the mode is left unwritten.
    const QString layerAndGeometry = QStringLiteral("Parameter_%1\\eType=5\nParameter_%1\\pfValues\\size=2\n"
                                                    "Parameter_%1\\pfValues\\2\\uiValue=100000\n"
                                                    "Parameter_%2\\eType=6\n");
    // Each arg() fills every occurrence of the lowest place marker left, so 2 replaces all of %1
    // and then 3 replaces %2.
    const QString tailAfterTwoSliders = layerAndGeometry.arg(2).arg(3);
    // The mask curve flat at 1, as the catalogue sets it.
    QString curve = QStringLiteral("Parameter_3\\eType=2\nParameter_3\\pfValues\\size=12\n");
    // Writes six x, y pairs. For i = 2, entry 5 is 400 and entry 6 is 1000, the point (0.4, 1).
    for (int i = 0; i < 6; ++i)
        curve += QStringLiteral("Parameter_3\\pfValues\\%1\\uiValue=%2\nParameter_3\\pfValues\\%3\\uiValue=1000\n")
                     .arg(2 * i + 1)
                     .arg(200 * i)
                     .arg(2 * i + 2);
    // The curve takes row 3, so layer and geometry move on to rows 4 and 5.
    const QString iterHDTail = curve + layerAndGeometry.arg(4).arg(5);

    const struct {
        const char *name;
        const char *kernel;
        QString records;
        std::vector<float> sliders; // the nearest values the controls give
    } cases[] = {
        {"IterationsStoredAsGeometry100",
         "MP_calcPixelAutoRGBTransform",
         storedRow(0, 0, "500") + storedRow(1, 6, "100000") + tailAfterTwoSliders,
         {0.5f, 1.0f}},
        {"IterationsStoredAsGeometry1000",
         "MP_calcPixelAutoRGBTransform",
         storedRow(0, 0, "500") + storedRow(1, 6, "1000000") + tailAfterTwoSliders,
         {0.5f, 1.0f}},
        {"IterationsStoredAsGeometryLargest",
         "MP_calcPixelAutoRGBTransform",
         storedRow(0, 0, "500") + storedRow(1, 6, "4294967295") + tailAfterTwoSliders,
         {0.5f, 1.0f}},
        {"HugeBrightness",
         "MP_calcPixelAutoRGBTransform",
         storedRow(0, 0, "4294967295") + storedRow(1, 0, "250") + tailAfterTwoSliders,
         {1.0f, 0.25f}},
        {"NegativeBrightness",
         "MP_calcPixelAutoRGBTransform",
         storedRow(0, 0, "-2147483648") + storedRow(1, 0, "250") + tailAfterTwoSliders,
         {0.0f, 0.25f}},
        {"BrightnessNotANumber",
         "MP_calcPixelAutoRGBTransform",
         storedRow(0, 6, "nan") + storedRow(1, 0, "250") + tailAfterTwoSliders,
         {0.0f, 0.25f}},
        {"VignetteIterationsStoredAsGeometryLargest",
         "MP_calcPixelReduceVignette",
         storedRow(0, 0, "500") + storedRow(1, 6, "4294967295") + tailAfterTwoSliders,
         {0.5f, 1.0f}},
        {"VignetteStrengthHugeIterationsNegative",
         "MP_calcPixelReduceVignette",
         storedRow(0, 6, "4294967295") + storedRow(1, 0, "-2147483648") + tailAfterTwoSliders,
         {1.0f, 0.0f}},
        {"NoiseReductionIterationsStoredAsGeometry",
         "MP_calcPixelDeNoiseLumIterHD",
         storedRow(0, 0, "300") + storedRow(1, 0, "223") + storedRow(2, 6, "4294967295") + iterHDTail,
         {0.3f, 0.223f, 1.0f}},
    };
    // The operator with its controls at the given values, as a file holds them.
    const auto byHand = [](const char *kernel, const std::vector<float> &sliders) {
        SPPOperator op = makeOperator(kernel, {}, false);
        for (float v : sliders) {
            SPPParameter slider;
            // Sent through the preset encoding and back, so that it carries the same rounding as a
            // value read from a file; the comparison below is exact.
            slider.pfValues[0] = PP_DecodePresetValue(PP_EncodePresetValue(v));
            op.Parameters.append(slider);
        }
        // The slider count decides the layout: three means the noise reduction, two the kernels
        // without a curve.
        if (sliders.size() == 3) // the noise reduction has its mask curve next
            return withFlatMaskLayerAndGeometry(op);
        SPPParameter layer, geometry;
        layer.eType = eCOMBO;
        layer.pfValues[1] = 100.0f;
        geometry.eType = eGEO;
        op.Parameters.append(layer);
        op.Parameters.append(geometry);
        return op;
    };
    const std::vector<uint16_t> original = image;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The loop does not clear the stack, so the checks below also need the load to replace the
        // operator of the previous case.
        set.SetFilePath(writePreset(c.kernel, c.records));
        QStringList messages;
        ASSERT_TRUE(set.LoadPreset(&messages));
        // Every case stores something that must be corrected, so an empty list would mean a silent
        // change.
        EXPECT_FALSE(messages.filter(QStringLiteral("Parameter_")).isEmpty()) << "the load names what it changed";
        image = original;
        recorder.runs.clear();
        run();
        const SPPOperator expected = byHand(c.kernel, c.sliders);
        // The first run of a schedule gets the rows as they stand.
        ASSERT_FALSE(recorder.runs.empty());
        for (size_t row = 0; row < c.sliders.size(); ++row)
            EXPECT_EQ(recorder.runs.front().params->p[row][0], expected.Parameters[qsizetype(row)].pfValues[0])
                << "row " << row;
        // Picture and run count are saved here because the reference run reuses both image and
        // recorder.
        const std::vector<uint16_t> loaded = image;
        const size_t loadedRuns = recorder.runs.size();

        // A separate stack gets the corrected operator directly, without a file. Equal pictures
        // and run counts show that the loaded preset behaves like one set by hand.
        CPostProcessing reference;
        reference.Operators().append(expected);
        image = original;
        recorder.runs.clear();
        reference.ProcessOperatorStack(width, height, false, image.data(), width, height, nullptr);
        EXPECT_EQ(recorder.runs.size(), loadedRuns);
        EXPECT_EQ(loaded, image);
        // Without this, two runs that both did nothing would pass as equal.
        EXPECT_NE(loaded, original) << "the operator changed the picture";
    }
}

// One tone mapping operator expands to five runs here: itself, a repeat with altered rows, and
// three sharpening and noise reduction runs. The option bits are 0 during the repeat and must be
// back for the runs after it.
TEST_F(OperatorStack, ToneMappingRepeatsWithTheOptionBitsCleared)
{
    MP_UI_SetTonemappingMultiple(1);
    MP_UI_SetTM3d(1);
    MP_UI_SetOptionBits(2);
    std::vector<int> bitsDuringRuns;
    // Sampled while each run is under way, because the bits are restored by the time the stack
    // returns.
    recorder.onRun = [&](const KernelRun &) { bitsDuringRuns.push_back(MP_UI_GetOptionBits()); };
    set.Operators().append(makeOperator("MP_calcPixelTMmeanlin", {0.5f, 0.5f, 0.2f, 0.3f, 0.6f, 0.0f}));
    run();
    // TearDown does not reset these switches, so it is done here, ahead of the checks.
    MP_UI_SetTonemappingMultiple(0);
    MP_UI_SetTM3d(0);
    // Checked before the next line clears the bits: the stack itself must have put back the 2.
    EXPECT_EQ(MP_UI_GetOptionBits(), 2);
    MP_UI_SetOptionBits(0);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"MP_calcPixelTMmeanlin", "MP_calcPixelTMmeanlin", "MP_calcPixelSubSharpen",
                                        "MP_calcPixelSubDeNoiseAverage", "MP_calcPixelSubSharpen"}));
    EXPECT_EQ(bitsDuringRuns, (std::vector<int>{2, 0, 2, 2, 2}));
    // About 0.326, since 0.5 to the power 2.71 is about 0.153. The repeat moves it halfway towards
    // 0.5, giving about 0.413.
    const float v = 0.5f * (std::pow(0.5f, 2.71f) + 1.0f - 0.5f);
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[1][0], v);
    EXPECT_FLOAT_EQ(recorder.runs[1].params->p[1][0], v * 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(recorder.runs[1].params->p[4][0], 0.0f);
    EXPECT_FLOAT_EQ(recorder.runs[2].params->p[0][0], 0.6f); // the larger of macro and micro detail
}

// A mask operator limits those after it until a removal, and a later mask must begin from a full
// selection again. The luminance mask is not passed on; the callback writes a known selection in
// its place.
TEST_F(OperatorStack, MaskLimitsTheOperatorsUntilItIsRemoved)
{
    recorder.passOn = {"MP_calcPixelBasicTools", "MP_calcPixelMaskRemove"};
    std::vector<bool> startedFullySelected;
    const int w = width, h = height;
    recorder.onRun = [&](const KernelRun &r) {
        if (r.name != "MP_calcPixelMaskLuminance")
            return;
        uint16_t *mask = MP_UI_GetMaskBuffer();
        // Taken before the callback changes the mask, so it shows the state in which the stack
        // hands it over.
        startedFullySelected.push_back(std::all_of(mask, mask + w * h, [](uint16_t m) { return m == 65535; }));
        // Select the top half only.
        for (int i = 0; i < w * h; ++i)
            mask[i] = i < w * h / 2 ? 65535 : 0;
    };
    const SPPOperator a = basicTools(0.9f);
    const SPPOperator b = basicTools(0.3f, 0.7f);
    set.Operators().append(makeOperator("MP_calcPixelMaskLuminance", {0.5f}));
    set.Operators().append(a);
    set.Operators().append(makeOperator("MP_calcPixelMaskRemove", {}));
    set.Operators().append(b);
    // Nothing follows this mask, so it cannot affect the picture. It is there to record a second
    // starting state after the removal.
    set.Operators().append(makeOperator("MP_calcPixelMaskLuminance", {0.5f}));

    // The first operator counts in the top half only: the lower 24 of 48 pixels, from value 72 on,
    // are put back from the input. The second then acts on the whole picture. All this must
    // precede run().
    std::vector<uint16_t> expected = applied(a, image, w, h);
    std::copy(image.begin() + w * h / 2 * 3, image.end(), expected.begin() + w * h / 2 * 3);
    expected = applied(b, expected, w, h);
    run();
    EXPECT_EQ(image, expected);
    EXPECT_EQ(startedFullySelected, (std::vector<bool>{true, true}));
    EXPECT_EQ(MP_UI_GetCalcForceMode(), 1); // the caller restores it after the stack
}


// "Maske - Vignette" of radius r around (cx, cy), neither inverted nor shown.
SPPOperator vignetteMask(float r, float cx, float cy)
{
    SPPOperator op = makeOperator("MP_calcPixelMaskVignette", {r, 0.0f, 0.0f});
    SPPParameter position;
    position.eType = ePOS;
    position.pfValues[0] = cx;
    position.pfValues[1] = cy;
    // Inserted behind the three leading values, so the rows makeOperator adds after them move back
    // by one.
    op.Parameters.insert(3, position);
    return op;
}

// The selection the mask operator makes by itself from a white one.
std::vector<uint16_t> selectionOf(const SPPOperator &op, std::vector<uint16_t> image, int width, int height)
{
    MP_Params params;
    CPostProcessing::InitParams(params, width, height, width, height);
    for (int i = 0; i < op.Parameters.size(); ++i)
        std::copy(op.Parameters[i].pfValues, op.Parameters[i].pfValues + 256, params.p[i]);
    // Any earlier buffers are dropped first; a selection left in them would otherwise narrow the
    // result.
    MP_UI_ReleaseMaskBuffers(1);
    MP_UI_AllocMaskBuffers(width, height, 1);
    EXPECT_EQ(MP_calcPixelMaskVignette(width, height, image.data(), image.data(), 6, 6, &params), MP_SUCCESS);
    // Copied out, one value per pixel, before the release below ends the buffer's life.
    std::vector<uint16_t> selection(MP_UI_GetMaskBuffer(), MP_UI_GetMaskBuffer() + size_t(width) * height);
    MP_UI_ReleaseMaskBuffers(1);
    return selection;
}

// Uses the real mask operators and compares both the selection left behind and the picture with
// results worked out separately.
TEST_F(OperatorStack, RealMaskOperatorsNarrowTheFollowingOperators)
{
    recorder.passAll = true;
    const SPPOperator left = vignetteMask(0.3f, 0.25f, 0.5f), right = vignetteMask(0.4f, 0.75f, 0.5f);
    const SPPOperator brighter = basicTools(0.9f);
    const std::vector<uint16_t> original = image;
    const std::vector<uint16_t> selLeft = selectionOf(left, image, width, height);
    const std::vector<uint16_t> selRight = selectionOf(right, image, width, height);
    const std::vector<uint16_t> full = applied(brighter, image, width, height);
    // The brightening counts only where the selection is white, not at all where it is
    // black, and in between as the mask weighs it.
    const auto limitedTo = [&](const std::vector<uint16_t> &selection) {
        std::vector<uint16_t> expected = full;
        // Mixes the original back into the fully brightened copy according to the selection.
        MP_MT_BlendRGB16ByGrey16Mask(width, height, original.data(), expected.data(), selection.data());
        return expected;
    };
    std::vector<uint16_t> both(selLeft.size());
    // Two masks intersect as the smaller value per pixel: 65535 with 20000 gives 20000.
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = std::min(selLeft[i], selRight[i]);
    // Guards the test data: the masks must overlap, and the left one needs both black and fully
    // white pixels, or the checks below would prove little.
    ASSERT_NE(*std::max_element(both.begin(), both.end()), 0);
    ASSERT_TRUE(std::count(selLeft.begin(), selLeft.end(), 0) > 0 && std::count(selLeft.begin(), selLeft.end(), 65535));

    struct Case {
        const char *what;
        std::vector<SPPOperator> stack;
        std::vector<uint16_t> selection; // the selection after the run
        bool leftFromLarger = false;     // a mask set of a larger image is still there
    } const cases[] = {
        {"one mask", {left, brighter}, selLeft},
        {"two masks intersect", {left, right, brighter}, both},
        {"removed, then white again", {left, makeOperator("MP_calcPixelMaskRemove", {}, true), right, brighter},
         selRight},
        {"set of a larger image", {left, brighter}, selLeft, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        image = original;
        set.Operators().clear();
        for (const SPPOperator &op : c.stack)
            set.Operators().append(op);
        // Leaves a 16 x 12 mask set in place before an 8 x 6 run; the result must be the same as
        // without it.
        if (c.leftFromLarger)
            MP_UI_AllocMaskBuffers(width * 2, height * 2, 0);
        run();
        ASSERT_NE(MP_UI_GetMaskBuffer(), nullptr);
        EXPECT_EQ(std::vector<uint16_t>(MP_UI_GetMaskBuffer(), MP_UI_GetMaskBuffer() + width * height), c.selection);
        EXPECT_EQ(image, limitedTo(c.selection));
        // A second check that does not rely on the blend function: black pixels must equal the
        // original and white ones the full effect, exactly. Partly selected pixels are left to the
        // comparison above.
        for (int i = 0; i < width * height; ++i) {
            const std::vector<uint16_t> &expected = c.selection[i] == 0 ? original : full;
            if (c.selection[i] == 0 || c.selection[i] == 65535) {
                ASSERT_TRUE(std::equal(&image[3 * i], &image[3 * i + 3], &expected[3 * i])) << "pixel " << i;
            }
        }
        // TearDown would do this only after the last case, and each case has to start without the
        // previous selection.
        MP_UI_ReleaseMaskBuffers(1);
    }

    // A mask operator at the end of the stack changes nothing.
    image = original;
    set.Operators().clear();
    set.Operators().append(brighter);
    set.Operators().append(left);
    run();
    EXPECT_EQ(image, full);
}

} // namespace operator_stack_test
