#include "operators/detail/denoise_gap_fill.h"

#include "core/engine_state.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace denoise_gap_fill_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kThresholdRow = 0, kRoundsRow = 1, kSmoothingRow = 2, kMaskRow = 3, kLayerRow = 4, kGeometryRow = 5;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class DeNoiseGapfill : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // Grey pixels have their value as luminance under these weights.
    static std::unique_ptr<MP_Params> gapParams(float threshold = 0.25f, float rounds = 0.30f, float smoothing = 0.0f)
    {
        auto params = makeParams();
        params->lumr = 0.25f;
        params->lumg = 0.5f;
        params->lumb = 0.25f;
        params->p[kThresholdRow][0] = threshold;
        params->p[kRoundsRow][0] = rounds;
        params->p[kSmoothingRow][0] = smoothing;
        setFlatCurve(*params, kMaskRow, 1.0f);
        setLayer(*params, kLayerRow);
        return params;
    }

    // A grey field of `around` with the pixel (x, y) at `value`.
    static Image speck(int width, int height, int x, int y, uint16_t around, uint16_t value)
    {
        std::vector<Pixel> pixels(size_t(width) * size_t(height), Pixel{around, around, around});
        pixels[size_t(y) * size_t(width) + size_t(x)] = Pixel{value, value, value};
        return imageOf(pixels);
    }

    // Gentle colour ramps with grain of up to 2.5 % (inside the default window), bright
    // specks on every 13th pixel and a hard edge at a third of the width (outside it).
    static Image noisyImage(int width, int height)
    {
        Image image(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c);
                    int v = 12000 + 300 * x + 500 * y + 4000 * c + int((i * 2654435761u) % 3201u) - 1600;
                    if ((size_t(y) * size_t(width) + size_t(x)) % 13 == 5)
                        v += 9000;
                    if (3 * x >= width)
                        v += 20000;
                    image[i] = uint16_t(std::clamp(v, 0, 65535));
                }
        return image;
    }

    // The operator's rounds as written out for one pixel at a time: the nine block pixels
    // gathered, sorted and summed, rows held, columns held or wrapped.
    static Image reference(const Image &source, int width, int height, const MP_Params &params, bool panorama)
    {
        const float g = params.p[kThresholdRow][0], s = params.p[kSmoothingRow][0];
        const int n = int(params.p[kRoundsRow][0] * 9.0f + 0.1f) + 1;
        std::vector<float> curve(65536);
        const float *row = params.p[kMaskRow];
        MP_cubicSplineToLUT(0, 65536, curve.data(), row[0], row[2], row[4], row[6], row[8], row[10], row[1], row[3],
                            row[5], row[7], row[9], row[11]);
        const int wr = int(params.lumr * 16384.0f), wg = int(params.lumg * 16384.0f), wb = int(params.lumb * 16384.0f);
        Image in = source;
        for (int j = 0; j < n; ++j) {
            const float t = float(n - j) * g / float(n);
            const float sj = float(n - j) * s / float(n);
            Image out(in.size());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint16_t *px = &in[(size_t(y) * size_t(width) + size_t(x)) * 3];
                    const float cr = float(px[0]) * kUnit, cg = float(px[1]) * kUnit, cb = float(px[2]) * kUnit;
                    const int l = int((cg * params.lumg + cr * params.lumr + cb * params.lumb) * 65535.0f);
                    int d = 0;
                    std::vector<uint16_t> samples[3];
                    int sums[3] = {0, 0, 0};
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int yy = std::clamp(y + dy, 0, height - 1);
                            const int xx =
                                panorama ? ((x + dx) % width + width) % width : std::clamp(x + dx, 0, width - 1);
                            const uint16_t *q = &in[(size_t(yy) * size_t(width) + size_t(xx)) * 3];
                            d = std::max(d, std::abs(((wr * q[0] + wg * q[1] + wb * q[2]) >> 14) - l));
                            for (int c = 0; c < 3; ++c) {
                                samples[c].push_back(q[c]);
                                sums[c] += q[c];
                            }
                        }
                    const float delta = float(d) * kUnit;
                    const bool fill = t > delta && delta >= std::min(t * 0.25f, 0.02f);
                    for (int c = 0; c < 3; ++c) {
                        float value = float(px[c]) * kUnit;
                        if (fill) {
                            std::sort(samples[c].begin(), samples[c].end());
                            const float m = curve[size_t(l & 0xFFFF)];
                            value = (1.0f - m) * value + m * (float(samples[c][4]) * (1.0f - sj) * kUnit +
                                                              float(sums[c]) * (sj * kUnit * 0.11111111f));
                        }
                        out[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = uint16_t(int(value * 65535.0f));
                    }
                }
            in = out;
        }
        return in;
    }
};

// The rounds pixel for pixel as written out, on pictures narrower, lower and wider than
// one chunk of the rows, in both edge modes and with both instruction sets, for settings
// that fill with the median, with the mean over falling rounds, and under a rising curve
// with other luminance weights.
TEST_F(DeNoiseGapfill, RoundsFollowTheirFormula)
{
    auto defaults = gapParams();
    auto smoothed = gapParams(0.5f, 1.0f, 1.0f);
    for (int i = 0; i < 6; ++i) {
        smoothed->p[kMaskRow][2 * i] = 0.2f * float(i);
        smoothed->p[kMaskRow][2 * i + 1] = 0.3f + 0.14f * float(i);
    }
    auto weighted = gapParams(0.1f, 0.0f, 0.4f);
    weighted->lumr = 0.299f;
    weighted->lumg = 0.587f;
    weighted->lumb = 0.114f;
    setFlatCurve(*weighted, kMaskRow, 0.6f);
    const MP_Params *settings[] = {defaults.get(), smoothed.get(), weighted.get()};
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{2, 2}, Size{37, 29}, Size{300, 3}}) {
        const Image source = noisyImage(size.width, size.height);
        for (const bool panorama : {false, true})
            for (size_t k = 0; k < std::size(settings); ++k) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " settings " +
                             std::to_string(k) + (panorama ? " panorama" : ""));
                const Image expected = reference(source, size.width, size.height, *settings[k], panorama);
                for (const mp_simd::Level level : {mp_simd::supportedLevel(), mp_simd::Level::Baseline}) {
                    const mp_simd::Level saved = mp_simd::level();
                    mp_simd::setLevel(level);
                    MP_UI_SetPanoramaMode(panorama ? 1 : 0);
                    const Image result =
                        runInPlace(MP_calcPixelDeNoiseGapfill, *settings[k], source, size.width, size.height);
                    MP_UI_SetPanoramaMode(0);
                    mp_simd::setLevel(saved);
                    EXPECT_EQ(result, expected) << (level == mp_simd::Level::Baseline ? "baseline" : "best");
                }
            }
    }
    // The bigger picture is filled in places and kept in others.
    const Image source = noisyImage(37, 29);
    const Image result = runInPlace(MP_calcPixelDeNoiseGapfill, *defaults, source, 37, 29);
    size_t changed = 0;
    for (size_t i = 0; i < source.size(); ++i)
        changed += result[i] != converted(source[i]);
    EXPECT_GT(changed, source.size() / 10);
    EXPECT_LT(changed, source.size() * 9 / 10);
}

// A single speck in a grey field of 10000 (5 x 5, probed at the speck), worked by hand:
// the speck's block differs by |speck - 10000| / 65535 from its luminance.
TEST_F(DeNoiseGapfill, WorkedSpecks)
{
    struct Case {
        const char *what;
        uint16_t value;
        float threshold, rounds, smoothing, curve;
        double expected, tolerance;
    };
    const Case cases[] = {
        {"3000 levels (0.046) lie in the default window: the median", 13000, 0.25f, 0.30f, 0.0f, 1.0f, 10000, 0},
        {"55535 levels (0.85) are an edge", 65535, 0.25f, 0.30f, 0.0f, 1.0f, 65535, 0},
        {"800 levels (0.012) lie below the floor of 0.02", 10800, 0.25f, 0.30f, 0.0f, 1.0f, 10800, 0},
        {"1000 levels (0.015) reach the floor t / 4 of a threshold of 0.04", 11000, 0.04f, 0.0f, 0.0f, 1.0f, 10000, 0},
        {"but not the floor 0.02 of the default threshold", 11000, 0.25f, 0.0f, 0.0f, 1.0f, 11000, 0},
        {"a threshold of 0 fills nothing", 13000, 0.0f, 1.0f, 0.0f, 1.0f, 13000, 0},
        {"smoothing 1 in one round gives the block mean", 13000, 0.25f, 0.0f, 1.0f, 1.0f, 10333.3, 1},
        {"the curve at 0.5 goes half way", 13000, 0.25f, 0.0f, 0.0f, 0.5f, 11500, 1},
    };
    for (const Case &c : cases) {
        auto params = gapParams(c.threshold, c.rounds, c.smoothing);
        setFlatCurve(*params, kMaskRow, c.curve);
        const Image result = runInPlace(MP_calcPixelDeNoiseGapfill, *params, speck(5, 5, 2, 2, 10000, c.value), 5, 5);
        expectNear(pixelAt(result, 12), {c.expected, c.expected, c.expected}, c.tolerance, c.what);
    }
}

// The round count n = trunc(9 p + 0.1) + 1: with smoothing 1 every round smooths further,
// so equal counts give equal pictures and neighbouring counts do not. Values from a preset
// past the slider's ends count as its ends.
TEST_F(DeNoiseGapfill, RoundCountAndDamagedValues)
{
    constexpr int width = 37, height = 29;
    const Image source = noisyImage(width, height);
    const auto run = [&](float threshold, float rounds, float smoothing) {
        return runInPlace(MP_calcPixelDeNoiseGapfill, *gapParams(threshold, rounds, smoothing), source, width, height);
    };
    const Image one = run(0.5f, 0.0f, 1.0f);
    EXPECT_EQ(run(0.5f, 0.05f, 1.0f), one);
    EXPECT_EQ(run(0.5f, -2.0f, 1.0f), one);
    EXPECT_EQ(run(0.5f, kNaN, 1.0f), one);
    EXPECT_NE(run(0.5f, 0.12f, 1.0f), one); // two rounds
    const Image ten = run(0.5f, 1.0f, 1.0f);
    EXPECT_EQ(run(0.5f, 7.0f, 1.0f), ten);
    EXPECT_EQ(run(0.5f, std::numeric_limits<float>::infinity(), 1.0f), ten);
    EXPECT_NE(run(0.5f, 0.9f, 1.0f), ten); // nine rounds
    EXPECT_EQ(run(0.5f, 0.3f, 1.0f), run(0.5f, 0.25f, 1.0f));
    EXPECT_NE(run(0.5f, 0.3f, 1.0f), run(0.5f, 0.2f, 1.0f));
    // A threshold or a smoothing past the slider counts as 1, below it or NaN as 0.
    EXPECT_EQ(run(5.0f, 0.3f, 1.0f), run(1.0f, 0.3f, 1.0f));
    EXPECT_EQ(run(0.25f, 0.3f, 9.0f), run(0.25f, 0.3f, 1.0f));
    EXPECT_EQ(run(kNaN, 0.3f, kNaN), run(0.0f, 0.3f, 0.0f));
    EXPECT_EQ(run(-1.0f, 0.3f, -1.0f), run(0.0f, 0.3f, 0.0f));
}

TEST_F(DeNoiseGapfill, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = noisyImage(width, height);
    auto params = gapParams(0.25f, 0.30f, 0.3f);
    // The mix stores the last round's result through the float conversion once more.
    expectDirectMatchesMixed("MP_calcPixelDeNoiseGapfill", *params, kLayerRow, 1, source, width, height);
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseGapfill", *params, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseGapfill", *params, source, width, height);
    setLayer(*params, kLayerRow);
    // One round reads the source to the end: in place it cannot write the destination.
    params->p[kRoundsRow][0] = 0.0f;
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseGapfill", *params, source, width, height);
    // In one round a pixel inside the shapes sees its block as without them.
    expectGeometryGates(MP_calcPixelDeNoiseGapfill, *params, kGeometryRow, converted);
}

// A run aborted before it began reports so and writes nothing.
TEST_F(DeNoiseGapfill, AbortLeavesTheDestination)
{
    const Image source = speck(5, 5, 2, 2, 10000, 13000);
    for (const float mode : {0.0f, 9.0f}) {
        Image input = source, destination(source.size(), 7);
        auto params = gapParams();
        setLayer(*params, kLayerRow, mode);
        MP_UI_SetAbort(1);
        const int result = MP_CalcPixelByName("MP_calcPixelDeNoiseGapfill", 5, 5, input.data(), destination.data(), 6,
                                              6, params.get(), -1, 0, 0);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED);
        EXPECT_EQ(destination, Image(source.size(), 7));
    }
}

} // namespace denoise_gap_fill_test
