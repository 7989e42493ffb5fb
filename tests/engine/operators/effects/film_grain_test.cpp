#include "operators/effects/film_grain.h"

#include "core/engine_state.h"
#include "core/random.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

namespace film_grain_test {

using namespace tone_test;

constexpr int kAmountRow = 0, kSmoothingRow = 1, kMaskRow = 2, kLayerRow = 3;

class FilmGrain : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetVideoFrame(0);
        MP_UI_SetPanoramaMode(0);
    }

    static std::unique_ptr<MP_Params> grainParams(float amount, float smoothing, float mask = 1.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kAmountRow][0] = amount;
        params->p[kSmoothingRow][0] = smoothing;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        return params;
    }

    static Image grey(int width, int height, uint16_t v) { return Image(size_t(width) * size_t(height) * 3, v); }
};

// The hash and the seed as stored grains were made: amplitude 16384 on a still image, and
// the seed after one frame advance. Frames 62 and 63 at 30 per second both truncate to 62.
TEST_F(FilmGrain, NoiseAndSeedAreFixed)
{
    EXPECT_EQ(MP_GrainSeedOfFrame(), 305419896);
    EXPECT_EQ(MP_GrainNoise(0, 0, 16384, 305419896), -14880);
    EXPECT_EQ(MP_GrainNoise(1, 0, 16384, 305419896), -9419);
    EXPECT_EQ(MP_GrainNoise(0, 1, 16384, 305419896), -11053);
    for (int a : {1, 100, 32767})
        for (int x = 0; x < 50; ++x) {
            const int n = MP_GrainNoise(x, 3 * x, a, 870931263);
            EXPECT_GE(n, -a);
            EXPECT_LT(n, a);
        }
    MP_UI_SetVideoFrame(1);
    EXPECT_EQ(MP_GrainSeedOfFrame(), 870931263);
    MP_UI_SetVideoFrame(62);
    const int32_t at62 = MP_GrainSeedOfFrame();
    MP_UI_SetVideoFrame(63);
    EXPECT_EQ(MP_GrainSeedOfFrame(), at62);
}

// The three final paths against the grain of the plain one, read off a mid-grey image:
// the masked rows mix 14-bit weights (a flat mask 0.5 gives 8192), the mix at 50 % opacity
// averages the grained colour with the source.
TEST_F(FilmGrain, MaskedAndMixedPathsUseTheSameGrain)
{
    constexpr int width = 40, height = 30;
    constexpr uint16_t mid = 30000;
    const Image plain =
        runInPlace(MP_calcPixelAddGrain, *grainParams(0.8f, 0.0f), grey(width, height, mid), width, height);
    EXPECT_NE(plain, grey(width, height, mid));
    const Image masked =
        runInPlace(MP_calcPixelAddGrain, *grainParams(0.8f, 0.0f, 0.5f), grey(width, height, mid), width, height);
    auto half = grainParams(0.8f, 0.0f);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image mixed = runInPlace(MP_calcPixelAddGrain, *half, grey(width, height, mid), width, height);
    for (size_t i = 0; i < plain.size(); ++i) {
        const int grained = plain[i];
        ASSERT_EQ(masked[i], (grained * 8192 + 8192 * mid) >> 14) << i;
        ASSERT_NEAR(mixed[i], (grained + mid) / 2.0, 1.0) << i;
    }
}

// "Körnung" 0 leaves an amplitude of 1: grain of -1 or 0, which the box blur's 8-bit
// pre-shift floors to at most 171 levels darker, never brighter. The result does not
// depend on the thread count; a white image stays within range.
TEST_F(FilmGrain, SmallestGrainThreadsAndClamp)
{
    constexpr int width = 33, height = 21;
    const Image faint =
        runInPlace(MP_calcPixelAddGrain, *grainParams(0.0f, 0.5f), grey(width, height, 500), width, height);
    for (uint16_t v : faint)
        ASSERT_TRUE(v <= 500 && v >= 500 - 171) << v;

    const Image source = patternImage(width, height);
    auto params = grainParams(1.0f, 0.3f);
    MP_UI_Init("", 1, 1920, 1080);
    const Image oneThread = runInPlace(MP_calcPixelAddGrain, *params, source, width, height);
    MP_UI_Init("", 4, 1920, 1080);
    EXPECT_EQ(runInPlace(MP_calcPixelAddGrain, *params, source, width, height), oneThread);

    const Image white = runInPlace(MP_calcPixelAddGrain, *params, grey(width, height, 65535), width, height);
    EXPECT_LT(*std::min_element(white.begin(), white.end()), 65535);
}

// Through the dispatcher: in place equals between buffers, the mix with a meaningless mode
// equals the direct rows; tiny images and panorama mode read nothing outside the image.
TEST_F(FilmGrain, RunsByNameOnAnySize)
{
    auto params = grainParams(0.6f, 0.2f, 0.7f);
    expectInPlaceMatchesSeparate("MP_calcPixelAddGrain", *params);
    expectDirectMatchesMixed("MP_calcPixelAddGrain", *params, kLayerRow, 1);
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}}) {
            const Image source = patternImage(width, height);
            EXPECT_EQ(runInPlace(MP_calcPixelAddGrain, *grainParams(1.0f, 1.0f), source, width, height).size(),
                      source.size());
        }
    }
}

} // namespace film_grain_test
