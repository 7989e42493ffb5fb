#include "operators/effects/two_tone.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace two_tone_test
{

using namespace tone_test;

constexpr int kRadiusRow = 0, kWhitePointRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

class TwoTone : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }

    // Reach `reach` at full size with its kernel rows, luminance weights 1/4, 1/2, 1/4 (a
    // grey pixel's luminance is its value), the mask curve flat at `mask`.
    static std::unique_ptr<MP_Params> twoToneParams(int reach, float whitePoint, float mask = 1.0f)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[kRadiusRow][0] = (float(reach) + 0.5f) / 500.0f;
        params->p[kWhitePointRow][0] = whitePoint;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(reach, params.get());
        return params;
    }

    static std::vector<uint16_t> reds(const Image &image)
    {
        std::vector<uint16_t> out;
        for (size_t i = 0; i < image.size(); i += 3)
            out.push_back(image[i]);
        return out;
    }
};

// One row whose every neighbourhood holds the whole row (levels 16, 32, 128, 192, 240):
// the threshold is the upper edge of the level where the running count first exceeds
// the white point's share of the five samples.
TEST_F(TwoTone, ThresholdIsThePercentileOfTheNeighbourhood)
{
    const Image source = greyRow({0x1000, 0x2000, 0x8000, 0xC000, 0xF000});
    struct Case {
        float whitePoint;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        // T = 2: the third level (128) is the first past it, threshold 129 / 256 = 0.5039.
        {0.5f, {0, 0, 0, 65535, 65535}},
        // T = 0: the upper edge of the lowest level, 17 / 256; the lowest pixel lies below.
        {0.0f, {0, 65535, 65535, 65535, 65535}},
        // T = 5: no level exceeds it, threshold 1.
        {1.0f, {0, 0, 0, 0, 0}},
        // Out of range from a preset: held to 0..1.
        {-3.0f, {0, 65535, 65535, 65535, 65535}},
        {7.0f, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        auto params = twoToneParams(10, c.whitePoint);
        const Image result = runInPlace(MP_calcPixelQuillmere, *params, source, 5, 1);
        EXPECT_EQ(reds(result), c.expected) << c.whitePoint;
        EXPECT_EQ(result[1], result[0]);
        EXPECT_EQ(result[14], result[12]);
    }
}

// Reach 1 (three columns), white point 0: a pixel brighter than its neighbours turns white
// although the picture is dark there, and a darker one in a bright part turns black; so
// does the last one, just below the upper edge of its level 234, the lowest one it sees.
TEST_F(TwoTone, ThresholdFollowsTheLocalBrightness)
{
    auto params = twoToneParams(1, 0.0f);
    ASSERT_EQ(params->lx[500], 1);
    const Image source = greyRow({1000, 1000, 3000, 1000, 60000, 50000, 60000, 60000});
    EXPECT_EQ(reds(runInPlace(MP_calcPixelQuillmere, *params, source, 8, 1)),
              (std::vector<uint16_t>{0, 0, 65535, 0, 65535, 0, 65535, 0}));

    // Panorama: the first column sees the last one (level 39 below its own 117).
    const Image edge = greyRow({30000, 40000, 40000, 40000, 40000, 10000});
    EXPECT_EQ(reds(runInPlace(MP_calcPixelQuillmere, *params, edge, 6, 1))[0], 0);
    MP_UI_SetPanoramaMode(1);
    EXPECT_EQ(reds(runInPlace(MP_calcPixelQuillmere, *params, edge, 6, 1))[0], 65535);
}

// The mask curve at the pixel's luminance mixes the two-tone value over the colour.
TEST_F(TwoTone, MaskCurveMixesOverTheColour)
{
    const Image source = imageOf({{40000, 20000, 30000}, {1000, 2000, 3000}, {60000, 61000, 62000}});
    auto none = twoToneParams(5, 0.5f, 0.0f);
    const Image kept = runInPlace(MP_calcPixelQuillmere, *none, source, 3, 1);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(kept[i], converted(source[i])) << i;

    auto half = twoToneParams(5, 0.5f, 0.5f);
    const Image mixed = runInPlace(MP_calcPixelQuillmere, *half, source, 3, 1);
    // Levels 107 (the first pixel's luminance 27500), 7 and 238: T = 1, threshold 108 / 256
    // = 0.4219; the first pixel (0.4196) and the second are black, the third white.
    const float tones[3] = {0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < source.size(); ++i) {
        const float c = float(source[i]) * kUnit;
        EXPECT_NEAR(mixed[i], int((0.5f * c + 0.5f * tones[i / 3]) * 65535.0f), 1) << i;
    }
}

// Tiny pictures and the radius at both ends of its slider, with and without panorama: the
// walk stays inside the picture and the kernel rows (the sanitizer build checks). A lone
// pixel is the only sample of its neighbourhood and lies below its level's upper edge.
TEST_F(TwoTone, ExtremeSizesAndRadii)
{
    struct Size {
        int width, height;
    };
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{3, 40}}) {
            for (float slider : {0.0f, 1.0f}) {
                auto params = twoToneParams(0, 0.5f);
                params->p[kRadiusRow][0] = slider;
                MP_CalcKernelLx(slider > 0.0f ? 500 : 1, params.get());
                const Image source = patternImage(size.width, size.height);
                Image result = source;
                ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelQuillmere", size.width, size.height, result.data(),
                                             result.data(), 6, 6, params.get(), -1, 0, 0),
                          MP_SUCCESS);
                for (uint16_t v : result)
                    EXPECT_TRUE(v == 0 || v == 65535) << size.width << "x" << size.height;
                if (size.width * size.height == 1) {
                    EXPECT_EQ(result, Image(3, 0));
                }
            }
        }
    }
}

TEST_F(TwoTone, InPlaceMixAndGeometry)
{
    auto params = twoToneParams(4, 0.5f);
    expectInPlaceMatchesSeparate("MP_calcPixelQuillmere", *params);
    expectDirectMatchesMixed("MP_calcPixelQuillmere", *params, kLayerRow, 1);
    detail_test::expectGeometryGates(MP_calcPixelQuillmere, *params, kGeometryRow, converted);
}

// Refused calls write nothing: a pixel that is not RGB16, a missing buffer; an aborted
// run says so instead of reporting a result it did not compute.
TEST_F(TwoTone, RefusedAndAbortedRuns)
{
    auto params = twoToneParams(2, 0.5f);
    const Image source = patternImage(6, 4);
    for (const auto &[sourceBytes, destinationBytes] : {std::pair{8, 6}, std::pair{6, 8}, std::pair{3, 3}}) {
        Image input = source, output(source.size(), 7);
        EXPECT_EQ(MP_calcPixelQuillmere(6, 4, input.data(), output.data(), sourceBytes, destinationBytes, params.get()),
                  MP_BADSIZE);
        EXPECT_EQ(output, Image(source.size(), 7));
    }
    Image output(source.size(), 7);
    EXPECT_EQ(MP_calcPixelQuillmere(6, 4, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(output, Image(source.size(), 7));
    MP_UI_SetAbort(1);
    Image input = source;
    EXPECT_EQ(MP_calcPixelQuillmere(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
}

} // namespace two_tone_test
