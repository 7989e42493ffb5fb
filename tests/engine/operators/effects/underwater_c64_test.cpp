#include "operators/effects/underwater_c64.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace underwater_c64_test
{

using namespace tone_test;
using block_picture::run;

class UnderwaterC64 : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }
};

// Both operators: the slider in row 0, a plain layer row 1.
std::unique_ptr<MP_Params> slider(float value)
{
    auto params = makeParams();
    params->p[0][0] = value;
    setLayer(*params, 1);
    return params;
}

// A palette value as the operator stores it: v x 256 through the float round trip.
uint16_t paletteValue(int v)
{
    return converted(uint16_t(v * 256));
}

Pixel paletteColour(int r, int g, int b)
{
    return {paletteValue(r), paletteValue(g), paletteValue(b)};
}

TEST_F(UnderwaterC64, UnderwaterDimsRedThenGreenThenBlueWithDepth)
{
    // A column of 12 rows, all (40000, 40000, 40000); rows lie at g = y / 12 x 0.2 + depth.
    constexpr int H = 12;
    const Image source(size_t(H) * 3, 40000);
    struct Case {
        float depth;
        int row;
        Pixel expected;
    } cases[] = {
        {0.0f, 0, {40000, 40000, 40000}}, // weights 16384: the top row stays
        // g = 0.1833, kr = 0.275: wr = 16384 - 4505 = 11879.
        {0.0f, 11, {29001, 40000, 40000}},
        // g = 0.5: kr = 0.75 (wr 4096), kg = 0.375 (wr 10240), kb = 0.
        {0.5f, 0, {10000, 25000, 40000}},
        // Depth 1: red and green are gone; blue keeps a quarter at the top (kb = 0.75)
        // and nothing below g = 1.1667.
        {1.0f, 0, {0, 0, 10000}},
        {1.0f, 11, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        const Image result = run("MP_calcPixelUnderWater", *slider(c.depth), source, 1, H);
        EXPECT_EQ(pixelAt(result, size_t(c.row)), c.expected) << c.depth << " row " << c.row;
    }
    // The blend worker takes the same colour: at 50 % it is halfway to the source.
    auto half = slider(0.5f);
    setLayer(*half, 1, 0.0f, 50.0f);
    const Image mixed = run("MP_calcPixelUnderWater", *half, source, 1, H);
    const Pixel top = pixelAt(mixed, 0);
    EXPECT_NEAR(top[0], 25000, 1);
    EXPECT_NEAR(top[1], 32500, 1);
    EXPECT_NEAR(top[2], 40000, 1);

    const auto params = slider(0.3f);
    expectInPlaceMatchesSeparate("MP_calcPixelUnderWater", *params);
    expectDirectMatchesMixed("MP_calcPixelUnderWater", *params, 1, 1);
    // A preset's depth of any size, or none, keeps every channel within the source's.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float depth : {-1e30f, 1e30f, -3.0f, nan}) {
        const Image pattern = patternImage(5, 3);
        const Image result = run("MP_calcPixelUnderWater", *slider(depth), pattern, 5, 3);
        for (size_t i = 0; i < result.size(); ++i)
            ASSERT_LE(result[i], pattern[i]) << depth;
    }
}

TEST_F(UnderwaterC64, PaletteTakesTheNearestEntryAndTheLowestIndexOnATie)
{
    struct Case {
        int r, g, b, index;
    } cases[] = {
        {0, 0, 0, 0},        {255, 255, 255, 1},  {104, 55, 43, 2},
        {149, 149, 149, 15}, {128, 128, 128, 12}, // 20² x 3 to entry 12 against 21² x 3 to entry 15
        {0, 42, 60, 0},                           // as far from black as from entry 11 (68, 68, 68)
        {60, 200, 255, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_C64PaletteIndex(c.r, c.g, c.b), c.index) << c.r << ", " << c.g << ", " << c.b;
}

TEST_F(UnderwaterC64, C64FillsBlocksWithThePaletteColourOfTheirMean)
{
    // "Raster" 0: blocks of 2 x 1. A 5 x 2 picture: the last block of each row is cut to
    // one pixel. Each block's 8-bit mean and its entry are given beside it.
    const Image small = imageOf({{0x8000, 0x8000, 0x8000},
                                 {0x80FF, 0x80FF, 0x80FF}, // mean 128 -> 12
                                 {0xFFFF, 0xFFFF, 0xFFFF},
                                 {0xFF00, 0xFF00, 0xFF00}, // 255 -> 1
                                 {0x0000, 0x2A00, 0x3C00}, // alone: tie -> 0
                                 {0x6800, 0x3700, 0x2B00},
                                 {0x6800, 0x3700, 0x2BFF}, // entry 2 exactly
                                 {0x0100, 0x0000, 0x0000},
                                 {0x0000, 0x0000, 0x0000},   // 0x80 >> 8: 0
                                 {0x9500, 0x9500, 0x9500}}); // 15
    const Pixel expected[] = {paletteColour(108, 108, 108), paletteColour(108, 108, 108), paletteColour(255, 255, 255),
                              paletteColour(255, 255, 255), paletteColour(0, 0, 0),       paletteColour(104, 55, 43),
                              paletteColour(104, 55, 43),   paletteColour(0, 0, 0),       paletteColour(0, 0, 0),
                              paletteColour(149, 149, 149)};
    const Image result = run("MP_calcPixelC64", *slider(0.0f), small, 5, 2);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(pixelAt(result, i), expected[i]) << i;

    // "Raster" 1: blocks of 20 x 10, cut at the borders of a 25 x 12 picture; a preset's
    // value above the slider's range gives the same blocks. Each block here is one flat
    // colour but for one pixel that its mean swallows.
    constexpr int W = 25, H = 12;
    Image quarters(size_t(W) * H * 3);
    const auto region = [](int x, int y) { return (x < 20 ? 0 : 1) + (y < 10 ? 0 : 2); };
    const Pixel flat[4] = {
        {0x6F00, 0x3D00, 0x8600}, {0x3500, 0x2800, 0x7900}, {0x9A00, 0xD200, 0x8400}, {0x4400, 0x4400, 0x4400}};
    const Pixel entries[4] = {paletteColour(111, 61, 134), paletteColour(53, 40, 121), paletteColour(154, 210, 132),
                              paletteColour(68, 68, 68)};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                quarters[(size_t(y) * W + x) * 3 + c] = flat[region(x, y)][c];
    quarters[(size_t(5) * W + 7) * 3] = 0xFFFF;
    for (float raster : {1.0f, 5.0f, 1e30f}) {
        const Image blocks = run("MP_calcPixelC64", *slider(raster), quarters, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(pixelAt(blocks, size_t(y) * W + x), entries[region(x, y)]) << x << ", " << y;
    }
    // One pixel wide: every block is that pixel wide and e rows high.
    const Image column = imageOf({{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    const Image banded = run("MP_calcPixelC64", *slider(1.0f / 9.0f), column, 1, 4); // e = 2
    EXPECT_EQ(pixelAt(banded, 0), paletteColour(108, 108, 108));                     // mean 127: 19² x 3 to 12
    EXPECT_EQ(pixelAt(banded, 1), paletteColour(108, 108, 108));
    EXPECT_EQ(pixelAt(banded, 2), paletteColour(0, 0, 0));

    // Values no slider gives and tiny pictures neither hang nor crash.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float raster : {-1e30f, nan, -1.0f})
        EXPECT_EQ(run("MP_calcPixelC64", *slider(raster), small, 5, 2),
                  run("MP_calcPixelC64", *slider(0.0f), small, 5, 2));
    EXPECT_EQ(pixelAt(run("MP_calcPixelC64", *slider(0.5f), imageOf({{0x8000, 0x8000, 0x8000}}), 1, 1), 0),
              paletteColour(108, 108, 108));
}

TEST_F(UnderwaterC64, C64MixesByOpacityAndGeometryInPlace)
{
    constexpr int W = 16, H = 12;
    const Image source = patternImage(W, H);
    const auto params = slider(0.3f);
    expectInPlaceMatchesSeparate("MP_calcPixelC64", *params, source, W, H);
    expectDirectMatchesMixed("MP_calcPixelC64", *params, 1, 1, source, W, H);
    const Image full = run("MP_calcPixelC64", *params, source, W, H);
    auto half = slider(0.3f);
    setLayer(*half, 1, 0.0f, 50.0f);
    const Image mixed = run("MP_calcPixelC64", *half, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(mixed[i], (int(source[i]) + int(full[i])) / 2, 1) << i;
    // A geometry set around the left edge: its pixels take the palette (the set's soft
    // edge leaves column 0 just under full strength), the right part keeps its own
    // through the round trip.
    auto shaped = slider(0.3f);
    const float set[8] = {1.0f, 0.12f, 2.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.5f};
    std::copy(set, set + 8, shaped->p[2]);
    const Image masked = run("MP_calcPixelC64", *shaped, source, W, H);
    for (int y = 0; y < H; ++y)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(masked[(size_t(y) * W) * 3 + c], full[(size_t(y) * W) * 3 + c], 8) << y;
            EXPECT_EQ(masked[(size_t(y) * W + 12) * 3 + c], converted(source[(size_t(y) * W + 12) * 3 + c])) << y;
        }
    MP_FreeGeometrySetBuffers();
}

std::vector<float> g_c64Fractions;

void recordC64Fraction(int, float fraction)
{
    g_c64Fractions.push_back(fraction);
}

TEST_F(UnderwaterC64, C64ReportsAfterEvery1024RowsAndStopsOnAbort)
{
    for (int height : {1023, 1030}) {
        Image image(size_t(2) * height * 3, 30000);
        auto params = slider(0.0f);
        g_c64Fractions.clear();
        MP_SetProgressReporter(recordC64Fraction);
        ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelC64", 2, height, image.data(), image.data(), 6, 6, params.get(), 3,
                                     0.2f, 0.4f),
                  0);
        MP_SetProgressReporter(nullptr);
        if (height < 1024) {
            EXPECT_TRUE(g_c64Fractions.empty());
        } else {
            ASSERT_EQ(g_c64Fractions.size(), 1u);
            EXPECT_FLOAT_EQ(g_c64Fractions[0], 0.2f + 0.4f * (1024.0f / 1030.0f));
        }
    }
    // An abort leaves a separate destination unwritten and says so, for both operators.
    const Image source = patternImage(6, 4);
    for (const char *kernel : {"MP_calcPixelC64", "MP_calcPixelUnderWater"}) {
        Image input = source, destination(source.size(), 7);
        auto params = slider(0.5f);
        MP_UI_SetAbort(1);
        EXPECT_EQ(MP_CalcPixelByName(kernel, 6, 4, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0),
                  MP_ABORTED)
            << kernel;
        MP_UI_SetAbort(0);
        EXPECT_EQ(destination, Image(source.size(), 7)) << kernel;
    }
}

} // namespace underwater_c64_test
