/*
 * Checks which kernels a post-processing set runs for its film type, colour tone and virtual
 * detail passes, in which order and with which parameters. A test writes settings into the fake
 * dock, which the set reaches through the fake host, calls one pass and then reads the names and
 * parameters that the recorder collected. The host and the film type's pre/post switch outlive a
 * single test, so the fixture resets both. Only the last test lets a kernel work on pixels and
 * compares the image itself.
 */
#include "pipeline/post_processing.h"

#include "pipeline_fakes.h"

#include "core/engine_buffers.h"
#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace film_types_test {

using Names = std::vector<std::string>;

// A film type whose values are all at their neutral positions, with white point 1.
std::vector<float> neutralFilm()
{
    std::vector<float> v(25, 0.0f);
    v[1] = v[2] = v[4] = 0.5f;
    v[5] = 0.36f;
    // Indices 8 to 15 rest at 0.5, not at zero, so a test moves such a value by its distance from
    // 0.5.
    for (int i = 8; i < 16; ++i)
        v[size_t(i)] = 0.5f;
    v[24] = 1.0f;
    return v;
}

class FilmTypes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void SetUp() override
    {
        host.dockAccess = &dock;
        PP_SetHost(&host);
    }
    void TearDown() override
    {
        // The host is a member of the fixture and dies with it, so the pipeline must not keep its
        // address.
        PP_SetHost(nullptr);
        // The palette test leaves this switch at 0; putting it back to 1 keeps the tests
        // independent of their order.
        MP_UI_SetFilmTypePrePost(1);
    }

    // Runs the film-type pass with film type 1 = film at intensity d and graining g.
    Names filmRuns(const std::vector<float> &film, float d, float g, int filmType = 1)
    {
        // The film goes into slot 1 whatever filmType says, so with filmType 0 a film is present
        // but not selected.
        dock.filmTypes[1] = film;
        dock.filmType = filmType;
        dock.filmIntensity = d;
        dock.filmGraining = g;
        // Has to follow the dock assignments above, or the pass would run with the settings of an
        // earlier call.
        set.TakeDockSettings();
        // Runs add up over calls; clearing them makes runs[0] the first kernel of this call.
        recorder.runs.clear();
        set.ProcessFilmType(4, 4, false, image.data(), 4, 4);
        return recorder.names();
    }

    FakeDock dock;
    FakeHost host;
    KernelRecorder recorder;
    CPostProcessing set;
    std::vector<uint16_t> image = std::vector<uint16_t>(4 * 4 * 3, 30000);
};

TEST_F(FilmTypes, NoFilmTypeRunsNothing)
{
    std::vector<float> film = neutralFilm();
    film[0] = 0.5f;
    EXPECT_TRUE(filmRuns(film, 1.0f, 0.5f, 0).empty());
}

TEST_F(FilmTypes, ZeroIntensityLeavesOnlyGrainAndEndPoints)
{
    std::vector<float> film = neutralFilm();
    film[0] = 0.4f; // gradation
    film[3] = -0.3f;
    film[16] = 0.8f; // infrared
    film[7] = 0.7f;  // grain size, used as stored
    film[23] = 0.1f; // black point, used as stored
    EXPECT_EQ(filmRuns(film, 0.0f, 0.3f), (Names{"MP_calcPixelAddGrain", "MP_calcPixelmanualbwpoint"}));
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[1][0], 0.7f);
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[2][11], 0.31f);
    EXPECT_FLOAT_EQ(recorder.runs[1].params->p[0][0], 0.1f);
    // The white point comes from neutralFilm, which sets index 24 to 1.
    EXPECT_FLOAT_EQ(recorder.runs[1].params->p[1][0], 1.0f);
}

TEST_F(FilmTypes, ThresholdsOfTheSingleRuns)
{
    // Each row moves one value off neutral, and the whole list of names is compared, so a stray
    // extra kernel fails too. The sign at index 3 chooses between denoising and sharpening. Index
    // 5 counts from its neutral 0.36: 0.3605 is too close to run anything, 0.37 is far enough.
    const struct {
        int index;
        float value;
        Names runs;
    } cases[] = {
        {3, -0.3f, {"MP_calcPixelDeNoiseAverage"}},
        {3, 0.4f, {"MP_calcPixelSharpen"}},
        {3, 0.0005f, {}},
        {16, 0.004f, {}}, // infrared needs more than 0.005
        {16, 0.006f, {"MP_calcPixelHueExpose"}},
        {1, 0.6f, {"MP_calcPixelBasicTools"}},
        {5, 0.3605f, {}},
        {5, 0.37f, {"MP_calcPixelColorTemperature"}},
        {21, 0.2f, {"MP_calcPixelGaussAura"}},
    };
    for (const auto &c : cases) {
        std::vector<float> film = neutralFilm();
        film[size_t(c.index)] = c.value;
        EXPECT_EQ(filmRuns(film, 1.0f, 0.0f), c.runs) << c.index << " = " << c.value;
    }
    std::vector<float> film = neutralFilm();
    film[3] = -0.3f;
    filmRuns(film, 1.0f, 0.0f);
    // The sign has already chosen the kernel, so -0.3 arrives as the magnitude 0.3.
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[0][0], 0.3f);
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[2][1], 100.0f); // plain layer effect
}

TEST_F(FilmTypes, PaletteOnlyBeforeTheGreyConversion)
{
    std::vector<float> film = neutralFilm();
    film[8] = 0.75f; // red
    MP_UI_SetFilmTypePrePost(1);
    EXPECT_TRUE(filmRuns(film, 1.0f, 0.0f).empty());
    MP_UI_SetFilmTypePrePost(0);
    EXPECT_EQ(filmRuns(film, 1.0f, 0.0f), (Names{"MP_calcPixelColorPalette"}));
    // The offset from neutral is 0.75 - 0.5 = 0.25, and 0.25 to the power 0.75 is about 0.354, so
    // red arrives as about 0.854. The next value was left neutral and stays 0.5.
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[0][0], 0.5f + std::pow(0.25f, 0.75f));
    EXPECT_FLOAT_EQ(recorder.runs[0].params->p[1][0], 0.5f);
}

TEST_F(FilmTypes, ColourTonesRunSepiaWithTheOppositeHueFirst)
{
    float r, g, b;
    PP_ColorTonesColor(1.0f, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.1f);
    PP_ColorTonesColor(0.5f, &r, &g, &b); // the opposite of 1.0: cyan
    EXPECT_FLOAT_EQ(r, 0.1f);
    EXPECT_FLOAT_EQ(b, 1.0f);

    dock.toneHue = 1.0f;
    set.ProcessColorTones(4, 4, false, image.data(), 4, 4, 1, 0.0f, 0.5f);
    ASSERT_EQ(recorder.names(), (Names{"MP_calcPixelSepia"}));
    // The curve's six points lie in p[0] as x, y pairs, so the odd indices 1 to 11 are the y
    // values.
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(recorder.runs[0].params->p[0][2 * i + 1], 0.0f); // opacity 0: a curve of zeros

    recorder.runs.clear();
    set.ProcessColorTones(4, 4, false, image.data(), 4, 4, 5, 0.5f, 0.0f);
    ASSERT_EQ(recorder.runs.size(), 2u);
    const MP_Params &first = *recorder.runs[0].params;
    EXPECT_FLOAT_EQ(first.p[0][1], 0.5f);  // y 1 x opacity
    // p[1][2] to p[1][4] hold the tone's red, green and blue. The dock's hue is red, so more blue
    // than red shows that the opposite hue ran first.
    EXPECT_GT(first.p[1][4], first.p[1][2]); // the cyan side first
    const float length = std::sqrt(first.p[1][2] * first.p[1][2] + first.p[1][3] * first.p[1][3] +
                                   first.p[1][4] * first.p[1][4]);
    // The colour is handed over scaled to length 1, not with its largest channel at 1.
    EXPECT_NEAR(length, 1.0f, 1e-5f);
}

TEST_F(FilmTypes, VirtualDetailPerCategoryAndNeverOnThumbnails)
{
    dock.virtualDetail = 0x5; // categories 0 and 2
    set.ProcessVirtualDetail(4, 4, true, image.data(), 4, 4);
    EXPECT_TRUE(recorder.runs.empty());
    EXPECT_TRUE(host.progress.empty());

    set.ProcessVirtualDetail(4, 4, false, image.data(), 4, 4);
    ASSERT_EQ(recorder.names(), (Names{"MP_calcPixelAddMicroStructure", "MP_calcPixelAddMicroStructure"}));
    // Category 2 starts at texture 2 x 7 = 14, as each category has seven; category 0 was the
    // first run.
    EXPECT_FLOAT_EQ(recorder.runs[1].params->p[0][0], 14.0f / 55.0f);
    EXPECT_EQ(host.progress.back(), std::make_pair(44, 1.0f));
}

// With the micro-structure kernel in the engine, the stage changes the pixels: the second
// set (slots 1007 to 1013) of patterned textures over an image with local contrast.
TEST_F(FilmTypes, VirtualDetailAddsTheMicroStructureToThePixels)
{
    constexpr int side = 16, texture = 8;
    for (int slot = 1007; slot < 1014; ++slot) {
        MP_UI_AllocTexture(slot, texture, texture, 3, 0);
        uint8_t *pixels = MP_UI_GetTextureData(slot);
        ASSERT_NE(pixels, nullptr);
        // The 192 bytes of a texture all differ, since 53 is odd and the index stays below 256;
        // the slot term shifts the pattern from one texture to the next.
        for (int i = 0; i < texture * texture * 3; ++i)
            pixels[i] = uint8_t((i * 53 + slot * 17) % 256);
    }
    std::vector<uint16_t> picture(size_t(side) * side * 3);
    // With an even width the bright and dark pixels form columns. The largest value is 50000 +
    // 3000 = 53000, which still fits 16 bits.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint16_t(((i / 3) % 2 ? 50000 : 12000) + 1500 * (i % 3));
    const std::vector<uint16_t> before = picture;
    // Bit 1 alone selects category 1, whose seven textures are the slots filled above.
    dock.virtualDetail = 0x2;
    dock.virtualDetailStrength = 1.0f;
    std::fill(std::begin(dock.virtualDetailColours), std::end(dock.virtualDetailColours), 0.8f);
    // Lets this one kernel through to the engine; the other tests need only its name and
    // parameters recorded.
    recorder.passOn.insert("MP_calcPixelAddMicroStructure");
    set.ProcessVirtualDetail(side, side, false, picture.data(), side, side);
    // The textures belong to the engine, not the fixture, and are freed before the assertion
    // below, which would leave the test early on failure.
    for (int slot = 1007; slot < 1014; ++slot)
        MP_UI_FreeTexture(slot);
    ASSERT_EQ(recorder.names(), (Names{"MP_calcPixelAddMicroStructure"}));
    size_t changed = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        changed += picture[i] != before[i];
    EXPECT_GT(changed, picture.size() / 2);
}

} // namespace film_types_test
