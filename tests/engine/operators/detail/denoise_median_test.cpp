/*
 * Checks the 3 x 3 median filter against medians picked directly from the nine samples and against
 * small pictures worked by hand. medianParams builds the settings, field and roughImage the
 * pictures, and sortedMedians the reference. The main comparisons run the operator twice, with the
 * plain layer for the direct path and with another layer mode for the mixing path, because the two
 * store their results differently. The last tests cover the masking curve, in-place runs,
 * geometry, damaged shares and aborting. Panorama mode is shared engine state that has to be set
 * before a run and cleared after it.
 */
#include "operators/detail/denoise_median.h"

#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace denoise_median_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kShareRow = 0, kMaskRow = 1, kLayerRow = 2, kGeometryRow = 3;

class DeNoiseMedian : public ToneOperatorTest
{
protected:
    // Runs even when a fatal assertion ends a test early, so panorama mode cannot leak into the
    // next one.
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // Mode 0 at opacity 100 selects the direct path; the tests pass another mode or a lower
    // opacity to force mixing. With the curve flat at 1 the luminance weights have no influence,
    // and the share alone decides how far a pixel moves towards its median.
    static std::unique_ptr<MP_Params> medianParams(float share, float mode = 0.0f, float opacity = 100.0f)
    {
        auto params = makeParams();
        params->lumr = 0.299f;
        params->lumg = 0.587f;
        params->lumb = 0.114f;
        params->p[kShareRow][0] = share;
        setFlatCurve(*params, kMaskRow, 1.0f);
        setLayer(*params, kLayerRow, mode, opacity);
        return params;
    }

    // A grey field of `around` with the pixels that `marked` picks set to `value`.
    template <class MarkFn> static Image field(int width, int height, uint16_t around, uint16_t value, MarkFn marked)
    {
        // Filled row by row, so pixel (x, y) sits at y * width + x, the index the probes use.
        std::vector<Pixel> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(marked(x, y) ? Pixel{value, value, value} : Pixel{around, around, around});
        return imageOf(pixels);
    }

    // The 3 x 3 median of every channel by sorting the nine samples: rows clamped, columns
    // clamped or wrapped.
    static Image sortedMedians(const Image &source, int width, int height, bool panorama)
    {
        // A separate output, so that each median is taken from unfiltered neighbours.
        Image result(source.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    std::vector<uint16_t> samples;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int row = std::clamp(y + dy, 0, height - 1);
                            // The second modulo handles the negative remainder: for x = 0, dx = -1
                            // and width 4, -1 becomes 3. At width 1 each offset leads back to
                            // column 0, so both edge modes agree there.
                            const int column =
                                panorama ? ((x + dx) % width + width) % width : std::clamp(x + dx, 0, width - 1);
                            samples.push_back(source[(size_t(row) * size_t(width) + size_t(column)) * 3 + size_t(c)]);
                        }
                    // Puts the fifth smallest sample at index 4 without sorting the rest. Samples
                    // repeated at a held border count each time, which gives the border row or
                    // column double weight.
                    std::nth_element(samples.begin(), samples.begin() + 4, samples.end());
                    result[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = samples[4];
                }
        return result;
    }

    // A picture whose neighbouring samples jump about, so that every median is a choice.
    static Image roughImage(int width, int height)
    {
        Image image(size_t(width) * size_t(height) * 3);
        // Keeps bits 7 to 22 of the product, which makes the picture repeatable: the first samples
        // are 0, 28403, 56806 and 19674.
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint16_t((i * 2654435761u) >> 7);
        return image;
    }
};

// Share 1 and the curve at 1: every channel becomes its 3 x 3 median exactly, on the direct
// path and (through the float conversion) on the mixing path, in both edge modes, on
// images narrower, lower and wider than one chunk of the mix.
TEST_F(DeNoiseMedian, EveryChannelBecomesItsMedian)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{2, 2}, Size{3, 5}, Size{37, 29}, Size{300, 3}}) {
        const Image source = roughImage(size.width, size.height);
        for (const bool panorama : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         (panorama ? " panorama" : ""));
            const Image expected = sortedMedians(source, size.width, size.height, panorama);
            MP_UI_SetPanoramaMode(panorama ? 1 : 0);
            const Image direct =
                runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(1.0f), source, size.width, size.height);
            const Image mixed =
                runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(1.0f, 48.0f), source, size.width, size.height);
            MP_UI_SetPanoramaMode(0);
            EXPECT_EQ(direct, expected);
            // The mixing path rounds through float, so its expectation takes the same conversion,
            // while the direct path has to match the raw medians.
            Image converted16 = expected;
            std::transform(converted16.begin(), converted16.end(), converted16.begin(), converted);
            EXPECT_EQ(mixed, converted16);
        }
    }
}

// Each case names one probe pixel and its value worked by hand, and is run directly, through the
// mixing path and at half opacity.
TEST_F(DeNoiseMedian, WorkedPixels)
{
    struct Case {
        const char *what;
        int width, height;
        // A plain function pointer, so the marking lambdas below must not capture anything.
        bool (*marked)(int x, int y);
        uint16_t around, value;
        float share;
        bool panorama;
        int probeX, probeY;
        double expected;
    };
    const auto hot = [](int x, int y) { return x == 2 && y == 2; };
    const auto thinLine = [](int, int y) { return y == 2; };
    const auto thickLine = [](int, int y) { return y == 2 || y == 3; };
    const auto twoColumns = [](int x, int) { return x == 1 || x == 3; };
    const auto lowerRows = [](int, int y) { return y >= 1; };
    // The median is the marked value once five of the nine samples are marked. A thin line gives
    // three and vanishes, a double line gives six and stays. Column 0 of twoColumns sees columns
    // 0, 0, 1 with three marked samples, but 3, 0, 1 with six when wrapped. Row 0 of lowerRows
    // sees rows 0, 0, 1 with three; wrapping rows would give six and 60000. Half share gives
    // (65535 + 10000) / 2 = 37767.5, stored as 37767.
    const Case cases[] = {
        {"a hot pixel takes the flat value", 5, 5, hot, 10000, 65535, 1.0f, false, 2, 2, 10000},
        {"its neighbour keeps its value", 5, 5, hot, 10000, 65535, 1.0f, false, 1, 1, 10000},
        {"at half share it goes half way", 5, 5, hot, 10000, 65535, 0.5f, false, 2, 2, 37767},
        {"a line one pixel wide disappears", 5, 5, thinLine, 10000, 50000, 1.0f, false, 3, 2, 10000},
        {"a line two pixels wide stays", 6, 6, thickLine, 10000, 50000, 1.0f, false, 3, 2, 50000},
        {"the first column sees only itself and the second", 4, 3, twoColumns, 1000, 60000, 1.0f, false, 0, 1, 1000},
        {"in panorama mode also the last", 4, 3, twoColumns, 1000, 60000, 1.0f, true, 0, 1, 60000},
        {"the top row counts twice", 4, 3, lowerRows, 1000, 60000, 1.0f, false, 1, 0, 1000},
        {"rows never wrap", 4, 3, lowerRows, 1000, 60000, 1.0f, true, 1, 0, 1000},
    };
    for (const Case &c : cases) {
        const Image source = field(c.width, c.height, c.around, c.value, c.marked);
        const size_t probe = size_t(c.probeY) * size_t(c.width) + size_t(c.probeX);
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        const Image direct = runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(c.share), source, c.width, c.height);
        const Image mixed =
            runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(c.share, 48.0f), source, c.width, c.height);
        const Image half =
            runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(c.share, 0.0f, 50.0f), source, c.width, c.height);
        MP_UI_SetPanoramaMode(0);
        expectNear(pixelAt(direct, probe), {c.expected, c.expected, c.expected}, 0.0, c.what);
        // On fractions the mix may land one step lower.
        expectNear(pixelAt(mixed, probe), {c.expected, c.expected, c.expected}, 1.0, c.what);
        // Opacity 50 blends the source with the already filtered value: the hot pixel at full
        // share gives 37767.5, at half share (65535 + 37767) / 2 = 51651.
        const double halfway = 0.5 * double(pixelAt(source, probe)[0]) + 0.5 * c.expected;
        expectNear(pixelAt(half, probe), {halfway, halfway, halfway}, 1.5, c.what);
    }
}

// The masking curve takes the median's share per luminance: at 0 every pixel keeps its
// source samples, at 0.5 a hot pixel in a field goes half way.
TEST_F(DeNoiseMedian, MaskingCurveScalesTheShare)
{
    const Image source = field(5, 5, 10000, 65535, [](int x, int y) { return x == 2 && y == 2; });
    auto params = medianParams(1.0f);
    setFlatCurve(*params, kMaskRow, 0.0f);
    // Compared with the raw source, not with converted samples: a share of 0 must leave the 16-bit
    // values untouched on the direct path.
    EXPECT_EQ(runInPlace(MP_calcPixelDeNoiseMedian, *params, source, 5, 5), source);
    setFlatCurve(*params, kMaskRow, 0.5f);
    // Index 12 is the hot pixel, 2 * 5 + 2.
    expectNear(pixelAt(runInPlace(MP_calcPixelDeNoiseMedian, *params, source, 5, 5), 12), {37767, 37767, 37767}, 1.0,
               "half the curve");
}

TEST_F(DeNoiseMedian, PathsAgreeInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = roughImage(width, height);
    auto params = medianParams(0.7f);
    expectDirectMatchesMixed("MP_calcPixelDeNoiseMedian", *params, kLayerRow, 1, source, width, height);
    // In place, finished rows lie above rows still to be filtered, so this fails if a median picks
    // up neighbours that were already replaced.
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseMedian", *params, source, width, height);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelDeNoiseMedian", *params, source, width, height);
    // Back to the plain layer, since the blend set above would otherwise carry into the geometry
    // check.
    setLayer(*params, kLayerRow);
    expectGeometryGates(MP_calcPixelDeNoiseMedian, *params, kGeometryRow, converted);
}

// A share from a damaged preset counts as 0 (NaN) or is held to 0..1, instead of pushing
// the mix past the samples; an aborted run reports so and leaves the destination alone.
TEST_F(DeNoiseMedian, DamagedShareAndAbort)
{
    const Image source = field(5, 5, 10000, 65535, [](int x, int y) { return x == 2 && y == 2; });
    const Image medians = runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(1.0f), source, 5, 5);
    // Unbounded, a share of 7 would take the hot pixel to 65535 - 7 * 55535 = -323210, and a share
    // of -3 to 232140, both outside 16 bits.
    EXPECT_EQ(runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(7.0f), source, 5, 5), medians);
    EXPECT_EQ(runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(-3.0f), source, 5, 5), source);
    // NaN needs its own case: ordering comparisons with it are false, so a plain clamp would let
    // it through.
    EXPECT_EQ(
        runInPlace(MP_calcPixelDeNoiseMedian, *medianParams(std::numeric_limits<float>::quiet_NaN()), source, 5, 5),
        source);

    // The fill value 7 occurs neither in the source nor among its medians, so even a plain copy of
    // the source would be noticed.
    Image input = source, destination(source.size(), 7);
    auto params = medianParams(1.0f);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName("MP_calcPixelDeNoiseMedian", 5, 5, input.data(), destination.data(), 6, 6,
                                          params.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

} // namespace denoise_median_test
