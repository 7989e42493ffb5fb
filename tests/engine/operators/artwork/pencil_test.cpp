#include "operators/artwork/pencil.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace pencil_test
{

using namespace tone_test;

constexpr int kLineRow = 0, kHardnessRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

struct Strokes {
    float line = 0.75f, hardness = 0.5f;
};

// The stroke value f of a pixel of luminance c whose disc holds the luminances
// `samples`, by the operator's definition in double precision (the stroke taken at the
// 16-bit level below a, as a table of 65536 entries holds it).
double strokeOf(int c, const std::vector<int> &samples, const Strokes &s)
{
    const double exponent = 1.0 - (0.16 * s.line + 0.74) + 0.001;
    double total = 0.0;
    for (int g : samples)
        total += std::pow(std::abs(g - c) / 65535.0, exponent);
    const double a = (total / double(samples.size()) - 0.4) * 1.66666;
    if (a < 0.0)
        return 0.0;
    return std::pow(std::floor(a * 65535.0) / 65535.0, (1.0 - s.hardness) * 0.5 + 0.4);
}

class Pencil : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }

    // Luminance weights 1/4, 1/2, 1/4 (a grey pixel's luminance is its value), the mask
    // curve flat at `share`, the preview scale `scale` and the kernel rows of `rows`.
    static std::unique_ptr<MP_Params> pencilParams(const Strokes &s = {}, float share = 1.0f, float scale = 1.0f,
                                                   int rows = 25)
    {
        auto params = detail_test::neighbourhoodParams();
        params->previewscalingfactor = scale;
        params->p[kLineRow][0] = s.line;
        params->p[kHardnessRow][0] = s.hardness;
        setFlatCurve(*params, kMaskRow, share);
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(rows, params.get());
        return params;
    }
};

// Pixels of a picture one pixel wide, worked from the definition with the whole drawing
// (curve at 1): the disc is the column's rows within the reach, cut at the top and
// bottom. A reduced preview keeps a reach of 2 rows (scale 0 and 0.01 alike); scale 0.13
// reaches 3. The white pixel among darker ones takes negative differences.
TEST_F(Pencil, WorkedPixelsOfAColumn)
{
    const std::vector<uint16_t> column{0, 65535, 65535, 30000, 10000, 42000, 41000};
    const int height = int(column.size());
    struct Case {
        const char *what;
        Strokes strokes;
        float scale;
        int reach;
    };
    const Case cases[] = {
        {"defaults, preview scale 0", {}, 0.0f, 2},
        {"defaults, preview scale 0.01", {}, 0.01f, 2},
        {"defaults, reach 3", {}, 0.13f, 3},
        {"thin and hard lines", {0.0f, 1.0f}, 0.01f, 2},
        {"strong and soft lines", {1.0f, 0.0f}, 0.01f, 2},
    };
    std::vector<Pixel> greys;
    std::vector<Pixel> colours;
    for (uint16_t v : column) {
        greys.push_back(Pixel{v, v, v});
        colours.push_back(Pixel{v, uint16_t(v / 2), uint16_t(65535 - v / 3)});
    }
    for (const Case &c : cases) {
        for (const float mode : {0.0f, 48.0f}) {
            auto params = pencilParams(c.strokes, 1.0f, c.scale, 2);
            setLayer(*params, kLayerRow, mode);
            const Image grey = runInPlace(MP_calcPixelPencilPaint, *params, imageOf(greys), 1, height);
            const Image coloured = runInPlace(MP_calcPixelColorPencilPaint, *params, imageOf(colours), 1, height);
            for (int y = 0; y < height; ++y) {
                std::vector<int> greySamples, colourSamples;
                for (int row = std::max(0, y - c.reach); row <= std::min(height - 1, y + c.reach); ++row) {
                    greySamples.push_back(column[size_t(row)]);
                    const Pixel &p = colours[size_t(row)];
                    colourSamples.push_back((p[0] * 4096 + p[1] * 8192 + p[2] * 4096) >> 14);
                }
                const double f = strokeOf(column[size_t(y)], greySamples, c.strokes);
                const double line = (1.0 - f) * 65535.0;
                expectNear(pixelAt(grey, size_t(y)), {line, line, line}, 2.0, c.what);

                const Pixel &p = colours[size_t(y)];
                const double fc =
                    strokeOf(colourSamples[size_t(y - std::max(0, y - c.reach))], colourSamples, c.strokes);
                std::array<double, 3> expected{};
                for (int ch = 0; ch < 3; ++ch)
                    expected[ch] = (p[ch] / 65535.0 * fc + (1.0 - fc)) * 65535.0;
                expectNear(pixelAt(coloured, size_t(y)), expected, 2.0, c.what);
            }
        }
    }
}

// A flat area has no strokes (every difference is 0): the drawing is white paper laid
// over the photograph by the curve. At 0 the picture stays as it is (the grey drawing's
// direct rows keep the samples exactly); at 1 only the drawing remains, grey for the
// pencil drawing on any picture.
TEST_F(Pencil, MaskCurveAndFlatAreas)
{
    const Pixel flat{30000, 20000, 10000};
    for (const float share : {0.0f, 0.5f, 1.0f}) {
        auto params = pencilParams({}, share);
        const Image source = imageOf(std::vector<Pixel>(12, flat));
        const Image grey = runInPlace(MP_calcPixelPencilPaint, *params, source, 4, 3);
        const Image coloured = runInPlace(MP_calcPixelColorPencilPaint, *params, source, 4, 3);
        std::array<double, 3> greyExpected{}, colourExpected{};
        for (int c = 0; c < 3; ++c) {
            greyExpected[c] = flat[c] * (1.0 - share) + 65535.0 * share;
            colourExpected[c] = (share + (1.0 - share) * flat[c] / 65535.0) * 65535.0;
        }
        for (size_t i = 0; i < 12; ++i) {
            expectNear(pixelAt(grey, i), greyExpected, 1.0, "flat, pencil");
            expectNear(pixelAt(coloured, i), colourExpected, 1.0, "flat, coloured pencil");
        }
    }
    constexpr int width = 23, height = 17;
    const Image source = gentleImage(width, height);
    EXPECT_EQ(runInPlace(MP_calcPixelPencilPaint, *pencilParams({}, 0.0f), source, width, height), source);
    Image kept = source;
    std::transform(kept.begin(), kept.end(), kept.begin(), converted);
    EXPECT_EQ(runInPlace(MP_calcPixelColorPencilPaint, *pencilParams({}, 0.0f), source, width, height), kept);
    const Image drawing = runInPlace(MP_calcPixelPencilPaint, *pencilParams({1.0f, 0.0f}, 1.0f), source, width, height);
    bool stroked = false;
    for (size_t i = 0; i < drawing.size(); i += 3) {
        EXPECT_EQ(drawing[i], drawing[i + 1]);
        EXPECT_EQ(drawing[i], drawing[i + 2]);
        stroked = stroked || drawing[i] < 65535;
    }
    EXPECT_TRUE(stroked);
}

// In panorama mode the disc of a picture one row high wraps around the sides; without it
// it stops there.
TEST_F(Pencil, PanoramaWrapsTheColumns)
{
    const std::vector<uint16_t> row{0, 65535, 20000, 50000, 65535, 65535};
    const int width = int(row.size());
    std::vector<Pixel> pixels;
    for (uint16_t v : row)
        pixels.push_back(Pixel{v, v, v});
    auto params = pencilParams({}, 1.0f, 0.01f, 2);
    const int half = params->lx[MP_MAX_KERNEL_HEIGHT];
    ASSERT_GE(half, 1);
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        const Image result = runInPlace(MP_calcPixelPencilPaint, *params, imageOf(pixels), width, 1);
        for (int x : {0, width - 1}) {
            std::vector<int> samples;
            for (int dx = -half; dx <= half; ++dx) {
                if (panorama)
                    samples.push_back(row[size_t(((x + dx) % width + width) % width)]);
                else if (x + dx >= 0 && x + dx < width)
                    samples.push_back(row[size_t(x + dx)]);
            }
            const double line = (1.0 - strokeOf(row[size_t(x)], samples, {})) * 65535.0;
            expectNear(pixelAt(result, size_t(x)), {line, line, line}, 2.0, panorama ? "panorama" : "plain");
        }
    }
}

// Layer mode, opacity and geometry once, in place as with two buffers; both instruction
// sets sum the disc alike.
TEST_F(Pencil, InPlaceMixGeometryAndInstructionSets)
{
    auto params = pencilParams({1.0f, 0.3f}, 0.8f, 0.2f, 5);
    expectInPlaceMatchesSeparate("MP_calcPixelPencilPaint", *params);
    expectInPlaceMatchesSeparate("MP_calcPixelColorPencilPaint", *params);
    expectDirectMatchesMixed("MP_calcPixelPencilPaint", *params, kLayerRow, 1);
    expectDirectMatchesMixed("MP_calcPixelColorPencilPaint", *params, kLayerRow, 1);
    setLayer(*params, kLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelColorPencilPaint, *params, kGeometryRow, converted);

    constexpr int width = 61, height = 23;
    const Image source = gentleImage(width, height);
    const mp_simd::Level saved = mp_simd::level();
    auto direct = pencilParams({1.0f, 0.3f}, 1.0f, 0.3f, 7);
    mp_simd::setLevel(mp_simd::Level::Baseline);
    const Image baseline = runInPlace(MP_calcPixelPencilPaint, *direct, source, width, height);
    mp_simd::setLevel(mp_simd::Level::Avx2);
    const Image best = runInPlace(MP_calcPixelPencilPaint, *direct, source, width, height);
    mp_simd::setLevel(saved);
    EXPECT_EQ(baseline, best);
}

// Tiny pictures with the smallest and the largest reach (a preview scale far beyond 1 is
// held to the kernel rows' 500), with and without panorama, and preset values outside
// their ranges: every result is written and nothing is read outside the picture, the
// kernel rows or the tables (the sanitizer build checks).
TEST_F(Pencil, ExtremeSizesReachesAndValues)
{
    struct Size {
        int width, height;
    };
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{3, 60}}) {
            for (const float scale : {0.0f, 100.0f}) {
                for (const char *name : {"MP_calcPixelPencilPaint", "MP_calcPixelColorPencilPaint"}) {
                    auto params = pencilParams({}, 0.5f, scale, scale > 1.0f ? 500 : 2);
                    const Image source = patternImage(size.width, size.height);
                    Image input = source, result(source.size(), 7);
                    ASSERT_EQ(MP_CalcPixelByName(name, size.width, size.height, input.data(), result.data(), 6, 6,
                                                 params.get(), -1, 0, 0),
                              MP_SUCCESS);
                    EXPECT_NE(result, Image(source.size(), 7)) << name << " " << size.width << "x" << size.height;
                }
            }
        }
    }
    MP_UI_SetPanoramaMode(0);
    const Image source = patternImage(8, 6);
    auto inRange = pencilParams({1.0f, 0.0f}, 1.0f, 0.2f, 5);
    auto outOfRange = pencilParams({7.0f, std::nanf("")}, 1.0f, 0.2f, 5);
    EXPECT_EQ(runInPlace(MP_calcPixelPencilPaint, *outOfRange, source, 8, 6),
              runInPlace(MP_calcPixelPencilPaint, *inRange, source, 8, 6));
}

// Refused calls write nothing; an aborted run says so and writes nothing.
TEST_F(Pencil, RefusedAndAbortedRuns)
{
    auto params = pencilParams();
    const Image source = patternImage(6, 4);
    for (const auto entry : {MP_calcPixelPencilPaint, MP_calcPixelColorPencilPaint}) {
        Image input = source, output(source.size(), 7);
        EXPECT_EQ(entry(6, 4, input.data(), output.data(), 8, 6, params.get()), MP_BADSIZE);
        EXPECT_EQ(entry(6, 4, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
        EXPECT_EQ(output, Image(source.size(), 7));
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(output, Image(source.size(), 7));
        EXPECT_EQ(input, source);
    }
}

} // namespace pencil_test
