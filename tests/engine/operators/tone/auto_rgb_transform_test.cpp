#include "operators/tone/auto_rgb_transform.h"

#include "core/engine_state.h"
#include "core/progress.h"
#include "core/types.h"
#include "operators/tone/channel_curves.h"
#include "tone_fixtures.h"

#include <algorithm>
#include <limits>
#include <string>

namespace auto_rgb_transform_test {

using namespace tone_test;

constexpr int kLayerRow = 2;

class AutoRGBTransform : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> autoParams(float brightness, float iterations)
    {
        auto params = makeParams();
        params->p[0][0] = brightness;
        params->p[1][0] = iterations;
        setLayer(*params, kLayerRow);
        return params;
    }
};

// 30 x 20 pixels, each channel a different set of 600 distinct levels, so that the black
// level (the first at which trunc(600 x 0.0025) = 1 pixel lies) is the channel's
// smallest value and the white level (trunc(600 x 0.99999) = 599 pixels) its second
// largest.
constexpr int kWidth = 30, kHeight = 20;
Image distinctLevels()
{
    Image image(size_t(kWidth) * kHeight * 3);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        image[3 * size_t(i)] = uint16_t(1000 + 100 * i);
        image[3 * size_t(i) + 1] = uint16_t(65535 - 100 * i);
        image[3 * size_t(i) + 2] = uint16_t(20000 + (i * 37 % 600) * 70);
    }
    return image;
}
constexpr int kBlack[3] = {1000, 65535 - 100 * 599, 20000};
constexpr int kWhite[3] = {1000 + 100 * 598, 65535 - 100, 20000 + 598 * 70};

// "RGB Transformation" with the measured levels and one gamma for all channels.
Image transformed(const Image &source, float gamma)
{
    auto params = makeParams();
    for (int c = 0; c < 3; ++c) {
        params->p[3 * c][0] = float(kBlack[c]) / 65535.0f;
        params->p[3 * c + 1][0] = gamma;
        params->p[3 * c + 2][0] = float(kWhite[c]) / 65535.0f;
    }
    setLayer(*params, 9);
    Image image = source;
    MP_calcPixelRGBTransform(kWidth, kHeight, image.data(), image.data(), 6, 6, params.get());
    return image;
}

// A target above every median raises each gamma in every step (0.5 + 0.25 + 0.125 ...), a
// target of 0 lowers it; the last step's adjustment is computed but never run. 5, 8 and
// 11 steps for "Iterationen" 0, 0.5 and 1.
TEST_F(AutoRGBTransform, GammaSearchWithMeasuredLevels)
{
    struct Case {
        float brightness, iterations, gamma;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.5f + 0.25f + 0.125f + 0.0625f + 0.03125f},
        {1.0f, 0.5f, 0.5f + 0.5f * (1.0f - 1.0f / 128.0f)},
        {1.0f, 1.0f, 0.5f + 0.5f * (1.0f - 1.0f / 1024.0f)},
        {0.0f, 0.0f, 0.5f - 0.25f - 0.125f - 0.0625f - 0.03125f},
    };
    const Image source = distinctLevels();
    for (const Case &c : cases)
        EXPECT_EQ(
            runInPlace(MP_calcPixelAutoRGBTransform, *autoParams(c.brightness, c.iterations), source, kWidth, kHeight),
            transformed(source, c.gamma))
            << "brightness " << c.brightness << ", iterations " << c.iterations;
}

// Levels spread evenly over the range: with enough steps each channel's median ends
// close to the target brightness.
TEST_F(AutoRGBTransform, MediansApproachTheTarget)
{
    constexpr int width = 64, height = 48, pixels = width * height;
    Image source(size_t(pixels) * 3);
    for (int i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            source[3 * size_t(i) + size_t(c)] = uint16_t((i * 37 + c * 1000) % pixels * 21);
    const Image result = runInPlace(MP_calcPixelAutoRGBTransform, *autoParams(0.4f, 1.0f), source, width, height);
    for (int c = 0; c < 3; ++c) {
        std::vector<uint16_t> channel;
        for (size_t i = size_t(c); i < result.size(); i += 3)
            channel.push_back(result[i]);
        std::nth_element(channel.begin(), channel.begin() + channel.size() / 2, channel.end());
        EXPECT_NEAR(channel[channel.size() / 2], 0.4 * 65536, 0.01 * 65535) << "channel " << c;
    }
}

// One part of the window per step; the window is left moved on by its width.
TEST_F(AutoRGBTransform, MovesTheProgressWindowOnByItsWidth)
{
    Image image = distinctLevels();
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelAutoRGBTransform", kWidth, kHeight, image.data(), image.data(), 6, 6,
                                 autoParams(0.5f, 0.5f).get(), 3, 0.1f, 0.8f),
              0);
    EXPECT_NEAR(MP_ProgressOffset, 0.9f, 1e-6);
    EXPECT_NEAR(MP_ProgressScale, 0.1f, 1e-6);
}

// Values only a stored preset can carry run as the slider's nearest end: at most 11 steps
// and a target level within the range, on a single pixel as on a picture.
TEST_F(AutoRGBTransform, ValuesBeyondTheSlidersRunAsTheirNearestEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float brightness, iterations, heldBrightness, heldIterations;
    } cases[] = {{0.5f, 100.0f, 0.5f, 1.0f},      {0.5f, 1000.0f, 0.5f, 1.0f},    {0.5f, 4294967.0f, 0.5f, 1.0f},
                 {0.5f, -2147483.0f, 0.5f, 0.0f}, {4294967.0f, 0.5f, 1.0f, 0.5f}, {-2147483.0f, 0.5f, 0.0f, 0.5f},
                 {nan, nan, 0.0f, 0.0f}};
    const Image picture = distinctLevels(), pixel(3, 30000);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.brightness) + ", " + std::to_string(c.iterations));
        EXPECT_EQ(
            runInPlace(MP_calcPixelAutoRGBTransform, *autoParams(c.brightness, c.iterations), picture, kWidth, kHeight),
            runInPlace(MP_calcPixelAutoRGBTransform, *autoParams(c.heldBrightness, c.heldIterations), picture, kWidth,
                       kHeight));
        EXPECT_EQ(
            runInPlace(MP_calcPixelAutoRGBTransform, *autoParams(c.brightness, c.iterations), pixel, 1, 1),
            runInPlace(MP_calcPixelAutoRGBTransform, *autoParams(c.heldBrightness, c.heldIterations), pixel, 1, 1));
    }
}

int g_stepReports = 0;
bool g_abortAtFirstReport = false;
void countReport(int, float)
{
    ++g_stepReports;
    if (g_abortAtFirstReport)
        MP_UI_SetAbort(1);
}

// The abort flag ends the steps: a run told to stop during its first step stops before
// the next, returns MP_ABORTED and leaves the picture as it was.
TEST_F(AutoRGBTransform, AbortEndsTheSteps)
{
    const MP_ProgressReporter previous = MP_GetProgressReporter();
    MP_SetProgressReporter(countReport);
    const Image source = distinctLevels();
    const auto run = [&](bool abort, Image &image) {
        g_stepReports = 0;
        g_abortAtFirstReport = abort;
        const int result = MP_CalcPixelByName("MP_calcPixelAutoRGBTransform", kWidth, kHeight, image.data(),
                                              image.data(), 6, 6, autoParams(0.5f, 1.0f).get(), 3, 0.0f, 1.0f);
        MP_UI_SetAbort(0);
        return result;
    };
    Image whole = source, aborted = source;
    ASSERT_EQ(run(false, whole), 0);
    const int allReports = g_stepReports;
    ASSERT_GE(allReports, 11) << "a report in every one of the 11 steps";
    EXPECT_EQ(run(true, aborted), MP_ABORTED);
    EXPECT_LE(g_stepReports, allReports / 11) << "the first step's reports at most";
    EXPECT_EQ(aborted, source);
    MP_SetProgressReporter(previous);
}

TEST_F(AutoRGBTransform, InPlaceMatchesSeparateBuffers)
{
    auto params = autoParams(0.6f, 0.3f);
    expectInPlaceMatchesSeparate("MP_calcPixelAutoRGBTransform", *params);
    setLayer(*params, kLayerRow, 9.0f, 40.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelAutoRGBTransform", *params);
}

} // namespace auto_rgb_transform_test
