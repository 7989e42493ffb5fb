#include "operators/effects/polygon_mosaic.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/progress.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/effects/relief_shading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace polygon_mosaic_test
{

using namespace tone_test;

constexpr int kRadiusRow = 0, kFinenessRow = 1, kReliefRow = 2, kCornersRow = 3, kOutlineRow = 4, kStructureRow = 5,
              kMergeRow = 6, kColourRow = 7, kLayerRow = 8, kGeometryRow = 9;

struct Look {
    float fineness = 0.0f, relief = 0.0f, corners = 1.0f, outline = 0.0f, structure = 0.0f, merge = 0.0f;
};

// Full size, luminance weights 1/4, 1/2, 1/4, the kernel rows of the edge radius 1, line
// colour (0.25, 1, 0.5).
std::unique_ptr<MP_Params> polygonParams(const Look &look)
{
    auto params = detail_test::neighbourhoodParams();
    params->p[kRadiusRow][0] = 0.0f;
    params->p[kFinenessRow][0] = look.fineness;
    params->p[kReliefRow][0] = look.relief;
    params->p[kCornersRow][0] = look.corners;
    params->p[kOutlineRow][0] = look.outline;
    params->p[kStructureRow][0] = look.structure;
    params->p[kMergeRow][0] = look.merge;
    params->p[kColourRow][2] = 0.25f;
    params->p[kColourRow][3] = 1.0f;
    params->p[kColourRow][4] = 0.5f;
    setLayer(*params, kLayerRow);
    MP_CalcKernelLx(1, params.get());
    return params;
}

// Colours in low..low + span on every channel, with edges and grain so that the regions'
// averages differ.
Image grainyImage(int width, int height, int low = 8000, int span = 50000)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const unsigned hash = unsigned(x) * 7919u + unsigned(y) * 104729u + unsigned(c) * 31337u;
                const int ramp = (x * 3 + y * 2 + c * 17) % 100;
                const int block = ((x / 7 + y / 5 + c) % 3) * 20;
                const int grain = int(hash % 97u) / 10;
                image[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    uint16_t(low + (ramp / 2 + block + grain) * span / 110);
            }
    return image;
}

Image run(const MP_Params &settings, const Image &source, int width, int height)
{
    return runInPlace(MP_calcPixelPolygonize, settings, source, width, height);
}

// Groups the pixels of `result` by colour and expects every colour to be the truncated
// mean of the source pixels that show it (two regions of one truncated mean give a group
// with that mean too). Returns the number of colours.
size_t expectColoursAreMeans(const Image &source, const Image &result, const char *what)
{
    std::map<Pixel, std::array<uint64_t, 4>> groups;
    for (size_t i = 0; i < source.size() / 3; ++i) {
        auto &sums = groups[pixelAt(result, i)];
        for (int c = 0; c < 3; ++c)
            sums[size_t(c)] += source[3 * i + size_t(c)];
        ++sums[3];
    }
    for (const auto &[colour, sums] : groups)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(colour[size_t(c)], sums[size_t(c)] / sums[3]) << what << ", channel " << c;
    return groups.size();
}

class PolygonMosaic : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }
};

// Flat polygons: every colour is the mean of its pixels, quadrilaterals are fewer than
// triangles, and the grid has K x N cells (K = trunc(width / longer side x n), n =
// trunc(p^2 x 195 + 5)).
TEST_F(PolygonMosaic, EveryPolygonTakesTheMeanOfItsPixels)
{
    constexpr int width = 60, height = 40;
    const Image source = grainyImage(width, height);
    struct Case {
        float fineness;
        size_t cells; // K x N
    };
    // n = 5: 5 x 3 cells; n = trunc(0.09 x 195 + 5) = 22: 22 x 14; n = 200: more cells
    // than pixels, many of them empty.
    const Case cases[] = {{0.0f, 15}, {0.3f, 308}, {1.0f, 200 * 133}};
    for (const Case &c : cases) {
        Look look;
        look.fineness = c.fineness;
        look.corners = 1.0f;
        const size_t quads = expectColoursAreMeans(source, run(*polygonParams(look), source, width, height), "quads");
        look.corners = 0.0f;
        const size_t triangles =
            expectColoursAreMeans(source, run(*polygonParams(look), source, width, height), "triangles");
        EXPECT_GT(quads, 1u) << c.fineness;
        EXPECT_LE(quads, c.cells) << c.fineness;
        EXPECT_LE(triangles, 2 * c.cells) << c.fineness;
        if (c.cells < size_t(width) * height / 4) { // cells of several pixels
            EXPECT_GT(triangles, quads) << c.fineness;
        }
    }
    // A flat picture stays as it is; one pixel and one-pixel-wide pictures are one flat
    // colour per polygon too.
    const Image flat = imageOf(std::vector<Pixel>(size_t(width) * height, Pixel{12345, 33333, 777}));
    EXPECT_EQ(run(*polygonParams(Look{}), flat, width, height), flat);
    for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}, std::pair{300, 3}})
        for (float fineness : {0.0f, 1.0f}) {
            Look look;
            look.fineness = fineness;
            const Image small = grainyImage(w, h);
            expectColoursAreMeans(small, run(*polygonParams(look), small, w, h), "thin picture");
        }
    // The mixing path (a layer mode without meaning) gives the same polygons.
    expectDirectMatchesMixed("MP_calcPixelPolygonize", *polygonParams(Look{}), kLayerRow, 1);
}

// Regions whose averages lie within the threshold on every channel take one colour,
// wherever they lie; without merging they keep their own.
TEST_F(PolygonMosaic, MergingJoinsSimilarRegionsWhereverTheyLie)
{
    // Every channel within 4000 levels: the largest threshold (4096) joins them all into
    // one colour, the mean of the picture.
    {
        constexpr int width = 45, height = 30;
        const Image source = grainyImage(width, height, 30000, 3900);
        Look look;
        look.merge = 1.0f;
        const Image merged = run(*polygonParams(look), source, width, height);
        EXPECT_EQ(expectColoursAreMeans(source, merged, "all merged"), 1u);
        look.merge = 0.0f;
        EXPECT_GT(expectColoursAreMeans(source, run(*polygonParams(look), source, width, height), "unmerged"), 1u);
    }
    // Stripes A | B | A + 300: the two outer ones merge with each other at threshold
    // trunc(0.5 x 4096) = 2048, never with the middle one, whose red is as near but whose
    // green and blue are not. The pixels looked at lie in the third row of cells, inside
    // polygons of one stripe each.
    constexpr int width = 90, height = 60;
    const Pixel a{10000, 20000, 30000}, b{10150, 45000, 5000}, nearA{10300, 20300, 30300};
    Image source(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel colour = x < 30 ? a : (x < 60 ? b : nearA);
            std::copy(colour.begin(), colour.end(), source.begin() + (size_t(y) * width + size_t(x)) * 3);
        }
    const size_t left = size_t(50) * width, right = size_t(50) * width + width - 1, middle = size_t(50) * width + 45;
    Look look;
    const Image apart = run(*polygonParams(look), source, width, height);
    EXPECT_EQ(pixelAt(apart, left), a);
    EXPECT_EQ(pixelAt(apart, right), nearA);
    look.merge = 0.5f;
    const Image merged = run(*polygonParams(look), source, width, height);
    expectColoursAreMeans(source, merged, "stripes");
    EXPECT_EQ(pixelAt(merged, left), pixelAt(merged, right));
    EXPECT_NE(pixelAt(merged, middle), pixelAt(merged, left));
}

// "Struktur" 1 gives the flat colours the picture's luminance back; "Umranden" 1 draws
// the line colour on both sides of every colour boundary and nowhere else; "Relief" is
// the wax relief (radius 0.25, light at (0.42, 0.42), kernel of reach 12.5) over the
// flat polygons.
TEST_F(PolygonMosaic, StructureOutlinesAndRelief)
{
    constexpr int width = 48, height = 36;
    const Image source = grainyImage(width, height, 15000, 10000);
    const Image plain = run(*polygonParams(Look{}), source, width, height);

    Look look;
    look.structure = 1.0f;
    const Image structured = run(*polygonParams(look), source, width, height);
    const auto luminance = [](const Image &image, size_t i) {
        return 0.25 * image[3 * i] + 0.5 * image[3 * i + 1] + 0.25 * image[3 * i + 2];
    };
    for (size_t i = 0; i < source.size() / 3; ++i)
        EXPECT_NEAR(luminance(structured, i), luminance(source, i), 2.0) << "pixel " << i;

    look = Look{};
    look.outline = 1.0f;
    const Image outlined = run(*polygonParams(look), source, width, height);
    const Pixel line{16383, 65535, 32767};
    int drawn = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + size_t(x);
            const Pixel own = pixelAt(plain, i);
            bool boundary = false;
            for (const auto &[dx, dy] : {std::pair{0, -1}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{1, 0}}) {
                const int nx = std::clamp(x + dx, 0, width - 1), ny = std::clamp(y + dy, 0, height - 1);
                boundary = boundary || pixelAt(plain, size_t(ny) * width + size_t(nx)) != own;
            }
            if (pixelAt(outlined, i) != own) {
                EXPECT_EQ(pixelAt(outlined, i), line) << x << "," << y;
                ++drawn;
            } else {
                EXPECT_FALSE(boundary) << x << "," << y << " is on a boundary and kept its colour";
            }
        }
    EXPECT_GT(drawn, 0);

    look = Look{};
    look.relief = 0.7f;
    const Image embossed = run(*polygonParams(look), source, width, height);
    auto wax = polygonParams(Look{});
    MP_CalcKernelLx(12, wax.get());
    wax->p[0][0] = 0.25f;
    wax->p[1][0] = 0.7f;
    wax->p[2][0] = 0.42f;
    wax->p[2][1] = 0.42f;
    setLayer(*wax, 3);
    EXPECT_EQ(embossed, runInPlace(MP_calcPixelWaxPaint, *wax, plain, width, height));
    EXPECT_NE(embossed, plain);
}

// The jitter comes from a fixed seed on the calling thread and the colour sums are exact:
// every run, thread count and buffer layout gives the same picture.
TEST_F(PolygonMosaic, SameResultOnEveryRunThreadCountAndInPlace)
{
    constexpr int width = 97, height = 71;
    const Image source = grainyImage(width, height);
    Look look;
    look.fineness = 0.4f;
    look.relief = 0.5f;
    look.outline = 0.25f;
    look.structure = 0.3f;
    look.merge = 0.05f;
    for (float corners : {0.0f, 1.0f}) {
        look.corners = corners;
        const auto params = polygonParams(look);
        const Image first = run(*params, source, width, height);
        EXPECT_EQ(run(*params, source, width, height), first);
        MP_UI_Init("", 1, 1920, 1080);
        const Image oneThread = run(*params, source, width, height);
        MP_UI_Init("", 4, 1920, 1080);
        EXPECT_EQ(oneThread, first) << "corners " << corners;
        expectInPlaceMatchesSeparate("MP_calcPixelPolygonize", *params, source, width, height);
    }
}

// Opacity mixes the polygons with the source; outside the geometry shapes the source
// stays.
TEST_F(PolygonMosaic, OpacityAndGeometry)
{
    constexpr int width = 40, height = 30;
    const Image source = gentleImage(width, height);
    auto params = polygonParams(Look{});
    const Image full = run(*params, source, width, height);
    setLayer(*params, kLayerRow, 0.0f, 50.0f);
    const Image half = run(*params, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_NEAR(half[i], (double(source[i]) + double(full[i])) / 2.0, 1.5) << "value " << i;
    setLayer(*params, kLayerRow);
    detail_test::expectGeometryGates(MP_calcPixelPolygonize, *params, kGeometryRow, converted);
}

// Settings from a preset outside 0..1 or no number at all, and the widest edge kernel,
// stay inside the buffers; refused calls and an abort leave the destination as it was.
TEST_F(PolygonMosaic, ExtremeSettingsRefusalsAndAbort)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 6}, std::pair{6, 1}, std::pair{13, 9}})
        for (float odd : {0.0f, 1.0f, -3.0f, 40.0f, nan}) {
            const Image source = grainyImage(width, height);
            auto params = polygonParams(Look{});
            for (int row = kRadiusRow; row <= kMergeRow; ++row)
                params->p[row][0] = odd;
            for (int c = 2; c < 5; ++c)
                params->p[kColourRow][c] = odd;
            params->unit_kernel_multiplier = 10.0f; // an edge reach of 500
            MP_CalcKernelLx(500, params.get());
            EXPECT_EQ(run(*params, source, width, height).size(), source.size());
        }

    constexpr int width = 13, height = 9;
    const Image source = grainyImage(width, height);
    auto params = polygonParams(Look{});
    Image destination(source.size(), 7);
    Image input = source;
    EXPECT_EQ(MP_calcPixelPolygonize(width, height, input.data(), destination.data(), 6, 6, nullptr), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelPolygonize(width, height, nullptr, destination.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelPolygonize(width, height, input.data(), destination.data(), 8, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelPolygonize(0, height, input.data(), destination.data(), 6, 6, params.get()), MP_SUCCESS);
    EXPECT_EQ(destination, Image(source.size(), 7));
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelPolygonize(width, height, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);
}

std::vector<float> g_polygonFractions;
float g_polygonAbortFrom = 2.0f; // the first report at or above it sets the abort flag

void recordPolygonFraction(int, float fraction)
{
    g_polygonFractions.push_back(fraction);
    if (fraction >= g_polygonAbortFrom)
        MP_UI_SetAbort(1);
}

// Progress at the fixed stages (the relief's own reports inside 0.50 .. 0.85), within
// the dispatcher's window; a cancel at any stage, the relief's among them, is reported
// and leaves a separate destination alone.
TEST_F(PolygonMosaic, ProgressAndAbortMidway)
{
    constexpr int width = 30, height = 20;
    const Image source = grainyImage(width, height);
    Look look;
    look.relief = 0.5f;
    look.outline = 0.25f;
    auto params = polygonParams(look);
    Image image = source;
    g_polygonFractions.clear();
    g_polygonAbortFrom = 2.0f;
    MP_SetProgressReporter(recordPolygonFraction);
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelPolygonize", width, height, image.data(), image.data(), 6, 6,
                                 params.get(), 3, 0.2f, 0.4f),
              0);
    MP_SetProgressReporter(nullptr);
    const std::vector<float> stages = {0.25f, 0.30f, 0.35f, 0.40f, 0.43f, 0.47f, 0.50f, 0.85f, 1.0f};
    size_t next = 0;
    for (float fraction : g_polygonFractions) {
        EXPECT_GE(fraction, 0.2f);
        EXPECT_LE(fraction, 0.6f);
        if (next < stages.size() && std::fabs(fraction - (0.2f + 0.4f * stages[next])) < 1e-6f)
            ++next;
        else
            EXPECT_TRUE(fraction > 0.2f + 0.4f * 0.5f - 1e-6f && fraction < 0.2f + 0.4f * 0.85f + 1e-6f)
                << "a report outside the relief's window: " << fraction;
    }
    EXPECT_EQ(next, stages.size());

    // In the window 0.2 + 0.4 f: after the edges (f = 0.25), after the fill (0.43), and
    // inside the relief (0.6 of the relief's range).
    for (float from : {0.3f, 0.372f, 0.45f}) {
        Image input = source, destination(source.size(), 7);
        g_polygonAbortFrom = from;
        MP_SetProgressReporter(recordPolygonFraction);
        const int32_t result =
            MP_CalcPixelByName("MP_calcPixelPolygonize", width, height, input.data(), destination.data(), 6, 6,
                               std::make_unique<MP_Params>(*params).get(), 3, 0.2f, 0.4f);
        MP_SetProgressReporter(nullptr);
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED) << from;
        EXPECT_EQ(destination, Image(source.size(), 7)) << from;
    }
    g_polygonAbortFrom = 2.0f;
}

} // namespace polygon_mosaic_test
