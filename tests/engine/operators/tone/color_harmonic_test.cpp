/*
 * Drives the colour harmonic operator with samples placed in texture slots, and checks which slot
 * it reads, how the mapped image mixes with the source and which progress values it sends. A test
 * loads a sample, builds settings with neutral or chosen sliders, may then overwrite single rows,
 * and runs the operator in place. Without a readable sample the image comes back unchanged, so the
 * sample has to be loaded before the run. The slots are state shared with the engine, and the
 * fixture therefore empties them before and after each test.
 */
#include "operators/tone/color_harmonic.h"

#include "core/engine_buffers.h"
#include "core/progress.h"
#include "tone_fixtures.h"

#include <algorithm>
#include <cmath>

namespace color_harmonic_test {

using namespace tone_test;

constexpr int kLayerRow = 7;
constexpr int kGeometryRow = 8;

class ColorHarmonic : public ToneOperatorTest
{
protected:
    void SetUp() override { clearSamples(); }
    void TearDown() override { clearSamples(); }

    static void clearSamples()
    {
        for (int slot = MP_COLOR_SCHEME_FIRST_SLOT; slot < MP_COLOR_SCHEME_FIRST_SLOT + MP_COLOR_SCHEME_COUNT; ++slot)
            MP_UI_FreeTexture(slot);
    }
};

// The image must hold at least width x height x bytesPerPixel bytes, since that many are copied
// whatever its own size. A failed ASSERT leaves only this function, not the test that called it.
void loadSample(int slot, const Image &pixels, int width, int height, int bytesPerPixel = 6)
{
    MP_UI_AllocTexture(slot, width, height, bytesPerPixel, 1);
    ASSERT_NE(MP_UI_GetTextureData(slot), nullptr);
    std::memcpy(MP_UI_GetTextureData(slot), pixels.data(), size_t(width) * height * bytesPerPixel);
}

// A colourful 50 x 50 sample: red across, green down, blue along the diagonal.
Image colourfulSample()
{
    Image sample(50 * 50 * 3);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            // The largest values, 49 x 1337 = 65513, 54000 and 98 x 300 = 29400, all fit 16 bits,
            // so no ramp wraps round.
            uint16_t *px = sample.data() + (y * 50 + x) * 3;
            px[0] = uint16_t(x * 1337);
            px[1] = uint16_t(y * 1000 + 5000);
            px[2] = uint16_t((x + y) * 300);
        }
    return sample;
}

// Sliders: sample 0 (slot 950), then intensity, brightness, contrast, colour strength,
// sky blue, skin tones; no layer mode, full opacity.
std::unique_ptr<MP_Params> sliders(float intensity, float brightness = 0.5f, float contrast = 0.5f, float color = 0.5f,
                                   float sky = 1.0f, float skin = 1.0f)
{
    auto params = makeParams();
    const float values[7] = {0.0f, intensity, brightness, contrast, color, sky, skin};
    for (int row = 0; row < 7; ++row)
        params->p[row][0] = values[row];
    setLayer(*params, kLayerRow);
    return params;
}

Image run(const MP_Params &settings, Image image, int width, int height)
{
    // The image is taken by value and moved on, so the caller's copy stays untouched for the
    // comparison afterwards.
    return runInPlace(MP_calcPixelColorHarmonic, settings, std::move(image), width, height);
}

TEST_F(ColorHarmonic, SliderChoosesTheSampleSlot)
{
    const Image image = patternImage(9, 7);
    struct Case {
        float type;
        int slot;
    };
    // The expected slots follow 950 + 29 x type, cut down to a whole number: 0.5 gives 14.5 and
    // slot 964, 0.2 gives 5.8 and slot 955, where rounding would give 956.
    for (const Case c : {Case{0.0f, 950}, Case{1.0f, 979}, Case{0.5f, 964}, Case{0.2f, 955}}) {
        auto params = sliders(1.0f);
        params->p[0][0] = c.type;
        // The neighbouring slots hold samples, the chosen one none: the image stays.
        loadSample(std::max(950, c.slot - 1), colourfulSample(), 50, 50);
        loadSample(std::min(979, c.slot + 1), colourfulSample(), 50, 50);
        // At the ends a neighbour clamps to the chosen slot itself, for 950 the lower and for 979
        // the upper one, so the slot can be emptied only after both loads.
        MP_UI_FreeTexture(c.slot);
        EXPECT_EQ(run(*params, image, 9, 7), image) << "slot " << c.slot << " empty";
        // A sample reduced to 8 bits cannot be read as one either.
        loadSample(c.slot, Image(50 * 50 * 3 / 2, 20000), 50, 50, 3);
        // At 3 bytes per pixel the sample takes 7500 bytes, exactly the 3750 16-bit values
        // supplied.
        EXPECT_EQ(run(*params, image, 9, 7), image) << "slot " << c.slot << " reduced";
        loadSample(c.slot, colourfulSample(), 50, 50);
        // Proves that the sliders do change this image, so the two unchanged results above come
        // from the sample and not from neutral settings.
        EXPECT_NE(run(*params, image, 9, 7), image) << "slot " << c.slot;
        clearSamples();
    }
}

TEST_F(ColorHarmonic, GreySampleTurnsTheImageToItsLuminance)
{
    // A mid-grey sample has all quantiles at 32768 and no saturation, so its table maps a
    // colour to the grey 0.2 + 0.6 (0.299 R + 0.587 G + 0.114 B). With intensity 1 the
    // other steps must be neutral: contrast 0.25^0.5 = 0.5 and colour 0.39685^0.75 = 0.5.
    loadSample(950, Image(50 * 50 * 3, 32768), 50, 50);
    const std::vector<Pixel> pixels{{0, 0, 0}, {65535, 65535, 65535}, {65535, 0, 0}, {10000, 40000, 3000}};
    const Image out = run(*sliders(1.0f, 0.5f, 0.25f, 0.39685f), imageOf(pixels), 4, 1);
    // Black becomes 0.2 (13107), white 0.8 (52428) and pure red 0.2 + 0.6 x 0.299 = 0.3794, about
    // 24864, in all three channels.
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Pixel &p = pixels[i];
        const double grey = (0.2 + 0.6 * (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 65535.0) * 65535.0;
        expectNear(pixelAt(out, i), {grey, grey, grey}, 1.5, "grey sample");
    }
}

TEST_F(ColorHarmonic, IntensityZeroLeavesTheImageWhateverTheOtherSliders)
{
    loadSample(950, colourfulSample(), 50, 50);
    const Image image = patternImage(13, 11);
    // The other sliders except the sample choice stand at one end of their range, so a step that
    // intensity fails to scale would show up here.
    const Image out = run(*sliders(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f), image, 13, 11);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_NEAR(out[i], image[i], 1.0) << "value " << i;
}

TEST_F(ColorHarmonic, MixesTheMappedImageWithTheSource)
{
    loadSample(950, colourfulSample(), 50, 50);
    constexpr int width = 16, height = 16;
    const Image image = patternImage(width, height);
    const Image mapped = run(*sliders(1.0f), image, width, height);
    // If the mapping changed nothing, the half-opacity check below would hold trivially.
    ASSERT_NE(mapped, image);

    // Takes opacity first and mode second, the reverse of setLayer.
    auto opacity = [&](float percent, float mode) {
        auto params = sliders(1.0f);
        setLayer(*params, kLayerRow, mode, percent);
        return run(*params, image, width, height);
    };
    // Opacity 0 returns the source through the 16-bit conversion.
    const Image none = opacity(0.0f, 0.0f);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(none[i], converted(image[i])) << "value " << i;
    // Half opacity lies half way; mode 3 multiplies source and mapped colour.
    const Image half = opacity(50.0f, 0.0f);
    const Image multiplied = opacity(100.0f, 3.0f);
    for (size_t i = 0; i < image.size(); ++i) {
        ASSERT_NEAR(half[i], (double(image[i]) + mapped[i]) / 2, 1.0) << "value " << i;
        ASSERT_NEAR(multiplied[i], double(image[i]) * mapped[i] / 65535.0, 1.0) << "value " << i;
    }

    // A small disc in the centre: corners keep the source, the centre takes the scheme.
    auto params = sliders(1.0f);
    const float disc[8] = {1.0f, 0.2f, 0.2f, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f};
    std::copy(disc, disc + 8, params->p[kGeometryRow]);
    const Image limited = run(*params, image, width, height);
    // These are pixel indices, as pixelAt expects; reading mapped directly needs them times 3, so
    // the centre 136 starts at value 408.
    const size_t corner = 0, centre = (8 * width + 8);
    EXPECT_EQ(pixelAt(limited, corner), (Pixel{converted(image[0]), converted(image[1]), converted(image[2])}));
    expectNear(pixelAt(limited, centre),
               {double(mapped[centre * 3]), double(mapped[centre * 3 + 1]), double(mapped[centre * 3 + 2])}, 1.0,
               "disc centre");
}

TEST_F(ColorHarmonic, InPlaceEqualsSeparateBuffers)
{
    loadSample(950, colourfulSample(), 50, 50);
    for (float opacity : {100.0f, 60.0f}) {
        auto params = sliders(0.8f, 0.6f, 0.7f, 0.4f, 0.5f, 0.5f);
        setLayer(*params, kLayerRow, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelColorHarmonic", *params);
    }
}

// Kept at namespace scope because the reporter is a plain function that cannot capture a local
// vector.
std::vector<float> g_reports;
void recordReport(int, float fraction)
{
    g_reports.push_back(fraction);
}

TEST_F(ColorHarmonic, ReportsItsStagesOnlyWhenItRuns)
{
    MP_SetProgressReporter(recordReport);
    MP_ProgressOffset = 0.5f;
    MP_ProgressScale = 0.5f;
    g_reports.clear();
    run(*sliders(1.0f), patternImage(4, 4), 4, 4);
    EXPECT_TRUE(g_reports.empty()) << "no sample, no progress";

    loadSample(950, colourfulSample(), 50, 50);
    run(*sliders(1.0f), patternImage(4, 4), 4, 4);
    // Each report is offset + scale x stage. With both at 0.5, the stages 0.01, 0.1, 0.2, 0.6 and
    // 1 arrive as these values. The list was still empty after the first run, so it holds this
    // run's reports alone.
    const std::vector<float> expected{0.505f, 0.55f, 0.6f, 0.8f, 1.0f};
    // Checked before the loop, which indexes the reports by the expected count.
    ASSERT_EQ(g_reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(g_reports[i], expected[i]) << "report " << i;
    MP_SetProgressReporter(nullptr);
    MP_ProgressOffset = 0.0f;
    MP_ProgressScale = 1.0f;
}

} // namespace color_harmonic_test
