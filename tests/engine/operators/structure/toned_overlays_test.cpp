/*
 * Checks the Tone, Light and Double operators, which lay a texture from a numbered slot over an
 * image, against pixel values worked out in the tests. A test first fills a slot, then builds a
 * parameter record with one of the helpers, runs the operator on a small image and compares the
 * 16-bit result with arithmetic done in 0..1 doubles. The slots and the abort flag are engine
 * state shared between tests, so the fixture resets both after each one. The first tests pin down
 * the formulas of one operator at a time; the later ones walk a table of the three for behaviour
 * they share, such as layer modes, refusals and extreme settings.
 */
#include "operators/structure/toned_overlays.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace toned_overlays_test
{

using namespace tone_test;

using Colour = std::array<double, 3>;

class TonedOverlays : public ToneOperatorTest
{
protected:
    // Slots and the abort flag outlive a test. The refusal test counts on this clean-up, since it
    // expects the slot of each kernel to be empty when it starts.
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        for (int slot : {110, 139, 140, 141, 171, 280, 281, 291})
            MP_UI_FreeTexture(slot);
    }
};

// A texture of one colour (RGB16) in `slot`, or of a left and a right half.
void fillSlot16(int slot, int size, const Pixel &left, const Pixel &right)
{
    // Six bytes a pixel: three uint16 values, so the offsets below count values and the copy takes
    // 6 bytes. With an odd size the middle column belongs to the right colour, as x < size / 2
    // rounds down.
    MP_UI_AllocTexture(slot, size, size, 6, 0);
    auto *pixels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(slot));
    // A failed ASSERT returns from this helper alone; the calling test carries on and is still
    // reported as failed.
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            std::memcpy(pixels + (size_t(y) * size + size_t(x)) * 3, (x < size / 2 ? left : right).data(), 6);
}
void fillSlot16(int slot, int size, const Pixel &colour)
{
    fillSlot16(slot, size, colour, colour);
}

void fillSlot8(int slot, int size, const std::array<uint8_t, 3> &colour)
{
    // Three bytes a pixel, the 8-bit layout that the Double reads, against the 6 bytes of the Tone
    // and the Light.
    MP_UI_AllocTexture(slot, size, size, 3, 0);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < size * size; ++i)
        std::memcpy(pixels + 3 * i, colour.data(), 3);
}

// Luminance weights 0.3, 0.59, 0.11 (makeParams), a flat masking curve at `weight`.
std::unique_ptr<MP_Params> toneParams(float strength, float hue, float saturation, float shadow, float highlight,
                                      float weight = 1.0f, float angle = 0.5f)
{
    // Rows 1 to 6 hold one value each in column 0, row 7 the masking curve and row 8 the layer.
    // The order of the arguments is not that of the rows: the angle comes last but goes to row 2.
    auto params = makeParams();
    params->p[1][0] = strength;
    params->p[2][0] = angle;
    params->p[3][0] = hue;
    params->p[4][0] = saturation;
    params->p[5][0] = shadow;
    params->p[6][0] = highlight;
    setFlatCurve(*params, 7, weight);
    setLayer(*params, 8);
    return params;
}

std::unique_ptr<MP_Params> lightParams(float strength, float saturation, float x = 0.5f, float y = 0.5f)
{
    // The same plan as the tone record but shorter: curve in row 5, layer in row 6, and both
    // coordinates of the position side by side in row 4.
    auto params = makeParams();
    params->p[1][0] = strength;
    params->p[2][0] = 0.5f;
    params->p[3][0] = saturation;
    params->p[4][0] = x;
    params->p[4][1] = y;
    setFlatCurve(*params, 5, 1.0f);
    setLayer(*params, 6);
    return params;
}

std::unique_ptr<MP_Params> doubleParams(float type, float strength, float contrast, float weight = 1.0f)
{
    // Row 0 chooses the texture: 0 stands for the image itself through slot 280, 1/11 for slot
    // 281. Strength 1 gives the texture a share of 0.75, and contrast runs from 0 (flat mid grey)
    // to 1 (distances from mid grey doubled).
    auto params = makeParams();
    params->p[0][0] = type;
    params->p[1][0] = strength;
    params->p[2][0] = contrast;
    params->p[3][0] = 0.5f;
    params->p[4][0] = 0.5f;
    params->p[4][1] = 0.5f;
    setFlatCurve(*params, 5, weight);
    setLayer(*params, 6);
    return params;
}

double unit(uint16_t v)
{
    // 65535 is full scale, so 32768 gives 0.500008 and not quite one half; the tests therefore use
    // unit(32768) where a source is that grey.
    return double(v) / 65535.0;
}

double lum(const Colour &c)
{
    // For the Tone, whose record carries these weights. The Light's stretch measures with the
    // engine's own weights and needs engineLum below instead.
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// The stored level of a 0..1 result.
Colour levels(const Colour &c)
{
    return {c[0] * 65535.0, c[1] * 65535.0, c[2] * 65535.0};
}

// ---- Struktur (Tonung)

// The pattern recoloured onto the source's luminance, bleached, through the masking weight:
// worked pixels on the fast worker and, at 99 % opacity, on the general one.
TEST_F(TonedOverlays, ToneWorkedPixels)
{
    // One texture colour, one source colour and the settings; `expected` is the effect at full
    // opacity, before the layer mixes it with the source.
    struct Case {
        const char *what;
        Pixel texture;
        Pixel source;
        float strength, hue, saturation, shadow, highlight, weight;
        Colour expected; // 0..1
    };
    // The texture colour of the full-strength case, needed to scale it to the source's luminance.
    // Its luminance is 24900 / 65535, so red becomes 0.500008 x 40000 / 24900 = 0.8032, and
    // (0.8032 + 0.001) x 0.999 = 0.8034 is expected.
    const Colour x{40000 / 65535.0, 20000 / 65535.0, 10000 / 65535.0};
    const double k = unit(32768);
    // The bleached grey 0.8: (S + 0.001) x ((1 - a) E + a / 2) x 0.999 / E with E = S + 0.001.
    const double e = unit(52428) + 0.001;
    // For a grey source E cancels and ((1 - a) E + a / 2) x 0.999 remains. Black with a = 0.1 has
    // E = 0.001, giving (0.0009 + 0.05) x 0.999 = 0.0508491; grey 0.8 with a = 0.5 gives (0.4005 +
    // 0.25) x 0.999 = 0.6498. In the cyan case the turned colour (0, 1, 1) has luminance 0.59 +
    // 0.11 = 0.7, so a source of 0.35 scales it to 0.5. Hue 0.5 means no turn.
    const Case cases[] = {
        {"no strength, no bleach: (S + 0.001) x 0.999",
         {40000, 20000, 10000},
         {30000, 20000, 10000},
         0.0f,
         0.5f,
         0.5f,
         0.0f,
         0.0f,
         1.0f,
         {(unit(30000) + 0.001) * 0.999, (unit(20000) + 0.001) * 0.999, (unit(10000) + 0.001) * 0.999}},
        {"black bleached by the default shadow amount",
         {40000, 20000, 10000},
         {0, 0, 0},
         0.5f,
         0.5f,
         0.5f,
         0.1f,
         0.1f,
         1.0f,
         {0.0508491, 0.0508491, 0.0508491}},
        {"full strength: the pattern at the source's luminance",
         {40000, 20000, 10000},
         {32768, 32768, 32768},
         1.0f,
         0.5f,
         0.5f,
         0.0f,
         0.0f,
         1.0f,
         {(k * x[0] / lum(x) + 0.001) * 0.999, (k * x[1] / lum(x) + 0.001) * 0.999,
          (k * x[2] / lum(x) + 0.001) * 0.999}},
        {"half a turn of hue makes red cyan",
         {65535, 0, 0},
         {22938, 22938, 22938},
         1.0f,
         1.0f,
         0.5f,
         0.0f,
         0.0f,
         1.0f,
         {0.001 * 0.999, (0.35 / 0.7 + 0.001) * 0.999, (0.35 / 0.7 + 0.001) * 0.999}},
        {"highlights bleached half way to mid grey",
         {40000, 40000, 40000},
         {52428, 52428, 52428},
         0.0f,
         0.5f,
         0.5f,
         0.0f,
         0.5f,
         1.0f,
         {(0.5 * e + 0.25) * 0.999, (0.5 * e + 0.25) * 0.999, (0.5 * e + 0.25) * 0.999}},
        {"masking weight 0 keeps the source",
         {40000, 20000, 10000},
         {30000, 20000, 10000},
         1.0f,
         0.3f,
         0.9f,
         0.5f,
         0.5f,
         0.0f,
         {unit(30000), unit(20000), unit(10000)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillSlot16(140, 8, c.texture);
        for (const float opacity : {100.0f, 99.0f}) {
            auto params = toneParams(c.strength, c.hue, c.saturation, c.shadow, c.highlight, c.weight);
            setLayer(*params, 8, 0.0f, opacity);
            // Two equal pixels over a texture of one colour must come out equal, which the second
            // check in the loop below compares exactly.
            const Image out = runInPlace(MP_calcPixelStructureTone, *params, imageOf({c.source, c.source}), 2, 1);
            const double mix = opacity * 0.01;
            for (int ch = 0; ch < 3; ++ch) {
                // The layer's mix by hand. Black with the shadow bleach is stored as about 3332 at
                // 100 % and 3299 at 99 %. No clamp is needed, as the expected values all lie
                // within 0..1.
                const double expected = (1.0 - mix) * unit(c.source[ch]) + mix * c.expected[ch];
                EXPECT_NEAR(out[ch], expected * 65535.0, 2.0) << "channel " << ch << " at " << opacity << " %";
                EXPECT_EQ(out[ch], out[3 + ch]);
            }
        }
    }
}

// Whatever the turn, the middle share of the pattern stretched over the image stays clear
// of the turned pattern's black corners.
TEST_F(TonedOverlays, ToneCropKeepsTheTurnedCornersOut)
{
    // Texture and source are each of one colour, so a difference between output pixels can only
    // come from where the turned pattern is read.
    fillSlot16(140, 32, {40000, 30000, 20000});
    constexpr int width = 23, height = 17;
    const Image source = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{30000, 30000, 30000}));
    for (const float angle : {0.0f, 0.5f, 0.55f, 0.6f, 0.625f, 0.7f, 0.875f, 1.0f}) {
        const Image out = runInPlace(MP_calcPixelStructureTone, *toneParams(1.0f, 0.5f, 0.5f, 0.1f, 0.1f, 1.0f, angle),
                                     source, width, height);
        // Each value is held against the same channel of the first pixel; a black corner reaching
        // any pixel, the first included, would break the match.
        for (size_t i = 3; i < out.size(); ++i)
            ASSERT_NEAR(out[i], out[i % 3], 1) << "angle " << angle << ", value " << i;
        // An evenly black or grey output would pass the loop above. Red above blue, as in the
        // texture (40000 against 20000), rules that out.
        EXPECT_GT(out[0], out[2]) << "the pattern's colour shows";
    }
}

// ---- Struktur (Licht)

TEST_F(TonedOverlays, LightIsAddedAndTheResultStretchedToItsLuminanceRange)
{
    // 13107 / 65535 is exactly 0.2, the pattern value that the arithmetic below starts from.
    fillSlot16(110, 16, {13107, 13107, 13107});
    const Image source = greyRow({10000, 30000, 50000});
    // Without strength the stretch alone: the darkest grey to 0, the brightest to white.
    // The range is measured with the engine's luminance weights in 14-bit steps.
    const Image plain = runInPlace(MP_calcPixelStructureLight, *lightParams(0.0f, 0.5f), source, 3, 1);
    // The stretch maps v to (v - low) / (high - low): (30000 - 10000) / 40000 = 0.5 for the middle
    // grey. A 14-bit step is 4 levels of 16 bits, hence a tolerance of 8.
    expectNear(pixelAt(plain, 0), {0, 0, 0}, 8, "darkest");
    expectNear(pixelAt(plain, 1), {32767, 32767, 32767}, 8, "middle");
    expectNear(pixelAt(plain, 2), {65535, 65535, 65535}, 8, "brightest");
    float engineR, engineG, engineB;
    // The added light is coloured, so the measured range depends on the weights; they are asked of
    // the engine, not taken from lum().
    MP_UI_GetLuminanceWeights(&engineR, &engineG, &engineB);
    const auto engineLum = [&](const Colour &c) { return engineR * c[0] + engineG * c[1] + engineB * c[2]; };

    // The grey pattern at 0.2 toned with saturation 0.001/0.2 (hue 0) or, with the largest
    // saturation shift, pure red pulled back towards the pattern by its mean 0.2.
    const double v = unit(13107), t = v * (1.0 - 0.001 / v);
    struct Case {
        float saturation;
        Colour light;
    };
    for (const Case &c : {Case{0.5f, {v, t, t}}, Case{1.0f, {v, v * v, v * v}}}) {
        SCOPED_TRACE(c.saturation);
        const Image lit = runInPlace(MP_calcPixelStructureLight, *lightParams(1.0f, c.saturation), source, 3, 1);
        std::array<Colour, 3> added;
        // Both start outside 0..1, so the first pixel replaces them.
        double low = 2.0, high = -1.0;
        for (int i = 0; i < 3; ++i) {
            for (int ch = 0; ch < 3; ++ch)
                added[size_t(i)][size_t(ch)] = std::min(1.0, unit(source[3 * size_t(i)]) + c.light[size_t(ch)]);
            low = std::min(low, engineLum(added[size_t(i)]));
            high = std::max(high, engineLum(added[size_t(i)]));
        }
        for (int i = 0; i < 3; ++i) {
            Colour stretched;
            // The range is one of luminance, not of channels. In the reddish case the darkest
            // pixel's green and blue lie below `low` and the brightest pixel's red above `high`,
            // so the clamp takes effect.
            for (int ch = 0; ch < 3; ++ch)
                stretched[size_t(ch)] = std::clamp((added[size_t(i)][size_t(ch)] - low) / (high - low), 0.0, 1.0);
            // Dividing by a range of about 0.61 enlarges rounding errors some 1.6 times, so the
            // bound is wider than for the plain stretch.
            expectNear(pixelAt(lit, size_t(i)), levels(stretched), 16, "lit and stretched");
        }
    }
}

// "Position" (0, 0) lays the right and lower half of the pattern over the image, (1, 1)
// the left and upper half.
TEST_F(TonedOverlays, LightPositionChoosesTheHalfOfThePattern)
{
    // Red and blue change places between the halves, so reading the wrong half changes the result.
    const Pixel left{30000, 10000, 5000}, right{5000, 10000, 30000};
    constexpr int width = 10, height = 6;
    const Image source = gentleImage(width, height);
    // One value serves both coordinates; `shown` is the colour that should cover the whole image
    // at that position.
    for (const auto &[x, shown] : {std::pair{0.0f, right}, std::pair{1.0f, left}}) {
        fillSlot16(110, 96, left, right);
        const Image placed =
            runInPlace(MP_calcPixelStructureLight, *lightParams(0.8f, 0.5f, x, x), source, width, height);
        fillSlot16(110, 96, shown);
        const Image uniform =
            runInPlace(MP_calcPixelStructureLight, *lightParams(0.8f, 0.5f, x, x), source, width, height);
        // Exact equality: even one pixel blended with the other half's colour would fail.
        EXPECT_EQ(placed, uniform) << "position " << x;
    }
}

// The record is left set up for the stretch that ends the operator: mode and opacity in
// row 0, the shapes in row 1 (which the stretch prepares in place), nothing else.
TEST_F(TonedOverlays, LightLeavesTheRecordOfItsStretch)
{
    fillSlot16(110, 16, {13107, 13107, 13107});
    auto params = lightParams(1.0f, 0.5f);
    setLayer(*params, 6, 3.0f, 80.0f);
    detail_test::setShapes(*params, 7);
    Image image = greyRow({10000, 30000, 50000});
    // Called directly on this record, since the test is about what the operator writes into it.
    ASSERT_EQ(MP_calcPixelStructureLight(3, 1, image.data(), image.data(), 6, 6, params.get()), 0);
    // Mode and opacity were set in row 6 and are now expected in row 0, where the stretch has its
    // layer.
    EXPECT_EQ(params->p[0][0], 3.0f);
    EXPECT_EQ(params->p[0][1], 80.0f);
    EXPECT_NE(params->geometry_needed, 0) << "the stretch took the shapes over";
    for (int row = 2; row < MP_MAX_PARAMETER; ++row)
        for (int i = 0; i < MP_MAX_PARAMETERSETS; ++i)
            ASSERT_EQ(params->p[row][i], 0.0f) << row << ", " << i;
    // The stretch divides by this range, and the three different greys must leave it above zero.
    EXPECT_GT(params->lummax, params->lummin);
}

// ---- Struktur (Doppelbelichtung)

TEST_F(TonedOverlays, DoubleWorkedPixelsAndTheFastWorkersClamp)
{
    // "Kontrast" 0: every texel becomes mid grey, and the image is pulled towards it by s.
    const std::vector<uint16_t> greys{0, 20000, 65535};
    for (const float opacity : {100.0f, 99.0f}) {
        // Contrast 0 turns each texel into 0.5, so the texture's colour does not matter. The
        // effect is 0.25 S + 0.375: black becomes 0.375, white 0.625.
        auto params = doubleParams(0.0f, 1.0f, 0.0f);
        // Type 0 would take the image itself: the first slot is read through type 1/11.
        params->p[0][0] = 1.0f / 11.0f;
        fillSlot8(281, 8, {200, 40, 90});
        setLayer(*params, 6, 0.0f, opacity);
        const Image out = runInPlace(MP_calcPixelStructureDouble, *params, greyRow(greys), 3, 1);
        for (size_t i = 0; i < greys.size(); ++i) {
            const double effect = 0.25 * unit(greys[i]) + 0.75 * 0.5;
            const double mixed = (1.0 - opacity * 0.01) * unit(greys[i]) + opacity * 0.01 * effect;
            expectNear(pixelAt(out, i), {mixed * 65535, mixed * 65535, mixed * 65535}, 2, "grey");
        }
    }

    // A white texel at double contrast lies beyond white: the fast worker clamps it before
    // the masking weight of 0.5, the general one only the weighted result.
    fillSlot8(281, 8, {255, 255, 255});
    // An 8-bit 255 is widened by 256 to 65280, so v is 0.9961 and not 1. Green and blue sit 0.001
    // lower, from the same smallest saturation as in the light test.
    const double v = 255.0 * 256.0 / 65535.0, t = v * (1.0 - 0.001 / v);
    const double s = unit(32768);
    const Colour texel{v, t, t};
    Colour fast, general;
    for (size_t ch = 0; ch < 3; ++ch) {
        // For red the doubled contrast gives 1.4922 and the blend 0.125 + 0.75 x 1.4922 = 1.2442.
        // The fast worker cuts that to 1 and ends at 0.25 + 0.5 = 0.75; the general one ends at
        // 0.25 + 0.6221 = 0.8721, which the outer clamp leaves alone.
        const double mix = 0.25 * s + 0.75 * ((texel[ch] - 0.5) * 2.0 + 0.5);
        fast[ch] = 0.5 * s + 0.5 * std::min(mix, 1.0);
        general[ch] = std::min(0.5 * s + 0.5 * mix, 1.0);
    }
    auto params = doubleParams(1.0f / 11.0f, 1.0f, 1.0f, 0.5f);
    expectNear(pixelAt(runInPlace(MP_calcPixelStructureDouble, *params, greyRow({32768}), 1, 1), 0), levels(fast), 2,
               "fast worker");
    // Any opacity other than 100 selects the general worker. At 99.999 % the source's extra share
    // moves the result by about a quarter of a level, well within the tolerance of 2.
    setLayer(*params, 6, 0.0f, 99.999f);
    expectNear(pixelAt(runInPlace(MP_calcPixelStructureDouble, *params, greyRow({32768}), 1, 1), 0), levels(general), 2,
               "general worker");
}

// The first type writes the image, scaled to the slot's size, into slot 280 and blends
// that; other types leave the slot alone.
TEST_F(TonedOverlays, DoubleFirstTypeIsTheImageItself)
{
    // Slot 280 starts with a colour the image does not have, so the overwrite shows. Slot 281
    // holds the image's colour in 8 bits: 40000 / 256 = 156, 20000 / 256 = 78 and 10000 / 256 =
    // 39, rounded down.
    fillSlot8(280, 4, {1, 2, 3});
    fillSlot8(281, 4, {156, 78, 39});
    constexpr int width = 8, height = 6;
    const Image source = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{40000, 20000, 10000}));
    const Image first = runInPlace(MP_calcPixelStructureDouble, *doubleParams(0.0f, 0.7f, 0.6f), source, width, height);
    const uint8_t *slot = MP_UI_GetTextureData(280);
    ASSERT_NE(slot, nullptr);
    // 16 pixels, the slot's own 4 x 4: the 8 x 6 image is scaled to the slot, not the slot to the
    // image.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ((std::array<uint8_t, 3>{slot[3 * i], slot[3 * i + 1], slot[3 * i + 2]}),
                  (std::array<uint8_t, 3>{156, 78, 39}))
            << i;
    const Image second =
        runInPlace(MP_calcPixelStructureDouble, *doubleParams(1.0f / 11.0f, 0.7f, 0.6f), source, width, height);
    EXPECT_EQ(first, second) << "the same pixels as a texture of the image's colour";
    // Two runs that both did nothing would also be equal, so the effect must differ from the
    // source.
    EXPECT_NE(first, source);
    EXPECT_EQ(MP_UI_GetTextureData(280)[0], 156) << "other types leave the slot";
}

// ---- The family

struct TonedKernel {
    // For calls through MP_CalcPixelByName; `entry` is the same operator called directly.
    const char *name;
    OperatorEntry entry;
    // Must be the slot that the record from `settings` selects, or the operator would read a
    // texture the test has not filled.
    int slot;
    // 6 for 16-bit channels, 3 for 8-bit ones. The refusal test gets the wrong size as 9 minus
    // this.
    int bytesPerPixel;
    // Builds a new record at each call. The Light rewrites the record it is given, so one record
    // should not serve several direct calls.
    std::unique_ptr<MP_Params> (*settings)();
    // The shapes sit in the row after the layer in each of the three records.
    int layerRow, geometryRow;
};

// The lambdas capture nothing, which lets them convert to the plain function pointer in
// `settings`. A new kernel needs an entry here and its slot in the fixture's TearDown.
const TonedKernel kTonedKernels[] = {
    {"MP_calcPixelStructureTone", MP_calcPixelStructureTone, 140, 6,
     [] { return toneParams(0.7f, 0.6f, 0.7f, 0.2f, 0.3f); }, 8, 9},
    {"MP_calcPixelStructureLight", MP_calcPixelStructureLight, 110, 6,
     [] { return lightParams(0.6f, 0.7f, 0.3f, 0.6f); }, 6, 7},
    // A contrast below 1 keeps the Double's blend within 0..1, where its two workers agree.
    {"MP_calcPixelStructureDouble", MP_calcPixelStructureDouble, 281, 3,
     [] { return doubleParams(1.0f / 11.0f, 0.8f, 0.45f); }, 6, 7},
};

// A patterned texture of 24 x 24 in each kernel's slot.
void fillPatterned(const TonedKernel &kernel)
{
    constexpr int kSize = 24;
    MP_UI_AllocTexture(kernel.slot, kSize, kSize, kernel.bytesPerPixel, 0);
    uint8_t *pixels = MP_UI_GetTextureData(kernel.slot);
    ASSERT_NE(pixels, nullptr);
    // i counts channel values and i / 3 pixels. Value 4 is (4 x 7919 + 104729) mod 65536 = 5333,
    // stored as 5333 or, in 8 bits, as its high byte 20, so both formats carry the same pattern.
    // The largest sum is about 74 million, which fits an int.
    for (int i = 0; i < kSize * kSize * 3; ++i) {
        const int value = (i * 7919 + (i / 3) * 104729) % 65536;
        if (kernel.bytesPerPixel == 6)
            reinterpret_cast<uint16_t *>(pixels)[i] = uint16_t(value);
        else
            pixels[i] = uint8_t(value >> 8);
    }
}

TEST_F(TonedOverlays, FastAndGeneralWorkersAgreeAndInPlaceMatchesSeparate)
{
    for (const TonedKernel &kernel : kTonedKernels) {
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel);
        const auto settings = kernel.settings();
        // The light's stretch mixes once more on its own, rounding by up to a level.
        expectDirectMatchesMixed(kernel.name, *settings, kernel.layerRow,
                                 kernel.entry == MP_calcPixelStructureLight ? 1 : 0);
        expectInPlaceMatchesSeparate(kernel.name, *settings);
    }
}

TEST_F(TonedOverlays, LayerModeAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    for (const TonedKernel &kernel : kTonedKernels) {
        // The stretch that ends the light depends on what the shapes let through: the
        // light is left to the catalogue test of the dock.
        if (kernel.entry == MP_calcPixelStructureLight)
            continue;
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel);
        const auto settings = kernel.settings();
        detail_test::expectGeometryGates(kernel.entry, *settings, kernel.geometryRow,
                                         [](uint16_t v) { return converted(v); });
        // Screen over the plain effect.
        const Image effect = runInPlace(kernel.entry, *settings, source, width, height);
        // A copy, so that the plain and the screened run differ in nothing but the layer row.
        auto screened = std::make_unique<MP_Params>(*settings);
        setLayer(*screened, kernel.layerRow, 9.0f);
        const Image out = runInPlace(kernel.entry, *screened, source, width, height);
        for (size_t i = 0; i < source.size(); i += 3) {
            const MP_Color s{float(unit(source[i])), float(unit(source[i + 1])), float(unit(source[i + 2]))};
            // Read back from the stored 16-bit effect, so the comparison holds only while the
            // effect stays within 0..1; anything beyond would already be cut off here. The 3
            // levels of tolerance cover the rounding of that extra storage step.
            const MP_Color e{float(unit(effect[i])), float(unit(effect[i + 1])), float(unit(effect[i + 2]))};
            const MP_Color b = MP_calcLayerBlend(s, e, 9, 1.0f);
            expectNear({out[i], out[i + 1], out[i + 2]}, levels({b.r, b.g, b.b}), 3, "screen");
        }
    }
}

TEST_F(TonedOverlays, RefusalsLeaveTheDestination)
{
    constexpr int width = 9, height = 7;
    const Image source = patternImage(width, height);
    for (const TonedKernel &kernel : kTonedKernels) {
        SCOPED_TRACE(kernel.name);
        // A new record for each call, so a refused call cannot influence the next one through its
        // parameters.
        const auto run = [&](uint16_t *src, uint16_t *dst, int bytes) {
            auto params = kernel.settings();
            return MP_CalcPixelByName(kernel.name, width, height, src, dst, 6, bytes, params.get(), -1, 0, 0);
        };
        // 7 is a marker: the destination is compared once, after the last refusal, and a write by
        // any of the calls before it would show.
        Image input = source, destination(source.size(), 7);
        EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "empty slot";
        // 9 - 6 = 3 and 9 - 3 = 6: the slot is filled, but in the other format.
        MP_UI_AllocTexture(kernel.slot, 4, 4, 9 - kernel.bytesPerPixel, 0);
        EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "a slot of the other pixel size";
        // Puts a valid texture in place, so the refusals that follow come from the argument under
        // test and not from the slot.
        fillPatterned(kernel);
        EXPECT_EQ(run(input.data(), destination.data(), 8), MP_BADSIZE);
        auto params = kernel.settings();
        EXPECT_EQ(
            MP_CalcPixelByName(kernel.name, width, height, input.data(), destination.data(), 6, 6, nullptr, -1, 0, 0),
            MP_ZEROPOINTER);
        MP_UI_SetAbort(1);
        EXPECT_EQ(run(input.data(), destination.data(), 6), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(destination, Image(source.size(), 7));
        EXPECT_EQ(input, source);
    }
    // A cancelled first type leaves slot 280 as it was.
    fillSlot8(280, 4, {1, 2, 3});
    Image image = source;
    auto params = doubleParams(0.0f, 1.0f, 1.0f);
    // The first type writes to two places, the slot and the image; a cancelled call must touch
    // neither.
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelStructureDouble(width, height, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(MP_UI_GetTextureData(280)[0], 1);
    EXPECT_EQ(image, source);
}

TEST_F(TonedOverlays, ExtremeSettingsAndShapes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const TonedKernel &kernel : kTonedKernels) {
        SCOPED_TRACE(kernel.name);
        fillPatterned(kernel);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
            for (const float value : {-5.0f, 1e30f, nan, 0.0f, 1.0f}) {
                auto params = kernel.settings();
                // Row 0 keeps its type, so the filled slot stays selected, and the layer row stays
                // valid. The rows between are overwritten across 12 columns, the masking curve
                // included.
                for (int row = 1; row < kernel.layerRow; ++row)
                    for (int i = 0; i < 12; ++i)
                        params->p[row][i] = value;
                const Image tiny = patternImage(width, height);
                Image out = tiny;
                // Only the return code is checked. NaN fails each ordered comparison and 1e30 does
                // not fit an int, so both test how settings are limited before they become texture
                // positions. The 1 x 1 image also gives the Light's stretch a single luminance, a
                // range of zero width.
                EXPECT_EQ(MP_CalcPixelByName(kernel.name, width, height, out.data(), out.data(), 6, 6, params.get(), -1,
                                             0, 0),
                          0)
                    << width << " x " << height << " at " << value;
            }
    }
}

} // namespace toned_overlays_test
