#include "operators/effects/fractal_grain.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace fractal_grain_test
{

using namespace tone_test;

constexpr int kIsoRow = 0, kRandomRow = 1, kLevelsRow = 2, kMaskRow = 3, kLayerRow = 4, kGeometryRow = 5;

struct Variant {
    const char *name;
    OperatorEntry entry;
};
const Variant kVariants[] = {{"MP_calcPixelFractalGrain", MP_calcPixelFractalGrain},
                             {"MP_calcPixelFractalHSVGrain", MP_calcPixelFractalHSVGrain},
                             {"MP_calcPixelFractalHSLGrain", MP_calcPixelFractalHSLGrain}};

class FractalGrain : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetVideoFrame(0);
        MP_UI_Init("", 4, 1920, 1080);
    }

    static std::unique_ptr<MP_Params> grainParams(float iso, float random, float levels, float mask = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kIsoRow][0] = iso;
        params->p[kRandomRow][0] = random;
        params->p[kLevelsRow][0] = levels;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }

    static Image grey(int width, int height, uint16_t v) { return Image(size_t(width) * size_t(height) * 3, v); }
};

// One full-size level ("Iterationen" 0, so A = A0 = 6889 at "ISO" 0.125) on a 16 x 16 grey
// of 30000: stream l draws rows 2l and 2l + 1, value after value. The grain values were
// worked out from the generator, the seeding and the mixing steps alone. RGB adds the grain
// to every channel; HSV and HSL move V (L) of the grey by grain / 65534, stored truncated.
TEST_F(FractalGrain, OneLevelGivesTheStreamsGrain)
{
    struct Worked {
        int x, y;
        uint16_t rgb, shade;
    };
    const struct {
        float random;
        std::vector<Worked> pixels;
    } cases[] = {
        {0.5f,
         {{0, 0, 32882, 32882},
          {1, 0, 36790, 36790},
          {15, 1, 30264, 30264},
          {0, 2, 34462, 34462},
          {7, 9, 28943, 28942},
          {5, 15, 36296, 36296},
          {15, 15, 35609, 35609}}},
        // "Zufall" 0: the streams keep the seeds drawn from the generator.
        {0.0f,
         {{0, 0, 34827, 34827},
          {1, 0, 23456, 23455},
          {15, 1, 29540, 29539},
          {0, 2, 32841, 32841},
          {7, 9, 25074, 25073},
          {5, 15, 29830, 29829},
          {15, 15, 30725, 30725}}},
    };
    constexpr int side = 16;
    for (const auto &c : cases) {
        const auto params = grainParams(0.125f, c.random, 0.0f);
        for (const Variant &variant : kVariants) {
            const Image out = runInPlace(variant.entry, *params, grey(side, side, 30000), side, side);
            const bool rgb = variant.entry == MP_calcPixelFractalGrain;
            for (const Worked &w : c.pixels) {
                const uint16_t expected = rgb ? w.rgb : w.shade;
                EXPECT_EQ(pixelAt(out, size_t(w.y * side + w.x)), (Pixel{expected, expected, expected}))
                    << variant.name << " at (" << w.x << ", " << w.y << "), Zufall " << c.random;
            }
        }
    }
}

// The grain does not depend on the picture: read off a grey through the RGB variant, it
// gives every pixel of a coloured picture its HSV and HSL result, V (L) moved by
// grain / 65534 and the colour converted back, weighed with the source by a flat mask
// of 0.5 (8192 in 14 bits).
TEST_F(FractalGrain, ColourVariantsMoveValueOrLightness)
{
    constexpr int width = 40, height = 24;
    constexpr uint16_t mid = 30000;
    const Image greyGrain =
        runInPlace(MP_calcPixelFractalGrain, *grainParams(0.125f, 0.5f, 0.3f), grey(width, height, mid), width, height);
    const Image source = patternImage(width, height); // hues all round the circle
    const auto params = grainParams(0.125f, 0.5f, 0.3f, 0.5f);
    for (const bool hsv : {true, false}) {
        const Image out =
            runInPlace(hsv ? MP_calcPixelFractalHSVGrain : MP_calcPixelFractalHSLGrain, *params, source, width, height);
        for (size_t p = 0; p < size_t(width) * height; ++p) {
            const int grain = int(greyGrain[3 * p]) - mid;
            const MP_Color o = MP_ColorFromRGB16(&source[3 * p]);
            float h = 0.0f, s = 0.0f, shade = 0.0f;
            MP_Color q{};
            if (hsv)
                MP_RGBtoHSV(o.r, o.g, o.b, &h, &s, &shade);
            else
                MP_RGBtoHSL(o.r, o.g, o.b, &h, &s, &shade);
            const float moved = MP_ClampF(float(grain) * 0.5f * (1.0f / 32767.0f) + shade, 0.0f, 1.0f);
            if (hsv)
                MP_HSVtoRGB(h, s, moved, &q.r, &q.g, &q.b);
            else
                MP_HSLtoRGB(h, s, moved, &q.r, &q.g, &q.b);
            const float grained[3] = {q.r, q.g, q.b};
            for (int c = 0; c < 3; ++c) {
                const int expected = (8192 * int(source[3 * p + c]) + 8192 * int(grained[c] * 65535.0f)) >> 14;
                ASSERT_EQ(out[3 * p + c], expected) << (hsv ? "HSV" : "HSL") << " pixel " << p << " channel " << c;
            }
        }
    }
}

// The mask on the direct rows weighs grain and source in 14 bits (a flat 0.5 gives 8192),
// the mix at 50 % opacity averages them, geometry shapes gate the grain; a mask of 0
// leaves the picture as it was.
TEST_F(FractalGrain, MaskAndOpacityWeighTheSameGrain)
{
    constexpr int width = 40, height = 30;
    constexpr uint16_t mid = 30000;
    const Image plain =
        runInPlace(MP_calcPixelFractalGrain, *grainParams(0.5f, 0.3f, 0.1f), grey(width, height, mid), width, height);
    ASSERT_NE(plain, grey(width, height, mid));
    const Image masked = runInPlace(MP_calcPixelFractalGrain, *grainParams(0.5f, 0.3f, 0.1f, 0.5f),
                                    grey(width, height, mid), width, height);
    auto half = grainParams(0.5f, 0.3f, 0.1f);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image mixed = runInPlace(MP_calcPixelFractalGrain, *half, grey(width, height, mid), width, height);
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(masked[i], (plain[i] * 8192 + 8192 * mid) >> 14) << i;
        ASSERT_NEAR(mixed[i], (plain[i] + mid) / 2.0, 1.0) << i;
    }
    detail_test::expectGeometryGates(MP_calcPixelFractalGrain, *grainParams(0.5f, 0.3f, 0.1f), kGeometryRow, converted);
    const Image source = gentleImage(width, height);
    for (const Variant &variant : kVariants)
        EXPECT_EQ(runInPlace(variant.entry, *grainParams(0.5f, 0.3f, 0.1f, 0.0f), source, width, height), source)
            << variant.name;
}

// Several levels (at 64 x 48 and "Iterationen" 0.5, the last three of 26 have grids of 16
// rows or more): the grain does not depend on the thread count, in place equals between
// buffers, and the direct rows equal the mix with a mode that changes nothing. Another
// frame of a video, or another "Zufall", gives another grain.
TEST_F(FractalGrain, LevelsAreRepeatableAndPathsAgree)
{
    constexpr int width = 64, height = 48;
    const Image source = gentleImage(width, height);
    const auto params = grainParams(0.4f, 0.5f, 0.5f);
    std::vector<Image> oneThread;
    MP_UI_Init("", 1, 1920, 1080);
    for (const Variant &variant : kVariants)
        oneThread.push_back(runInPlace(variant.entry, *params, source, width, height));
    MP_UI_Init("", 4, 1920, 1080);
    for (size_t i = 0; i < std::size(kVariants); ++i) {
        const Variant &variant = kVariants[i];
        SCOPED_TRACE(variant.name);
        EXPECT_EQ(runInPlace(variant.entry, *params, source, width, height), oneThread[i]);
        EXPECT_NE(oneThread[i], source);
        expectInPlaceMatchesSeparate(variant.name, *params, source, width, height);
        expectDirectMatchesMixed(variant.name, *params, kLayerRow, 1, source, width, height);

        EXPECT_NE(runInPlace(variant.entry, *grainParams(0.4f, 0.6f, 0.5f), source, width, height), oneThread[i]);
        MP_UI_SetVideoFrame(1);
        EXPECT_NE(runInPlace(variant.entry, *params, source, width, height), oneThread[i]);
        MP_UI_SetVideoFrame(0);
    }
}

// Grids under 16 pixels get no level at all: the RGB grain is 0, and HSV and HSL only
// round the colour through their space. The largest grain keeps white and black in range.
// Values a preset may hold outside the sliders end in bounded work.
TEST_F(FractalGrain, ExtremeSizesAndValues)
{
    const auto params = grainParams(1.0f, 1.0f, 1.0f);
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 40}, std::pair{40, 1}, std::pair{15, 40}}) {
        const Image source = patternImage(width, height);
        EXPECT_EQ(runInPlace(MP_calcPixelFractalGrain, *params, source, width, height), source);
        for (const Variant &variant : kVariants) {
            const Image out = runInPlace(variant.entry, *params, source, width, height);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], source[i], 1) << variant.name << " " << width << " x " << height;
        }
    }

    constexpr int side = 20;
    for (const Variant &variant : kVariants)
        for (uint16_t v : {uint16_t(0), uint16_t(65535)}) {
            const Image out = runInPlace(variant.entry, *params, grey(side, side, v), side, side);
            EXPECT_NE(out, grey(side, side, v)) << variant.name << " at " << v;
        }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float odd : {nan, -3.0f, 1e30f}) {
        const Image source = gentleImage(side, side);
        const Image out = runInPlace(MP_calcPixelFractalGrain, *grainParams(odd, odd, odd), source, side, side);
        EXPECT_EQ(out.size(), source.size());
    }
}

// An aborted run says so and leaves a separate destination unwritten.
TEST_F(FractalGrain, AbortLeavesTheDestination)
{
    constexpr int side = 24;
    const Image source = gentleImage(side, side);
    for (const Variant &variant : kVariants) {
        Image input = source, destination(source.size(), 7);
        auto params = grainParams(0.5f, 0.5f, 0.5f);
        MP_UI_SetAbort(1);
        const int result = MP_CalcPixelByName(variant.name, side, side, input.data(), destination.data(), 6, 6,
                                              params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << variant.name;
        EXPECT_EQ(destination, Image(source.size(), 7)) << variant.name;
    }
}

} // namespace fractal_grain_test
