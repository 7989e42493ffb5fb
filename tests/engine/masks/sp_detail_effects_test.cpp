#include "masks/sp_detail_effects.h"

#include "core/blur.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "masks/sp_effects.h"

#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sp_detail_effects_test
{

using Pixel = std::vector<int>;

class SPDetailEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MP_UI_Init("", 8, 1920, 1080);
        MP_UI_SetLogOutput(0);
        MP_ResetSPEffectParams(&block);
    }
    void TearDown() override { MP_UI_SetAbort(0); }

    // An image of w x h worked in place (as the pipeline runs it) and a mask of mw x mh.
    void images(int w, int h, int mw, int mh, std::vector<uint16_t> picture)
    {
        image = std::move(picture);
        unprocessed = image;
        mask.assign(size_t(mw) * mh, 0);
        block.out_width = uint32_t(w);
        block.out_height = uint32_t(h);
        block.mask_width = uint32_t(mw);
        block.mask_height = uint32_t(mh);
        block.unprocessed = unprocessed.data();
        block.source = image.data();
        block.destination = image.data();
    }
    void fill(int w, int h, int r, int g, int b)
    {
        std::vector<uint16_t> picture(size_t(w) * h * 3);
        for (size_t i = 0; i < picture.size(); i += 3)
            picture[i] = uint16_t(r), picture[i + 1] = uint16_t(g), picture[i + 2] = uint16_t(b);
        images(w, h, w, h, picture);
    }
    void set(int x, int y, Pixel p)
    {
        for (int c = 0; c < 3; ++c)
            image[(size_t(y) * block.out_width + x) * 3 + c] = uint16_t(p[c]);
    }
    Pixel at(int x, int y) const
    {
        const uint16_t *px = &image[(size_t(y) * block.out_width + x) * 3];
        return {px[0], px[1], px[2]};
    }
    void only(SPEffectType type, float opacity, int32_t smart = 0)
    {
        for (int i = 0; i < SPEffectParams::kEffectMasks; ++i)
            block.effect_active[i] = 0;
        const int slot = int(type);
        block.effect_mask[slot] = mask.data();
        block.effect_active[slot] = 1;
        block.effect_opacity[slot] = opacity;
        block.effect_smart[slot] = smart;
    }
    void run() { ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_EFFECTS), MP_SUCCESS); }

    SPEffectParams block{};
    std::vector<uint16_t> image, unprocessed, mask;
};

// Red is pulled toward the mean of green and blue by k = (int(opacity x 16384) x m) >> 16;
// green and blue stay. The mask is 3 x 2 on a 6 x 4 image: 2 x 2 blocks.
TEST_F(SPDetailEffects, RedeyesWeights)
{
    struct Case {
        float opacity;
        uint16_t maskValue;
        int k;
    } cases[] = {{1.0f, 65535, 16383}, {1.0f, 32768, 8192}, {0.5f, 65535, 8191},
                 {0.25f, 65535, 4095}, {1.0f, 1, 0},        {3.0f, 65535, 16383}}; // opacity held to 1
    for (const Case &c : cases) {
        std::vector<uint16_t> picture(6 * 4 * 3);
        for (size_t i = 0; i < picture.size(); i += 3)
            picture[i] = 40000, picture[i + 1] = 20000, picture[i + 2] = 20000;
        images(6, 4, 3, 2, picture);
        mask[1 * 3 + 2] = c.maskValue; // image columns 4..5, rows 2..3
        only(SPEffectType::Redeyes, c.opacity);
        run();
        // The ratio 2 pulls red fully to 20000; both products are truncated floats.
        const int expected = (c.k * 20000 + (16384 - c.k) * 40000) >> 14;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const Pixel p = at(x, y);
                const bool painted = x >= 4 && y >= 2;
                EXPECT_NEAR(p[0], painted ? expected : 40000, painted ? 1 : 0) << c.opacity << " " << c.maskValue;
                EXPECT_EQ(p[1], 20000);
                EXPECT_EQ(p[2], 20000);
            }
    }
}

TEST_F(SPDetailEffects, RedeyesPixels)
{
    struct Case {
        Pixel in;
        int red;
        int tolerance;
    } cases[] = {
        {{65535, 0, 0}, 3, 0},             // ratio 1 / 0.001: red goes to 0, 1/16384 of it stays
        {{10000, 40000, 40000}, 10000, 1}, // clearly blue-green: unchanged but for float rounding
        {{0, 0, 0}, 0, 0},
        {{30000, 30000, 30000}, 30000, 1}, // grey passes the test and keeps its red
    };
    fill(2, 2, 0, 0, 0);
    mask.assign(4, 65535);
    only(SPEffectType::Redeyes, 1.0f);
    for (const Case &c : cases) {
        set(0, 0, c.in);
        run();
        const Pixel p = at(0, 0);
        EXPECT_NEAR(p[0], c.red, c.tolerance) << c.in[0] << "," << c.in[1] << "," << c.in[2];
        EXPECT_EQ(p[1], c.in[1]);
        EXPECT_EQ(p[2], c.in[2]);
    }
}

// The L plane of a 4 x 4 image: 40000 at (0, 0), 20000 everywhere else; the channel sums
// 120008 and 60004 give exactly these luminances. Painted: the 2 x 2 blocks at the top
// left (next to the bright pixel) and at the bottom right (a flat neighbourhood).
TEST_F(SPDetailEffects, SharpenStretchesAgainstTheLocalRange)
{
    struct Case {
        int32_t smart;
        Pixel bright;   // (0, 0): gain 1.2239, factor 1.3358 plain
        Pixel darkened; // its neighbours: gain 0.6493, factor 0.4739 plain
    } cases[] = {
        {0, {53437, 53437, 53435}, {9479, 9478, 9478}},
        {1, {47355, 47355, 47353}, {13696, 13695, 13695}}, // c1 - sqrt(|c1 - c|) x (c1 - c)
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> picture;
        for (int i = 0; i < 16; ++i)
            picture.insert(picture.end(), {20002, 20001, 20001});
        images(4, 4, 2, 2, picture);
        set(0, 0, {40003, 40003, 40002});
        mask = {65535, 0, 0, 65535};
        only(SPEffectType::Sharpen, 1.0f, c.smart);
        run();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const Pixel p = at(x, y);
                const Pixel &expected = (x == 0 && y == 0) ? c.bright
                                        : (x < 2 && y < 2) ? c.darkened
                                                           : Pixel{20002, 20001, 20001}; // flat or unpainted
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(p[ch], expected[ch], (x < 2 && y < 2) ? 2 : 0) << x << "," << y << " smart " << c.smart;
            }
    }
}

// A centre luminance of 0 beside brighter pixels would divide 0 by 0; the stretch is
// taken at its limit, which leaves such a nearly black pixel as it is.
TEST_F(SPDetailEffects, SharpenOnABlackCentreStaysInRange)
{
    fill(3, 3, 65535, 65535, 65535);
    set(1, 1, {2, 0, 0});
    mask.assign(9, 65535);
    for (int32_t smart : {0, 1}) {
        set(1, 1, {2, 0, 0});
        only(SPEffectType::Sharpen, 1.0f, smart);
        run();
        const Pixel p = at(1, 1);
        EXPECT_GE(p[0], 1) << smart;
        EXPECT_LE(p[0], 2) << smart;
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
    }
}

// A 2 x 2 patch at 36000 on a grey of 30000, 24 x 24 (blur radius 3). Details raises the
// patch's local contrast, Details_Neg lowers it and Beauty lowers it less; the smart
// variants damp the change. Far from the patch, a pixel equal to its blurred
// surroundings barely moves.
TEST_F(SPDetailEffects, DetailsRaiseAndFlattenLocalContrast)
{
    struct Case {
        SPEffectType type;
        int32_t smart;
        int sign; // of the patch's change
    } cases[] = {
        {SPEffectType::Details, 0, 1},      {SPEffectType::Details, 1, 1}, {SPEffectType::Details_Neg, 0, -1},
        {SPEffectType::Details_Neg, 1, -1}, {SPEffectType::Beauty, 0, -1}, {SPEffectType::Beauty, 1, -1},
    };
    std::vector<int> change(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        fill(24, 24, 30000, 30000, 30000);
        for (int y = 11; y < 13; ++y)
            for (int x = 11; x < 13; ++x)
                set(x, y, {36000, 36000, 36000});
        std::fill(mask.begin(), mask.end(), uint16_t(65535));
        only(c.type, 1.0f, c.smart);
        run();
        change[i] = at(11, 11)[0] - 36000;
        EXPECT_EQ(change[i] > 0 ? 1 : -1, c.sign) << i << " " << change[i];
        EXPECT_GT(std::abs(change[i]), 200) << i;
        EXPECT_EQ(at(11, 11), at(12, 12)); // grey stays grey
        EXPECT_EQ(at(11, 11)[1], at(11, 11)[0]);
        // The box blur's 16-bit means drop low bits, so the plane sits a little below the
        // luminance and a flat grey moves by a few per cent at most.
        EXPECT_LE(std::abs(at(1, 1)[0] - 30000), 1250) << i;
        EXPECT_LT(std::abs(at(1, 1)[0] - 30000) * 5, std::abs(change[i])) << i;
    }
    for (size_t i = 0; i < std::size(cases); i += 2)
        EXPECT_LT(std::abs(change[i + 1]), std::abs(change[i])) << "smart damps " << i;
    EXPECT_LT(std::abs(change[4]), std::abs(change[2])) << "Beauty is milder than Details_Neg";
}

// The brush rectangle limits the change, and the pixels inside do not depend on the
// image farther than the blur radius from it (the luminance plane is built only there).
TEST_F(SPDetailEffects, BrushRectangleLimitsTheChange)
{
    const int w = 40, h = 40;
    for (SPEffectType type : {SPEffectType::Details, SPEffectType::Details_Neg, SPEffectType::Beauty,
                              SPEffectType::Sharpen, SPEffectType::Redeyes, SPEffectType::Blur}) {
        std::vector<Pixel> results[2];
        for (int variant = 0; variant < 2; ++variant) {
            std::vector<uint16_t> picture = qm_test::patternImage(w, h);
            if (variant == 1) // columns more than 3 pixels left of the rectangle differ
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < 8; ++x)
                        picture[(size_t(y) * w + x) * 3] ^= 0x5555;
            images(w, h, 10, 10, picture);
            const std::vector<uint16_t> before = image;
            std::fill(mask.begin(), mask.end(), uint16_t(65535));
            block.brush_x = 5;
            block.brush_y = 5;
            block.brush_scale = 0.003f; // half side 2 mask pixels: image rectangle 12..28
            only(type, 1.0f, 1);
            if (type == SPEffectType::Blur)
                block.source = unprocessed.data(); // a separate source, so that the blur reads it whole
            run();
            size_t changedInside = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool inside = x >= 12 && x < 28 && y >= 12 && y < 28;
                    const Pixel p = at(x, y);
                    const uint16_t *old = &before[(size_t(y) * w + x) * 3];
                    const bool same = p == Pixel{old[0], old[1], old[2]};
                    if (!inside) {
                        ASSERT_TRUE(same) << int(type) << " " << x << "," << y;
                    } else {
                        changedInside += !same;
                        results[variant].push_back(p);
                    }
                }
            EXPECT_GT(changedInside, 100u) << int(type);
        }
        if (type != SPEffectType::Blur) { // the blur reads the whole source by design
            EXPECT_EQ(results[0], results[1]) << int(type);
        }
    }
}

// Blur mixes the whole source, blurred with kernel size max(w, h) / 10 in two passes,
// into the destination with weight k.
TEST_F(SPDetailEffects, BlurBlendsTheBlurredSource)
{
    const int w = 20, h = 10;
    struct Case {
        float opacity;
        int e;                                                // int(opacity x 16384)
    } cases[] = {{1.0f, 16384}, {0.5f, 8192}, {2.5f, 16384}}; // opacity held to 1
    for (const Case &c : cases) {
        images(w, h, 4, 2, qm_test::patternImage(w, h));
        std::vector<uint16_t> blurred(image.size());
        ASSERT_EQ(MP_MT_BlurRGB16BufferKernelSize(2, 2, w, h, image.data(), blurred.data(), 0, 6), MP_SUCCESS);
        const std::vector<uint16_t> before = image;
        mask = {65535, 32768, 0, 65535, 0, 0, 0, 0}; // 5 x 5 blocks
        only(SPEffectType::Blur, c.opacity);
        run();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint16_t m = mask[size_t(y / 5) * 4 + x / 5];
                const int k = (c.e * m) >> 16;
                for (int ch = 0; ch < 3; ++ch) {
                    const size_t i = (size_t(y) * w + x) * 3 + ch;
                    ASSERT_EQ(image[i], (k * blurred[i] + (16384 - k) * before[i]) >> 14)
                        << c.opacity << " " << x << "," << y;
                }
            }
    }
}

// The entries leave the image alone when something they need is missing.
TEST_F(SPDetailEffects, EntriesRefuseMissingInputs)
{
    fill(4, 4, 30000, 20000, 10000);
    mask.assign(16, 65535);
    only(SPEffectType::Details, 1.0f);
    std::vector<int32_t> map = {0, 1, 2, 3};
    std::vector<uint16_t> scratch(image.size());
    const std::vector<uint16_t> before = image;
    for (MP_SPEffectEntry entry : {MP_CalcSPEffects_Blur, MP_CalcSPEffects_Sharpen, MP_CalcSPEffects_Details,
                                   MP_CalcSPEffects_Details_Neg, MP_CalcSPEffects_Beauty, MP_CalcSPEffects_Redeyes}) {
        entry(nullptr, 8, 0, 0, 4, 4, map.data(), map.data(), scratch.data(), 0);
        entry(&block, 15, 0, 0, 4, 4, map.data(), map.data(), scratch.data(), 0);
        entry(&block, -1, 0, 0, 4, 4, map.data(), map.data(), scratch.data(), 0);
        entry(&block, 3, 0, 0, 4, 4, map.data(), map.data(), scratch.data(), 0); // slot without a mask
        entry(&block, 8, 0, 0, 4, 4, nullptr, map.data(), scratch.data(), 0);
        if (entry != MP_CalcSPEffects_Redeyes)
            entry(&block, 8, 0, 0, 4, 4, map.data(), map.data(), nullptr, 0);
        EXPECT_EQ(image, before);
    }
}

} // namespace sp_detail_effects_test
