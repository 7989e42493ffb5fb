#include "masks/sp_composite_masks.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "masks/sp_effects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace sp_composite_masks_test
{

using Pixel = std::array<int, 3>;

// An 8 x 6 image of (20000, 30000, 40000) in place, a 4 x 3 mask and a 4 x 3 picture:
// image pixel (x, y) reads mask pixel (x / 2, y / 2), and with zoom 1, aspect 1 and no
// scroll it samples the picture at (x / 2, y / 2).
class SPCompositeMasks : public ::testing::Test
{
protected:
    static constexpr int kW = 8, kH = 6, kMW = 4, kMH = 3;

    void SetUp() override
    {
        MP_UI_Init("", 8, 1920, 1080);
        MP_UI_SetLogOutput(0);
        MP_ResetSPEffectParams(&block);
        image.resize(size_t(kW) * kH * 3);
        for (size_t i = 0; i < image.size(); i += 3) {
            image[i] = 20000;
            image[i + 1] = 30000;
            image[i + 2] = 40000;
        }
        unprocessed = image;
        // Picture pixel (i, j): (10000 + 8000 i + 2000 j, 50000 - 8000 i, 30000 + 4000 j).
        for (int j = 0; j < kMH; ++j)
            for (int i = 0; i < kMW; ++i) {
                uint16_t *p = &picture[size_t(j * kMW + i) * 3];
                p[0] = uint16_t(10000 + 8000 * i + 2000 * j);
                p[1] = uint16_t(50000 - 8000 * i);
                p[2] = uint16_t(30000 + 4000 * j);
            }
        mask.fill(65535);
        mask[1] = 0;           // image x 2..3, y 0..1 not painted
        mask[2 * kMW] = 32768; // image x 0..1, y 4..5 half painted

        block.out_width = kW;
        block.out_height = kH;
        block.mask_width = kMW;
        block.mask_height = kMH;
        block.unprocessed = unprocessed.data();
        block.source = image.data();
        block.destination = image.data();
        block.composite_mask[layer] = mask.data();
        block.composite_image[layer] = picture.data();
        block.composite_active[layer] = 1;
        block.composite_opacity[layer] = 1.0f;
        // The neutral treatment: the picture goes in as it is.
        block.composite_zoom[layer] = 1.0f;
        block.composite_aspect[layer] = 1.0f;
        block.composite_luminance[layer] = 1.0f;
        block.composite_contrast[layer] = 0.5f;
        block.composite_saturation[layer] = 0.5f;
        block.composite_temperature[layer] = 0.35f;
    }
    void TearDown() override { MP_UI_SetAbort(0); }

    Pixel at(int x, int y) const
    {
        const uint16_t *p = &image[size_t(y * kW + x) * 3];
        return {p[0], p[1], p[2]};
    }

    std::vector<uint16_t> run()
    {
        EXPECT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_COMPOSITE), MP_SUCCESS);
        return image;
    }

    const int layer = 5;
    SPEffectParams block{};
    std::vector<uint16_t> image, unprocessed;
    std::array<uint16_t, kMW * kMH * 3> picture{};
    std::array<uint16_t, kMW * kMH> mask{};
};

struct PixelCase {
    int x, y;
    Pixel expected;
};

TEST_F(SPCompositeMasks, NeutralLayerLaysThePictureIntoThePaintedArea)
{
    const Pixel kept{20000, 30000, 40000};
    // At full weight the picture value t becomes (16383 t) >> 14; at mask 32768 the
    // weights are 8192 (picture) and 8191 (image).
    const PixelCase cases[] = {
        {0, 0, {9999, 49996, 29998}},  // picture (0, 0)
        {1, 0, {13999, 45997, 29998}}, // halfway between picture columns 0 and 1
        {1, 1, {14999, 45997, 31998}}, // halfway in both directions
        {4, 2, {27998, 33997, 33997}}, // picture (2, 1)
        {6, 4, {37997, 25998, 37997}}, // picture (3, 2), the last pixel of the picture
        {2, 0, kept},                  // mask 0
        {3, 1, kept},
        {7, 0, kept},                  // column 3.5 lies beyond the picture
        {0, 5, kept},                  // row 2.5 lies below it
        {0, 4, {16998, 39998, 38997}}, // half painted, picture (0, 2)
    };
    run();
    for (const PixelCase &c : cases)
        EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(SPCompositeMasks, BlendModeMixesThroughTheLayerMode)
{
    block.composite_layer_fx[layer] = 2; // darken: the smaller of image and picture
    run();
    EXPECT_EQ(at(0, 0), (Pixel{9999, 29998, 29998}));
    EXPECT_EQ(at(0, 4), (Pixel{16998, 29998, 38997})); // half weight against (14000, 30000, 38000)
    EXPECT_EQ(at(2, 0), (Pixel{20000, 30000, 40000}));
}

TEST_F(SPCompositeMasks, OpacityScalesTheWeight)
{
    block.composite_opacity[layer] = 0.5f; // weights 8191 (picture) and 8192 (image) at mask 65535
    run();
    EXPECT_EQ(at(0, 0), (Pixel{(8192 * 20000 + 8191 * 10000) >> 14, (8192 * 30000 + 8191 * 50000) >> 14,
                               (8192 * 40000 + 8191 * 30000) >> 14}));
}

TEST_F(SPCompositeMasks, ScrollMovesThePictureAndTilingRepeatsIt)
{
    // Scrolled right by half the image: image column x samples picture column x / 2 - 2.
    block.composite_scroll_h[layer] = 1.0f;
    const Pixel kept{20000, 30000, 40000};
    struct Case {
        int tiling, x;
        Pixel expected; // row 2: picture row 1
    } cases[] = {
        {0, 0, kept},
        {0, 3, kept},
        {0, 4, {11999, 49996, 33997}}, // picture (0, 1)
        {1, 0, {27998, 33997, 33997}}, // column -2 wraps to 2
        {1, 3, {23998, 37997, 33997}}, // column -0.5 wraps to 3.5: between columns 3 and 0
        {1, 4, {11999, 49996, 33997}},
    };
    const std::vector<uint16_t> start = image;
    for (const Case &c : cases) {
        image = start;
        block.composite_tiling[layer] = c.tiling;
        run();
        EXPECT_EQ(at(c.x, 2), c.expected) << c.tiling << " " << c.x;
    }
}

TEST_F(SPCompositeMasks, AutomaticAspectFitsThePictureToTheMask)
{
    const std::vector<uint16_t> start = image;
    const std::vector<uint16_t> manual = run();

    // A picture of the mask's own proportions needs no correction.
    block.composite_auto_aspect[layer] = 1;
    block.composite_aspect[layer] = 1.9f; // not read
    block.composite_width[layer] = 400;
    block.composite_height[layer] = 300;
    image = start;
    EXPECT_EQ(run(), manual);

    // A square picture on a 4 x 3 mask is stretched: the image differs; an unset size
    // (0 or negative) counts as 1, like a 1 x 1 picture.
    block.composite_width[layer] = 1;
    block.composite_height[layer] = 1;
    image = start;
    const std::vector<uint16_t> square = run();
    EXPECT_NE(square, manual);
    block.composite_width[layer] = 0;
    block.composite_height[layer] = -5;
    image = start;
    EXPECT_EQ(run(), square);
}

TEST_F(SPCompositeMasks, TheBrushRectangleLimitsTheChange)
{
    block.brush_x = 1;
    block.brush_y = 1;
    block.brush_scale = 0.0015f; // half side 1 mask pixel
    const MP_SPEffectsRegion r = MP_CalcSPEffectsRegion(block);
    ASSERT_FALSE(r.empty());
    ASSERT_LT(r.x1, kW);
    const std::vector<uint16_t> start = image;
    run();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
            if (!inside) {
                EXPECT_EQ(at(x, y), (Pixel{20000, 30000, 40000})) << x << "," << y;
            }
        }
    EXPECT_EQ(at(0, 0), (Pixel{9999, 49996, 29998}));
}

TEST_F(SPCompositeMasks, ToneTable)
{
    struct Case {
        float luminance;
        int index, expected;
    } cases[] = {
        {1.0f, 0, 0},         {1.0f, 32768, 32768}, {1.0f, 65535, 65535},        // identity
        {0.0f, 32768, 1},     {0.0f, 49152, 656},   {0.0f, 65535, 65535},        // exponent 16
        {2.0f, 1, 52498},     {2.0f, 32768, 64632}, {2.0f, 0, 0},                // exponent 0.02
        {9.0f, 32768, 64632}, {-3.0f, 49152, 656},  {std::nanf(""), 49152, 656}, // held to 0..2
    };
    for (const Case &c : cases) {
        block.composite_luminance[layer] = c.luminance;
        MP_CalcSPCompositeTable(&block, layer);
        const int32_t *table = MP_GetSPCompositeTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table[c.index], c.expected) << c.luminance << " " << c.index;
    }

    // A cancelled build leaves no table behind for the mask step to read.
    MP_UI_SetAbort(1);
    MP_CalcSPCompositeTable(&block, layer);
    EXPECT_EQ(MP_GetSPCompositeTable(), nullptr);
}

TEST_F(SPCompositeMasks, ColourTreatment)
{
    std::vector<float> tables(3 * 65536);
    MP_CalcSPCompositeChannelTables(tables.data(), 0.35f);
    for (int i : {0, 1, 257, 32768, 65535})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(tables[size_t(c) * 65536 + size_t(i)], float(i)) << c << " " << i;

    struct Case {
        Pixel in;
        int contrast, saturation;
        Pixel expected;
    } cases[] = {
        {{0, 32768, 65535}, 1024, 0, {0, 32768, 65535}},             // neutral
        {{40000, 32768, 25000}, 2048, 0, {46878, 32768, 17671}},     // strongest contrast, none at mid-grey
        {{0, 30000, 65535}, 204, 0, {25, 32198, 65509}},             // weakest contrast fades out at the ends
        {{40000, 30000, 20000}, 1024, -1024, {30000, 30000, 30000}}, // no saturation: the mean
        {{40000, 30000, 20000}, 1024, 2048, {60000, 30000, 0}},      // strongest saturation
        {{60000, 30000, 0}, 1024, 2048, {65535, 30000, 0}},          // held to 16 bits
    };
    for (const Case &c : cases) {
        Pixel out = c.in;
        MP_CalcSPCompositeColor(&out[0], &out[1], &out[2], c.contrast, c.saturation, tables.data());
        EXPECT_EQ(out, c.expected) << c.contrast << " " << c.saturation;
    }

    // Cool (0) and warm (1) temperatures: red down and blue up, or the other way round.
    for (auto [temperature, redDown] : {std::pair{0.0f, true}, std::pair{1.0f, false}}) {
        MP_CalcSPCompositeChannelTables(tables.data(), temperature);
        const float red = tables[32768], blue = tables[2 * 65536 + 32768];
        EXPECT_EQ(red < 32768.0f, redDown) << temperature;
        EXPECT_EQ(blue > 32768.0f, redDown) << temperature;
        EXPECT_EQ(tables[0], 0.0f);
        EXPECT_EQ(tables[65535], 65535.0f);
    }
}

TEST_F(SPCompositeMasks, TreatedSamplesGoThroughColourThenTone)
{
    block.composite_luminance[layer] = 0.6f;
    block.composite_contrast[layer] = 0.8f;    // 1638 in 1/1024 units
    block.composite_saturation[layer] = 0.25f; // -512
    block.composite_temperature[layer] = 0.9f;
    run();

    std::vector<float> tables(3 * 65536);
    MP_CalcSPCompositeChannelTables(tables.data(), 0.9f);
    MP_CalcSPCompositeTable(&block, layer);
    const int32_t *tone = MP_GetSPCompositeTable();
    ASSERT_NE(tone, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{4, 2}, std::pair{6, 4}}) {
        const uint16_t *p = &picture[size_t((y / 2) * kMW + x / 2) * 3];
        Pixel treated{p[0], p[1], p[2]};
        MP_CalcSPCompositeColor(&treated[0], &treated[1], &treated[2], 1638, -512, tables.data());
        Pixel expected;
        for (int c = 0; c < 3; ++c)
            expected[size_t(c)] = (16383 * tone[treated[size_t(c)]]) >> 14;
        EXPECT_EQ(at(x, y), expected) << x << "," << y;
    }
}

TEST_F(SPCompositeMasks, ValuesOutsideTheirRangesAreHeld)
{
    const std::vector<uint16_t> start = image;
    block.composite_tiling[layer] = 1;
    block.composite_zoom[layer] = 0.5f;
    block.composite_aspect[layer] = 0.1f;
    block.composite_scroll_h[layer] = -1.0f;
    block.composite_scroll_v[layer] = 1.0f;
    block.composite_luminance[layer] = 2.0f;
    block.composite_contrast[layer] = 1.0f;
    block.composite_saturation[layer] = 0.0f;
    block.composite_temperature[layer] = 0.0f;
    const std::vector<uint16_t> held = run();
    EXPECT_NE(held, start);

    // Zoom 0 and an aspect of 0 or NaN would put every sample at an infinite position, a luminance
    // above 2 would give tone values beyond 16 bits, and an opacity above 1 a negative
    // image weight.
    block.composite_zoom[layer] = 0.0f;
    block.composite_aspect[layer] = std::nanf("");
    block.composite_scroll_h[layer] = -40.0f;
    block.composite_scroll_v[layer] = 1.0e30f;
    block.composite_luminance[layer] = 7.0f;
    block.composite_contrast[layer] = 1.0e9f;
    block.composite_saturation[layer] = std::nanf("");
    block.composite_temperature[layer] = -2.0f;
    image = start;
    EXPECT_EQ(run(), held);

    block.composite_opacity[layer] = 3.0f;
    image = start;
    const std::vector<uint16_t> strong = run();
    block.composite_opacity[layer] = 1.0f;
    image = start;
    EXPECT_EQ(strong, run());
}

} // namespace sp_composite_masks_test
