#include "masks/sp_texture_masks.h"

#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "masks/sp_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace sp_texture_masks_test
{

constexpr int kTexSlot = 1203;

class SPTextureMasks : public ::testing::Test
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
        MP_UI_FreeTexture(kTexSlot);
        MP_UI_SetAbort(0);
    }

    // A fresh block on a uniform w x h image worked in place, masks of mw x mh all at full
    // effect.
    void image(int w, int h, int mw, int mh, uint16_t r = 32768, uint16_t g = 32768, uint16_t b = 32768)
    {
        MP_ResetSPEffectParams(&block);
        pixels.clear();
        for (int i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), {r, g, b});
        block.out_width = uint32_t(w);
        block.out_height = uint32_t(h);
        block.mask_width = uint32_t(mw);
        block.mask_height = uint32_t(mh);
        block.unprocessed = block.source = block.destination = pixels.data();
        mask.assign(size_t(mw) * size_t(mh), 65535);
    }

    // An RGB texture in the test slot, texel (x, y) from `texel`.
    void texture(int tw, int th, const std::function<void(int, int, uint8_t *)> &texel)
    {
        MP_UI_AllocTexture(kTexSlot, tw, th, 3, 0);
        uint8_t *data = MP_UI_GetTextureData(kTexSlot);
        ASSERT_NE(data, nullptr);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                texel(x, y, data + (size_t(y) * tw + x) * 3);
    }
    void flatTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        texture(4, 4, [=](int, int, uint8_t *t) { t[0] = r, t[1] = g, t[2] = b; });
    }

    // Layer 0 on the test slot with neutral settings: the texture's colour, unshaded.
    void layer()
    {
        block.texture_mask[0] = mask.data();
        block.texture_active[0] = 1;
        block.texture_opacity[0] = 1.0f;
        block.texture_index[0] = kTexSlot;
        block.texture_scale[0] = 1.0f;
        block.texture_luminance[0] = 1.0f;
        block.texture_gamma_r[0] = block.texture_gamma_g[0] = block.texture_gamma_b[0] = 0.5f;
        block.texture_color_source[0] = 1.0f;
        block.texture_specularity[0] = 1.0f;
    }

    const uint16_t *at(int x, int y) const { return pixels.data() + (size_t(y) * block.out_width + x) * 3; }

    void expectPixel(int x, int y, const uint16_t (&expected)[3], const std::string &what) const
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at(x, y)[c], expected[c], 2) << what << " at " << x << "," << y << " channel " << c;
    }

    SPEffectParams block{};
    std::vector<uint16_t> pixels, mask;
};

// A flat texture on a flat image: no relief on either side, so the normal is straight up
// (shade 1.5) and every pixel takes the same value, worked out from the formulas.
TEST_F(SPTextureMasks, FlatTextureOnFlatImage)
{
    struct Case {
        const char *name;
        uint16_t image[3];
        uint8_t texel[3];
        std::function<void(SPEffectParams &)> set;
        uint16_t expected[3];
    };
    const uint16_t grey[3] = {32768, 32768, 32768};
    const uint16_t colour[3] = {40000, 20000, 10000};
    const auto none = [](SPEffectParams &) {};
    const std::vector<Case> cases = {
        // texture grey 0.5 x brightness (0.75 + 1/2048 + 0.5) x 2 x 0.5^1.5
        {"colour source 1", {grey[0], grey[1], grey[2]}, {128, 128, 128}, none, {28973, 28973, 28973}},
        {"opacity 0.5",
         {grey[0], grey[1], grey[2]},
         {128, 128, 128},
         [](SPEffectParams &p) { p.texture_opacity[0] = 0.5f; },
         {30870, 30870, 30870}},
        {"luminance 0.5",
         {grey[0], grey[1], grey[2]},
         {128, 128, 128},
         [](SPEffectParams &p) { p.texture_luminance[0] = 0.5f; },
         {10243, 10243, 10243}},
        {"colour source 1 takes the texture's colour",
         {colour[0], colour[1], colour[2]},
         {128, 128, 128},
         none,
         {26526, 26526, 26526}},
        {"colour source 0 keeps the image's ratios",
         {colour[0], colour[1], colour[2]},
         {128, 128, 128},
         [](SPEffectParams &p) { p.texture_color_source[0] = 0.0f; },
         {45474, 22737, 11368}},
        {"structure 2 lights the flat normal at 1.5",
         {grey[0], grey[1], grey[2]},
         {120, 100, 50},
         [](SPEffectParams &p) { p.texture_structure[0] = 2.0f; },
         {40743, 33953, 16976}},
        {"specularity 64 with structure 0.5",
         {grey[0], grey[1], grey[2]},
         {120, 100, 50},
         [](SPEffectParams &p) {
             p.texture_structure[0] = 0.5f;
             p.texture_specularity[0] = 64.0f;
         },
         {34788, 28990, 14495}},
        {"specularity 256 lifts the brightness",
         {grey[0], grey[1], grey[2]},
         {128, 128, 128},
         [](SPEffectParams &p) { p.texture_specularity[0] = 256.0f; },
         {47788, 47788, 47788}},
        {"contrast 0.5",
         {grey[0], grey[1], grey[2]},
         {200, 100, 50},
         [](SPEffectParams &p) { p.texture_contrast[0] = 0.5f; },
         {57946, 16297, 0}},
        {"gammas 0, 0.5, 1",
         {grey[0], grey[1], grey[2]},
         {200, 100, 50},
         [](SPEffectParams &p) {
             p.texture_gamma_r[0] = 0.0f;
             p.texture_gamma_b[0] = 1.0f;
         },
         {40039, 57674, 57946}},
        {"blend mode 3 multiplies",
         {colour[0], colour[1], colour[2]},
         {200, 100, 50},
         [](SPEffectParams &p) { p.texture_layer_fx[0] = 3; },
         {25298, 6324, 1581}},
        // Every sample of a flat texture is the same: the average does not move.
        {"quality 4",
         {grey[0], grey[1], grey[2]},
         {128, 128, 128},
         [](SPEffectParams &p) { p.texture_quality[0] = 4; },
         {28973, 28973, 28973}},
        {"quality 2 with both perspectives at -1",
         {grey[0], grey[1], grey[2]},
         {128, 128, 128},
         [](SPEffectParams &p) {
             p.texture_quality[0] = 2;
             p.texture_perspective_h[0] = p.texture_perspective_v[0] = -1.0f;
         },
         {28973, 28973, 28973}},
        // Values the painter never passes are held to its ranges.
        {"quality 9 counts as 4, specularity 0 as 1",
         {grey[0], grey[1], grey[2]},
         {128, 128, 128},
         [](SPEffectParams &p) {
             p.texture_quality[0] = 9;
             p.texture_specularity[0] = 0.0f;
         },
         {28973, 28973, 28973}},
        {"opacity above 1 counts as 1, NaN structure as 0",
         {grey[0], grey[1], grey[2]},
         {128, 128, 128},
         [](SPEffectParams &p) {
             p.texture_opacity[0] = 3.0f;
             p.texture_structure[0] = std::numeric_limits<float>::quiet_NaN();
         },
         {28973, 28973, 28973}},
    };
    for (const Case &c : cases) {
        image(8, 6, 4, 3, c.image[0], c.image[1], c.image[2]);
        flatTexture(c.texel[0], c.texel[1], c.texel[2]);
        layer();
        c.set(block);
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE), MP_SUCCESS) << c.name;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                expectPixel(x, y, c.expected, c.name);
    }
}

// A one-pixel image has no span to spread the texture over; it is worked like any other.
TEST_F(SPTextureMasks, OnePixelImage)
{
    image(1, 1, 1, 1);
    flatTexture(128, 128, 128);
    layer();
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE), MP_SUCCESS);
    expectPixel(0, 0, {28973, 28973, 28973}, "1 x 1");
}

// The mask is read through the maps (a 4 x 3 mask on an 8 x 6 image: 2 x 2 blocks); a
// mask value of 0 leaves the pixel; the brush rectangle limits the change.
TEST_F(SPTextureMasks, MaskWeightsAndBrushRectangle)
{
    const uint16_t full[3] = {28973, 28973, 28973}, half[3] = {30870, 30870, 30870}, kept[3] = {32768, 32768, 32768};
    image(8, 6, 4, 3);
    flatTexture(128, 128, 128);
    layer();
    mask[1 * 4 + 1] = 0;
    mask[0 * 4 + 2] = 32768;
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE), MP_SUCCESS);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const int m = (y / 2) * 4 + x / 2;
            expectPixel(x, y, m == 5 ? kept : (m == 2 ? half : full), "whole image");
        }

    // Brush centre at mask pixel (1, 2) with half side 1: mask [0, 2) x [1, 3), image
    // columns 0..3 and rows 2..5.
    image(8, 6, 4, 3);
    layer();
    block.brush_x = 1;
    block.brush_y = 2;
    block.brush_scale = 1.5f / 707.0f;
    ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE), MP_SUCCESS);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            expectPixel(x, y, x < 4 && y >= 2 ? full : kept, "brush");
}

// A brush area at the image's left edge: the wrapped gradient there reads the plane at
// the right edge, outside the area. The result must not depend on what an earlier call
// left in the scratch image (here a half-bright or a uniform picture before).
TEST_F(SPTextureMasks, BrushAreaDoesNotReadAnEarlierCallsPlanes)
{
    const int w = 600, h = 580; // a scratch image large enough to come back from the pool
    std::vector<std::vector<uint16_t>> results;
    for (uint16_t earlierRight : {uint16_t(0), uint16_t(30000)}) {
        image(w, h, 60, 58, 30000, 30000, 30000);
        for (int y = 0; y < h; ++y)
            for (int x = w / 2; x < w; ++x)
                std::fill_n(pixels.begin() + (size_t(y) * w + x) * 3, 3, earlierRight);
        flatTexture(128, 128, 128);
        layer();
        block.texture_structure[0] = 2.0f;
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE), MP_SUCCESS);

        image(w, h, 60, 58, 30000, 30000, 30000);
        layer();
        block.texture_structure[0] = 2.0f;
        block.brush_x = 0;
        block.brush_y = 29;
        block.brush_scale = 5.5f / 707.0f;
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE), MP_SUCCESS);
        results.push_back(pixels);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_NE(results[0][(size_t(h / 2) * w + 10) * 3], 30000) << "the brush area was worked";
}

// The texture is centred on the image centre: with scale 1 the centre pixel (4, 3) of an
// 8 x 6 image reads texel (0, 0); offsets shift by texture widths and heights and wrap.
TEST_F(SPTextureMasks, ProjectionCentreAndOffsets)
{
    struct Case {
        float offsetH, offsetV;
        uint16_t expected[3]; // of texel (red, green) = (30 x column, 30 x row), blue 90
    };
    const Case cases[] = {
        {0.0f, 0.0f, {0, 0, 20371}},       // texel (0, 0)
        {0.25f, 0.0f, {40743, 0, 20371}},  // u = -2: column 6
        {-0.25f, 0.0f, {13581, 0, 20371}}, // column 2
        {0.0f, 0.5f, {0, 27162, 20371}},   // v = -4: row 4
    };
    for (const Case &c : cases) {
        image(8, 6, 4, 3);
        texture(8, 8, [](int x, int y, uint8_t *t) { t[0] = uint8_t(30 * x), t[1] = uint8_t(30 * y), t[2] = 90; });
        layer();
        block.texture_offset_h[0] = c.offsetH;
        block.texture_offset_v[0] = c.offsetV;
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, SP_CALC_TEXTURE), MP_SUCCESS);
        expectPixel(4, 3, c.expected, "offset " + std::to_string(c.offsetH) + "," + std::to_string(c.offsetV));
    }
}

// Layers that cannot be applied leave the image as it was.
TEST_F(SPTextureMasks, LayersThatChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void(SPEffectParams &)> set;
        unsigned flags = SP_CALC_TEXTURE;
    };
    const std::vector<Case> cases = {
        {"empty slot", [](SPEffectParams &) { MP_UI_FreeTexture(kTexSlot); }},
        // A grey slot would be read as RGB past its end.
        {"one-channel slot", [](SPEffectParams &) { MP_UI_AllocTexture(kTexSlot, 4, 4, 1, 0); }},
        {"index beyond the table", [](SPEffectParams &p) { p.texture_index[0] = SP_TEXTURE_INDEX_LIMIT; }},
        {"opacity 0", [](SPEffectParams &p) { p.texture_opacity[0] = 0.0f; }},
        {"active flag 2", [](SPEffectParams &p) { p.texture_active[0] = 2; }},
        {"texture group not asked for", [](SPEffectParams &) {}, SP_CALC_ALL & ~SP_CALC_TEXTURE},
    };
    for (const Case &c : cases) {
        image(8, 6, 4, 3, 1000, 2000, 3000);
        const std::vector<uint16_t> before = pixels;
        flatTexture(200, 10, 10);
        layer();
        c.set(block);
        ASSERT_EQ(MP_UI_CalcSPEffects(&block, c.flags), MP_SUCCESS) << c.name;
        EXPECT_EQ(pixels, before) << c.name;
    }
}

// Slopes of a 4 x 3 plane with neighbours wrapping around, at two scales.
TEST_F(SPTextureMasks, GradientWrapsAroundTheImage)
{
    image(4, 3, 4, 3);
    std::vector<uint16_t> scratch(4 * 3 * 3, 0);
    const uint16_t plane[12] = {100, 200, 400, 800, 1600, 3200, 6400, 12800, 0, 50, 25600, 51200};
    std::copy(plane, plane + 12, scratch.begin());
    struct Case {
        float scale;
        uint16_t pairs[12][2];
    };
    const Case cases[] = {
        {1.0f,
         {{28933, 30664},
          {34686, 31864},
          {36602, 29364},
          {30849, 29268},
          {28933, 35902},
          {34686, 34327},
          {36602, 37483},
          {30849, 37486},
          {28933, 31736},
          {34686, 32111},
          {36602, 31455},
          {30849, 31549}}},
        {0.5f,
         {{30850, 31716},
          {33727, 32316},
          {34685, 31066},
          {31808, 31018},
          {30850, 34335},
          {33727, 33547},
          {34685, 35125},
          {31808, 35127},
          {30850, 32252},
          {33727, 32439},
          {34685, 32111},
          {31808, 32158}}},
    };
    for (const Case &c : cases) {
        MP_CalcGradientFromLuminanceMap(&block, scratch.data(), 0, 0, 4, 3, 1, c.scale);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(scratch[12 + 2 * i], c.pairs[i][0]) << "scale " << c.scale << " pixel " << i;
            EXPECT_EQ(scratch[12 + 2 * i + 1], c.pairs[i][1]) << "scale " << c.scale << " pixel " << i;
        }
        EXPECT_TRUE(std::equal(plane, plane + 12, scratch.begin())) << "the luminance plane is only read";
    }
}

TEST_F(SPTextureMasks, PhongTableAndCurves)
{
    image(10, 10, 4, 6); // 100 image pixels per 25: exponent 4 x 0.2 + 1 at specularity 1
    layer();
    block.texture_gamma_r[0] = 0.0f;
    block.texture_gamma_b[0] = 1.0f;
    std::vector<MP_SPPhongTables> tables(1);
    MP_CalcSPPhongTable(&block, 0, tables.data());
    const MP_SPPhongTables &t = tables[0];
    const double half = 32768.0 / 65535.0;
    EXPECT_FLOAT_EQ(t.phong[0], 0.5f);
    EXPECT_FLOAT_EQ(t.phong[65535], 1.5f);
    EXPECT_NEAR(t.phong[32768], std::pow(half, 1.8) + 0.5, 1e-5);
    // Gammas 0, 0.5, 1 give factors 1.995, 1, 0.005 and balanced powers 1.4975, 0.005, 0.
    EXPECT_NEAR(t.red[32768], std::pow(half, 1.4975), 1e-5);
    EXPECT_NEAR(t.green[32768], std::pow(half, 0.005), 1e-5);
    EXPECT_FLOAT_EQ(t.blue[0], 1.0f);
    EXPECT_FLOAT_EQ(t.blue[32768], 1.0f);

    block.texture_specularity[0] = 256.0f; // e = 1: exponent 4 x 256 x 0.2 + 1
    MP_CalcSPPhongTable(&block, 0, tables.data());
    EXPECT_NEAR(t.phong[65000], std::pow(65000.0 / 65535.0, 205.8) + 0.5, 1e-4);
}

TEST_F(SPTextureMasks, UVMapGreyAndRelief)
{
    layer();
    // 8 x 8, dark left half, bright right half: the 7 x 7 window, shift 4, wrapping.
    texture(8, 8, [](int x, int, uint8_t *t) { t[0] = t[1] = t[2] = x < 4 ? 0 : 255; });
    MP_UI_GetTextureData(kTexSlot)[0] = 10; // texel (0, 0): grey (10 + 0 + 0) / 3
    MP_WorkBuffer uv = MP_CalcSPUVMap(&block, 0);
    ASSERT_TRUE(uv);
    const uint8_t *map = uv.as<uint8_t>();
    const auto px = [map](int x, int y) { return map + (y * 8 + x) * 3; };
    EXPECT_EQ(px(0, 0)[1], 3);
    EXPECT_EQ(px(5, 2)[1], 255);
    EXPECT_EQ(px(3, 4)[0], 255); // 7 x 765 >> 4 = 334, held to 127
    EXPECT_EQ(px(1, 4)[0], 16);  // 7 x -255 >> 4 = -112
    EXPECT_EQ(px(5, 4)[0], 239); // right 6, 7, 0 against left 4, 3, 2: 7 x 255 >> 4 = 111
    EXPECT_EQ(px(3, 4)[2], 128); // no vertical relief
    EXPECT_EQ(px(7, 7)[2], 128);

    // Textures smaller than the window wrap as often as needed.
    for (int side : {1, 2}) {
        texture(side, side, [](int x, int y, uint8_t *t) { t[0] = t[1] = t[2] = uint8_t(90 * (x + 2 * y)); });
        uv = MP_CalcSPUVMap(&block, 0);
        ASSERT_TRUE(uv);
        for (int i = 0; i < side * side; ++i) {
            EXPECT_EQ(uv.as<uint8_t>()[i * 3], 128) << side;
            EXPECT_EQ(uv.as<uint8_t>()[i * 3 + 2], 128) << side;
        }
    }

    MP_UI_FreeTexture(kTexSlot);
    EXPECT_FALSE(MP_CalcSPUVMap(&block, 0));
}

TEST_F(SPTextureMasks, PerspectiveWeights)
{
    struct Case {
        float h, v;
        int w, hgt;
        float total;                                // what every weight was divided by
        std::vector<std::pair<int, float>> columns; // (index, weight)
        std::vector<std::pair<int, float>> rows;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 11, 7, 1.0f, {{0, 0.0f}, {5, 0.0f}, {10, 0.0f}}, {{0, 0.0f}, {6, 0.0f}}},
        {0.25f, 0.0f, 101, 5, 1.0f, {{0, 0.0f}, {50, 0.25f}, {100, 0.5f}}, {{0, 0.0f}, {4, 0.0f}}},
        {-0.25f, 0.0f, 101, 5, 1.0f, {{0, 0.505f}, {100, 0.005f}}, {{2, 0.0f}}},
        // 0.75: J = 0.5, turning point o = 50 on 101 columns; the peak 1.01 divides.
        {0.75f,
         0.0f,
         101,
         5,
         1.01f,
         {{0, 0.5f}, {49, 0.5f + 49.0f / 49.0f * 0.5f}, {50, 51.0f / 50.0f * 0.5f + 0.5f}},
         {{0, 0.0f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
        block.texture_perspective_h[0] = c.h;
        block.texture_perspective_v[0] = c.v;
        std::vector<float> cw(size_t(c.w), -1.0f), rw(size_t(c.hgt), -1.0f);
        MP_CalcSPTexturePerspective(cw.data(), rw.data(), c.w, c.hgt, &block, 0);
        for (auto [i, v] : c.columns)
            EXPECT_NEAR(cw[size_t(i)], v / c.total, 1e-4) << "column " << i;
        for (auto [i, v] : c.rows)
            EXPECT_NEAR(rw[size_t(i)], v / c.total, 1e-4) << "row " << i;
    }

    // Both at 1: each array peaks near 1 and is divided by the sum of the peaks.
    block.texture_perspective_h[0] = block.texture_perspective_v[0] = 1.0f;
    std::vector<float> cw(40), rw(30);
    MP_CalcSPTexturePerspective(cw.data(), rw.data(), 40, 30, &block, 0);
    const float columnMax = *std::max_element(cw.begin(), cw.end());
    const float rowMax = *std::max_element(rw.begin(), rw.end());
    EXPECT_LE(columnMax + rowMax, 1.0f + 1e-6f);
    EXPECT_GT(columnMax + rowMax, 0.999f);
    EXPECT_NEAR(columnMax / rowMax, (40.0f / 39.0f) / (30.0f / 29.0f), 1e-5);
}

} // namespace sp_texture_masks_test
