#include "masks/sp_colour_layers.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "masks/sp_effects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sp_colour_layers_test
{

using Pixel = std::array<uint16_t, 3>;

// A 4 x 2 image in place under a 2 x 1 mask: columns 0 and 1 read the first mask value,
// columns 2 and 3 the second, which stays 0 unless a test sets it.
class SPColourLayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        MP_ResetSPEffectParams(&block);
    }
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_SetLogOutput(0);
    }

    void images(int w, int h, int mw, int mh, Pixel fill)
    {
        image.resize(size_t(w) * size_t(h) * 3);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = fill[i % 3];
        unprocessed = image;
        mask.assign(size_t(mw) * size_t(mh), 0);
        block.out_width = uint32_t(w);
        block.out_height = uint32_t(h);
        block.mask_width = uint32_t(mw);
        block.mask_height = uint32_t(mh);
        block.unprocessed = unprocessed.data();
        block.source = image.data();
        block.destination = image.data();
    }

    void filterLayer(int layer, float opacity)
    {
        block.filter_mask[layer] = mask.data();
        block.filter_active[layer] = 1;
        block.filter_opacity[layer] = opacity;
    }

    struct Tint {
        int mode;
        float luminance, brightness, contrast, red, green, blue;
    };
    void colorizeLayer(int layer, float opacity, const Tint &tint)
    {
        block.colorize_mask[layer] = mask.data();
        block.colorize_active[layer] = 1;
        block.colorize_opacity[layer] = opacity;
        block.colorize_layer_fx[layer] = tint.mode;
        block.colorize_luminance[layer] = tint.luminance;
        block.colorize_brightness[layer] = tint.brightness;
        block.colorize_contrast[layer] = tint.contrast;
        block.colorize_red[layer] = tint.red;
        block.colorize_green[layer] = tint.green;
        block.colorize_blue[layer] = tint.blue;
    }

    Pixel pixel(int x, int y) const
    {
        const size_t at = (size_t(y) * block.out_width + size_t(x)) * 3;
        return {image[at], image[at + 1], image[at + 2]};
    }

    // The masked pixels of the 4 x 2 fixture all hold `expected`, the unmasked ones `before`.
    void expectMaskedHalf(Pixel expected, Pixel before, const std::string &what) const
    {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(pixel(x, y), x < 2 ? expected : before) << what << " at " << x << "," << y;
    }

    SPEffectParams block{};
    std::vector<uint16_t> image, unprocessed, mask;
};

TEST_F(SPColourLayers, FilterWeightsFollowTheHueSectors)
{
    // The weights each layer's fixed hue and strength give.
    const struct {
        float hue, strength, red, green, blue;
    } cases[] = {
        {0, 0.45f, 1.4f, -0.22f, -0.22f},
        {30, 0.55f, 1.6f, 0.61f, -0.38f},
        {60, 0.6f, 1.7f, 1.7f, -0.46f},
        {90, 0.55f, 0.61f, 1.6f, -0.38f},
        {120, 0.45f, -0.22f, 1.4f, -0.22f},
        {180, 0.6f, -0.46f, 1.7f, 1.7f},
        {240, 0.45f, -0.22f, -0.22f, 1.4f},
        {300, 0.6f, 1.7f, -0.46f, 1.7f},
        // Hues outside 0..360 go around the circle instead of reading outside the tables.
        {-330, 0.55f, 1.6f, 0.61f, -0.38f},
        {390, 0.55f, 1.6f, 0.61f, -0.38f},
        {360, 0.45f, 1.4f, -0.22f, -0.22f},
        {-60, 0.6f, 1.7f, -0.46f, 1.7f},
    };
    for (const auto &c : cases) {
        float w[3] = {};
        ASSERT_TRUE(MP_CalcSPColorFilterWeights(c.hue, c.strength, w)) << c.hue;
        EXPECT_NEAR(w[0], c.red, 1e-5f) << c.hue;
        EXPECT_NEAR(w[1], c.green, 1e-5f) << c.hue;
        EXPECT_NEAR(w[2], c.blue, 1e-5f) << c.hue;
    }
    float w[3] = {7, 7, 7};
    EXPECT_FALSE(MP_CalcSPColorFilterWeights(std::nanf(""), 0.5f, w));
    EXPECT_FALSE(MP_CalcSPColorFilterWeights(1e30f * 1e30f, 0.5f, w));
    EXPECT_FALSE(MP_CalcSPColorFilterWeights(0.0f, std::nanf(""), w));
    EXPECT_EQ(w[0], 7.0f);
}

TEST_F(SPColourLayers, ColourFilterPixels)
{
    const struct {
        int layer;
        Pixel before;
        uint16_t maskValue;
        float opacity;
        Pixel expected;
    } cases[] = {
        {0, {30000, 30000, 30000}, 65535, 1.0f, {30000, 30000, 30000}}, // grey passes a red filter unchanged
        {0, {65535, 65535, 65535}, 65535, 1.0f, {65535, 65535, 65535}},
        {0, {0, 40000, 0}, 65535, 1.0f, {0, 0, 0}}, // green behind red: the gain drops to 0
        {2, {0, 0, 30000}, 65535, 1.0f, {0, 0, 0}}, // blue behind yellow
        {0, {0, 0, 0}, 65535, 1.0f, {0, 0, 0}},     // black: no division by its zero mean
        {0, {40000, 20000, 10000}, 65535, 1.0f, {65535, 44107, 22053}},
        {0, {40000, 20000, 10000}, 32768, 0.5f, {52053, 26026, 13013}},
        {1, {50000, 30000, 5000}, 65535, 1.0f, {65535, 55776, 9296}},
        {3, {3, 2, 0}, 40000, 0.8f, {3, 2, 0}},
        {4, {20000, 50000, 10000}, 50000, 1.0f, {42241, 65535, 21120}},
        {5, {10000, 30000, 50000}, 65535, 1.0f, {14898, 44694, 65535}},
        {6, {15000, 25000, 45000}, 65535, 0.6f, {23933, 39889, 65535}},
        {7, {60000, 20000, 65000}, 65535, 1.0f, {65535, 27118, 65535}},
    };
    for (const auto &c : cases) {
        MP_ResetSPEffectParams(&block);
        images(4, 2, 2, 1, c.before);
        mask[0] = c.maskValue;
        filterLayer(c.layer, c.opacity);
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_COLORFILTER), MP_SUCCESS);
        expectMaskedHalf(c.expected, c.before, "layer " + std::to_string(c.layer));
    }
}

TEST_F(SPColourLayers, ColorizePixels)
{
    const struct {
        Tint tint;
        Pixel before;
        uint16_t maskValue;
        float opacity;
        Pixel expected;
    } cases[] = {
        // Neutral brightness and contrast without luminance: exactly the tint levels 65535,
        // curve[32767] and 0.
        {{0, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f}, {10000, 20000, 30000}, 65535, 1.0f, {65535, 32767, 0}},
        // Full luminance, full contrast: the darker tint levels are pushed below 0.
        {{0, 1.0f, 0.5f, 1.0f, 0.2f, 0.6f, 1.0f}, {20000, 30000, 40000}, 65535, 1.0f, {0, 3335, 27250}},
        {{0, 0.5f, 0.2f, 0.1f, 0.9f, 0.3f, 0.5f}, {50000, 1000, 30000}, 30000, 0.7f, {41009, 4833, 24898}},
        // Brightness 1: exponent 0.15 lifts the tint.
        {{0, 0.3f, 1.0f, 0.5f, 0.4f, 0.8f, 0.6f}, {5000, 6000, 7000}, 65535, 1.0f, {54456, 60423, 57871}},
        // Through the blend modes: multiply, then darken at part weight.
        {{3, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f}, {40000, 40000, 40000}, 65535, 1.0f, {40000, 19999, 0}},
        {{2, 0.7f, 0.4f, 0.9f, 0.3f, 0.9f, 0.6f}, {40000, 10000, 60000}, 40000, 0.9f, {18028, 10000, 28926}},
    };
    int n = 0;
    for (const auto &c : cases) {
        MP_ResetSPEffectParams(&block);
        images(4, 2, 2, 1, c.before);
        mask[0] = c.maskValue;
        colorizeLayer(n % 8, c.opacity, c.tint);
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_COLORIZE), MP_SUCCESS);
        expectMaskedHalf(c.expected, c.before, "case " + std::to_string(n));
        ++n;
    }
}

TEST_F(SPColourLayers, ColorizeExponent)
{
    EXPECT_EQ(MP_CalcSPColorizeExponent(0.5f), 1.0f);
    EXPECT_NEAR(MP_CalcSPColorizeExponent(0.0f), 5.656854f, 1e-5f);
    EXPECT_NEAR(MP_CalcSPColorizeExponent(1.0f), 0.15f, 1e-7f);
    EXPECT_NEAR(MP_CalcSPColorizeExponent(0.2f), 3.238173f, 1e-5f);
    // Held to 0..1: past either end, and a NaN, give the ends' exponents.
    EXPECT_EQ(MP_CalcSPColorizeExponent(std::nanf("")), MP_CalcSPColorizeExponent(0.0f));
    EXPECT_EQ(MP_CalcSPColorizeExponent(-3.0f), MP_CalcSPColorizeExponent(0.0f));
    EXPECT_EQ(MP_CalcSPColorizeExponent(4.0f), MP_CalcSPColorizeExponent(1.0f));
}

TEST_F(SPColourLayers, OutOfRangeSettingsAreHeldToTheirRanges)
{
    // Each pair gives the same pixels: the record's values past their ranges (which would
    // overflow the weight, index the curve at random or make it infinite) against the ends.
    const Pixel before = {20000, 35000, 50000};
    const auto colorized = [&](float opacity, const Tint &tint) {
        MP_ResetSPEffectParams(&block);
        images(4, 2, 2, 1, before);
        mask[0] = 65535;
        colorizeLayer(0, opacity, tint);
        EXPECT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_COLORIZE), MP_SUCCESS);
        return image;
    };
    const float nan = std::nanf("");
    EXPECT_EQ(colorized(5.0f, {0, 3.0f, 2.0f, 7.0f, 4.0f, -2.0f, nan}),
              colorized(1.0f, {0, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(colorized(1.0f, {4, -1.0f, nan, -5.0f, 1e30f, 1e30f, 0.5f}),
              colorized(1.0f, {4, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f}));

    const auto filtered = [&](float opacity) {
        MP_ResetSPEffectParams(&block);
        images(4, 2, 2, 1, before);
        mask[0] = 65535;
        filterLayer(5, opacity);
        EXPECT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_COLORFILTER), MP_SUCCESS);
        return image;
    };
    EXPECT_EQ(filtered(1000.0f), filtered(1.0f));
}

TEST_F(SPColourLayers, BrushRectangleAndGroupFlagsLimitTheChange)
{
    // 8 x 8 image under a 4 x 4 full mask; the brush at mask (1, 1) with half side 1
    // covers mask pixels 0..1, image pixels 0..3 on both axes.
    const Pixel before = {10000, 30000, 50000};
    images(8, 8, 4, 4, before);
    std::fill(mask.begin(), mask.end(), uint16_t(65535));
    filterLayer(0, 1.0f);
    colorizeLayer(2, 1.0f, {0, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f});
    block.brush_x = 1;
    block.brush_y = 1;
    block.brush_scale = 0.0015f; // trunc(1.06) = 1

    // Neither group asked for: nothing changes.
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_EFFECTS | SP_CALC_TEXTURE), MP_SUCCESS);
    EXPECT_EQ(image, unprocessed);

    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_COLORFILTER | SP_CALC_COLORIZE), MP_SUCCESS);
    // The colorize layer runs last and leaves its tint levels.
    const Pixel tinted = {65535, 32767, 0};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(x, y), (x < 4 && y < 4) ? tinted : before) << x << "," << y;
}

TEST_F(SPColourLayers, ColourFilterBeforeColorize)
{
    // Pure green through the red filter goes black; the colorize layer then tints that
    // black (its mean is 0, so with full luminance the level is 0 and so is the tint).
    images(4, 2, 2, 1, {0, 40000, 0});
    mask[0] = 65535;
    filterLayer(0, 1.0f);
    colorizeLayer(0, 1.0f, {0, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f});
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_SUCCESS);
    expectMaskedHalf({0, 0, 0}, {0, 40000, 0}, "filter then colorize");
}

TEST_F(SPColourLayers, StepsRefuseWhatTheyCannotWorkOn)
{
    const Pixel before = {12345, 23456, 34567};
    images(4, 2, 2, 1, before);
    mask[0] = mask[1] = 65535;
    filterLayer(0, 1.0f);
    colorizeLayer(0, 1.0f, {0, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f});
    const int32_t columns[4] = {0, 0, 1, 1};
    const int32_t rows[2] = {0, 0};

    MP_CalcSPEffects_ColorFilter(nullptr, 0, 0, 0, 4, 2, columns, rows, 0.0f, 0.45f);
    MP_CalcSPEffects_Colorize(nullptr, 0, 0, 0, 4, 2, columns, rows);
    for (int layer : {-1, 8}) {
        MP_CalcSPEffects_ColorFilter(&block, layer, 0, 0, 4, 2, columns, rows, 0.0f, 0.45f);
        MP_CalcSPEffects_Colorize(&block, layer, 0, 0, 4, 2, columns, rows);
    }
    MP_CalcSPEffects_ColorFilter(&block, 0, 0, 0, 4, 2, nullptr, rows, 0.0f, 0.45f);
    MP_CalcSPEffects_Colorize(&block, 0, 0, 0, 4, 2, columns, nullptr);
    MP_CalcSPEffects_ColorFilter(&block, 0, 0, 0, 4, 2, columns, rows, std::nanf(""), 0.45f);
    MP_CalcSPEffects_ColorFilter(&block, 1, 0, 0, 4, 2, columns, rows, 0.0f, 0.45f); // layer 1 has no mask
    MP_CalcSPEffects_Colorize(&block, 1, 0, 0, 4, 2, columns, rows);
    EXPECT_EQ(image, unprocessed);

    // A rectangle reaching past the image is held to it.
    MP_CalcSPEffects_Colorize(&block, 0, -5, -5, 400, 300, columns, rows);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(x, y), (Pixel{65535, 32767, 0})) << x << "," << y;

    // A cancel writes nothing.
    image = unprocessed;
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_ABORTED);
    MP_CalcSPEffects_ColorFilter(&block, 0, 0, 0, 4, 2, columns, rows, 0.0f, 0.45f);
    MP_CalcSPEffects_Colorize(&block, 0, 0, 0, 4, 2, columns, rows);
    EXPECT_EQ(image, unprocessed);
}

TEST_F(SPColourLayers, TimingLines)
{
    images(4, 2, 2, 1, {1000, 2000, 3000});
    mask[0] = 65535;
    filterLayer(6, 1.0f);
    colorizeLayer(3, 1.0f, {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    MP_UI_SetLogOutput(1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_ALL), MP_SUCCESS);
    const std::string log = testing::internal::GetCapturedStdout();
    const size_t filter = log.find(" ms - MP_CalcSPEffects_ColorFilter, Layer: 6 \r\n");
    const size_t colorize = log.find(" ms - MP_CalcSPEffects_Colorize, Layer: 3 \r\n");
    ASSERT_NE(filter, std::string::npos) << log;
    ASSERT_NE(colorize, std::string::npos) << log;
    EXPECT_LT(filter, colorize);
}

} // namespace sp_colour_layers_test
