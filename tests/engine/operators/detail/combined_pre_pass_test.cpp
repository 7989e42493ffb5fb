#include "operators/detail/combined_pre_pass.h"
#include "operators/tone/colour_space_conversion.h"

#include "../tone/tone_fixtures.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/types.h"

#include <cstring>

namespace combined_pre_pass_test {

using namespace tone_test;

class CombinedPrePass : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // The balance of neutral gains: each value times 3 x 0.33333 + 1 - 1, a hair below 1,
    // truncated.
    static uint16_t balanced(uint16_t value) { return uint16_t(float(value) * (3.0f * 0.33333f + 1.0f - 1.0f)); }

    // Nothing requested: no smoothing, no desaturation, neutral gains, identity matrices.
    static std::unique_ptr<MP_Params> neutral()
    {
        auto params = makeParams();
        params->p[0][0] = -1.0f;
        for (int c = 0; c < 3; ++c)
            params->p[2][c] = 1.0f;
        for (int i = 0; i < 9; i += 4)
            params->p[3][i] = params->p[4][i] = 1.0f;
        return params;
    }
};

TEST_F(CombinedPrePass, NothingRequestedOnlyBalancesWithNeutralGains)
{
    const Image source = patternImage(16, 9);
    Image expected = source;
    for (uint16_t &value : expected)
        value = balanced(value);
    EXPECT_EQ(runInPlace(MP_calcPixelCombinedPrePass, *neutral(), source, 16, 9), expected);
}

TEST_F(CombinedPrePass, EachCorrectionWorkedByHand)
{
    // Balance: mu = 3 x 0.33333 + 1 = 1.99999; red x (mu - 1.5), blue x (mu - 0.5).
    auto params = neutral();
    params->p[2][0] = 1.5f;
    params->p[2][2] = 0.5f;
    Image image = runInPlace(MP_calcPixelCombinedPrePass, *params, imageOf({{40000, 40000, 40000}}), 1, 1);
    const float mu = 3.0f * 0.33333f + 1.0f;
    EXPECT_EQ(pixelAt(image, 0), (Pixel{uint16_t(40000.0f * (mu - 1.5f)), uint16_t(40000.0f * (mu - 1.0f)),
                                        uint16_t(std::min(65535.0f, 40000.0f * (mu - 0.5f)))}));

    // Dark areas: a pixel near black becomes nearly the grey of its own luminance.
    params = neutral();
    params->p[1][0] = 1.0f;
    image = runInPlace(MP_calcPixelCombinedPrePass, *params, imageOf({{600, 0, 0}}), 1, 1);
    const Pixel grey = pixelAt(image, 0);
    EXPECT_NEAR(grey[0], grey[1], 10);
    EXPECT_NEAR(grey[1], grey[2], 1);
    EXPECT_GT(grey[1], 150);

    // A flat neighbourhood is not smoothed; a colour space converts as the conversion does.
    params = neutral();
    params->p[0][0] = 0.8f;
    std::memcpy(params->p[3], MP_WorkingSpaceMatrices[0], 9 * sizeof(float));
    std::memcpy(params->p[4], MP_XYZToSRGBMatrix, 9 * sizeof(float));
    image = runInPlace(MP_calcPixelCombinedPrePass, *params, Image(9 * 3, 32768), 3, 3);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_NEAR(image[i], 32768, 80) << i;
}

// A darker grey centre among eight lighter ones, s = 0.5, worked by hand: integer
// luminances 29994 and 30294 (weights x 16383, summing to 16381), range 300, K' = 10.375 x
// 300 / 65535 = 0.04749, L = mean / centre = 1.00649, g = 0.84090; the centre becomes
// 30000 x 1.00520 = 30155.9, and the neutral gains take it to 30155.6. With K' and K
// exchanged it would stay near 30009.
TEST_F(CombinedPrePass, SmoothingWorkedByHand)
{
    Image source(9 * 3, 30300);
    for (int c = 0; c < 3; ++c)
        source[4 * 3 + c] = 30000;
    auto params = neutral();
    params->p[0][0] = 0.5f;
    const Image image = runInPlace(MP_calcPixelCombinedPrePass, *params, source, 3, 3);
    expectNear(pixelAt(image, 4), {30155.6, 30155.6, 30155.6}, 1.5, "centre");
}

TEST_F(CombinedPrePass, AbortLeavesTheDestinationAlone)
{
    const Image source = patternImage(8, 6);
    Image input = source, destination(source.size(), 7);
    auto params = neutral();
    params->p[0][0] = 0.5f;
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName("MP_calcPixelCombinedPrePass", 8, 6, input.data(), destination.data(), 6, 6,
                                          params.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

TEST_F(CombinedPrePass, SmoothingWrapsAtTheSidesInPanoramaMode)
{
    // A bright column at the right edge reaches the left edge only in panorama mode.
    constexpr int width = 8, height = 3;
    Image source(width * height * 3, 20000);
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 3; ++c)
            source[(size_t(y) * width + width - 1) * 3 + c] = 20300;
    auto params = neutral();
    params->p[0][0] = 0.9f;
    MP_UI_SetPanoramaMode(0);
    const Image plain = runInPlace(MP_calcPixelCombinedPrePass, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelCombinedPrePass, *params, source, width, height);
    EXPECT_EQ(plain[0], balanced(20000));
    EXPECT_GT(wrapped[0], balanced(20000));
    expectInPlaceMatchesSeparate("MP_calcPixelCombinedPrePass", *params);
}

} // namespace combined_pre_pass_test
