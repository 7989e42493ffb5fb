#include "operators/detail/dither.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/progress.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace dither_test
{

using namespace tone_test;

constexpr int kIntensityRow = 0, kLayerRow = 1, kGeometryRow = 2;

std::vector<float> g_ditherFractions;
void recordDitherFraction(int, float fraction)
{
    g_ditherFractions.push_back(fraction);
}

class DitherFS : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_SetProgressReporter(nullptr); }

    static std::unique_ptr<MP_Params> ditherParams(float intensity, float mode = 0.0f, float opacity = 100.0f)
    {
        auto params = makeParams();
        params->p[kIntensityRow][0] = intensity;
        setLayer(*params, kLayerRow, mode, opacity);
        return params;
    }

    static Image greyImage(const std::vector<uint16_t> &values)
    {
        std::vector<Pixel> pixels;
        for (uint16_t v : values)
            pixels.push_back({v, v, v});
        return imageOf(pixels);
    }
};

// "Intensität" 1: 32 levels, a level every 2047.97. 20000 falls to level 9 (18431) and
// leaves an error of 12/512; its neighbours receive (12 r w) >> 11 of it for their own
// input r: 820 to the right (w = 7), so that the second 20000 reaches level 10 (20479);
// nothing into black; in the square, 356 to the lower left (w = 3) lift 20300 over the
// level, where the lower right's own share (w = 1) would not have.
TEST_F(DitherFS, WorkedPixels)
{
    struct Case {
        std::vector<uint16_t> values;
        int width;
        float intensity, opacity;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{20000}, 1, 1.0f, 100.0f, {18431}},
        {{20000, 20000}, 2, 1.0f, 100.0f, {18431, 20479}},
        {{20000, 0}, 2, 1.0f, 100.0f, {18431, 0}},
        {{20000, 20000}, 1, 1.0f, 100.0f, {18431, 20479}},
        {{0, 20000, 20300, 20300}, 2, 1.0f, 100.0f, {0, 18431, 20479, 20479}},
        {{0, 20000, 20300, 0}, 2, 1.0f, 100.0f, {0, 18431, 20479, 0}},
        // Mixing path: half way between the input and the level.
        {{20000}, 1, 1.0f, 50.0f, {19215}},
        {{20000}, 1, 1.0f, 99.9f, {18433}},
        // The default: about 77 levels.
        {{20000}, 1, 0.5f, 100.0f, {19477}},
    };
    for (const Case &c : cases) {
        auto params = ditherParams(c.intensity, 0.0f, c.opacity);
        const int height = int(c.values.size()) / c.width;
        const Image result = runInPlace(MP_calcPixelDitherFS, *params, greyImage(c.values), c.width, height);
        for (size_t i = 0; i < c.values.size(); ++i)
            expectNear(pixelAt(result, i), {c.expected[i], c.expected[i], c.expected[i]}, 1.0, "dither");
    }
}

// At 0 the sweep only stores each value back through the 0..1 scale; the paths agree, the
// dispatcher runs it in place and between buffers alike.
TEST_F(DitherFS, PathsAndBuffers)
{
    constexpr int width = 37, height = 29;
    const Image source = patternImage(width, height);
    const Image stored = runInPlace(MP_calcPixelDitherFS, *ditherParams(0.0f), source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(stored[i], converted(source[i])) << i;
    auto params = ditherParams(0.8f);
    expectInPlaceMatchesSeparate("MP_calcPixelDitherFS", *params);
    expectDirectMatchesMixed("MP_calcPixelDitherFS", *params, kLayerRow, 0);
}

// The sweep as the formulas give it, one pixel after the other, channel by channel.
Image sweptOneByOne(const Image &input, int width, int height, float intensity)
{
    const float levels = (1.0f - std::pow(intensity, 0.001f)) * 65503.0f + 32.0f;
    const float step = 1.0f / levels;
    std::vector<int> error(input.begin(), input.end());
    Image out(input.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = 3 * (size_t(y) * width + size_t(x)) + size_t(c);
                const float s = float(error[i]) * kUnit;
                const float q = float(int(s * levels)) * step;
                const int u = int((s - q) * 512.0f);
                const auto push = [&](int dx, int dy, int weight) {
                    if (x + dx < 0 || x + dx >= width || y + dy >= height)
                        return;
                    const size_t j = 3 * (size_t(y + dy) * width + size_t(x + dx)) + size_t(c);
                    error[j] = std::min(65535, error[j] + ((u * int(input[j]) * weight) >> 11));
                };
                push(1, 0, 7);
                push(-1, 1, 3);
                push(0, 1, 5);
                push(1, 1, 1);
                out[i] = uint16_t(int(q * 65535.0f));
            }
    return out;
}

// A picture large enough to be swept by several threads at once, row after row a little
// behind each other: the same pixels as one sweep, in place and between buffers alike.
TEST_F(DitherFS, SharedSweepIsTheOneSweep)
{
    constexpr int width = 331, height = 257;
    const Image source = patternImage(width, height);
    for (const float intensity : {1.0f, 0.6f}) {
        auto params = ditherParams(intensity);
        EXPECT_EQ(runInPlace(MP_calcPixelDitherFS, *params, source, width, height),
                  sweptOneByOne(source, width, height, intensity))
            << intensity;
        expectInPlaceMatchesSeparate("MP_calcPixelDitherFS", *params, source, width, height);
    }
}

// Pixels outside the shapes keep their input and push nothing; the others are dithered.
TEST_F(DitherFS, GeometryKeepsOutsidePixels)
{
    constexpr int width = 40, height = 30;
    const Image source = gentleImage(width, height);
    auto params = ditherParams(1.0f);
    detail_test::setShapes(*params, kGeometryRow);
    const Image result = runInPlace(MP_calcPixelDitherFS, *params, source, width, height);
    auto probe = std::make_unique<MP_Params>(*params);
    MP_PrepareGeometrySets(width, height, kGeometryRow, probe.get());
    int changed = 0, kept = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = 3 * (size_t(y) * width + size_t(x));
            if (MP_calcGeometryMethodOpacity(x, y, width, height, kGeometryRow, probe.get()) <= 0.0f) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(result[i + c], converted(source[i + c])) << x << "," << y;
                ++kept;
            } else if (result[i] != converted(source[i])) {
                ++changed;
            }
        }
    EXPECT_GT(kept, 0);
    EXPECT_GT(changed, 0);
}

// Progress after rows 0, 512 and 1024; an abort leaves the destination as it was.
TEST_F(DitherFS, ProgressAndAbort)
{
    constexpr int width = 2, height = 1030;
    Image image = patternImage(width, height);
    auto params = ditherParams(0.5f);
    g_ditherFractions.clear();
    MP_SetProgressReporter(recordDitherFraction);
    EXPECT_EQ(MP_CalcPixelByName("MP_calcPixelDitherFS", width, height, image.data(), image.data(), 6, 6, params.get(),
                                 3, 0.2f, 0.6f),
              0);
    MP_SetProgressReporter(nullptr);
    ASSERT_EQ(g_ditherFractions.size(), 3u);
    EXPECT_FLOAT_EQ(g_ditherFractions[0], 0.2f);
    EXPECT_FLOAT_EQ(g_ditherFractions[2], 0.2f + 0.6f * 1024.0f / 1030.0f);

    Image input = gentleImage(8, 6), destination(input.size(), 7);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName("MP_calcPixelDitherFS", 8, 6, input.data(), destination.data(), 6, 6,
                                          params.get(), -1, 0, 0);
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(input.size(), 7));
}

// Pictures one or two pixels wide, and values from a damaged preset, which count as the
// nearest end of the slider.
TEST_F(DitherFS, ExtremesOnTinyPictures)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 5}}) {
        const Image source = gentleImage(width, height);
        EXPECT_EQ(runInPlace(MP_calcPixelDitherFS, *ditherParams(7.0f), source, width, height),
                  runInPlace(MP_calcPixelDitherFS, *ditherParams(1.0f), source, width, height));
        EXPECT_EQ(runInPlace(MP_calcPixelDitherFS, *ditherParams(nan), source, width, height),
                  runInPlace(MP_calcPixelDitherFS, *ditherParams(-2.0f), source, width, height));
    }
    Image empty;
    EXPECT_EQ(MP_calcPixelDitherFS(0, 0, empty.data(), empty.data(), 6, 6, ditherParams(0.5f).get()), 0);
}

} // namespace dither_test
