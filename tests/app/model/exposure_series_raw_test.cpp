// RAW development: the chain of operators a value block switches on, with the rows each
// run receives, on one buffer and on a whole series.

#include "series_test_support.h"

#include "foundation/options_access.h"
#include "model/raw_module_data.h"
#include "pipeline/kernel_call.h"
#include "selectivepainter/selective_painter.h"
#include "support/engine_fixtures.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/params.h"
#include "core/simd_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace exposure_series_raw_test
{

using namespace qm_test;

using V = SRawModuleData;

// The tests use half of each side for previews, 20 x 12, and the left half of the picture ends at
// column 19.
constexpr int W = 40, H = 24;

// One call of the kernel runner. The parameters are held as a copy of their own, so they show what
// this run received even after later stages have written other rows.
struct RecordedRun {
    std::string kernel;
    std::shared_ptr<MP_Params> params;
    int step = 0;
    float offset = 0.0f;
    float span = 0.0f;
};

// The runner is a plain function without a context argument, so what it records has to live
// outside it. Each RunRecorder empties the list when it is made.
std::vector<RecordedRun> g_Runs;

// Notes the call and passes it on unchanged to the default runner, so the chain gives the same
// pixels with the recorder as without.
int recordAndRun(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                 int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params, int progressStep,
                 float progressOffset, float progressScale, bool upload, bool readBack)
{
    // The copy is taken before the kernel runs. The chain carries its rows from one stage to the
    // next, so a kept pointer would show the state after the last stage for every run.
    auto copy = std::make_shared<MP_Params>(*params);
    g_Runs.push_back({kernelName, copy, progressStep, progressOffset, progressScale});
    return PP_DefaultKernelRunner(kernelName, width, height, source, destination, sourceBytesPerPixel,
                                  destinationBytesPerPixel, params, progressStep, progressOffset, progressScale, upload,
                                  readBack);
}

// Records for as long as it lives. Don't nest two: the inner one would empty the list and, when it
// ends, take the runner away from the outer. The recorded runs themselves stay readable
// afterwards.
struct RunRecorder {
    RunRecorder()
    {
        g_Runs.clear();
        PP_SetKernelRunner(recordAndRun);
    }
    ~RunRecorder() { PP_SetKernelRunner(nullptr); }
};

// The chain may ask for an operator that the engine's table doesn't hold. The tests use this to
// decide whether a changed or an untouched image is the right result.
bool inEngine(const std::string &kernel)
{
    for (const MP_KernelRow &row : MP_KernelTable())
        if (kernel == row.name)
            return true;
    return false;
}

// Each test gets a new series of W x H with a preview of half that size. The buffers developed
// here have the series' full size, so the operators see a preview scaling factor of 1.
class RawDevelopment : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startEngineQuietly(); }
    void SetUp() override { sizeSeries(m_Series, W, H, W / 2, H / 2); }

    // Develops a copy and leaves the source alone. The result starts as zeros, so a chain that
    // returned without copying the source would be noticed. The last four arguments are progress
    // only: step -1, start 0, and a range that is not scaled.
    std::vector<uint16_t> Develop(const SRawModuleData &block, const std::vector<uint16_t> &source)
    {
        std::vector<uint16_t> result(source.size(), 0);
        m_Series.CalcRAWAdjustOnBuffer(&block, W, H, source.data(), result.data(), -1, 0.0f, 1.0f, 1.0f);
        return result;
    }

    NeutralRawSettings m_Settings;
    CExposureSeries m_Series;
};

// A saturated red left half beside a grey right half: the protection mask of saturated
// colours is full over the red half and 0 over the grey one, with a sharp edge between.
constexpr int kSaturatedColoursMask = 26;

// Builds interleaved RGB, three values a pixel. Columns 0 to 19 are red and 20 to 39 grey, and all
// rows are alike, so a test may look at one row for all.
std::vector<uint16_t> redAndGreyHalves()
{
    std::vector<uint16_t> image(size_t(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint16_t *pixel = &image[(size_t(y) * W + size_t(x)) * 3];
            if (x < W / 2)
                pixel[0] = 50000, pixel[1] = 8000, pixel[2] = 8000;
            else
                pixel[0] = pixel[1] = pixel[2] = 30000;
        }
    return image;
}

// The block's fields are tied to fixed places, so a field inserted or moved in the struct fails
// here.
TEST(RawModuleData, ValuesLieWhereTheStoredOrderPutsThem)
{
    SRawModuleData block;
    EXPECT_EQ(block.values.fProtectSoften, 0.05f);
    // Gives a value's place as its number of 4-byte fields from the start of the values.
    const auto position = [&](int id) {
        return int(reinterpret_cast<const char *>(block.FloatPtr(id)) - reinterpret_cast<const char *>(&block.values)) /
               4;
    };
    // The places are not simply the ids in sequence. Scroll V is field 90 and fog field 92,
    // because the autofit flag takes field 91 between them.
    const std::pair<int, int> fields[] = {{V::eWHITEBALANCE_TEMPERATURE, 3},
                                          {V::ePALETTE_MAGENTA, 69},
                                          {V::eCOLORFILTER_RED, 70},
                                          {V::eCOLORFILTER_PURPLE, 77},
                                          {V::eDISTORTION_VIGNETTE, 78},
                                          {V::eDISTORTION_SCROLLV, 90},
                                          {V::eFX_FOG, 92},
                                          {V::eFX_POLFILTER, 95},
                                          {V::eFX_SEPIA, 96},
                                          {V::eFX_FRACTALGRAIN, 98},
                                          {V::eFX_GAUSS_BLUR, 99},
                                          {V::eFX_AURA, 100},
                                          {V::eFX_ND_TOP, 101},
                                          {V::eFX_ND_RIGHT, 104}};
    for (const auto &[id, field] : fields)
        EXPECT_EQ(position(id), field) << "id " << id;
    EXPECT_EQ(reinterpret_cast<const char *>(block.BoolPtr(V::eDISTORTION_AUTOFIT)) -
                  reinterpret_cast<const char *>(&block.values),
              91 * 4);
    EXPECT_EQ(reinterpret_cast<const char *>(block.BoolPtr(V::ePANORAMA_MODE)) -
                  reinterpret_cast<const char *>(&block.values),
              105 * 4);
    // Both ends of the id range are checked: the count itself is the first id past the end, and -1
    // lies before the start. Either gives a null pointer, which callers have to expect.
    EXPECT_EQ(block.FloatPtr(V::eVALUEFLOAT_COUNT), nullptr);
    EXPECT_EQ(block.FloatPtr(-1), nullptr);

    // 1.5 reads back as 1. The second value is written through the pointer, past SetFloat, and
    // still reads as 0, so GetFloat itself keeps to the range 0 to 1 whatever the field holds.
    block.SetFloat(V::eFX_AURA, 1.5f);
    EXPECT_EQ(block.GetFloat(V::eFX_AURA), 1.0f);
    *block.FloatPtr(V::eFX_AURA) = -0.2f;
    EXPECT_EQ(block.GetFloat(V::eFX_AURA), 0.0f);
}

TEST_F(RawDevelopment, NeutralBlockLeavesTheImageAlone)
{
    RunRecorder recorder;
    const SRawModuleData block = neutralRawBlock();
    const std::vector<uint16_t> source = patternImage(W, H);

    EXPECT_EQ(Develop(block, source), source) << "copied from the source";
    // Source and destination may be the same buffer. There is then nothing to copy, and the image
    // must still come out as it went in.
    std::vector<uint16_t> inPlace = source;
    m_Series.CalcRAWAdjustOnBuffer(&block, W, H, inPlace.data(), inPlace.data(), -1, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(inPlace, source) << "in place";
    EXPECT_TRUE(g_Runs.empty());
    // Progress reaches the end of its range even when no operator ran, so a caller waiting for 1
    // isn't left hanging.
    EXPECT_EQ(MP_UI_GetProgress(), 1.0f);

    // Values that differ in size but not in kind of channel stay neutral too.
    SRawModuleData equalChannels = block;
    // White balance works on the difference between the channels. With all three at 0.7 there is
    // none, so the stage is skipped although each value is away from 0.5.
    for (int id : {V::eWHITEBALANCE_RED, V::eWHITEBALANCE_GREEN, V::eWHITEBALANCE_BLUE})
        equalChannels.SetFloat(id, 0.7f);
    // 0.5009 is 0.0009 away from the neutral 0.5, too little for the exposure stage to start.
    equalChannels.SetFloat(V::eEXPOSE_EV, 0.5009f);
    EXPECT_EQ(Develop(equalChannels, source), source);
    EXPECT_TRUE(g_Runs.empty());

    // With the protect mask shown nothing is developed.
    SRawModuleData shown = block;
    // An exposure of 0.9 would start its operator, so the empty list of runs below is the work of
    // iProtectShow.
    shown.SetFloat(V::eEXPOSE_EV, 0.9f);
    shown.values.iProtectShow = 1;
    EXPECT_EQ(Develop(shown, source), source);
    EXPECT_TRUE(g_Runs.empty());
}

TEST_F(RawDevelopment, NullBuffersChangeNothing)
{
    RunRecorder recorder;
    SRawModuleData block = neutralRawBlock();
    // With this value a stage is due, so it is the null pointer and not a neutral block that keeps
    // the operators from running. The image serves once as destination and once as source.
    block.SetFloat(V::eEXPOSE_EV, 0.9f);
    std::vector<uint16_t> image = patternImage(W, H);
    const std::vector<uint16_t> before = image;
    m_Series.CalcRAWAdjustOnBuffer(&block, W, H, nullptr, image.data(), -1, 0.0f, 1.0f, 1.0f);
    m_Series.CalcRAWAdjustOnBuffer(&block, W, H, image.data(), nullptr, -1, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(image, before);
    EXPECT_TRUE(g_Runs.empty());
}

// One cell expected in MP_Params::p. Only the cells that matter to a stage are listed; the others
// go unchecked.
struct Entry {
    int run; // index among the recorded runs
    int row;
    int column;
    float value;
};

// The values are set on top of a neutral block, so only the named stage should start. The kernels
// must match in full and in order; an empty list means that nothing may run.
struct StageCase {
    const char *what;
    std::vector<std::pair<int, float>> values;
    std::vector<std::string> kernels;
    std::vector<Entry> entries;
};

TEST_F(RawDevelopment, EachStageRunsItsOperatorWithItsRows)
{
    // About 0.435: the slider's 0.5 goes through a power curve. The second luminance run gets a
    // third of it, about 0.145.
    const float noise = std::pow(0.5f, 1.2f);
    // Many cells are not the slider's value. Soft contrast at 0.7 arrives as 1 - 0.7 = 0.3. Both
    // clarity cases fit (value - 0.25) * 2: 0.5 gives 0.5 and 0.2525 gives 0.005. Both blur cases
    // fit the power of 1.5, as 0.25 gives 0.125 and 1 stays 1, with the slider in percent beside
    // it.
    const std::vector<StageCase> cases = {
        {"colour noise",
         {{V::eDENOISE_COLOR, 0.6f}},
         {"MP_calcPixelDeNoiseColor"},
         {{0, 0, 0, 1.0f}, {0, 1, 0, 0.6f}, {0, 2, 1, 1.0f}, {0, 2, 10, 1.0f}, {0, 3, 1, 100.0f}}},
        {"luminance noise, lowest quality",
         {{V::eDENOISE_NOISE, 0.5f}},
         {"MP_calcPixelDeNoiseLumHD", "MP_calcPixelDeNoiseLumHD"},
         {{0, 0, 0, noise}, {0, 1, 0, 0.001f}, {1, 0, 0, noise * 0.33333f}, {1, 1, 0, 0.0005f}}},
        {"colour clouds",
         {{V::eDENOISE_COLORCLOUDS, 0.4f}},
         {"MP_calcPixelColorClouds"},
         {{0, 0, 0, 0.5f}, {0, 1, 0, 0.4f}}},
        {"banding", {{V::eDENOISE_BANDING, 0.4f}}, {"MP_calcPixelDeNoiseBanding"}, {{0, 0, 0, 1.0f}, {0, 1, 0, 0.4f}}},
        {"smoothing",
         {{V::eDENOISE_SMOOTH, 1.0f}},
         {"MP_calcPixelLocalContrast", "MP_calcPixelLocalContrast"},
         {{0, 0, 0, 0.1f}, {0, 1, 0, 0.0625f}, {1, 1, 0, 0.0625f}}},
        {"hot pixels",
         {{V::eDENOISE_HOTPIXEL, 0.3f}},
         {"MP_calcPixelDeNoiseMedian"},
         {{0, 0, 0, 0.3f}, {0, 1, 1, 0.0f}, {0, 1, 3, 0.8f}, {0, 2, 1, 100.0f}}},
        {"temperature", {{V::eWHITEBALANCE_TEMPERATURE, 0.6f}}, {"MP_calcPixelColorTemperature"}, {{0, 0, 0, 0.6f}}},
        {"white balance",
         {{V::eWHITEBALANCE_RED, 0.7f}},
         {"MP_calcPixelWhitebalance"},
         {{0, 0, 0, 0.0f}, {0, 0, 1, 0.0f}, {0, 0, 2, 0.7f}, {0, 0, 3, 0.5f}, {0, 0, 4, 0.5f}}},
        {"chromatic zoom",
         {{V::eCOLOR_CA_RED, 0.7f}},
         {"MP_calcPixelChromaticZoom"},
         {{0, 0, 0, 0.5f}, {0, 2, 0, 0.7f}, {0, 3, 0, 0.0f}, {0, 4, 0, 0.5f}, {0, 4, 1, 0.5f}, {0, 5, 1, 100.0f}}},
        {"chromatic aberration",
         {{V::eCOLOR_ABERRATION, 0.5f}},
         {"MP_calcPixelChromaticAberration"},
         {{0, 0, 0, 0.4f}, {0, 1, 0, 0.5f}}},
        {"colour balance",
         {{V::eCOLORBALANCE_CR, 0.7f}},
         {"MP_calcPixelColorBalance"},
         {{0, 0, 0, 0.6f}, {0, 1, 0, 0.5f}}},
        {"black and white correction",
         {{V::eCOLORBALANCE_BLACK, 0.6f}},
         {"MP_calcPixelBWcorrection"},
         {{0, 0, 0, 0.5f}, {0, 4, 0, 0.6f}, {0, 8, 1, 100.0f}}},
        {"exposure", {{V::eEXPOSE_EV, 0.7f}}, {"MP_calcPixelExposureValue"}, {{0, 0, 0, 0.7f}, {0, 1, 0, 0.5f}}},
        {"brilliance", {{V::eEXPOSE_BRILLIANCE, 0.5f}}, {"MP_calcPixelWeighedBW"}, {{0, 1, 1, 100.0f}}},
        {"highlights",
         {{V::eFX_HIGHLIGHTS, 0.5f}},
         {"MP_calcPixelHighlightRecover"},
         {{0, 0, 0, 0.5f}, {0, 1, 0, 1.0f}, {0, 2, 0, 1.0f}}},
        {"veiling glare",
         {{V::eFX_VEILINGGLARE, 0.5f}},
         {"MP_calcPixelVeilingGlare"},
         {{0, 0, 0, 0.75f}, {0, 1, 0, 0.3f}}},
        {"polarising filter",
         {{V::eFX_POLFILTER, 0.5f}},
         {"MP_calcPixelPolfilter"},
         {{0, 0, 0, 1.0f}, {0, 1, 0, 0.38f}, {0, 3, 0, 0.0f}, {0, 3, 1, 50.0f}}},
        {"gamma",
         {{V::eEXPOSE_GAMMA, 0.7f}},
         {"MP_calcPixelBasicTools"},
         {{0, 0, 0, 0.5f}, {0, 1, 0, 0.5f}, {0, 2, 0, 0.6f}}},
        {"dynamic brightness",
         {{V::eEXPOSE_DYN_BRIGHTNESS, 0.75f}},
         {"MP_calcPixelDynamicLuminance"},
         {{0, 0, 0, 0.75f}, {0, 2, 0, 0.0f}, {0, 2, 1, 50.0f}}},
        {"lights",
         {{V::eEXPOSE_LIGHTS, 0.7f}},
         {"MP_calcPixelLightShadow"},
         {{0, 0, 0, 1.0f}, {0, 2, 0, 0.7f}, {0, 3, 0, 0.5f}}},
        {"soft contrast", {{V::eEXPOSE_SOFTCONTRAST, 0.7f}}, {"MP_calcPixelSoftContrast"}, {{0, 1, 0, 0.3f}}},
        {"shadow balance",
         {{V::eEXPOSE_BALANCE_SHADOWS, 0.4f}},
         {"MP_calcPixelBalanceShadowLight"},
         {{0, 0, 0, 0.4f}, {0, 1, 0, 0.0f}}},
        {"white point",
         {{V::eEXPOSE_WHITEPOINT, 0.9f}},
         {"MP_calcPixelmanualbwpoint"},
         {{0, 0, 0, 0.0f}, {0, 1, 0, 0.9f}}},
        // The operator is neutral at a strength of 0.25 and scales by the tone curve, which
        // is flat at 0 in the neutral block: the cases give it tones.
        {"clarity",
         {{V::eDETAIL_CLARITY, 0.5f}, {V::eDETAIL_CLARITY_MIDTONES, 0.8f}},
         {"MP_calcPixelLocalContrast"},
         {{0, 0, 0, 1.0f}, {0, 1, 0, 0.5f}, {0, 2, 1, 0.0f}, {0, 2, 3, 0.2f}, {0, 2, 5, 0.8f}}},
        {"clarity just above neutral",
         {{V::eDETAIL_CLARITY, 0.2525f}, {V::eDETAIL_CLARITY_SHADOWS, 1.0f}, {V::eDETAIL_CLARITY_LIGHTS, 1.0f}},
         {"MP_calcPixelLocalContrast"},
         {{0, 1, 0, 0.005f}, {0, 2, 1, 1.0f}, {0, 2, 5, 0.25f}, {0, 2, 7, 0.25f}, {0, 2, 11, 1.0f}}},
        {"micro detail",
         {{V::eDETAIL_MICRODETAIL, 0.5f}, {V::eDETAIL_MICRODETAIL_MIDTONES, 1.0f}},
         {"MP_calcPixelLocalContrast"},
         {{0, 0, 0, 0.1f}, {0, 1, 0, 0.5f}, {0, 2, 3, 0.25f}, {0, 2, 5, 1.0f}}},
        {"soft detail",
         {{V::eDETAIL_SOFTDETAIL, 0.7f}},
         {"MP_calcPixelSoftDetail"},
         {{0, 0, 0, 0.4f}, {0, 1, 0, 0.7f}}},
        {"cyan filter",
         {{V::eCOLORFILTER_CYAN, 0.5f}},
         {"MP_calcPixelColorFilter"},
         {{0, 0, 0, 0.5f}, {0, 1, 0, 0.3f}}},
        {"red and purple filters",
         {{V::eCOLORFILTER_RED, 1.0f}, {V::eCOLORFILTER_PURPLE, 1.0f}},
         {"MP_calcPixelColorFilter", "MP_calcPixelColorFilter"},
         {{0, 0, 0, 0.0f}, {0, 1, 0, 0.45f}, {1, 0, 0, 5.0f / 6.0f}, {1, 1, 0, 0.6f}}},
        {"vibrance", {{V::eCOLOR_DYNAMIC, 0.7f}}, {"MP_calcPixelColorVibrance"}, {{0, 0, 0, 0.7f}}},
        {"saturation", {{V::eCOLOR_INTENSITY, 0.7f}}, {"MP_calcPixelColorIntensity"}, {{0, 0, 0, 0.7f}}},
        {"green gamma",
         {{V::eCOLOR_GAMMA_GREEN, 0.4f}},
         {"MP_calcPixelGammaColor"},
         {{0, 0, 0, 0.5f}, {0, 1, 0, 0.6f}, {0, 2, 0, 0.5f}}},
        {"hue", {{V::eCOLOR_HUE, 0.6f}}, {"MP_calcPixelHSL"}, {{0, 0, 0, 0.6f}, {0, 1, 0, 0.5f}}},
        {"palette", {{V::ePALETTE_BLUE, 0.7f}}, {"MP_calcPixelColorPalette"}, {{0, 0, 0, 0.5f}, {0, 5, 0, 0.7f}}},
        {"colour shadows",
         {{V::eCOLOR_SHADOWS, 0.7f}},
         {"MP_calcPixelColorLightShadow"},
         {{0, 0, 0, 0.5f}, {0, 1, 0, 0.7f}}},
        {"pastel", {{V::eCOLOR_PASTELL, 0.5f}}, {"MP_calcPixelPastell"}, {{0, 0, 0, 0.5f}, {0, 1, 0, 0.5f}}},
        {"bleach bypass",
         {{V::eCOLOR_BLEACHBYPASS, 0.5f}},
         {"MP_calcPixelBleachBypass"},
         {{0, 0, 0, 0.325f}, {0, 1, 0, 0.45f}}},
        {"vignette",
         {{V::eDISTORTION_VIGNETTE, 1.0f}},
         {"MP_calcPixelVignette"},
         {{0, 0, 0, 0.85f}, {0, 2, 0, 1.0f}, {0, 3, 1, 0.5f}, {0, 4, 2, 1.0f}, {0, 4, 4, 1.0f}}},
        {"geometry",
         {{V::eDISTORTION_ZOOM, 0.7f}},
         {"MP_calcPixelRAWGeometry"},
         {{0, 0, 0, 0.5f}, {0, 4, 0, 0.2f}, {0, 7, 0, 0.5f}, {0, 8, 0, 0.0f}, {0, 9, 0, 0.5f}}},
        {"fog", {{V::eFX_FOG, 0.5f}}, {"MP_calcPixelReduceFog"}, {{0, 0, 0, 0.5f}, {0, 1, 1, 100.0f}}},
        {"blur", {{V::eFX_GAUSS_BLUR, 0.25f}}, {"MP_calcPixelGaussSmooth"}, {{0, 0, 0, 0.125f}, {0, 1, 1, 25.0f}}},
        // At full strength the blur's size on the 24-pixel side is 11: it visibly blurs.
        {"full blur", {{V::eFX_GAUSS_BLUR, 1.0f}}, {"MP_calcPixelGaussSmooth"}, {{0, 0, 0, 1.0f}, {0, 1, 1, 100.0f}}},
        {"aura", {{V::eFX_AURA, 0.5f}}, {"MP_calcPixelGaussAura"}, {{0, 0, 0, 0.2f}, {0, 1, 0, 0.5f}, {0, 2, 0, 0.1f}}},
        {"grain", {{V::eFX_GRAIN, 0.5f}}, {"MP_calcPixelAddGrain"}, {{0, 0, 0, 0.5f}, {0, 1, 0, 0.0f}}},
        {"fractal grain",
         {{V::eFX_FRACTALGRAIN, 0.5f}},
         {"MP_calcPixelFractalGrain", "MP_calcPixelColorIntensity", "MP_calcPixelBasicTools",
          "MP_calcPixelFractalGrain"},
         {{0, 0, 0, 0.05f},
          {0, 1, 0, 0.94f},
          {0, 2, 0, 0.75f},
          {1, 0, 0, 0.3f},
          {2, 0, 0, 0.5f},
          {2, 1, 0, 0.425f},
          {3, 1, 0, 0.005f}}},
        {"sepia",
         {{V::eFX_SEPIA, 0.5f}},
         {"MP_calcPixelSepia"},
         {{0, 0, 1, 0.5f}, {0, 0, 11, 0.5f}, {0, 1, 2, 237.0f / 255.0f}, {0, 1, 4, 120.0f / 255.0f}}},
        {"graduated filter from the left",
         {{V::eFX_ND_LEFT, 0.7f}},
         {"MP_calcPixelTiltGamma"},
         {{0, 0, 0, 0.7f}, {0, 2, 0, 1.0f}, {0, 2, 1, 0.25f}, {0, 2, 3, 0.75f}}},
        {"sharpening",
         {{V::eDENOISE_SHARPEN, 0.5f}, {V::eDENOISE_QUALITY, 1.0f}},
         {"MP_calcPixelHDLumSharpen"},
         {{0, 0, 0, 0.5f}, {0, 1, 0, 1.0f}}},
        {"white balance with equal channels",
         {{V::eWHITEBALANCE_RED, 0.7f}, {V::eWHITEBALANCE_GREEN, 0.7f}, {V::eWHITEBALANCE_BLUE, 0.7f}},
         {},
         {}},
    };

    const std::vector<uint16_t> source = patternImage(W, H);
    for (const StageCase &c : cases) {
        SCOPED_TRACE(c.what);
        SRawModuleData block = neutralRawBlock();
        for (const auto &[id, value] : c.values)
            block.SetFloat(id, value);
        // Made anew for each case, so the list of runs starts empty and the run indexes in the
        // entries count from 0.
        RunRecorder recorder;
        const std::vector<uint16_t> result = Develop(block, source);

        std::vector<std::string> kernels;
        for (const RecordedRun &run : g_Runs)
            kernels.push_back(run.kernel);
        EXPECT_EQ(kernels, c.kernels);
        // The entries index the recorded runs. If the list of kernels differs, an index could lie
        // beyond its end, so the case stops here and the next one goes on.
        if (kernels != c.kernels)
            continue;
        for (const Entry &e : c.entries)
            EXPECT_NEAR(g_Runs[size_t(e.run)].params->p[e.row][e.column], e.value, 1e-5f)
                << "run " << e.run << " p[" << e.row << "][" << e.column << "]";
        for (const RecordedRun &run : g_Runs)
            EXPECT_EQ(run.params->previewscalingfactor, 1.0f) << "the buffer has the series' size";

        // One operator that the engine has is enough to expect a changed image. A case without
        // kernels ends in the other branch, where the image must equal the source.
        bool operatorPresent = false;
        for (const std::string &kernel : c.kernels)
            operatorPresent = operatorPresent || inEngine(kernel);
        if (operatorPresent)
            EXPECT_NE(result, source) << "the operator changes the image";
        else
            EXPECT_EQ(result, source) << "a stage whose operator the engine lacks passes the image through";
    }
}

// The stages that run divide the range by fixed weights, noted beside the values below, so the
// progress bar moves in step with their cost rather than their number.
TEST_F(RawDevelopment, RunsShareTheCallersProgressRangeByWeight)
{
    SRawModuleData block = neutralRawBlock();
    block.SetFloat(V::eWHITEBALANCE_TEMPERATURE, 0.6f); // 24.7
    block.SetFloat(V::eWHITEBALANCE_RED, 0.7f);         // 14.5
    block.SetFloat(V::eEXPOSE_GAMMA, 0.7f);             // 72.9
    RunRecorder recorder;
    std::vector<uint16_t> image = patternImage(W, H);
    // The range starts at 0.2. The 0.5 scales each run's span and the 2 divides its offset, so the
    // two have to be reciprocal for the runs to join without gaps.
    m_Series.CalcRAWAdjustOnBuffer(&block, W, H, image.data(), image.data(), 22, 0.2f, 0.5f, 2.0f);

    ASSERT_EQ(g_Runs.size(), 3u);
    // The small 0.001 belongs to the chain's own sum, so it is part of the expected one too.
    const float total = 0.001f + 24.7f + 14.5f + 72.9f;
    const float weights[] = {24.7f, 14.5f, 72.9f};
    float done = 0.0f;
    // The total is 112.101. The runs start at 0.2, at 0.2 + 24.7 / 112.101 / 2 = 0.310 and at 0.2
    // + 39.2 / 112.101 / 2 = 0.375. Their spans are 0.110, 0.065 and 0.325, so the last one ends
    // at 0.7.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_Runs[i].step, 22);
        EXPECT_NEAR(g_Runs[i].offset, 0.2f + (done / total) / 2.0f, 1e-6f) << i;
        EXPECT_NEAR(g_Runs[i].span, weights[i] / total * 0.5f, 1e-6f) << i;
        done += weights[i];
    }
    // Rows of an earlier stage stay where the later one writes nothing.
    EXPECT_EQ(g_Runs[1].params->p[0][0], 0.6f) << "white balance keeps the temperature's p[0][0]";
}

// The function decides whether pixels have to move at all, and vignette and autofit alone move
// none. The thresholds differ: 0.0002 off neutral counts for the lens, while the aspect ignores
// 0.0005 and reacts to 0.002.
TEST_F(RawDevelopment, GeometryTestIgnoresVignetteAndAutofit)
{
    SRawModuleData block = neutralRawBlock();
    EXPECT_FALSE(CExposureSeries::IsRAWGeometryNeeded(&block));
    block.SetFloat(V::eDISTORTION_VIGNETTE, 0.9f);
    block.SetBool(V::eDISTORTION_AUTOFIT, true);
    EXPECT_FALSE(CExposureSeries::IsRAWGeometryNeeded(&block));
    block.SetFloat(V::eDISTORTION_LENS, 0.5002f);
    EXPECT_TRUE(CExposureSeries::IsRAWGeometryNeeded(&block)) << "lens and rotation react to a ten-thousandth";
    // Starts over, as the lens value set above would keep the answer at true.
    block = neutralRawBlock();
    block.SetFloat(V::eDISTORTION_ASPECT, 0.5005f);
    EXPECT_FALSE(CExposureSeries::IsRAWGeometryNeeded(&block));
    block.SetFloat(V::eDISTORTION_ASPECT, 0.502f);
    EXPECT_TRUE(CExposureSeries::IsRAWGeometryNeeded(&block));
}

// Adds nothing to the fixture; it only gives the tests on whole series and painter masks a suite
// name of their own.
class RawSeriesDevelopment : public RawDevelopment
{
};

TEST_F(RawSeriesDevelopment, DevelopsEachLoadedExposureAndItsPreview)
{
    const std::vector<uint16_t> base = patternImage(W, H);
    std::vector<CExposure *> loaded;
    // Three brightnesses make three different images, so an exposure developed from another's
    // pixels, or twice, would not match.
    for (float gain : {0.4f, 0.7f, 1.0f}) {
        std::vector<uint16_t> image = base;
        for (uint16_t &v : image)
            v = uint16_t(float(v) * gain);
        CExposure *e = exposureOf(image, W, H, W / 2, H / 2, "shot");
        m_Series.m_Exposures.append(e);
        loaded.push_back(e);
    }
    loaded[1]->m_bMaster = true;
    m_Series.m_pMaster = loaded[1];
    // It has the same pixels as the exposure with gain 1, so it would visibly change if the chain
    // took it in.
    CExposure *dark = exposureOf(base, W, H, W / 2, H / 2, "dark");
    dark->m_bDark = true;
    m_Series.m_Exposures.append(dark);

    SRawModuleData block = neutralRawBlock();
    block.SetFloat(V::eEXPOSE_GAMMA, 0.8f);
    block.SetFloat(V::eCOLOR_INTENSITY, 0.3f);

    // What each exposure should become: the same chain on a copy of its image.
    std::vector<std::vector<uint16_t>> expected;
    // This has to come before the series is developed, since that replaces the images in place. It
    // also comes before the recorder, so these runs are not counted among the six.
    for (const CExposure *e : loaded)
        expected.push_back(Develop(block, pixels(e->m_pImage, W, H)));
    const std::vector<uint16_t> darkBefore = pixels(dark->m_pImage, W, H);

    RunRecorder recorder;
    testing::internal::CaptureStdout();
    m_Series.CalcRAWAdjustSelectivePainterMasks(&block);
    const std::string log = testing::internal::GetCapturedStdout();

    // The expected preview is the developed full image scaled down to 20 x 12, not the old preview
    // put through the chain. That is why there are two runs for each exposure and not four.
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(pixels(loaded[i]->m_pImage, W, H), expected[i]) << "exposure " << i;
        std::vector<uint16_t> preview(size_t(W / 2) * (H / 2) * 3);
        MP_MT_ResampleRGB16(float(W / 2), float(H / 2), float(W / 2), float(W), float(H), 0.0f, 0.0f, float(W),
                            float(H), expected[i].data(), preview.data());
        EXPECT_EQ(pixels(loaded[i]->m_pImagePrev, W / 2, H / 2), preview) << "preview of exposure " << i;
    }
    EXPECT_EQ(pixels(dark->m_pImage, W, H), darkBefore) << "dark exposures are not developed";
    EXPECT_EQ(g_Runs.size(), 6u) << "two runs per developed exposure";

    // Without geometry the three exposures share the whole range of step 22.
    ASSERT_EQ(g_Runs.size(), 6u);
    // Each exposure has two runs, so 2 * k is the first of exposure k. The three start at 0, 1/3
    // and 2/3.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(g_Runs[2 * k].step, 22);
        EXPECT_NEAR(g_Runs[2 * k].offset, float(k) / 3.0f, 1e-6f);
    }
    // The count in the log is of the exposures to develop: 3, although the series holds four with
    // the dark one.
    for (const char *line :
         {"RAW-Adjust 1/3: ", "RAW-Adjust 2/3: ", "RAW-Adjust 3/3: ", " ms - CalcRAWAdjustSelectivePainterMasks"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The shown mask is the preview's view of it: applied, the block develops the photograph
// through the mask instead of painting the mask over it.
TEST_F(RawSeriesDevelopment, AppliedWithTheMaskShownTheExposureIsDevelopedThroughIt)
{
    const std::vector<uint16_t> source = redAndGreyHalves();
    CExposure *exposure = exposureOf(source, W, H, W / 2, H / 2, "shot");
    exposure->m_bMaster = true;
    m_Series.m_Exposures.append(exposure);
    m_Series.m_pMaster = exposure;
    SRawModuleData block = neutralRawBlock();
    // The expected image is made while iProtectShow is still off, because on a buffer that flag
    // gives the mask's picture instead of the development.
    block.SetFloat(V::eEXPOSE_EV, 0.6f);
    block.values.iProtectEffect = kSaturatedColoursMask;
    const std::vector<uint16_t> expected = Develop(block, source);
    // If the block changed nothing, the comparison at the end would hold for an untouched exposure
    // too.
    ASSERT_NE(expected, source);

    block.values.iProtectShow = 1;
    testing::internal::CaptureStdout();
    m_Series.CalcRAWAdjustSelectivePainterMasks(&block);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pixels(exposure->m_pImage, W, H), expected);
}

TEST_F(RawSeriesDevelopment, GeometryReachesEveryPainterMaskAndCompositeImage)
{
    // The mask pass finds the painter through the global pointer, and the painter only points at
    // the buffers below. They are vectors of this test, so they must outlive the passes.
    CSelectivePainter painter;
    g_pSelectivePainter = &painter;
    SPEffectParams &masks = *painter.GetCalcParameters();
    masks.mask_width = W;
    masks.mask_height = H;
    // Masks have one value a pixel, the composite image three. The flat values 1234 and 777 make a
    // pixel that changed on the way easy to find.
    std::vector<uint16_t> effect(size_t(W) * H, 1234), composite(size_t(W) * H, 777);
    std::vector<uint16_t> compositeImage = patternImage(W, H);
    masks.effect_mask[3] = effect.data();
    masks.composite_mask[0] = composite.data();
    masks.composite_image[0] = compositeImage.data();
    masks.composite_image[5] = compositeImage.data(); // an image without its mask is still corrected

    SRawModuleData block = neutralRawBlock();
    {
        RunRecorder recorder;
        m_Series.CalcRAWAdjustOnMasks(&block);
        EXPECT_TRUE(g_Runs.empty()) << "no geometry, no mask pass";
    }

    // One value off neutral is enough to make geometry needed, which starts the pass that the
    // neutral block above left out.
    block.SetFloat(V::eDISTORTION_TRAPEZH, 0.3f);
    RunRecorder recorder;
    testing::internal::CaptureStdout();
    m_Series.CalcRAWAdjustOnMasks(&block);
    const std::string log = testing::internal::GetCapturedStdout();
    // Cleared before the first ASSERT, which may leave the test early. The global would otherwise
    // point at a painter that no longer exists.
    g_pSelectivePainter = nullptr;

    // One run for each filled slot: the effect mask, the composite mask and the two image slots.
    // The image is in two slots, so the same buffer is corrected twice; the empty slots cause no
    // run.
    ASSERT_EQ(g_Runs.size(), 4u);
    for (const RecordedRun &run : g_Runs) {
        EXPECT_EQ(run.kernel, "MP_calcPixelRAWGeometry");
        // The trapezoid value arrives reversed: 1 - 0.3 = 0.7. The cell p[7][1] stays at the
        // neutral 0.5.
        EXPECT_NEAR(run.params->p[9][0], 0.7f, 1e-6f);
        EXPECT_EQ(run.params->p[7][1], 0.5f);
        EXPECT_EQ(run.step, -1);
    }
    // Equal positions mean that the first effect mask line is that of slot 0. Two failed searches
    // would be equal too, but the loop below asks for an effect mask line and rules that out.
    // Slots are logged even when empty: only slot 3 is filled, yet 14 is expected.
    EXPECT_EQ(log.find("RAWAdjust EffectMask: 0"), log.find("RAWAdjust EffectMask: "));
    for (const char *line : {"RAWAdjust EffectMask: 14", "RAWAdjust CompositeMask: 7", "RAWAdjust TextureMask: 15",
                             "RAWAdjust ColorFilterMask: 7", "RAWAdjust ColorizeMask: 7"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The masks have one channel and go through an operator for pictures. Without that operator
    // the conversion there and back must return each value exactly; with it, only the picture is
    // asked to change.
    if (!inEngine("MP_calcPixelRAWGeometry")) {
        EXPECT_EQ(effect, std::vector<uint16_t>(size_t(W) * H, 1234)) << "the mask survives its round trip";
        EXPECT_EQ(composite, std::vector<uint16_t>(size_t(W) * H, 777));
    } else {
        EXPECT_NE(compositeImage, patternImage(W, H)) << "the trapezoid moves the image's pixels";
    }
}

// The geometry stage runs the correction on the developed buffer with the rows it wrote.
TEST_F(RawDevelopment, GeometryStageCorrectsThePicture)
{
    SRawModuleData block = neutralRawBlock();
    block.SetFloat(V::eDISTORTION_ROTATE, 0.8f);
    const std::vector<uint16_t> source = patternImage(W, H);
    RunRecorder recorder;
    const std::vector<uint16_t> developed = Develop(block, source);
    // An ASSERT, as the next lines read the first run.
    ASSERT_EQ(g_Runs.size(), 1u);
    ASSERT_EQ(g_Runs[0].kernel, "MP_calcPixelRAWGeometry");
    // The recorded rows are given straight to the operator, on a fresh copy of the source. The
    // chain's result has to equal this one call, so the stage may add nothing before or after it.
    // The two sixes are bytes a pixel: three channels of 16 bits.
    auto params = std::make_unique<MP_Params>(*g_Runs[0].params);
    std::vector<uint16_t> expected = source;
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelRAWGeometry", W, H, expected.data(), expected.data(), 6, 6, params.get(),
                                 -1, 0.0f, 0.0f),
              0);
    EXPECT_EQ(developed, expected);
    EXPECT_NE(developed, source);
}

// Every stage of the chain switched on: away from 0 for the stages neutral at 0, from 0.5
// for those neutral at 0.5, and sensible values for the rest.
SRawModuleData everyStageOn()
{
    SRawModuleData block;
    // The order of the steps matters: 0.3 goes everywhere first, and each later loop overwrites
    // part of what came before.
    for (int id = 0; id < V::eVALUEFLOAT_COUNT; ++id)
        block.SetFloat(id, 0.3f);
    for (int id : {V::eEXPOSE_EV,         V::eEXPOSE_EV_FINE,  V::eEXPOSE_GAMMA,  V::eEXPOSE_DYN_BRIGHTNESS,
                   V::eEXPOSE_CONTRAST,   V::eEXPOSE_SHADOWS,  V::eEXPOSE_LIGHTS, V::eEXPOSE_SOFTCONTRAST,
                   V::eDETAIL_SOFTDETAIL, V::eCOLOR_CA_GREEN,  V::eCOLOR_CA_BLUE, V::eCOLOR_CA_RED,
                   V::eCOLOR_DYNAMIC,     V::eCOLOR_INTENSITY, V::eCOLOR_SHADOWS, V::eCOLOR_LIGHTS,
                   V::eCOLOR_HUE,         V::eFX_ND_TOP,       V::eFX_ND_BOTTOM,  V::eFX_ND_LEFT,
                   V::eFX_ND_RIGHT})
        block.SetFloat(id, 0.6f);
    // This loop and the next rely on the ids between their ends being consecutive. An id added
    // inside a range changes the block, and with it the recorded hash.
    for (int id = V::eCOLORBALANCE_CR; id <= V::eCOLORBALANCE_BLACK_YB; ++id)
        block.SetFloat(id, 0.55f);
    for (int id = V::ePALETTE_RED; id <= V::eDISTORTION_SCROLLV; ++id)
        block.SetFloat(id, 0.5f);
    // Set last, because the palette's blue, the vignette and the zoom lie in the range just put to
    // 0.5 and would otherwise be neutral again.
    const std::pair<int, float> rest[] = {{V::ePALETTE_BLUE, 0.6f},       {V::eDISTORTION_VIGNETTE, 0.65f},
                                          {V::eDISTORTION_ZOOM, 0.55f},   {V::eWHITEBALANCE_TEMPERATURE, 0.45f},
                                          {V::eWHITEBALANCE_RED, 0.6f},   {V::eWHITEBALANCE_GREEN, 0.5f},
                                          {V::eWHITEBALANCE_BLUE, 0.45f}, {V::eDETAIL_CLARITY, 0.4f},
                                          {V::eDETAIL_MICRODETAIL, 0.4f}, {V::eEXPOSE_WHITEPOINT, 0.95f},
                                          {V::eDENOISE_QUALITY, 0.5f},    {V::eEXPOSE_BRILLIANCE, 0.7f}};
    for (const auto &[id, value] : rest)
        block.SetFloat(id, value);
    return block;
}

// Hashes in the manner of FNV-1a: xor a byte, then multiply, with the 64-bit overflow intended.
// Each value gives its low byte first, so 0x1234 goes in as 0x34 and 0x12 whatever the machine's
// byte order. The start value is part of the recorded hash.
uint64_t imageHash(const std::vector<uint16_t> &image)
{
    uint64_t h = 1469598103934665603ull;
    for (const uint16_t v : image) {
        h = (h ^ (v & 0xffu)) * 1099511628211ull;
        h = (h ^ (v >> 8u)) * 1099511628211ull;
    }
    return h;
}

// The whole chain's result, bit for bit, whatever the thread count: speed work on the
// chain or its operators shows here that no pixel moved. QM_PRINT_RAW_HASHES prints the
// hashes of the code as it stands instead.
TEST_F(RawDevelopment, EveryStageTogetherGivesTheSameBitsAtAnyThreadCount)
{
    constexpr int width = 96, height = 64;
    // The series is resized along with the buffer, so that the picture still counts as full size
    // and not as a scaled preview.
    sizeSeries(m_Series, width, height, width / 2, height / 2);
    const std::vector<uint16_t> source = patternImage(width, height);
    const SRawModuleData block = everyStageOn();
    // The operators pick their instruction set at run time: the baseline and the best
    // level without AVX-512's registers give the same bits.
    const mp_simd::Level before = mp_simd::level();
    const mp_simd::Level best = mp_simd::supportedLevel();
    const bool wide = mp_simd::avx512();
    struct Case {
        const char *what;
        int threads;
        bool inPlace;
        mp_simd::Level level;
        bool avx512;
    };
    // Each row changes the thread count, the buffers or the instruction set, and all of them are
    // held to the same hash. A single failing row thus names what the result depends on.
    const Case cases[] = {{"one thread", 1, false, best, wide},
                          {"three threads", 3, false, best, wide},
                          {"eight threads", 8, false, best, wide},
                          {"eight threads in place", 8, true, best, wide},
                          {"three threads, no AVX-512", 3, false, best, false},
                          {"three threads, baseline", 3, false, mp_simd::Level::Baseline, false}};
    // Replace this only when the pixels are meant to change, with a value that all six cases print
    // alike.
    constexpr uint64_t kRecorded = 0x6ae5393a7deab6c5ull;
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        // The thread count is set by initialising the engine again, which writes to stdout; hence
        // the capture.
        MP_UI_Init("", c.threads, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
        mp_simd::setLevel(c.level);
        mp_simd::setAvx512(c.avx512);
        // In place, the result starts as a copy of the source and is passed as both buffers.
        // Otherwise it starts as zeros.
        std::vector<uint16_t> result = c.inPlace ? source : std::vector<uint16_t>(source.size(), 0);
        m_Series.CalcRAWAdjustOnBuffer(&block, width, height, c.inPlace ? result.data() : source.data(), result.data(),
                                       -1, 0.0f, 1.0f, 1.0f);
        if (std::getenv("QM_PRINT_RAW_HASHES") != nullptr)
            std::printf("%s: 0x%016llxull\n", c.what, static_cast<unsigned long long>(imageHash(result)));
        else
            EXPECT_EQ(imageHash(result), kRecorded) << c.what;
    }
    // The loop uses no ASSERT, so these lines are always reached. The engine is started again
    // because the last case left it with three threads.
    mp_simd::setLevel(before);
    mp_simd::setAvx512(wide);
    startEngineQuietly();
}

TEST_F(RawDevelopment, ValuesOutOfRangeCountAsTheirLimit)
{
    const std::vector<uint16_t> source = patternImage(W, H);
    SRawModuleData limit = neutralRawBlock();
    limit.SetFloat(V::eEXPOSE_BRILLIANCE, 1.0f);
    // The 1.7 is written through the pointer, so that the field really holds a value out of range
    // when the chain reads it.
    SRawModuleData beyond = neutralRawBlock();
    *beyond.FloatPtr(V::eEXPOSE_BRILLIANCE) = 1.7f;
    EXPECT_EQ(Develop(beyond, source), Develop(limit, source));
}

TEST_F(RawDevelopment, TheProtectMaskKeepsItsPartUndevelopedAndIsSoftenedAndShown)
{
    const std::vector<uint16_t> source = redAndGreyHalves();
    SRawModuleData block = neutralRawBlock();
    block.SetFloat(V::eEXPOSE_EV, 0.6f);
    const std::vector<uint16_t> developed = Develop(block, source);
    // Reads the red channel in the middle row, column x. The picture's rows are alike, and the
    // middle one is farthest from the top and bottom borders.
    const auto red = [](const std::vector<uint16_t> &image, int x) {
        return image[(size_t(H / 2) * W + size_t(x)) * 3];
    };
    // Column 22, the third of the grey half: outside the sharp mask, yet near enough for the
    // softened edge to reach it.
    const int besideEdge = W / 2 + 2; // in the grey half

    // A sharp mask: the grey half stays as it was, the red half is developed (the mask's
    // full value, 65532, leaves a step of rounding).
    block.values.iProtectEffect = kSaturatedColoursMask;
    // Has to be set, since a new block softens by 0.05 and the edge would not be sharp.
    block.values.fProtectSoften = 0.0f;
    const std::vector<uint16_t> sharp = Develop(block, source);
    // i counts channel values, so i / 3 is the pixel and its remainder by W the column: i = 60 is
    // pixel 20, the first grey one. ASSERT stops at the first difference instead of reporting
    // thousands.
    for (size_t i = 0; i < source.size(); ++i) {
        if (int(i / 3 % W) >= W / 2)
            ASSERT_EQ(sharp[i], source[i]) << i;
        else
            ASSERT_NEAR(sharp[i], developed[i], 2) << i;
    }
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr) << "the mask set is released after the run";

    // Softened, the edge reaches into the grey half, which takes part of the development.
    block.values.fProtectSoften = 0.5f;
    const std::vector<uint16_t> soft = Develop(block, source);
    // Strictly between the source and the full development: the pixel is blended by a mask value
    // that is neither 0 nor full.
    EXPECT_GT(red(soft, besideEdge), red(source, besideEdge));
    EXPECT_LT(red(soft, besideEdge), red(developed, besideEdge));

    // Shown: the mask itself in grey, white where the picture is developed and black where
    // it is protected, whatever the adjustments say; the softening shows in it too.
    block.values.iProtectShow = 1;
    block.values.fProtectSoften = 0.0f;
    const std::vector<uint16_t> shown = Develop(block, source);
    // The outer columns and the two at the edge, 19 and 20. With the softening at 0, the mask has
    // to change from full to 0 between these two.
    for (int x : {0, W / 2 - 1, W / 2, W - 1}) {
        const size_t at = (size_t(H / 2) * W + size_t(x)) * 3;
        const uint16_t grey = x < W / 2 ? 65532 : 0;
        EXPECT_EQ(std::vector<uint16_t>(shown.begin() + long(at), shown.begin() + long(at) + 3),
                  std::vector<uint16_t>(3, grey))
            << x;
    }
    // A different exposure gives the same picture, so the shown mask depends on the source and the
    // protect settings and not on the development.
    SRawModuleData brighter = block;
    brighter.SetFloat(V::eEXPOSE_EV, 0.9f);
    EXPECT_EQ(Develop(brighter, source), shown);
    // The same column is 0 in the sharp mask, so anything above 0 comes from the softening.
    block.values.fProtectSoften = 0.5f;
    EXPECT_GT(red(Develop(block, source), besideEdge), 0);

    // No protect area: the whole picture is developed.
    block.values.iProtectEffect = 0;
    // The softening is still 0.5 here. Without a protect area it has no effect, and the result
    // equals the development without a mask.
    block.values.iProtectShow = 0;
    EXPECT_EQ(Develop(block, source), developed);
}

// Takes the place of the program's options while it lives and counts how often the chain hands
// over the luminance weights. The other answers are fixed and play no part here.
struct CountingOptions : IOptionSwitches {
    // The pointer in use is kept in the initialiser, before the body replaces it, and the
    // destructor puts it back. Several such objects must therefore end in the reverse order of
    // their making.
    CountingOptions() : previous(g_OptionSwitches) { g_OptionSwitches = this; }
    ~CountingOptions() override { g_OptionSwitches = previous; }
    bool AlwaysShowSecurityQueries() const override { return false; }
    bool AlwaysShowInformation() const override { return false; }
    QString GetProjectFolder() const override { return QString(); }
    void ApplyLuminanceWeights() override { ++handovers; }
    IOptionSwitches *previous;
    int handovers = 0;
};

TEST_F(RawDevelopment, LuminanceWeightsAreHandedOverAtTheirThreePointsOnlyWhenSomethingRuns)
{
    const std::vector<uint16_t> source = patternImage(W, H);
    CountingOptions options;
    // Nothing runs for a neutral block, so there is no handover either, not even the one before
    // the chain.
    Develop(neutralRawBlock(), source);
    EXPECT_EQ(options.handovers, 0);

    SRawModuleData block = neutralRawBlock();
    // Saturation alone runs, neither clarity nor sharpening, and still all three handovers are
    // due. They belong to points in the chain and not to the stages that follow them.
    block.SetFloat(V::eCOLOR_INTENSITY, 0.7f);
    Develop(block, source);
    EXPECT_EQ(options.handovers, 3) << "before the chain, before clarity and before sharpening";
}

} // namespace exposure_series_raw_test
