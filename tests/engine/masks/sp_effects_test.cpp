/*
 * Checks the driver that runs the painted effect layers over an image: the rectangle it works on,
 * the image-to-mask maps, the order and choice of steps, the split into row bands, and the final
 * pixels. The fixture owns the image, mask and picture buffers, and the parameter block holds raw
 * pointers into them, so a case first sets sizes and images, then switches layers on, then calls
 * the driver. Plans and regions are computed from the block alone, while the driver cases look at
 * the destination buffer. Abort, logging, thread count and instruction set live in the engine,
 * outside the block, and carry over from one call to the next.
 */
#include "masks/sp_effects.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/simd_dispatch.h"
#include "core/types.h"

#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sp_effects_test
{

// Call images() before activateAll(), because the mask buffer is sized from the block's mask
// dimensions. After a reset the brush centre is -1, which selects the whole image unless a case
// sets a brush.
class SPEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MP_UI_Init("", 8, 1920, 1080);
        MP_UI_SetLogOutput(0);
        MP_ResetSPEffectParams(&block);
    }
    void TearDown() override
    {
        // Abort and logging outlive the fixture. Clearing them here keeps a case that cancels,
        // turns the log on or stops early at an ASSERT from affecting the next one.
        MP_UI_SetAbort(0);
        MP_UI_SetLogOutput(0);
    }

    // An image pair of w x h and masks of mw x mh; the destination is a separate buffer
    // filled with `fill`.
    void images(int w, int h, int mw, int mh, uint16_t fill = 7)
    {
        // Source and unprocessed hold the same pattern, so a case cannot tell which of the two a
        // pixel came from. The destination's constant fill marks the pixels that were never
        // written.
        source = qm_test::patternImage(w, h);
        unprocessed = qm_test::patternImage(w, h);
        destination.assign(source.size(), fill);
        block.out_width = uint32_t(w);
        block.out_height = uint32_t(h);
        block.mask_width = uint32_t(mw);
        block.mask_height = uint32_t(mh);
        // The vectors may have moved their storage just above, so the block's pointers have to be
        // taken again on every call.
        block.unprocessed = unprocessed.data();
        block.source = source.data();
        block.destination = destination.data();
    }

    // Every layer of every group runs when its group is asked for.
    void activateAll()
    {
        // The extra element keeps the vector non-empty, and its pointer usable, even when a mask
        // dimension is 0.
        mask.assign(size_t(block.mask_width) * block.mask_height + 1, 65535);
        picture.assign(mask.size() * 3, 1000);
        // The layers of every group share one fully painted mask. Changing a value in it would
        // change them all, so cases that need a layer off edit its flag, opacity or pointer
        // instead.
        const auto on = [this](uint16_t **masks, int32_t *active, float *opacity, int n) {
            for (int i = 0; i < n; ++i) {
                masks[i] = mask.data();
                active[i] = 1;
                opacity[i] = 1.0f;
            }
        };
        on(block.effect_mask, block.effect_active, block.effect_opacity, SPEffectParams::kEffectMasks);
        on(block.filter_mask, block.filter_active, block.filter_opacity, SPEffectParams::kColorFilterMasks);
        on(block.colorize_mask, block.colorize_active, block.colorize_opacity, SPEffectParams::kColorizeMasks);
        on(block.composite_mask, block.composite_active, block.composite_opacity, SPEffectParams::kCompositeMasks);
        on(block.texture_mask, block.texture_active, block.texture_opacity, SPEffectParams::kTextureMasks);
        for (int i = 0; i < SPEffectParams::kCompositeMasks; ++i)
            block.composite_image[i] = picture.data();
        // Gives 0, 3, 6 and so on: a different index per layer, all inside the range the plan
        // accepts.
        for (int i = 0; i < SPEffectParams::kTextureMasks; ++i)
            block.texture_index[i] = 3 * i;
    }

    // These vectors must outlive each engine call and must not be resized between filling the
    // block and the call, since the block only borrows their memory.
    SPEffectParams block{};
    std::vector<uint16_t> source, unprocessed, destination, mask, picture;
};

using Step = std::pair<SPLayerKind, int>;

// Turns the plan into plain pairs that compare with == and can be searched with std::count. Only
// the first plan.count entries are read.
std::vector<Step> planOf(const SPEffectParams &block, unsigned flags)
{
    const MP_SPEffectsPlan plan = MP_PlanSPEffects(block, flags);
    std::vector<Step> steps;
    for (int i = 0; i < plan.count; ++i)
        steps.emplace_back(plan.steps[i].kind, plan.steps[i].index);
    return steps;
}

TEST_F(SPEffects, ResetLeavesEveryLayerOffAndTexturesUnset)
{
    // Fills the block with a non-zero byte first, so that a field the reset fails to write shows
    // up instead of passing as zero.
    std::memset(static_cast<void *>(&block), 0x5a, sizeof block);
    MP_ResetSPEffectParams(&block);
    EXPECT_EQ(block.brush_x, -1);
    EXPECT_EQ(block.brush_y, -1);
    EXPECT_EQ(block.brush_scale, 0.0f);
    EXPECT_EQ(block.destination, nullptr);
    EXPECT_EQ(block.mask_height, 0u);
    for (int i = 0; i < SPEffectParams::kTextureMasks; ++i) {
        // Unset has to be -1 and not 0, because 0 is a usable texture index: activateAll() gives
        // it to layer 0 and the plan keeps that layer.
        EXPECT_EQ(block.texture_index[i], -1);
        EXPECT_EQ(block.texture_layer_fx[i], 0);
    }
    EXPECT_EQ(block.effect_mask[14], nullptr);
    EXPECT_EQ(block.colorize_contrast[7], 0.0f);
    EXPECT_EQ(MP_CountSPActiveLayers(block), 0);
    // A null block must simply be ignored; the check is that this call returns.
    MP_ResetSPEffectParams(nullptr);

    // The head in record order, then the groups.
    EXPECT_EQ(offsetof(SPEffectParams, brush_scale), 8u);
    EXPECT_EQ(offsetof(SPEffectParams, out_height), 16u);
    // With 8-byte pointers, out_height ends at byte 20 and alignment moves the first pointer to
    // 24. Three image pointers then reach 48, and the two 4-byte mask sizes reach 56.
    EXPECT_EQ(offsetof(SPEffectParams, unprocessed), 24u);
    EXPECT_EQ(offsetof(SPEffectParams, mask_width), 48u);
    EXPECT_EQ(offsetof(SPEffectParams, effect_mask), 56u);
    EXPECT_LT(offsetof(SPEffectParams, texture_quality), offsetof(SPEffectParams, texture_unused));
    EXPECT_LT(offsetof(SPEffectParams, texture_unused), offsetof(SPEffectParams, texture_scale));
}

TEST_F(SPEffects, Regions)
{
    const float nan = std::nanf("");
    // The expected values are the mask rectangle (left, top, right, bottom), then the image
    // rectangle. In these cases the half side is 700 times the scale, so 0.1 gives 70: centre 500
    // spans 430 to 570, and at 4 image pixels per mask pixel 1720 to 2280. Image edges are
    // truncated: mask column 130 of 400 on a 100 wide image is 32.5 and becomes 32. A negative
    // scale swaps the edges, and a NaN scale acts as half side 0; both leave nothing to process.
    struct Case {
        const char *what;
        uint32_t mw, mh, w, h;
        int32_t bx, by;
        float scale;
        MP_SPEffectsRegion expected;
    } cases[] = {
        {"brush in the middle", 1000, 500, 4000, 2000, 500, 250, 0.1f, {430, 180, 570, 320, 1720, 720, 2280, 1280}},
        {"negative centre: whole image", 1000, 500, 4000, 2000, -1, 250, 0.1f, {0, 0, 1000, 500, 0, 0, 4000, 2000}},
        {"clipped at the corner", 1000, 500, 4000, 2000, 10, 20, 0.1f, {0, 0, 80, 90, 0, 0, 320, 360}},
        {"wholly outside", 1000, 500, 4000, 2000, 2000, 250, 0.1f, {1000, 180, 1000, 320, 4000, 720, 4000, 1280}},
        {"mask larger than the image", 400, 400, 100, 50, 200, 200, 0.1f, {130, 130, 270, 270, 32, 16, 67, 33}},
        {"negative scale", 1000, 500, 4000, 2000, 500, 250, -0.1f, {570, 320, 430, 180, 2280, 1280, 1720, 720}},
        {"scale not a number", 1000, 500, 4000, 2000, 500, 250, nan, {500, 250, 500, 250, 2000, 1000, 2000, 1000}},
        {"huge scale", 1000, 500, 4000, 2000, 500, 250, 1e30f, {0, 0, 1000, 500, 0, 0, 4000, 2000}},
        {"empty mask", 0, 0, 4000, 2000, -1, -1, 0.0f, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty image", 1000, 500, 0, 2000, -1, -1, 0.0f, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        block.mask_width = c.mw;
        block.mask_height = c.mh;
        block.out_width = c.w;
        block.out_height = c.h;
        block.brush_x = c.bx;
        block.brush_y = c.by;
        block.brush_scale = c.scale;
        // The region needs only the sizes and the brush; the block's image pointers are still null
        // here.
        const MP_SPEffectsRegion r = MP_CalcSPEffectsRegion(block);
        const MP_SPEffectsRegion &e = c.expected;
        EXPECT_EQ(std::vector<int>({r.mx0, r.my0, r.mx1, r.my1}), std::vector<int>({e.mx0, e.my0, e.mx1, e.my1}))
            << c.what;
        EXPECT_EQ(std::vector<int>({r.x0, r.y0, r.x1, r.y1}), std::vector<int>({e.x0, e.y0, e.x1, e.y1})) << c.what;
    }
}

TEST_F(SPEffects, RegionCopyWritesOnlyTheBrushRectangle)
{
    const int w = 4000, h = 2000;
    images(w, h, 1000, 500);
    block.brush_x = 500;
    block.brush_y = 250;
    block.brush_scale = 0.1f;
    activateAll(); // flags 0: no layer runs, only the copy shows
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, 0), MP_SUCCESS);

    size_t wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The first rectangle of the Regions case, with the right and bottom edges excluded.
            const bool inside = x >= 1720 && x < 2280 && y >= 720 && y < 1280;
            for (int c = 0; c < 3; ++c) {
                const size_t at = (size_t(y) * w + x) * 3 + c;
                // Mismatches are counted rather than expected one by one, since 4000 x 2000 x 3 is
                // 24 million values.
                wrong += destination[at] != (inside ? source[at] : uint16_t(7));
            }
        }
    EXPECT_EQ(wrong, 0u);

    // A rectangle wholly outside the mask, and an empty mask, write nothing.
    for (auto [bx, mw] : {std::pair{5000, 1000u}, std::pair{-1, 0u}}) {
        std::fill(destination.begin(), destination.end(), uint16_t(7));
        // Brush x 5000 lies beyond the 1000 mask columns, so both edges clamp to 1000. The second
        // pair asks for the whole image, but with a mask of width 0.
        block.brush_x = bx;
        block.mask_width = mw;
        // An empty region counts as success, not as an error, even with every layer active and
        // asked for.
        EXPECT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_SUCCESS);
        EXPECT_EQ(destination, std::vector<uint16_t>(source.size(), 7)) << bx << " " << mw;
    }
}

TEST_F(SPEffects, MapsTakeTheNearestMaskPixelByTruncation)
{
    // The map holds trunc(x * mask / image) for each image position. With 7 image and 3 mask
    // pixels, x = 3 gives 9 / 7 and reads 1, and x = 5 gives 15 / 7 and reads 2. When the mask is
    // the larger one, some of its pixels are skipped: 4 on 10 reads 0, 2, 5 and 7.
    struct Case {
        int image, mask;
        std::vector<int32_t> expected;
    } cases[] = {
        {4, 2, {0, 0, 1, 1}}, // a 2 x 2 mask on a 4 x 4 image: 2 x 2 blocks
        {7, 3, {0, 0, 0, 1, 1, 2, 2}},
        {4, 10, {0, 2, 5, 7}},
        {3, 3, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        // -9 is no valid index, so an entry left unwritten fails the comparison.
        std::vector<int32_t> map(size_t(c.image), -9);
        MP_CalcSPEffectsMap(map.data(), c.image, c.mask);
        EXPECT_EQ(map, c.expected) << c.image << " " << c.mask;
    }
}

TEST_F(SPEffects, MissingBlockOrImageWritesNothing)
{
    images(4, 4, 2, 2);
    EXPECT_EQ(MP_UI_CalcSPEffects(nullptr, SP_CALC_ALL), MP_ZEROPOINTER);
    for (uint16_t *SPEffectParams::*image :
         {&SPEffectParams::unprocessed, &SPEffectParams::source, &SPEffectParams::destination}) {
        // A fresh copy each turn, so that exactly one of the three pointers is null at a time.
        SPEffectParams broken = block;
        broken.*image = nullptr;
        EXPECT_EQ(MP_UI_CalcSPEffects(&broken, SP_CALC_ALL), MP_ZEROPOINTER);
    }
    EXPECT_EQ(destination, std::vector<uint16_t>(source.size(), 7));
}

TEST_F(SPEffects, CancelWritesNothing)
{
    images(8, 6, 8, 6);
    // The flag is raised before the call, so the driver has to notice it before its first write,
    // the copy of the source.
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_UI_CalcSPEffects(&block, 0), MP_ABORTED);
    EXPECT_EQ(destination, std::vector<uint16_t>(source.size(), 7));
    MP_UI_SetAbort(0);
    EXPECT_EQ(MP_UI_CalcSPEffects(&block, 0), MP_SUCCESS);
    // With flags 0 and no brush the driver only copies the source, so the destination must equal
    // it exactly.
    EXPECT_EQ(destination, source);
}

TEST_F(SPEffects, StepOrder)
{
    images(4, 4, 2, 2);
    activateAll();
    using K = SPLayerKind;
    // Slots 7 and 14 run ahead of the other groups, and the remaining 13 effect slots run last.
    // Later steps see the result of earlier ones, so this order is part of the picture's look.
    std::vector<Step> expected = {{K::Effect, 7}, {K::Effect, 14}};
    for (int i = 0; i < 8; ++i)
        expected.emplace_back(K::Composite, i);
    for (int i = 0; i < 16; ++i)
        expected.emplace_back(K::Texture, i);
    for (int i = 0; i < 8; ++i)
        expected.emplace_back(K::ColorFilter, i);
    for (int i = 0; i < 8; ++i)
        expected.emplace_back(K::Colorize, i);
    for (int slot : {0, 12, 13, 1, 2, 8, 9, 5, 3, 4, 10, 11, 6})
        expected.emplace_back(K::Effect, slot);
    EXPECT_EQ(planOf(block, SP_CALC_ALL), expected);

    EXPECT_TRUE(planOf(block, 0).empty());
    const std::vector<Step> filtersOnly = planOf(block, SP_CALC_COLORFILTER);
    ASSERT_EQ(filtersOnly.size(), 8u);
    EXPECT_EQ(filtersOnly.front(), Step(K::ColorFilter, 0));
    // The effects flag covers both ends of the sequence: the 2 early slots and the 13 late ones.
    EXPECT_EQ(planOf(block, SP_CALC_EFFECTS).size(), 15u);
    EXPECT_EQ(planOf(block, ~0u), expected); // the painter's plain opening passes -1
}

TEST_F(SPEffects, SkippedLayersAndTheActiveCount)
{
    images(4, 4, 2, 2);
    activateAll();
    // A layer is on only when its flag is exactly 1; 2 and -1 are not taken as true.
    block.effect_active[3] = 2;
    block.effect_active[4] = -1;
    block.effect_opacity[5] = 0.0f; // painted, but at opacity 0
    block.effect_mask[6] = nullptr;
    // NaN fails every ordered comparison, so a test for opacity above 0 drops this layer while a
    // test for opacity at or below 0 would keep it.
    block.effect_opacity[8] = std::nanf("");
    block.composite_image[2] = nullptr;
    block.texture_index[3] = 1280;
    block.texture_index[4] = -1;
    block.filter_opacity[1] = -0.5f;
    block.colorize_active[0] = 0;

    const std::vector<Step> steps = planOf(block, SP_CALC_ALL);
    // activateAll() gives 15 effect, 8 composite, 16 texture, 8 filter and 8 colorize layers, 55
    // in all, and each of the ten edits above removes one step.
    EXPECT_EQ(steps.size(), 55u - 10u);
    for (const Step &skipped : std::vector<Step>{{SPLayerKind::Effect, 3},
                                                 {SPLayerKind::Effect, 4},
                                                 {SPLayerKind::Effect, 5},
                                                 {SPLayerKind::Effect, 6},
                                                 {SPLayerKind::Effect, 8},
                                                 {SPLayerKind::Composite, 2},
                                                 {SPLayerKind::Texture, 3},
                                                 {SPLayerKind::Texture, 4},
                                                 {SPLayerKind::ColorFilter, 1},
                                                 {SPLayerKind::Colorize, 0}})
        EXPECT_EQ(std::count(steps.begin(), steps.end(), skipped), 0) << int(skipped.first) << " " << skipped.second;

    // Only flags of exactly 1 count, whatever the masks and opacities.
    EXPECT_EQ(MP_CountSPActiveLayers(block), 55 - 3);
    MP_UI_SetLogOutput(1);
    // Capturing has to begin before the driver call and end before the check, so that the log line
    // lands in the string.
    testing::internal::CaptureStdout();
    // Flags 0 run no layer, yet the log reports 52: the count comes from the active flags alone,
    // not from the plan.
    EXPECT_EQ(MP_UI_CalcSPEffects(&block, 0), MP_SUCCESS);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(" ms - MP_UI_CalcSPEffects Full (Active: 52) \r\n"), std::string::npos) << log;
}

TEST_F(SPEffects, BandsCoverTheRowsOnce)
{
    EXPECT_EQ(MP_SPEffectsBandEnd(1, 720, 1280, 24), 743); // trunc(560 / 24 + 720)
    // The ranges cover an ordinary split, more bands than rows (5 rows in 24 bands leave some
    // bands empty), 2^24 + 1 rows, which a float cannot hold exactly, and an empty range.
    for (auto [y0, y1, bands] : {std::tuple{720, 1280, 24}, std::tuple{0, 5, 24}, std::tuple{3, 4, 3},
                                 std::tuple{0, 16777217, 192}, std::tuple{100, 100, 6}}) {
        int previous = y0;
        for (int i = 1; i <= bands; ++i) {
            const int end = MP_SPEffectsBandEnd(i, y0, y1, bands);
            EXPECT_LE(end, y1);
            // The running maximum is how far the rows are covered after each band, and it has to
            // arrive exactly at y1.
            previous = std::max(previous, end);
        }
        EXPECT_EQ(previous, y1);
        // The last end must be y1 itself. Rounding it down would leave the bottom row unprocessed,
        // and rounding it up would run past the region.
        EXPECT_EQ(MP_SPEffectsBandEnd(bands, y0, y1, bands), y1);
    }
}

uint64_t resultHash(const std::vector<uint16_t> &values)
{
    // Each value is mixed in by xor and multiply, wrapping modulo 2^64, so the order of the values
    // matters as well as the values. The expected hashes below depend on both constants.
    uint64_t h = 1469598103934665603ull;
    for (const uint16_t v : values) {
        h ^= v;
        h *= 1099511628211ull;
    }
    return h;
}

// The effect layers over a picture with masks of another size, some painted and some not
// (the steps skip unpainted pixels): every effect at once, and the per-pixel tone steps
// alone in a brush's square, in either variant. The same values on one thread and on
// several, and with every instruction set the steps run with.
TEST_F(SPEffects, EffectLayersGiveTheSameValuesAtAnyThreadCountAndInstructionSet)
{
    // The image is not a whole multiple of the mask (203 / 101), so mask pixels cover uneven
    // blocks. The odd width also leaves a remainder at the end of each row for steps that take
    // several pixels at once.
    constexpr int w = 203, h = 157, mw = 101, mh = 79;
    std::vector<uint16_t> masks[SPEffectParams::kEffectMasks];
    for (int slot = 0; slot < SPEffectParams::kEffectMasks; ++slot) {
        masks[slot].resize(size_t(mw) * mh);
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) {
                // The product wraps at 32 bits and its upper half becomes the mask value,
                // repeatable on any machine. For x = 9, y = 0, slot 0 the sum is 657 and the value
                // 3167.
                const uint32_t v = (uint32_t(x * 73 + y * 151 + slot * 977) * 2654435761u) >> 16;
                // A band of unpainted pixels across each mask, at another place per slot.
                masks[slot][size_t(y) * mw + x] = (x + 2 * y + 5 * slot) % 37 < 9 ? 0 : uint16_t(v);
            }
    }
    constexpr SPEffectType kTone[] = {SPEffectType::OriginalBlend,      SPEffectType::EffectBlend,
                                      SPEffectType::Expose_Neg,         SPEffectType::Expose,
                                      SPEffectType::ColorShift,         SPEffectType::ColorIntensity,
                                      SPEffectType::ColorIntensity_Neg, SPEffectType::Contrast,
                                      SPEffectType::Contrast_Neg};
    // smartPhase chooses which slots run their smart variant: 0 takes the odd slots, 1 the even
    // ones. The hash depends on the pattern image, mask formula, opacities and brush, so changing
    // any of them calls for a new value.
    struct Case {
        bool everyEffect;
        int smartPhase;
        int brushX, brushY;
        // Scale 0.09 gives a half side of 63 mask pixels. Around (90, 70) that is clipped by the
        // mask to columns 27 to 101 and rows 7 to 79.
        float brushScale;
        uint64_t hash;
    } cases[] = {
        {true, 0, -1, -1, 0.0f, 9888461253869284348ull},
        {false, 1, -1, -1, 0.0f, 7130021168099802718ull},
        {false, 0, 90, 70, 0.09f, 15309027796402788895ull},
    };
    // The instruction set choice is engine-wide, so it is saved here and put back after the loops
    // for the cases that follow.
    const mp_simd::Level savedLevel = mp_simd::level();
    const bool savedWide = mp_simd::avx512();
    for (const Case &c : cases) {
        std::vector<uint64_t> hashes;
        // Two levels, two AVX-512 settings and three thread counts make 12 runs per case, each
        // held to the same hash.
        for (const mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::supportedLevel()})
            for (const bool wide : {false, true})
                for (const int threads : {1, 3, 8}) {
                    MP_UI_Init("", threads, 1920, 1080);
                    MP_UI_SetLogOutput(0);
                    mp_simd::setLevel(level);
                    mp_simd::setAvx512(wide);
                    // The reset clears sizes and pointers, so it has to come before images(),
                    // which fills them in again along with a fresh destination.
                    MP_ResetSPEffectParams(&block);
                    images(w, h, mw, mh);
                    for (int slot = 0; slot < SPEffectParams::kEffectMasks; ++slot) {
                        const bool tone = std::count(std::begin(kTone), std::end(kTone), SPEffectType(slot)) > 0;
                        if (!c.everyEffect && !tone)
                            continue;
                        block.effect_mask[slot] = masks[slot].data();
                        block.effect_active[slot] = 1;
                        // Opacities run from 0.35 in slot 0 to 0.91 in slot 14, so every layer
                        // blends partially and no two share a weight.
                        block.effect_opacity[slot] = 0.35f + 0.04f * float(slot);
                        block.effect_smart[slot] = (slot + c.smartPhase) % 2;
                    }
                    block.brush_x = c.brushX;
                    block.brush_y = c.brushY;
                    block.brush_scale = c.brushScale;
                    // Every group is asked for, but after the reset only effect slots have been
                    // switched on, so the others add no steps.
                    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_SUCCESS);
                    // The whole destination is hashed, including the fill outside the brush
                    // rectangle, so a stray write there changes the result too.
                    hashes.push_back(resultHash(destination));
                }
        // Threads vary fastest, then the AVX-512 setting, then the level: configuration 7 is the
        // supported level without AVX-512 on 3 threads.
        for (size_t i = 0; i < hashes.size(); ++i)
            EXPECT_EQ(hashes[i], c.hash) << "case " << (&c - cases) << " configuration " << i;
    }
    mp_simd::setLevel(savedLevel);
    mp_simd::setAvx512(savedWide);
}

} // namespace sp_effects_test
