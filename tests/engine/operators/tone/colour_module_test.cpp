/*
 * Checks colour selection by hue, saturation and value, the grey masks made from it, and the layer
 * effects that recolour the selected pixels. Expected values are worked out from the selection
 * formulas, then compared with the lookup tables, the masks, the weight of a single colour and
 * finally whole pictures run through a layer record. The tables are built by a create call and
 * read through a separate getter, so a test creates the table it wants before reading it. The
 * cancel and log switches are engine settings that outlast a call, so the tests that turn them on
 * also turn them off.
 */
#include "operators/tone/colour_module.h"

#include "core/engine_state.h"
#include "core/types.h"
#include "tone_fixtures.h"

#include <cmath>
#include <string>

namespace colour_module_test
{

using namespace tone_test;

class ColourModule : public ToneOperatorTest
{
};

// A channel at 7-bit level l (its top seven bits): the colour the RGB table holds for it
// is exactly l / 127.
constexpr uint16_t level(int l)
{
    // l must stay within 0..127: level(127) is 65024, while 128 * 512 = 65536 would wrap to 0 in
    // 16 bits.
    return uint16_t(l * 512);
}

// Hues, saturations and the value threshold are fractions of 1. A hueMin above hueMax means a
// range that runs through red, so 0.9 to 0.1 covers 0.9..1 and 0..0.1. Softness 0 gives hard
// edges, and a nonzero inverted swaps selected and unselected.
struct Selection {
    float hueMin, hueMax, satMin, satMax, value, softness;
    int inverted;
};

std::vector<uint16_t> maskOf(const Selection &s, Image image)
{
    // The fill of 7 is neither empty (0) nor full (65535), so a pixel the call leaves unwritten
    // shows up in the hard-edged comparisons. The picture is passed as a single row, since the
    // selection looks at each pixel's colour alone.
    std::vector<uint16_t> mask(image.size() / 3, 7);
    EXPECT_EQ(MP_CM_CreateGrey16MaskBySelection(s.hueMin, s.hueMax, s.satMin, s.satMax, s.value, s.softness, s.inverted,
                                                image.data(), mask.data(), int(mask.size()), 1),
              MP_SUCCESS);
    return mask;
}

// One layer of the record that keeps every colour where it is: destination at the centres
// of the source ranges, neutral contrasts.
void setNeutralLayer(CMEffectParams &p, int i, const Selection &s)
{
    p.active[i] = 1;
    p.srcHueMin[i] = s.hueMin;
    p.srcHueMax[i] = s.hueMax;
    p.srcSatMin[i] = s.satMin;
    p.srcSatMax[i] = s.satMax;
    p.srcValue[i] = s.value;
    p.srcSoftness[i] = s.softness;
    p.inverted[i] = s.inverted;
    // A wrapped range needs its upper end lifted by one turn before averaging: 0.7 to 0.2 gives
    // (1.2 + 0.7) / 2 = 0.95, where the plain mean 0.45 would lie on the opposite side of the
    // circle. fmod brings a centre of 1 or more back below 1.
    p.dstHue[i] =
        s.hueMin <= s.hueMax ? (s.hueMin + s.hueMax) / 2.0f : std::fmod((s.hueMax + 1.0f + s.hueMin) / 2.0f, 1.0f);
    p.dstSat[i] = (s.satMin + s.satMax) / 2.0f;
    p.dstValue[i] = s.value;
    p.dstSatContrast[i] = 0.5f;
    p.dstValContrast[i] = 0.5f;
}

// The record comes by value, so the size and buffer pointers set here never reach the caller's
// copy, and one record can be changed and run again. The pointers refer to source and the local
// destination, which both outlive the call.
Image runEffects(CMEffectParams p, const Image &source, int width, int height)
{
    Image destination(source.size(), 1);
    p.width = uint32_t(width);
    p.height = uint32_t(height);
    p.source = source.data();
    p.destination = destination.data();
    EXPECT_EQ(MP_UI_CalcCMEffects(&p), MP_SUCCESS);
    return destination;
}

TEST_F(ColourModule, ValueTableFadesDarkerValuesWithTheFourthPower)
{
    // With threshold 0 no value lies below it, so every entry tested must be exactly 1, black
    // included.
    MP_CM_CreateValueTable(0.0f);
    for (int k : {0, 1, 32767, 65535})
        EXPECT_EQ(MP_CM_GetValueTable()[k], 1.0f) << k;

    // Threshold 0.5: d = (0.5 - v) / 0.5 below it, 1 - d^4.
    MP_CM_CreateValueTable(0.5f);
    const float *table = MP_CM_GetValueTable();
    EXPECT_NEAR(table[0], 0.0f, 1e-6f);
    // 16384 / 65535 is about 0.25, so d = 0.5 and d^4 = 0.0625. The factor 16 is 1 / 0.5^4, taken
    // out of the power.
    EXPECT_NEAR(table[16384], 1.0f - std::pow(0.5f - 16384.0f / 65535.0f, 4.0f) * 16.0f, 1e-5f); // about 0.9375
    // 32768 / 65535 is just above 0.5, the first entry past the threshold, so the weight is
    // exactly 1 here.
    EXPECT_EQ(table[32768], 1.0f);
    EXPECT_EQ(table[65535], 1.0f);

    // A NaN threshold counts as 0.
    MP_CM_CreateValueTable(std::nanf(""));
    // The table just built for 0.5 held about 0 at this entry, so a 1 also shows that the NaN call
    // rebuilt it.
    EXPECT_EQ(MP_CM_GetValueTable()[0], 1.0f);
}

TEST_F(ColourModule, HardSelectionTableHoldsOnlyFullAndEmptyEntries)
{
    for (int inverted : {0, 1}) {
        MP_CM_CreateValueTable(0.0f);
        MP_CM_CreateRGBTable(0.95f, 0.05f, 0.8f, 1.0f, 0.0f, 0.0f, inverted);
        const uint16_t *table = MP_CM_GetRGBTable();
        int selected = 0;
        for (int i = 0; i < MP_CM_RGB_TABLE_SIZE; ++i) {
            ASSERT_TRUE(table[i] == 0 || table[i] == 65535) << i;
            // Counts the colours inside the range in both passes, as inversion only swaps which of
            // the two values marks them.
            selected += table[i] == (inverted ? 0 : 65535);
        }
        // The index packs seven bits per channel: red times 16384, green times 128, blue as it is.
        // These two are therefore pure red and pure green at full level.
        const int red = 127 * 16384;
        const int green = 127 * 128;
        EXPECT_EQ(table[red], inverted ? 0 : 65535);
        EXPECT_EQ(table[green], inverted ? 65535 : 0);
        EXPECT_GT(selected, 1000);
        // The hue range spans 0.1 of the circle and the saturation floor of 0.8 cuts it further,
        // so the selection must stay below a tenth of the table.
        EXPECT_LT(selected, MP_CM_RGB_TABLE_SIZE / 10);
    }
}

TEST_F(ColourModule, MaskBySelectionFollowsRangesSoftEdgesAndValueThreshold)
{
    // Pixels on exact table levels, worked from the selection formulas.
    // (0, 127, b): hue 1/3 + b/127/6, saturation 1. (y, 127, y): hue 1/3, saturation 1 - y/127.
    const Image pixels = imageOf({
        {level(0), level(127), level(0)},   // hue 1/3: inside
        {level(0), level(127), level(64)},  // hue 0.41732: 0.01732 above 0.4, in the soft edge
        {level(0), level(127), level(127)}, // hue 1/2: outside
        {level(76), level(127), level(76)}, // saturation 0.40157: 0.09843 below 0.5, in the soft edge
        {level(127), level(0), level(0)},   // red: outside
        {level(0), level(31), level(0)},    // dark green, value 31/127
    });
    // At softness 0.5 the soft edge is 0.25 wide in saturation and 0.25 / 2 pi, about 0.0398, in
    // hue. The weight falls as the square of the remaining distance: 0.01732 beyond the hue limit
    // leaves 0.565 of the edge, so about 0.319.
    const float hs = 0.25f / 6.2831855f;
    const double hueEdge = std::pow(1.0 - (0.4173228 - 0.4) / hs, 2.0);
    const double satEdge = std::pow(1.0 - (0.5 - (1.0 - 76.0 / 127.0)) / 0.25, 2.0);

    struct Case {
        const char *what;
        Selection selection;
        std::array<double, 6> expected; // in 0..1
    };
    // 31 / 127 is about 0.244, so d is 0.512 and the weight about 0.931. Only the value threshold
    // case uses it; in the held case the NaN threshold counts as 0 and the same pixel keeps full
    // weight.
    const double darkGreen = 1.0 - std::pow((0.5 - 31.0 / 127.0) / 0.5, 4.0);
    const Case cases[] = {
        {"hard", {0.2f, 0.4f, 0.5f, 1.0f, 0.0f, 0.0f, 0}, {1, 0, 0, 0, 0, 1}},
        {"hard inverted", {0.2f, 0.4f, 0.5f, 1.0f, 0.0f, 0.0f, 1}, {0, 1, 1, 1, 1, 0}},
        {"soft", {0.2f, 0.4f, 0.5f, 1.0f, 0.0f, 0.5f, 0}, {1, hueEdge, 0, satEdge, 0, 1}},
        {"soft inverted", {0.2f, 0.4f, 0.5f, 1.0f, 0.0f, 0.5f, 1}, {0, 1 - hueEdge, 1, 1 - satEdge, 1, 0}},
        {"value threshold", {0.2f, 0.4f, 0.5f, 1.0f, 0.5f, 0.0f, 0}, {1, 0, 0, 0, 0, darkGreen}},
        // Wrapped through red: only red is selected.
        {"wrapped", {0.9f, 0.1f, 0.5f, 1.0f, 0.0f, 0.0f, 0}, {0, 0, 0, 0, 1, 0}},
        // Out-of-range settings are held to 0..1: a hue range 0..2 is 0..1, every hue.
        {"held", {-1.0f, 2.0f, 0.5f, 1.0f, std::nanf(""), 0.0f, 0}, {1, 1, 1, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        const std::vector<uint16_t> mask = maskOf(c.selection, pixels);
        for (size_t i = 0; i < mask.size(); ++i)
            EXPECT_NEAR(mask[i], c.expected[i] * 65535.0, 8.0) << c.what << ", pixel " << i;
    }
}

TEST_F(ColourModule, MaskOperationsRefuseMissingBuffersAndLeaveTheMask)
{
    Image pixels = greyRow({0, 30000, 65535});
    std::vector<uint16_t> mask(3, 7);
    EXPECT_EQ(MP_CM_CreateGrey16MaskBySelection(0, 1, 0, 1, 0, 0, 0, nullptr, mask.data(), 3, 1), MP_ZEROPOINTER);
    EXPECT_EQ(MP_CM_CreateGrey16MaskBySelection(0, 1, 0, 1, 0, 0, 0, pixels.data(), nullptr, 3, 1), MP_ZEROPOINTER);
    EXPECT_EQ(MP_CM_CreateGrey16MaskByPickablilty(0, 1, 0, 1, nullptr, mask.data(), 3, 1), MP_ZEROPOINTER);
    EXPECT_EQ(MP_CM_CreateGrey16MaskByPickablilty(0, 1, 0, 1, pixels.data(), nullptr, 3, 1), MP_ZEROPOINTER);

    // A cancel leaves the mask as it was.
    MP_UI_SetAbort(1);
    // Both calls must report the cancel after a single request, so the first must not use it up.
    // The checks are EXPECT because a failed ASSERT would leave the test before the switch is set
    // back.
    EXPECT_EQ(MP_CM_CreateGrey16MaskBySelection(0, 1, 0, 1, 0, 0, 0, pixels.data(), mask.data(), 3, 1), MP_ABORTED);
    EXPECT_EQ(MP_CM_CreateGrey16MaskByPickablilty(0, 1, 0, 1, pixels.data(), mask.data(), 3, 1), MP_ABORTED);
    MP_UI_SetAbort(0);
    // Covers the refused calls too, since two of them were given this mask together with a missing
    // picture.
    EXPECT_EQ(mask, std::vector<uint16_t>(3, 7));
}

TEST_F(ColourModule, PickabilityMaskClearsColouredPixelsInBothRanges)
{
    const Image pixels = imageOf({
        {0, 0, 0},             // value 0: not pickable
        {30000, 30000, 30000}, // grey: saturation 0.001 / value
        {65535, 0, 0},         // pure red
        {6000, 0, 0},          // red, too dark
        {65535, 62000, 62000}, // saturation 0.054: too pale
        {40000, 20000, 10000}, // saturation 0.75, value 0.61
    });
    std::vector<uint16_t> mask(6, 7);
    ASSERT_EQ(MP_CM_CreateGrey16MaskByPickablilty(0.1f, 1.0f, 0.1f, 1.0f, pixels.data(), mask.data(), 6, 1),
              MP_SUCCESS);
    // The sense is the reverse of a selection mask: 0 marks a pickable pixel and 65535 one that is
    // not. A pixel must pass both limits, so the dark red fails on value (6000 / 65535 is about
    // 0.092) despite its full saturation.
    EXPECT_EQ(mask, (std::vector<uint16_t>{65535, 65535, 0, 65535, 65535, 0}));
}

TEST_F(ColourModule, SelectionWeightOfOneColour)
{
    // Hue width of the soft edge at softness 0.5, as in the mask test. For the wrapped case, 0.01
    // / 0.0398 leaves about 0.749 of the edge, squared about 0.56.
    const float hs = 0.25f / 6.2831855f;
    struct Case {
        const char *what;
        std::array<float, 3> rgb;
        Selection selection;
        float expected;
    };
    const Case cases[] = {
        {"inside", {1, 0, 0}, {0.95f, 0.05f, 0.8f, 1, 0, 0.5f, 0}, 1.0f},
        {"inside inverted", {1, 0, 0}, {0.95f, 0.05f, 0.8f, 1, 0, 0.5f, 1}, 0.0f},
        {"outside, hard", {0, 1, 0}, {0.95f, 0.05f, 0.8f, 1, 0, 0.0f, 0}, 0.0f},
        {"outside, hard, inverted", {0, 1, 0}, {0.95f, 0.05f, 0.8f, 1, 0, 0.0f, 1}, 1.0f},
        {"outside the soft edge", {0, 1, 0}, {0.95f, 0.05f, 0.8f, 1, 0, 0.5f, 0}, 0.0f},
        // Hue 0.94, 0.01 below a range wrapped through red.
        {"wrapped soft edge", {1, 0, 0.36f}, {0.95f, 0.05f, 0.8f, 1, 0, 0.5f, 0}, std::pow(1.0f - 0.01f / hs, 2.0f)},
        // Hue 1/3 + 0.5/6, 0.01667 above the range.
        {"hue soft edge",
         {0, 1, 0.5f},
         {0.2f, 0.4f, 0.5f, 1, 0, 0.5f, 0},
         std::pow(1.0f - (1.0f / 3.0f + 0.5f / 6.0f - 0.4f) / hs, 2.0f)},
        // Saturation 0.4, 0.1 below the range.
        {"saturation soft edge",
         {0.6f, 1, 0.6f},
         {0.2f, 0.4f, 0.5f, 1, 0, 0.5f, 0},
         std::pow(1.0f - 0.1f / 0.25f, 2.0f)},
        // Value 0.25 under a threshold of 0.5.
        {"value fall-off", {0.25f, 0, 0}, {0.95f, 0.05f, 0.8f, 1, 0.5f, 0, 0}, 1.0f - 0.0625f},
    };
    for (const Case &c : cases) {
        const Selection &s = c.selection;
        EXPECT_NEAR(MP_CM_CalcSelectionWeight(c.rgb[0], c.rgb[1], c.rgb[2], s.hueMin, s.hueMax, s.satMin, s.satMax,
                                              s.value, s.softness, s.inverted != 0, false),
                    c.expected, 2e-4f)
            << c.what;
    }
}

TEST_F(ColourModule, LayersMoveSelectedColoursAndKeepTheOthers)
{
    const Image source = imageOf({
        {65535, 0, 0},         // red
        {0, 65535, 0},         // green
        {30000, 30000, 30000}, // grey
    });
    // Layer 2: red (a range wrapped through red, centre 0) to cyan.
    CMEffectParams p;
    // The neutral layer maps red onto itself, so changing the target hue alone makes a pure
    // half-turn of the hue.
    setNeutralLayer(p, 2, {0.9f, 0.1f, 0.5f, 1.0f, 0.0f, 0.0f, 0});
    p.dstHue[2] = 0.5f;
    const Image one = runEffects(p, source, 3, 1);
    expectNear(pixelAt(one, 0), {0, 65535, 65535}, 2, "red to cyan");
    EXPECT_EQ(pixelAt(one, 1), pixelAt(source, 1));
    EXPECT_EQ(pixelAt(one, 2), pixelAt(source, 2));

    // Layer 5 after it: green to blue. The cyan from layer 2 lies outside its range and
    // keeps the earlier result.
    setNeutralLayer(p, 5, {0.3f, 0.3666667f, 0.5f, 1.0f, 0.0f, 0.0f, 0}); // centre 1/3
    p.dstHue[5] = 2.0f / 3.0f;
    // Layer 2 is still active in the record, so this run starts again from the source and applies
    // both layers in index order.
    const Image two = runEffects(p, source, 3, 1);
    expectNear(pixelAt(two, 0), {0, 65535, 65535}, 2, "red to cyan");
    expectNear(pixelAt(two, 1), {0, 0, 65535}, 16, "green to blue");
    EXPECT_EQ(pixelAt(two, 2), pixelAt(source, 2));

    // Value and saturation shifts: red at half the value and saturation 0.5.
    CMEffectParams q;
    // Red has value 1 and so meets the threshold of 1 with full weight; a darker colour would be
    // moved only in part.
    setNeutralLayer(q, 0, {0.9f, 0.1f, 0.5f, 1.0f, 1.0f, 0.0f, 0});
    q.dstValue[0] = 0.5f;
    q.dstSat[0] = 0.5f; // shift (0.5 - 0.75) x 1.25
    const Image shifted = runEffects(q, source, 3, 1);
    // The shift is -0.25 * 1.25 = -0.3125, which takes red's saturation from 1 to 0.6875. Green
    // and blue then come to 32767 * 0.3125, about 10240.
    const double s = 1.0 - 0.25 * 1.25;
    expectNear(pixelAt(shifted, 0), {32767, 32767 * (1 - s), 32767 * (1 - s)}, 3, "darker and paler");
}

TEST_F(ColourModule, NeutralLayersKeepColoursAndInPlaceMatchesSeparate)
{
    const int width = 9, height = 7;
    const Image source = gentleImage(width, height);
    CMEffectParams p;
    setNeutralLayer(p, 0, {0.0f, 1.0f, 0.1f, 1.0f, 0.3f, 0.6f, 0});
    // This layer is inverted, wrapped and soft, so the neutral check also covers the weights those
    // paths give.
    setNeutralLayer(p, 3, {0.7f, 0.2f, 0.1f, 0.9f, 0.0f, 0.3f, 1});
    const Image apart = runEffects(p, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(apart[i], source[i], 3) << i;

    // A real change, once between two buffers and once in place.
    p.dstHue[0] = 0.8f;
    p.dstValContrast[3] = 0.9f;
    const Image separate = runEffects(p, source, width, height);
    Image inPlace = source;
    p.width = width;
    p.height = height;
    // Source and destination are the same buffer here, so a pixel read after it had been
    // overwritten would make the result differ from the separate run.
    p.source = inPlace.data();
    p.destination = inPlace.data();
    ASSERT_EQ(MP_UI_CalcCMEffects(&p), MP_SUCCESS);
    EXPECT_EQ(inPlace, separate);
    // Without this, a call that changed nothing would pass the comparison above.
    EXPECT_NE(separate, source);
}

TEST_F(ColourModule, EffectsWithoutLayersCopyAndRefuseMissingBuffers)
{
    const Image source = gentleImage(4, 3);
    CMEffectParams none;
    // runEffects fills its destination with 1 beforehand, so equality shows that the picture was
    // really copied.
    EXPECT_EQ(runEffects(none, source, 4, 3), source);

    Image destination(source.size(), 7);
    CMEffectParams p;
    setNeutralLayer(p, 1, {0.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0.0f, 0});
    // A real hue change, so that any processing despite the cancel below would alter the
    // destination.
    p.dstHue[1] = 0.5f;
    p.width = 4;
    p.height = 3;
    p.source = source.data();
    p.destination = nullptr;
    EXPECT_EQ(MP_UI_CalcCMEffects(nullptr), MP_ZEROPOINTER);
    EXPECT_EQ(MP_UI_CalcCMEffects(&p), MP_ZEROPOINTER);
    p.destination = destination.data();
    p.source = nullptr;
    EXPECT_EQ(MP_UI_CalcCMEffects(&p), MP_ZEROPOINTER);

    // A cancel leaves the destination as it was.
    p.source = source.data();
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_UI_CalcCMEffects(&p), MP_ABORTED);
    MP_UI_SetAbort(0);
    // Also covers the call refused for its missing source, which had this destination set.
    EXPECT_EQ(destination, Image(source.size(), 7));
}

TEST_F(ColourModule, LogLinesWhileTheLogOutputIsOn)
{
    const Image source = greyRow({1000, 2000});
    CMEffectParams p;
    setNeutralLayer(p, 4, {0.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0.0f, 0});
    std::vector<uint16_t> mask(2);
    // The text is captured from standard output, so the capture has to be open before the calls
    // and is fetched before the checks. The layer number is padded to two places, hence the double
    // space before the 4, and the lines end in a carriage return and line feed.
    MP_UI_SetLogOutput(1);
    testing::internal::CaptureStdout();
    runEffects(p, source, 2, 1);
    MP_CM_CreateGrey16MaskBySelection(0, 1, 0, 1, 0, 0, 0, source.data(), mask.data(), 2, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    MP_UI_SetLogOutput(0);
    EXPECT_NE(out.find(std::string(51, '-') + "\r\n"), std::string::npos);
    EXPECT_NE(out.find(" ms - Time since last MP_UI_CalcCMEffects\r\n"), std::string::npos);
    EXPECT_NE(out.find(" Layer  4: "), std::string::npos);
    EXPECT_NE(out.find(" ms - MP_CM_CalcCMLayer \r\n"), std::string::npos);
    EXPECT_NE(out.find(" ms - MP_UI_CalcCMEffects Full \r\n"), std::string::npos);
    EXPECT_NE(out.find(" ms - MP_CM_CreateGrey16MaskBySelection \r\n"), std::string::npos);
}

} // namespace colour_module_test
