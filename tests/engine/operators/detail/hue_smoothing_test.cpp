#include "operators/detail/hue_smoothing.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace hue_smoothing_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kSharpnessRow = 1, kTargetRow = 2, kLayerRow = 3;

class HueSmoothing : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // Step 1 (a loop-step divisor far above the reach), a square kernel of half-width
    // `reach`, luminance weights that give a grey pixel its own value in the plane.
    static std::unique_ptr<MP_Params> hueParams(float radius, int reach, float sharpness,
                                                std::array<float, 3> target = {1.0f, 1.0f, 1.0f})
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->loopstep = 1;
        params->cpu_loopstep_mulitplier = 100000.0f;
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->kernel_exponent = 2.0f;
        for (int dy = -std::min(reach, MP_MAX_KERNEL_HEIGHT); dy <= std::min(reach, MP_MAX_KERNEL_HEIGHT); ++dy)
            params->lx[MP_MAX_KERNEL_HEIGHT + dy] = int16_t(reach);
        params->lx_max = reach;
        params->p[kRadiusRow][0] = radius;
        params->p[kSharpnessRow][0] = sharpness;
        for (int ch = 0; ch < 3; ++ch)
            params->p[kTargetRow][2 + ch] = target[size_t(ch)];
        setLayer(*params, kLayerRow);
        return params;
    }
};

// Reach 1 on 3 x 1 rows. Neighbours weigh exp(-1/2) beside the pixel, times
// 1 / (|d| / 65535 + 0.05) for a luminance difference d; the keep ratio r is the weighted
// mean of (|d| / 65535)^e, e = 2 x sharpness (0.002 at 0); the smoothed colour
// (1 - r) mean + r c is blended in by ((1 - h / 3))^24, h the distance of the mean
// chromaticity from the target's. A grey row under the white target has h = 0; a red one
// is left alone by white and smoothed by a red target.
TEST_F(HueSmoothing, WorkedRows)
{
    struct Case {
        OperatorEntry entry;
        float sharpness, opacity;
        std::array<float, 3> target;
        std::vector<Pixel> row;
        std::array<double, 2> expected; // red channel of x = 0 and x = 1
    };
    const std::vector<Pixel> grey = {{30000, 30000, 30000}, {30300, 30300, 30300}, {30000, 30000, 30000}};
    const std::vector<Pixel> red = {{30000, 10000, 10000}, {33000, 10000, 10000}, {30000, 10000, 10000}};
    const Case cases[] = {
        {MP_calcPixelColorSmooth, 0.5f, 100.0f, {1.0f, 1.0f, 1.0f}, grey, {30107.0, 30142.5}},
        {MP_calcPixelColorSmooth, 1.0f, 100.0f, {1.0f, 1.0f, 1.0f}, grey, {30107.2, 30142.1}},
        {MP_calcPixelColorSmooth, 0.0f, 100.0f, {1.0f, 1.0f, 1.0f}, grey, {30069.3, 30224.3}},
        {MP_calcPixelColorSmooth, 0.5f, 50.0f, {1.0f, 1.0f, 1.0f}, grey, {30053.5, 30221.2}}, // the mixing path
        {MP_calcPixelColorSmooth, 1.0f, 100.0f, {1.0f, 1.0f, 1.0f}, red, {30000.0, 32999.7}},
        {MP_calcPixelColorSmooth, 1.0f, 100.0f, {1.0f, 0.33f, 0.33f}, red, {30872.7, 31795.7}},
        {MP_calcPixelSkySmooth, 1.0f, 100.0f, {1.0f, 0.33f, 0.33f}, red, {30872.7, 31795.7}},
    };
    for (const Case &c : cases) {
        auto params = hueParams(0.0021f, 1, c.sharpness, c.target);
        setLayer(*params, kLayerRow, 0.0f, c.opacity);
        const Image result = runInPlace(c.entry, *params, imageOf(c.row), 3, 1);
        for (size_t x = 0; x < 2; ++x)
            EXPECT_NEAR(result[3 * x], c.expected[x], 2.0) << "x = " << x << ", sharpness " << c.sharpness;
        EXPECT_NEAR(result[1], c.row[0][1] == 10000 ? 10000 : c.expected[0], 2.0);
    }
}

// A uniform picture stays as it was; through the dispatcher in place equals between
// buffers and the mix with a meaningless mode equals the direct rows; panorama mode
// lets the left edge see the right one.
TEST_F(HueSmoothing, UniformPicturesPathsAndPanorama)
{
    constexpr int width = 12, height = 9;
    const Image uniform(size_t(width) * height * 3, 30000);
    for (OperatorEntry entry : {MP_calcPixelColorSmooth, MP_calcPixelSkySmooth})
        for (uint16_t v : runInPlace(entry, *hueParams(0.02f, 10, 0.7f), uniform, width, height))
            ASSERT_NEAR(v, 30000, 1);

    auto params = hueParams(0.012f, 6, 0.8f);
    params->loopstep = 2; // every other row and column
    for (const char *name : {"MP_calcPixelColorSmooth", "MP_calcPixelSkySmooth"}) {
        expectInPlaceMatchesSeparate(name, *params, gentleImage(37, 29), 37, 29);
        // The sky's direct rows form the hue-weight index as (3 - h) x 21845, the mix as
        // (1 - 0.33333 h) x 65535.
        expectDirectMatchesMixed(name, *params, kLayerRow, std::string(name) == "MP_calcPixelSkySmooth" ? 2 : 0,
                                 gentleImage(37, 29), 37, 29);
    }

    const Image row =
        imageOf({{30000, 30000, 30000}, {30000, 30000, 30000}, {30000, 30000, 30000}, {33000, 33000, 33000}});
    const Image plain = runInPlace(MP_calcPixelColorSmooth, *hueParams(0.0021f, 1, 1.0f), row, 4, 1);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelColorSmooth, *hueParams(0.0021f, 1, 1.0f), row, 4, 1);
    EXPECT_NEAR(plain[0], 30000, 1);
    EXPECT_GT(wrapped[0], 30100) << "offset -1 of x = 0 wraps to x = 3";
}

// Geometry once for the family (the two share the mixing frame); an aborted run reports
// the abort and leaves the destination as it was.
TEST_F(HueSmoothing, GeometryGatesAndAbort)
{
    expectGeometryGates(MP_calcPixelColorSmooth, *hueParams(0.012f, 6, 0.8f), 4, converted);
    for (const char *name : {"MP_calcPixelColorSmooth", "MP_calcPixelSkySmooth"}) {
        Image input = gentleImage(8, 6), destination(input.size(), 7);
        auto params = hueParams(0.012f, 6, 0.8f);
        MP_UI_SetAbort(1);
        const int result =
            MP_CalcPixelByName(name, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << name;
        EXPECT_EQ(destination, Image(input.size(), 7)) << name;
    }
}

// The largest reaches and sparse steps on tiny pictures neither crash nor read outside
// them; values from a preset outside their ranges (NaN among them) are held to them.
TEST_F(HueSmoothing, ExtremesOnTinyPictures)
{
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}}) {
            const Image source = patternImage(width, height);
            for (OperatorEntry entry : {MP_calcPixelColorSmooth, MP_calcPixelSkySmooth}) {
                auto widest = hueParams(1.0f, 500, 1.0f);
                MP_CalcKernelLx(2000, widest.get()); // the runner's record beyond 500 rows
                EXPECT_EQ(runInPlace(entry, *widest, source, width, height).size(), source.size());
                auto sparse = hueParams(1.0f, 500, 1.0f, {-4.0f, 9.0f, std::numeric_limits<float>::quiet_NaN()});
                sparse->loopstep = 7; // samples only every seventh offset from -reach
                sparse->cpu_loopstep_mulitplier = 1.0f;
                sparse->p[kSharpnessRow][0] = -2.0f;
                setLayer(*sparse, kLayerRow, 0.0f, 80.0f);
                EXPECT_EQ(runInPlace(entry, *sparse, source, width, height).size(), source.size());
            }
        }
    }
}

// Pinned outputs of both operators on a random picture of odd size wide enough for the runs
// of neighbouring pixels that go through the walk together: reach 6 at every offset, reach
// 10 on every other one, a 70 % mix gated by shapes and panorama mode; one, three and eight
// threads, on every instruction set.
TEST_F(HueSmoothing, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 97, height = 41;
    const Image source = detail_test::randomPicture(width, height, 0x4E5Au);
    struct Case {
        OperatorEntry entry;
        const char *name;
        float radius;
        int reach, loopstep;
        bool mixed, panorama;
        uint64_t hash;
    };
    const Case cases[] = {
        {MP_calcPixelColorSmooth, "colour", 0.012f, 6, 1, false, false, 0x09d6256b49616498ull},
        {MP_calcPixelColorSmooth, "colour", 0.02f, 10, 2, false, false, 0xfb996726a55759ddull},
        {MP_calcPixelColorSmooth, "colour", 0.012f, 6, 1, true, false, 0x04b49d0101f709baull},
        {MP_calcPixelColorSmooth, "colour", 0.012f, 6, 1, false, true, 0x453cfbf91e99c4e2ull},
        {MP_calcPixelSkySmooth, "sky", 0.012f, 6, 1, false, false, 0x54a569fcb25ee2b3ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = hueParams(c.radius, c.reach, 0.6f, {0.8f, 0.6f, 0.4f});
            params->loopstep = c.loopstep;
            if (c.mixed) {
                setLayer(*params, kLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kLayerRow + 1);
            }
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            const Image result = runInPlace(c.entry, *params, source, width, height);
            MP_UI_SetPanoramaMode(0);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.name) + " reach " + std::to_string(c.reach) +
                                                (c.mixed ? " mixed" : "") + (c.panorama ? " panorama" : "") + setting);
        }
    });
}

} // namespace hue_smoothing_test
