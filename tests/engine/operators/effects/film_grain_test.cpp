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

// The amplitude and the smoothing reach worked out by hand for a larger side of 1000 pixels
// and "Körnung" 0.5: A = (int)(1000 x 16383 / 4000 + 1) = 4096. "Glättung" 0.2917 gives
// v = 1000 x 0.014585 x 0.48 - 1 = 6.0008, three passes of radius 2; 0.2916 gives v = 5.998,
// three passes of radius 1. The grain on a mid grey is the hashed noise smoothed by those
// boxes (edge values repeated, means (trunc(65536 / n) x (S >> 8)) >> 8), added and clamped.
TEST_F(FilmGrain, AmplitudeAndSmoothingReachAsWorkedOut)
{
    constexpr int width = 1000, height = 4;
    constexpr uint16_t mid = 30000;
    constexpr int amplitude = 4096;
    auto boxes = [&](std::vector<int> plane, int radius) {
        const int n = 2 * radius + 1, e = 65536 / n;
        auto mean = [&](int sum) { return (e * (sum >> 8)) >> 8; };
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<int> across(plane.size());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    int sum = 0;
                    for (int k = -radius; k <= radius; ++k)
                        sum += plane[size_t(y) * width + std::clamp(x + k, 0, width - 1)];
                    across[size_t(y) * width + x] = mean(sum);
                }
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    int sum = 0;
                    for (int k = -radius; k <= radius; ++k)
                        sum += across[size_t(std::clamp(y + k, 0, height - 1)) * width + x];
                    plane[size_t(y) * width + x] = mean(sum);
                }
        }
        return plane;
    };
    std::vector<int> noise(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            noise[size_t(y) * width + x] = MP_GrainNoise(x, y, amplitude, 305419896);
    for (const auto &[smoothing, radius] : {std::pair{0.2917f, 2}, std::pair{0.2916f, 1}}) {
        const std::vector<int> smoothed = boxes(noise, radius);
        const Image got =
            runInPlace(MP_calcPixelAddGrain, *grainParams(0.5f, smoothing), grey(width, height, mid), width, height);
        int mismatches = 0;
        for (size_t p = 0; p < smoothed.size(); ++p)
            for (int c = 0; c < 3; ++c)
                mismatches += got[3 * p + c] != std::clamp(mid + smoothed[p], 0, 65535);
        EXPECT_EQ(mismatches, 0) << "Glättung " << smoothing << ", radius " << radius;
    }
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
