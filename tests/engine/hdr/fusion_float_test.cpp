/*
 * Checks MP_CalcHDRFusionFloat, which merges weighted 16-bit exposures into a float RGB bitmap,
 * against results worked out from the input colours. Colours pass through exposureOf into 16-bit
 * images with constant planes; fuse hands pointers to these to the engine, runs all rows and reads
 * the bitmap back. Gamma, prepare index, deghost table and progress reporter are engine-wide
 * state, so SetUp puts the first three at known values and a test changes what it needs before it
 * calls fuse.
 */
#include "hdr/fusion_float.h"

#include "core/progress.h"
#include "hdr/deghost_table.h"
#include "hdr_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <tuple>

namespace fusion_float_test {

using Rgb = std::array<float, 3>;

// Lets Bitmap release its image through FreeImage, which allocated it; unique_ptr skips the call
// for a null pointer.
struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// One exposure of a fusion: its image and planes, owned here.
struct Exposure {
    std::vector<uint16_t> image;
    std::vector<uint16_t> weights;
    std::vector<int16_t> corrections;
};

Exposure exposureOf(const std::vector<Rgb> &colours, uint16_t weight, int16_t correction = 0)
{
    Exposure e;
    for (const Rgb &c : colours)
        for (float v : c)
            e.image.push_back(uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f));
    e.weights.assign(colours.size(), weight);
    e.corrections.assign(colours.size(), correction);
    return e;
}

class FusionFloatTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    void SetUp() override
    {
        MP_CalcDeGhostTable(0.0f); // no correction counts
        // Gamma 1 keeps the values linear and prepare index 0 keeps colour out of the weights, so
        // a test can expect plain weighted means.
        MP_UI_SetGamma(1.0f);
        MP_UI_SetPrepareIndex(0.0f);
    }
    void TearDown() override
    {
        // These settings outlive the test, so whatever runs next in the same program would inherit
        // them. Clearing the reporter keeps later fusions from adding to g_reports.
        MP_UI_SetGamma(2.2f);
        MP_UI_SetPrepareIndex(1.0f);
        MP_SetProgressReporter(nullptr);
    }

    // Fuses the exposures of a w x h picture and returns its pixels top row first.
    std::vector<Rgb> fuse(std::vector<Exposure> &exposures, int w, int h)
    {
        // The record holds bare pointers into the exposures' vectors and to the bitmap, so these
        // must stay alive and unresized until the fusion returns.
        HDRFusionParams record;
        record.width = w;
        record.height = h;
        for (Exposure &e : exposures) {
            HDRFusionExposure entry;
            // An emptied vector turns into a null pointer; this is how a test makes an exposure
            // incomplete.
            entry.image = e.image.empty() ? nullptr : e.image.data();
            entry.weightPlane = e.weights.empty() ? nullptr : e.weights.data();
            entry.deGhostPlane = e.corrections.empty() ? nullptr : e.corrections.data();
            record.exposures.push_back(entry);
        }
        Bitmap bitmap(FreeImage_AllocateT(FIT_RGBF, w, h));
        record.outputBitmap = bitmap.get();
        MP_CalcHDRFusionFloat(&record, 0, h, 3);
        std::vector<Rgb> pixels;
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap.get(), h - 1 - y));
            for (int x = 0; x < w; ++x)
                pixels.push_back({line[3 * x], line[3 * x + 1], line[3 * x + 2]});
        }
        return pixels;
    }
};

// A float scene whose pixel means run from exactly 0 (first pixel) to exactly 1 (second).
std::vector<Rgb> knownScene(int w, int h)
{
    std::vector<Rgb> scene;
    for (int i = 0; i < w * h; ++i) {
        // t runs through 0..1 every 97 pixels. The mean is (1 + 0.2 t + 0.5 t x t) / 3, between
        // 0.33 and 0.57, so the two pixels set below remain the only extremes. The scene needs at
        // least two pixels.
        const float t = float(i % 97) / 96.0f;
        scene.push_back({0.2f + 0.6f * t, 0.1f + 0.5f * t * t, 0.7f - 0.4f * t});
    }
    scene[0] = {0, 0, 0};
    scene[1] = {1, 1, 1};
    return scene;
}

std::vector<Rgb> scaled(const std::vector<Rgb> &scene, float gain)
{
    // Black stays 0 and white becomes the gain, so the means run from 0 to the gain and a stretch
    // to 0 .. 1 brings the scene back.
    std::vector<Rgb> out = scene;
    for (Rgb &c : out)
        for (float &v : c)
            v *= gain;
    return out;
}

TEST_F(FusionFloatTest, ExposuresOfAKnownSceneFuseBackToIt)
{
    // 300 rows: more than one round of bands, and row order matters.
    const int w = 50, h = 300;
    const std::vector<Rgb> scene = knownScene(w, h);
    for (float gamma : {1.0f, 2.2f}) {
        MP_UI_SetGamma(gamma);
        std::vector<Exposure> exposures = {exposureOf(scaled(scene, 0.25f), 9000),
                                           exposureOf(scaled(scene, 0.5f), 30000), exposureOf(scene, 65535)};
        const std::vector<Rgb> fused = fuse(exposures, w, h);
        // Rounding to 16 bits is off by up to half a step, 7.6e-6; undoing the gain of 0.25 makes
        // that 3e-5, and the slope of gamma 2.2 at most 6.7e-5, still within the tolerance.
        for (size_t i = 0; i < scene.size(); ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(fused[i][c], powf(scene[i][c], gamma), 2e-4f) << "gamma " << gamma << " pixel " << i;
    }
}

TEST_F(FusionFloatTest, ColourWeightedMeanOfEqualExposuresIsTheirColour)
{
    MP_UI_SetPrepareIndex(1.0f);
    const int w = 20, h = 10;
    const std::vector<Rgb> scene = knownScene(w, h);
    // The mean of equal values is that value under any weights, so planes as uneven as 100 and
    // 60000 must not show. The tolerance is little more than one 16-bit step, 1.5e-5.
    std::vector<Exposure> exposures = {exposureOf(scene, 5000), exposureOf(scene, 60000), exposureOf(scene, 100)};
    const std::vector<Rgb> fused = fuse(exposures, w, h);
    for (size_t i = 0; i < scene.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(fused[i][c], scene[i][c], 2e-5f) << i;
}

TEST_F(FusionFloatTest, SaturatedAndBlackPixels)
{
    // Pixels 0 and 1 fix the stretch at 0 .. 1 in both exposures.
    const Rgb black{0, 0, 0}, white{1, 1, 1}, colour{0.2f, 0.3f, 0.4f}, grey{0.5f, 0.5f, 0.5f};
    const int w = 4, h = 1;
    for (float prepare : {1.0f, 0.0f}) {
        MP_UI_SetPrepareIndex(prepare);
        // Equal weight planes cancel out, so only the prepare index decides how much each exposure
        // counts.
        std::vector<Exposure> exposures = {exposureOf({black, white, white, black}, 30000),
                                           exposureOf({black, white, colour, grey}, 30000)};
        const std::vector<Rgb> fused = fuse(exposures, w, h);
        for (int c = 0; c < 3; ++c) {
            if (prepare == 1.0f) {
                // A saturated exposure has almost no colour weight: the other one's colour
                // remains. A black one has full colour weight: 1 against 0.5 for grey.
                EXPECT_NEAR(fused[2][c], colour[c], 1e-4f);
                EXPECT_NEAR(fused[3][c], 0.5f * 0.5f / 1.5f, 1e-4f);
            } else {
                // Without colour weights both exposures count the same: red of pixel 2 is (1 +
                // 0.2) / 2 = 0.6, and pixel 3 is (0 + 0.5) / 2 = 0.25.
                EXPECT_NEAR(fused[2][c], (1.0f + colour[c]) / 2.0f, 1e-4f);
                EXPECT_NEAR(fused[3][c], 0.25f, 1e-4f);
            }
        }
    }
}

TEST_F(FusionFloatTest, WeightsSummingToZeroGiveThePlainMean)
{
    // Weight planes of 0, and corrections that would push them below 0: every weight is
    // raised to the floor, so the exposures count alike.
    MP_CalcDeGhostTable(1.0f);
    // The first two pixels pin the stretch at 0 .. 1, so the third shows the bare mean: red (0.6 +
    // 0.2) / 2 = 0.4, blue (0.2 + 0.4) / 2 = 0.3.
    const std::vector<Rgb> a = {{0, 0, 0}, {1, 1, 1}, {0.6f, 0.2f, 0.2f}};
    const std::vector<Rgb> b = {{0, 0, 0}, {1, 1, 1}, {0.2f, 0.6f, 0.4f}};
    std::vector<Exposure> exposures = {exposureOf(a, 0), exposureOf(b, 0, -20000)};
    const std::vector<Rgb> fused = fuse(exposures, 3, 1);
    EXPECT_NEAR(fused[2][0], 0.4f, 1e-4f);
    EXPECT_NEAR(fused[2][1], 0.4f, 1e-4f);
    EXPECT_NEAR(fused[2][2], 0.3f, 1e-4f);
}

TEST_F(FusionFloatTest, SingleAndIncompleteExposures)
{
    MP_UI_SetPrepareIndex(1.0f);
    const std::vector<Rgb> colours = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.6f, 0.7f}, {0.3f, 0.3f, 0.3f}};
    // Were this exposure counted, its pure red would outweigh the other three to one in the planes
    // and spoil every pixel.
    Exposure incomplete = exposureOf({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 60000);
    incomplete.corrections.clear();
    std::vector<Exposure> exposures = {exposureOf(colours, 20000), incomplete};
    const std::vector<Rgb> fused = fuse(exposures, 3, 1);
    // Stretched from the darkest mean 0.2 to the brightest 0.6; nothing goes below 0.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(fused[size_t(i)][c], std::max(0.0f, (colours[size_t(i)][c] - 0.2f) / 0.4f), 1e-4f) << i;
}

TEST_F(FusionFloatTest, FlatPictureKeepsItsColours)
{
    // All pixel means equal: no stretch is defined, the merged colours stay.
    MP_UI_SetGamma(2.0f);
    // The stretch would divide by a range of 0. Gamma still applies: 0.2 squared is 0.04 and 0.6
    // squared is 0.36.
    std::vector<Exposure> exposures = {exposureOf({{0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f}}, 1000)};
    const std::vector<Rgb> fused = fuse(exposures, 2, 1);
    for (const Rgb &pixel : fused) {
        EXPECT_NEAR(pixel[0], 0.04f, 1e-4f);
        EXPECT_NEAR(pixel[2], 0.36f, 1e-4f);
    }
}

// The reporter is a plain function without a context argument, so it collects into a global; the
// test empties it before each part.
std::vector<float> g_reports;
void recordProgress(int stepId, float fraction)
{
    if (stepId == 3)
        g_reports.push_back(fraction);
}

TEST_F(FusionFloatTest, ReportsProgressAndRefusesUnfitBitmaps)
{
    g_reports.clear();
    MP_SetProgressReporter(recordProgress);
    const int w = 8, h = 600;
    std::vector<Exposure> exposures = {exposureOf(knownScene(w, h), 1000)};
    fuse(exposures, w, h);
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(g_reports.empty());
    EXPECT_FLOAT_EQ(g_reports.back(), 0.8f);
    EXPECT_FLOAT_EQ(*std::max_element(g_reports.begin(), g_reports.end()), 0.8f);
    // An exact search works for 0.25, which a float holds exactly; 0.8 has no exact float and is
    // compared with a tolerance above.
    EXPECT_NE(std::find(g_reports.begin(), g_reports.end(), 0.25f), g_reports.end());

    // A bitmap of another type or size is not written, and nothing is reported.
    g_reports.clear();
    // Built by hand because fuse always supplies a fitting bitmap. The one exposure is complete,
    // so only the bitmap can be the reason for silence.
    HDRFusionParams record;
    record.width = w;
    record.height = h;
    HDRFusionExposure entry;
    entry.image = exposures[0].image.data();
    entry.weightPlane = exposures[0].weights.data();
    entry.deGhostPlane = exposures[0].corrections.data();
    record.exposures.push_back(entry);
    // First the right size with the wrong type, then the right type one row short.
    for (auto [type, bw, bh] : {std::tuple{FIT_RGB16, w, h}, std::tuple{FIT_RGBF, w, h - 1}}) {
        Bitmap bitmap(FreeImage_AllocateT(type, bw, bh));
        record.outputBitmap = bitmap.get();
        MP_CalcHDRFusionFloat(&record, 0, h, 3);
    }
    // The last bitmap was freed at the end of its loop round, so the record must let go of that
    // pointer before the next call.
    record.outputBitmap = nullptr;
    MP_CalcHDRFusionFloat(&record, 0, h, 3);
    MP_CalcHDRFusionFloat(nullptr, 0, h, 3);
    EXPECT_TRUE(g_reports.empty());
}

} // namespace fusion_float_test
