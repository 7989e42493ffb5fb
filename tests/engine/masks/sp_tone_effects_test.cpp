/*
 * Checks the mask-driven tone effects against hand-worked pixels, then checks the limits on where
 * they may write. A fixture owns one parameter block and the buffers it points into: tests fill
 * the vectors first, then store their addresses with images() and layer(), and last run the
 * engine. Most runs go through MP_UI_CalcSPEffects; the last test calls one effect's entry
 * directly to reach its argument checks. Because the block holds raw pointers, a vector resized
 * after that set-up would leave it pointing at old memory.
 */
#include "masks/sp_tone_effects.h"

#include "masks/sp_effects.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"

#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sp_tone_effects_test
{

using Pixel = std::array<uint16_t, 3>;

// The unprocessed picture of a test: the processed one mirrored, so no pixel agrees by chance.
std::vector<uint16_t> otherPicture(const std::vector<uint16_t> &processed)
{
    // The reversal runs over samples, not pixels, so red and blue change places as well as the
    // positions.
    return std::vector<uint16_t>(processed.rbegin(), processed.rend());
}

// Slots that two tests below walk through; the list of log names in the effect blend test repeats
// them, so a new effect belongs in both.
constexpr SPEffectType kToneSlots[] = {
    SPEffectType::OriginalBlend,  SPEffectType::Expose_Neg,         SPEffectType::Expose,
    SPEffectType::ColorIntensity, SPEffectType::ColorIntensity_Neg, SPEffectType::ColorShift,
    SPEffectType::Contrast,       SPEffectType::Contrast_Neg,       SPEffectType::EffectBlend,
};

class SPToneEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second argument is the thread count. Images here have only a few rows, so eight
        // threads also exercise very thin shares of work.
        MP_UI_Init("", 8, 1920, 1080);
        MP_UI_SetLogOutput(0);
        MP_ResetSPEffectParams(&block);
    }
    // The log switch belongs to the engine, not to the fixture, so it is turned off again for
    // whichever test comes next.
    void TearDown() override { MP_UI_SetLogOutput(0); }

    // Call this after the vectors have their final size, and after any reset of the block. It
    // always points the output at the separate buffer; a test that runs in place overrides
    // block.destination afterwards.
    void images(int w, int h, int mw, int mh)
    {
        block.out_width = uint32_t(w);
        block.out_height = uint32_t(h);
        block.mask_width = uint32_t(mw);
        block.mask_height = uint32_t(mh);
        block.unprocessed = unprocessed.data();
        block.source = source.data();
        block.destination = destination.data();
    }

    // Only the mask's address is kept, so the vector must outlive the run. Opacity goes in
    // unclamped, which lets the table try values above 1. Any of the smart values tried below (1,
    // 2 and -3) has to select the smart variant.
    void layer(SPEffectType type, std::vector<uint16_t> &mask, float opacity, int32_t smart = 0)
    {
        const int slot = int(type);
        block.effect_mask[slot] = mask.data();
        block.effect_active[slot] = 1;
        block.effect_opacity[slot] = opacity;
        block.effect_smart[slot] = smart;
    }

    // A 4 x 2 image of one colour, in place as the pipeline runs it, under a 2 x 1 mask
    // {m, 0}: columns 0 and 1 read m, columns 2 and 3 read 0.
    void runOnePixel(SPEffectType type, int32_t smart, float opacity, uint16_t m, Pixel in, Pixel original)
    {
        // The previous case ran in place and left its result in source, so both pictures are
        // rebuilt each time.
        source.clear();
        unprocessed.clear();
        for (int i = 0; i < 8; ++i) {
            source.insert(source.end(), in.begin(), in.end());
            unprocessed.insert(unprocessed.end(), original.begin(), original.end());
        }
        mask = {m, 0};
        // Without the reset, the layer of the previous case would stay active and act on this one
        // too.
        MP_ResetSPEffectParams(&block);
        images(4, 2, 2, 1);
        block.destination = source.data();
        layer(type, mask, opacity, smart);
        // A failed ASSERT returns from this helper only; the caller's loop carries on with its
        // comparisons.
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_EFFECTS), MP_SUCCESS);
    }

    Pixel at(int x, int y) const
    {
        // Tied to the 4-pixel width of runOnePixel, and reads source because that run writes its
        // result there.
        const size_t i = (size_t(y) * 4 + size_t(x)) * 3;
        return {source[i], source[i + 1], source[i + 2]};
    }

    SPEffectParams block{};
    std::vector<uint16_t> source, unprocessed, destination, mask;
};

TEST_F(SPToneEffects, WorkedPixels)
{
    using T = SPEffectType;
    // Both pixels are chosen for easy sums: the channel mean of p is 30000, equal to its green,
    // and that of u is 20000. Colour shift then works out as 30000 x 10000 / 20000 = 15000 for red
    // and 45000 for blue, which the table expects to within two units.
    const Pixel p{40000, 30000, 20000}, u{10000, 20000, 30000};
    // These reach the edges: dark holds both ends of the range, grey has no colour to strengthen,
    // and strong overshoots. Its mean is 37000, so doubling the distances adds 46000 to red and
    // takes 72000 from blue, beyond both limits.
    const Pixel dark{0, 30000, 65535}, grey{25000, 25000, 25000}, strong{60000, 50000, 1000};
    // Opacity and m together give a 14-bit weight k. Half opacity under a full mask fits 65535 x
    // 0.5 / 4, cut to 8191, so the original blend gives red (8191 x 10000 + 8193 x 40000) >> 14 =
    // 25001. A mask value of 2 is cut to k = 0 and changes nothing.
    struct Case {
        const char *what;
        T type;
        int32_t smart;
        float opacity;
        uint16_t m;
        Pixel in, original, expected;
    } cases[] = {
        // k = 16383 at full weight: 1/16384 of the processed value stays.
        {"original blend", T::OriginalBlend, 0, 1.0f, 65535, p, u, {10001, 20000, 29999}},
        {"original blend, half opacity", T::OriginalBlend, 0, 0.5f, 65535, p, u, {25001, 25000, 24999}},
        {"original blend, k = 0", T::OriginalBlend, 0, 1.0f, 2, p, u, p},
        {"original blend, opacity above 1 counts as 1", T::OriginalBlend, 0, 3.0f, 65535, p, u, {10001, 20000, 29999}},
        {"effect blend, full weight keeps", T::EffectBlend, 0, 1.0f, 65535, p, u, p},
        {"effect blend, half mask", T::EffectBlend, 0, 1.0f, 32768, p, u, {25000, 25000, 25000}},
        {"effect blend, half opacity", T::EffectBlend, 0, 0.5f, 65535, p, u, {24998, 24999, 25000}},
        // 65535 goes to 0.999^4 of full scale, truncated.
        {"darken", T::Expose_Neg, 0, 1.0f, 65535, p, u, {9059, 2866, 566}},
        {"darken, black and white", T::Expose_Neg, 0, 1.0f, 65535, dark, u, {0, 2866, 65273}},
        {"darken, partial weight", T::Expose_Neg, 0, 0.5f, 40000, p, u, {30557, 21719, 14069}},
        {"darken smart", T::Expose_Neg, 1, 1.0f, 65535, p, u, {22450, 14610, 8977}},
        {"darken smart, black and white", T::Expose_Neg, -3, 1.0f, 65535, dark, u, {0, 13950, 65380}},
        // 0 reads the fourth root at index 65.
        {"brighten", T::Expose, 0, 1.0f, 65535, p, u, {57934, 53921, 48736}},
        {"brighten, black and white", T::Expose, 0, 1.0f, 65535, dark, u, {11630, 53921, 65535}},
        {"brighten, partial weight", T::Expose, 0, 0.5f, 40000, p, u, {45473, 37300, 28769}},
        {"brighten smart", T::Expose, 1, 1.0f, 65535, p, u, {51950, 45939, 39148}},
        {"brighten smart, black and white", T::Expose, 2, 1.0f, 65535, dark, u, {7431, 45285, 65535}},
        // Red two units short of +20000; blue loses exactly 20000 (the shift rounds down).
        {"intensity", T::ColorIntensity, 0, 1.0f, 65535, p, u, {59998, 30000, 0}},
        {"intensity, partial weight", T::ColorIntensity, 0, 0.5f, 40000, p, u, {46102, 30000, 13896}},
        {"intensity, grey", T::ColorIntensity, 0, 1.0f, 65535, grey, u, grey},
        {"intensity, clamped both ways", T::ColorIntensity, 0, 1.0f, 65535, strong, u, {65535, 65535, 0}},
        {"intensity smart", T::ColorIntensity, 1, 1.0f, 65535, p, u, {49999, 30000, 10000}},
        {"intensity smart, grey", T::ColorIntensity, 1, 1.0f, 65535, grey, u, grey},
        {"intensity smart, strong colour gains less", T::ColorIntensity, 1, 1.0f, 65535, strong, u, {60898, 50507, 0}},
        {"intensity down", T::ColorIntensity_Neg, 0, 1.0f, 65535, p, u, {30000, 30000, 29999}},
        {"intensity down, partial weight", T::ColorIntensity_Neg, 0, 0.5f, 40000, p, u, {36948, 30000, 23051}},
        {"intensity down smart", T::ColorIntensity_Neg, 1, 1.0f, 65535, p, u, {30000, 30000, 29998}},
        {"intensity down smart, partial weight", T::ColorIntensity_Neg, 1, 0.5f, 40000, p, u, {38650, 30000, 21348}},
        {"colour shift", T::ColorShift, 0, 1.0f, 65535, p, u, {15001, 30000, 44998}},
        {"colour shift, partial weight", T::ColorShift, 0, 0.5f, 40000, p, u, {32370, 30000, 27629}},
        {"colour shift, black original", T::ColorShift, 0, 1.0f, 65535, p, {0, 0, 0}, {1, 1, 0}},
        {"colour shift, capped",
         T::ColorShift,
         0,
         1.0f,
         65535,
         {60000, 60000, 60000},
         {200, 100, 0},
         {65535, 59999, 2}},
        // 40000 ends one unit short of 32767 + 2 x 7233.
        {"contrast", T::Contrast, 0, 1.0f, 65535, p, u, {47232, 27233, 7233}},
        {"contrast, black and white", T::Contrast, 0, 1.0f, 65535, dark, u, {0, 27233, 65535}},
        {"contrast, partial weight", T::Contrast, 0, 0.5f, 40000, p, u, {42207, 29155, 16103}},
        {"contrast smart", T::Contrast, 1, 1.0f, 65535, p, u, {46619, 27465, 8310}},
        {"contrast smart, black and white", T::Contrast, 1, 1.0f, 65535, dark, u, {0, 27349, 65533}},
        {"contrast down", T::Contrast_Neg, 0, 1.0f, 65535, p, u, {32767, 32766, 32766}},
        {"contrast down, black and white", T::Contrast_Neg, 0, 1.0f, 65535, dark, u, {32765, 32766, 32769}},
        {"contrast down, opacity above 1 counts as 1", T::Contrast_Neg, 0, 1.5f, 65535, p, u, {32767, 32766, 32766}},
        {"contrast down smart", T::Contrast_Neg, 1, 1.0f, 65535, p, u, {33376, 32531, 31687}},
        {"contrast down smart, black and white", T::Contrast_Neg, 1, 1.0f, 65535, dark, u, {31380, 32648, 34151}},
    };
    for (const Case &c : cases) {
        runOnePixel(c.type, c.smart, c.opacity, c.m, c.in, c.original);
        // Where the mask is 0 only the effect blend acts: it shows the unprocessed picture.
        const Pixel unpainted = c.type == T::EffectBlend ? c.original : c.in;
        // Columns 1 and 2 lie on either side of the mask edge, so expecting the full and the
        // untouched value there also proves that the mask is not interpolated.
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(at(0, y), c.expected) << c.what;
            EXPECT_EQ(at(1, y), c.expected) << c.what;
            EXPECT_EQ(at(2, y), unpainted) << c.what;
            EXPECT_EQ(at(3, y), unpainted) << c.what;
        }
    }
}

// Renders each effect once without a brush set and once with a small one. Inside the brush
// rectangle the two must agree exactly, and outside it the destination must not be written at all.
TEST_F(SPToneEffects, BrushRectangleLimitsTheChange)
{
    const int w = 8, h = 8;
    source = qm_test::patternImage(w, h);
    unprocessed = otherPicture(source);
    mask.assign(16, 65535); // 4 x 4 mask: 2 x 2 image pixels per mask pixel

    for (SPEffectType type : kToneSlots) {
        MP_ResetSPEffectParams(&block);
        // Opacity stays below 1 on purpose: at full weight the effect blend returns the processed
        // picture, and the check that something changed would fail for it.
        layer(type, mask, 0.8f, 1);

        // The value 7 marks samples that nobody wrote. Source and destination are separate here,
        // so the second run starts from the same input as the first.
        std::vector<uint16_t> whole(source.size(), 7);
        destination = whole;
        images(w, h, 4, 4);
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_SUCCESS);
        whole = destination;
        EXPECT_NE(whole, source) << int(type);

        // Centre (1, 1), half side trunc(0.0015 x 707) = 1: mask 0..2, image 0..4.
        std::fill(destination.begin(), destination.end(), uint16_t(7));
        // The upper ends are exclusive: 1 - 1 = 0 up to 1 + 1 = 2 in the mask, which at two image
        // pixels per mask pixel gives columns and rows 0 to 3.
        block.brush_x = 1;
        block.brush_y = 1;
        block.brush_scale = 0.0015f;
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_SUCCESS);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * w + x) * 3 + c;
                    const bool inside = x < 4 && y < 4;
                    ASSERT_EQ(destination[i], inside ? whole[i] : uint16_t(7)) << int(type) << " at " << x << "," << y;
                }
    }
}

TEST_F(SPToneEffects, EffectBlendLeavesProcessingOnlyWherePainted)
{
    // Five rows over a mask of two do not divide evenly, so the row mapping has to cope with a
    // fraction.
    const int w = 6, h = 5;
    source = qm_test::patternImage(w, h);
    unprocessed = otherPicture(source);
    std::vector<uint16_t> unpainted(6, 0), full(6, 65535);
    destination.assign(source.size(), 7);
    images(w, h, 3, 2);
    for (SPEffectType type : kToneSlots)
        layer(type, unpainted, 1.0f, 1);

    // Nothing painted anywhere: the unprocessed picture, which no later step touches.
    MP_UI_SetLogOutput(1);
    // Keep the result in a variable and test it only after the capture has ended; an ASSERT that
    // returned in between would leave stdout captured and the log switched on.
    testing::internal::CaptureStdout();
    const int result = MP_UI_CalcSPEffects(&block, SP_CALC_ALL);
    const std::string log = testing::internal::GetCapturedStdout();
    MP_UI_SetLogOutput(0);
    ASSERT_EQ(result, MP_SUCCESS);
    EXPECT_EQ(destination, unprocessed);
    // An unpainted mask must not make a step vanish from the log. The text before the name and the
    // blank and line end after it are part of the search, so "Expose" cannot be satisfied by the
    // line for "Expose_Neg".
    for (const char *name : {"OriginalBlend", "Expose_Neg", "Expose", "ColorIntensity", "ColorIntensity_Neg",
                             "ColorShift", "Contrast", "Contrast_Neg", "EffectBlend"})
        EXPECT_NE(log.find(std::string(" ms - MP_CalcSPEffects_") + name + " \r\n"), std::string::npos) << name;

    // The effect blend painted in full at opacity 1: the processed picture stays.
    layer(SPEffectType::EffectBlend, full, 1.0f);
    // Clearing to 7 keeps the previous result from passing for a new one. The other eight layers
    // still have their unpainted masks, so the output must equal the source exactly.
    std::fill(destination.begin(), destination.end(), uint16_t(7));
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_SUCCESS);
    EXPECT_EQ(destination, source);
}

TEST_F(SPToneEffects, EntriesIgnoreMissingInputsAndStayInTheImage)
{
    const int w = 4, h = 3;
    source = qm_test::patternImage(w, h);
    unprocessed = otherPicture(source);
    mask.assign(4, 65535);
    images(w, h, 2, 2);
    block.destination = source.data();
    layer(SPEffectType::OriginalBlend, mask, 1.0f);
    // Lookup tables from image column and row to mask column and row: image row 2 reads mask row
    // 1. They have exactly w and h entries, so a rectangle must be cut to the image before they
    // are indexed.
    const std::vector<int32_t> columns{0, 0, 1, 1}, rows{0, 0, 1};
    const int slot = int(SPEffectType::OriginalBlend);
    const std::vector<uint16_t> before = source;

    // Nothing is returned to check, so a refused call shows only in the pixels staying as they
    // were.
    const auto blend = [&](SPEffectParams *params, int s, const int32_t *c, const int32_t *r) {
        MP_CalcSPEffects_OriginalBlend(params, s, 0, 0, w, h, c, r, nullptr, 0);
    };
    blend(nullptr, slot, columns.data(), rows.data());
    blend(&block, -1, columns.data(), rows.data());
    blend(&block, SPEffectParams::kEffectMasks, columns.data(), rows.data());
    blend(&block, slot, nullptr, rows.data());
    blend(&block, slot, columns.data(), nullptr);
    // The copy still points at the same source and destination, so a blend that went ahead would
    // show in the comparison below, while block itself stays intact for the last call.
    SPEffectParams broken = block;
    broken.unprocessed = nullptr;
    blend(&broken, slot, columns.data(), rows.data());
    // Starting again from block restores the unprocessed picture, so each call lacks just one
    // input.
    broken = block;
    broken.effect_mask[slot] = nullptr;
    blend(&broken, slot, columns.data(), rows.data());
    EXPECT_EQ(source, before);

    // A rectangle reaching past the image is cut at its edges.
    MP_CalcSPEffects_OriginalBlend(&block, slot, -5, -5, w + 100, h + 100, columns.data(), rows.data(), nullptr, 0);
    // Full mask and opacity 1 give k = 16383, leaving a weight of 1 for the processed sample. The
    // largest sum, 16384 x 65535, still fits in 32 signed bits.
    std::vector<uint16_t> expected(before.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = uint16_t((16383 * int32_t(unprocessed[i]) + int32_t(before[i])) >> 14);
    EXPECT_EQ(source, expected);
}

} // namespace sp_tone_effects_test
