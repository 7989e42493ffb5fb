// The neighbourhood that the local contour, the colour contrast and the colour clouds
// share, through the three operators: its border rules, its extremes and the runs'
// failures.

#include "operators/detail/bilateral_walk.h"
#include "operators/detail/colour_clouds.h"
#include "operators/detail/colour_contrast.h"
#include "operators/detail/local_contour.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/bilateral_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace bilateral_walk_test
{

using namespace tone_test;
using namespace bilateral_test;

struct Operator {
    const char *name;
    OperatorEntry entry;
    float strength; // a setting that changes a picture
};
const Operator kOperators[] = {
    {"MP_calcPixelLocalContour", MP_calcPixelLocalContour, 0.9f},
    {"MP_calcPixelColorContrast", MP_calcPixelColorContrast, 0.8f},
    {"MP_calcPixelColorClouds", MP_calcPixelColorClouds, 0.5f},
};

class BilateralWalk : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }
};

TEST_F(BilateralWalk, ReachFollowsTheSliderTheLoopStepAndItsLimits)
{
    struct Case {
        float radius, scale;
        int loopstep, divisor;
        int reach, step;
    };
    const Case cases[] = {
        {0.2f, 0.5f, 1, 11, 50, 5},  // 50 pixels, step 1 + 50 / 11, on its grid already
        {0.23f, 0.5f, 1, 11, 54, 6}, // 57 pixels, step 1 + 57 / 11, lowered to its grid
        {0.0f, 1.0f, 3, 11, 1, 3},   // at least 1, whatever the step
        {1.0f, 1.0f, 1, 1000, 500, 1}, {40.0f, 1.0f, 1, 1000, 500, 1}, // a preset's value past the slider
        {-2.0f, 1.0f, 0, 0, 1, 1},                                     // no loop step, no divisor: one step still
    };
    for (const Case &c : cases) {
        auto params = makeParams();
        params->p[kRadiusRow][0] = c.radius;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = c.scale;
        params->loopstep = c.loopstep;
        params->cpu_loopstep_mulitplier = float(c.divisor);
        const MP_BilateralReach reach = MP_BilateralReachOf(params.get(), kRadiusRow);
        EXPECT_EQ(reach.reach, c.reach) << c.radius;
        EXPECT_EQ(reach.step, c.step) << c.radius;
        EXPECT_FLOAT_EQ(reach.scale, 65535.0f / (2.0f * float(c.reach) * float(c.reach)));
    }
}

// Reach 1 with a loop step of 3: the top row and the left column have no neighbour on
// the grid and keep their colour; the others change.
TEST_F(BilateralWalk, APixelWithoutNeighboursKeepsItsColour)
{
    constexpr int width = 6, height = 5;
    const Image source = gentleImage(width, height);
    for (const Operator &op : kOperators) {
        const Image result = runInPlace(op.entry, *bilateralParams(1, op.strength, 1.0f, 3), source, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel before = pixelAt(source, size_t(y) * width + x);
                const Pixel after = pixelAt(result, size_t(y) * width + x);
                if (x == 0 || y == 0) {
                    for (int c = 0; c < 3; ++c)
                        EXPECT_LE(std::abs(int(after[c]) - int(before[c])), 1) << op.name << " " << x << "," << y;
                }
            }
        EXPECT_NE(result, source) << op.name;
    }
}

// Panorama mode: the right column takes in the left one; rows never wrap.
TEST_F(BilateralWalk, PanoramaWrapsTheColumns)
{
    constexpr int width = 8, height = 5;
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x == 0 ? Pixel{36000, 24000, 12000} : Pixel{16000, 20000, 24000});
    const Image source = imageOf(pixels);
    for (const Operator &op : kOperators) {
        auto params = bilateralParams(1, op.strength);
        const Image plain = runInPlace(op.entry, *params, source, width, height);
        MP_UI_SetPanoramaMode(1);
        const Image wrapped = runInPlace(op.entry, *params, source, width, height);
        MP_UI_SetPanoramaMode(0);
        EXPECT_NE(pixelAt(wrapped, width - 1), pixelAt(plain, width - 1)) << op.name;
        EXPECT_EQ(pixelAt(wrapped, width / 2), pixelAt(plain, width / 2)) << op.name;
    }
}

// The smallest and largest reaches (the reach-500 kernel's rows are up to 501 wide) on
// tiny and thin pictures, in both modes and on both paths: nothing is read or written
// outside them (the sanitizer build watches). A single pixel is its own neighbourhood:
// its contour is its own luminance, so it keeps its colour there.
TEST_F(BilateralWalk, ExtremeReachesOnTinyPictures)
{
    struct Size {
        int width, height;
    };
    for (const Operator &op : kOperators)
        for (const int reach : {0, 500})
            for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{6, 5}})
                for (int panorama : {0, 1})
                    for (float mode : {0.0f, 48.0f}) {
                        auto params = bilateralParams(reach, op.strength);
                        setLayer(*params, kLayerRow, mode);
                        MP_UI_SetPanoramaMode(panorama);
                        const Image source = gentleImage(size.width, size.height);
                        const Image result = runInPlace(op.entry, *params, source, size.width, size.height);
                        MP_UI_SetPanoramaMode(0);
                        if (size.width * size.height == 1 && op.entry == MP_calcPixelLocalContour)
                            expectNear(pixelAt(result, 0), {double(source[0]), double(source[1]), double(source[2])},
                                       1.0, op.name);
                    }
}

// A preset may hold values past the sliders: a strength counts as its nearest end (not a
// number as 0), a radius past the slider as the largest reach.
TEST_F(BilateralWalk, PresetValuesPastTheSlidersCountAsTheirLimits)
{
    constexpr int width = 12, height = 10;
    const Image source = gentleImage(width, height);
    const struct {
        float value, limit;
    } strengths[] = {{5.0f, 1.0f}, {-3.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Operator &op : kOperators) {
        for (const auto &s : strengths)
            EXPECT_EQ(runInPlace(op.entry, *bilateralParams(2, s.value), source, width, height),
                      runInPlace(op.entry, *bilateralParams(2, s.limit), source, width, height))
                << op.name << " strength " << s.value;
        auto far = bilateralParams(500, op.strength);
        far->p[kRadiusRow][0] = 40.0f;
        EXPECT_EQ(runInPlace(op.entry, *far, source, width, height),
                  runInPlace(op.entry, *bilateralParams(500, op.strength), source, width, height))
            << op.name;
    }
}

// An aborted run says so; the operators that build their result aside leave the
// destination alone. A record whose kernel rows were never filled walks the centre
// column only, and one without a loop step still ends.
TEST_F(BilateralWalk, AbortAndUnpreparedRecords)
{
    const Image source = gentleImage(8, 6);
    for (const Operator &op : kOperators) {
        Image input = source, destination(source.size(), 7);
        auto params = bilateralParams(2, op.strength);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(op.name, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << op.name;
        if (op.entry != MP_calcPixelLocalContour) {
            EXPECT_EQ(destination, Image(source.size(), 7)) << op.name;
        }

        auto bare = bilateralParams(2, op.strength, 1.0f, 0);
        bare->cpu_loopstep_mulitplier = 0.0f;
        std::fill(std::begin(bare->lx), std::end(bare->lx), int16_t(0));
        bare->lx_max = 0;
        EXPECT_NE(runInPlace(op.entry, *bare, source, 8, 6), source) << op.name;
    }
}

} // namespace bilateral_walk_test
