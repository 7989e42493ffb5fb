#include "operators/tone/weighed_bw_point.h"

#include "core/blend_modes.h"
#include "operators/tone/bw_point.h"
#include "tone_fixtures.h"

#include <gtest/gtest.h>

namespace weighed_bw_point_test {

using namespace tone_test;

constexpr int kSpreadRow = 0, kLayerRow = 1;

class WeighedBWPoint : public ToneOperatorTest
{
};

std::unique_ptr<MP_Params> spreadParams(float spread, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[kSpreadRow][0] = spread;
    setLayer(*params, kLayerRow, mode, opacity);
    return params;
}

Image greys(std::initializer_list<uint16_t> values)
{
    std::vector<Pixel> pixels;
    for (uint16_t v : values)
        pixels.push_back({v, v, v});
    return imageOf(pixels);
}

// Every sample counts: B is the last level with at most the share t = S^2/4 + 0.00005 of
// the samples at or below it, W the first level above which fewer than t/4 remain. One
// row of pixels, so that most of the eight histogram bands are empty.
TEST_F(WeighedBWPoint, PointsFromTheHistogramOfAllSamples)
{
    struct Case {
        Image image;
        float spread;
        int black, white; // levels
    };
    const Image eightGreys = greys({1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000});
    const Case cases[] = {
        {eightGreys, 0.0f, 999, 8000},  // the darkest sample already exceeds t
        {eightGreys, 1.0f, 2999, 8000}, // a quarter: the two darkest pixels lie at or below B
        {greys({1000, 1000, 1000}), 0.5f, 999, 1000},
        {greys({0, 0}), 0.3f, 0, 0},
        {imageOf({{0, 30000, 65535}, {0, 30000, 65535}}), 1.0f, 0, 65535},
    };
    for (const Case &c : cases) {
        const int width = int(c.image.size() / 3);
        auto params = spreadParams(c.spread);
        Image image = c.image;
        ASSERT_EQ(MP_calcPixelWeighedBW(width, 1, image.data(), image.data(), 6, 6, params.get()), 0);
        EXPECT_FLOAT_EQ(params->lummin, float(c.black) / 65535.0f) << "spread " << c.spread;
        EXPECT_FLOAT_EQ(params->lummax, float(c.white) / 65535.0f) << "spread " << c.spread;
    }
}

// The image is the stretch of its source by the points found: as the stretch with those
// points, at half opacity the integer blend (8192 s + 8192 v) >> 14, with a layer mode the
// frame's mix; the half twin moves each sample half way.
TEST_F(WeighedBWPoint, ResultIsTheStretchMixedByTheCompositesOwnRows)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    auto found = spreadParams(0.7f);
    Image stretchedByOperator = source;
    ASSERT_EQ(
        MP_calcPixelWeighedBW(width, height, stretchedByOperator.data(), stretchedByOperator.data(), 6, 6, found.get()),
        0);
    ASSERT_GT(found->lummin, 0.0f);
    ASSERT_LT(found->lummax, 1.0f);

    auto points = makeParams();
    points->lummin = found->lummin;
    points->lummax = found->lummax;
    const Image stretched = runInPlace(MP_calcPixelbwpoint, *points, source, width, height);
    EXPECT_EQ(stretchedByOperator, stretched);

    const Image half = runInPlace(MP_calcPixelWeighedBW, *spreadParams(0.7f, 0.0f, 50.0f), source, width, height);
    const Image halfWay = runInPlace(MP_calcPixelHalfWeighedBW, *spreadParams(0.7f), source, width, height);
    Image modeMix(source.size());
    MP_FinalMixRows(0, height, width, source.data(), stretched.data(), modeMix.data(), 3, 80.0f * 0.01f, points.get());
    const Image withMode = runInPlace(MP_calcPixelWeighedBW, *spreadParams(0.7f, 3.0f, 80.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i) {
        ASSERT_EQ(half[i], (8192 * stretched[i] + 8192 * source[i]) >> 14) << "sample " << i;
        ASSERT_EQ(halfWay[i], (stretched[i] + source[i]) >> 1) << "sample " << i;
        ASSERT_EQ(withMode[i], modeMix[i]) << "sample " << i;
    }
}

TEST_F(WeighedBWPoint, OneLevelOrAFullRangeIsLeftNearlyAsItIs)
{
    // All samples at one level v: the range v - 1 .. v lifts v to the top.
    const Image flat = runInPlace(MP_calcPixelWeighedBW, *spreadParams(0.5f), greys({1000, 1000, 1000}), 3, 1);
    for (uint16_t v : flat)
        EXPECT_EQ(v, 65535);

    // Black and white present: B = 0 and W = 1, so the half stretch keeps every sample.
    constexpr int width = 37, height = 29;
    Image source = patternImage(width, height);
    std::fill(source.begin(), source.begin() + 3, 0);
    std::fill(source.end() - 3, source.end(), 65535);
    const Image half = runInPlace(MP_calcPixelHalfWeighedBW, *spreadParams(0.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(half[i], source[i], 1) << "sample " << i;
}

TEST_F(WeighedBWPoint, InPlaceMatchesSeparateBuffers)
{
    for (const char *name : {"MP_calcPixelWeighedBW", "MP_calcPixelHalfWeighedBW"}) {
        expectInPlaceMatchesSeparate(name, *spreadParams(0.6f));
        expectInPlaceMatchesSeparate(name, *spreadParams(0.6f, 0.0f, 40.0f));
        expectInPlaceMatchesSeparate(name, *spreadParams(0.6f, 5.0f, 100.0f));
    }
}

} // namespace weighed_bw_point_test
