#include "operators/artwork/region_painting.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/effects/relief_shading.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace region_painting_test
{

using namespace tone_test;

constexpr int kBrushRow = 0, kSharpnessRow = 1, kLayerRow = 2, kGeometryRow = 3;
constexpr int kReliefRow = 0, kOelBrushRow = 1, kOelSharpnessRow = 2, kLightRow = 3, kOelLayerRow = 4,
              kOelGeometryRow = 5;
constexpr int kReliefReach = 3;

// The slider position that gives the path limit n (n >= 2) at full size.
float brushFor(int n)
{
    return std::pow((float(n) - 0.5f) / 1000.0f, 1.0f / 1.2f);
}

std::unique_ptr<MP_Params> paintingParams(float brush, float sharpness)
{
    auto params = detail_test::neighbourhoodParams();
    params->p[kBrushRow][0] = brush;
    params->p[kSharpnessRow][0] = sharpness;
    setLayer(*params, kLayerRow);
    return params;
}

// The relief at reach kReliefReach, its kernel rows filled as the pipeline fills them.
std::unique_ptr<MP_Params> oelbildParams(float brush, float sharpness, float lightX = 0.2f, float lightY = 0.2f)
{
    auto params = detail_test::neighbourhoodParams();
    params->p[kReliefRow][0] = (float(kReliefReach) + 0.5f) / 50.0f;
    params->p[kOelBrushRow][0] = brush;
    params->p[kOelSharpnessRow][0] = sharpness;
    params->p[kLightRow][0] = lightX;
    params->p[kLightRow][1] = lightY;
    setLayer(*params, kOelLayerRow);
    MP_CalcKernelLx(kReliefReach, params.get());
    return params;
}

// ---- The rules written out plainly, recursion and all (small pictures only).
struct RegionReference {
    const Image &source;
    int width, height, limit;
    bool panorama;
    std::vector<int> labels, grey;
    int label = 0, seed[3] = {0, 0, 0}, tolerance = 0;

    RegionReference(const Image &image, int w, int h, int n, bool pano)
        : source(image), width(w), height(h), limit(n), panorama(pano), labels(size_t(w) * h, -1), grey(size_t(w) * h)
    {
        for (size_t i = 0; i < grey.size(); ++i)
            grey[i] = (source[3 * i] + 2 * source[3 * i + 1] + source[3 * i + 2]) >> 2;
    }
    int at(int x, int y) const { return y * width + x; }
    bool isFree(int x, int y) const { return labels[size_t(at(x, y))] < 0; }
    bool colourFits(int x, int y, float t) const
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(seed[c] - int(source[3 * size_t(at(x, y)) + c])) > int(t))
                return false;
        return true;
    }

    void fillColour(int x, int y, int steps, float t)
    {
        if (steps >= limit)
            return;
        for (;;) {
            if (!colourFits(x, y, t))
                return;
            labels[size_t(at(x, y))] = label;
            ++steps;
            t *= 0.998f;
            if (y - 1 >= 0 && isFree(x, y - 1))
                fillColour(x, y - 1, steps, t);
            if (x - 1 >= 0 && isFree(x - 1, y))
                fillColour(x - 1, y, steps, t);
            if (x + 1 < width && isFree(x + 1, y))
                fillColour(x + 1, y, steps, t);
            if (++y >= height || !isFree(x, y) || steps >= limit)
                return;
        }
    }

    void fillColourWrapped(int x, int y, int steps, float t)
    {
        for (;;) {
            x = x < 0 ? x + width : (x >= width ? x - width : x);
            if (y < 0 || y >= height || steps >= limit || !isFree(x, y) || !colourFits(x, y, t))
                return;
            labels[size_t(at(x, y))] = label;
            ++steps;
            t *= 0.998f;
            fillColourWrapped(x, y - 1, steps, t);
            fillColourWrapped(x - 1, y, steps, t);
            fillColourWrapped(x + 1, y, steps, t);
            ++y;
        }
    }

    void fillGrey(int x, int y, int depth, int reference)
    {
        if (panorama)
            x = x < 0 ? x + width : (x >= width ? x - width : x);
        if (x < 0 || x >= width || y < 0 || y >= height || depth >= limit || !isFree(x, y))
            return;
        const int g = grey[size_t(at(x, y))];
        if (tolerance - depth < std::abs(reference - g))
            return;
        labels[size_t(at(x, y))] = label;
        std::vector<std::pair<int, int>> next; // (grey, direction)
        const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1}, dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
        for (int d = 0; d < 8; ++d) {
            int nx = x + dx[d], ny = y + dy[d];
            if (panorama) {
                if (ny < 0 || ny >= height)
                    continue;
                nx = (nx + width) % width;
            } else {
                nx = std::clamp(nx, 0, width - 1);
                ny = std::clamp(ny, 0, height - 1);
            }
            if (isFree(nx, ny))
                next.emplace_back(grey[size_t(at(nx, ny))], d);
        }
        std::stable_sort(next.begin(), next.end(), [](auto a, auto b) { return a.first < b.first; });
        for (const auto &[value, d] : next)
            fillGrey(x + dx[d], y + dy[d], depth + 1, g);
    }

    template <class GrowFn> void scan(GrowFn grow)
    {
        const int cx = width >> 1, cy = height >> 1;
        for (int m = 0; m <= (std::max(width, height) >> 1); ++m)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) == m && isFree(x, y)) {
                        for (int c = 0; c < 3; ++c)
                            seed[c] = source[3 * size_t(at(x, y)) + c];
                        grow(x, y);
                        ++label;
                    }
    }

    // Every pixel in its region's mean: single-precision sums in pixel order.
    Image painted() const
    {
        std::vector<float> sums(size_t(label) * 3, 0.0f);
        std::vector<int> counts(size_t(label), 0);
        for (size_t i = 0; i < labels.size(); ++i) {
            for (int c = 0; c < 3; ++c)
                sums[3 * size_t(labels[i]) + c] += float(source[3 * i + c]);
            ++counts[size_t(labels[i])];
        }
        Image out(source.size());
        for (size_t i = 0; i < labels.size(); ++i)
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = uint16_t(
                    std::min(int((1.0f / float(counts[size_t(labels[i])])) * sums[3 * size_t(labels[i]) + c]), 65535));
        return out;
    }
};

int pathLimit(const MP_Params &params, int row)
{
    const float scale = params.previewscalingfactor;
    return int(std::pow(params.p[row][0], 1.2f) * 1000.0f * scale * scale) + 1;
}

Image paintingReference(const Image &source, int width, int height, const MP_Params &params, bool panorama)
{
    RegionReference ref(source, width, height, pathLimit(params, kBrushRow), panorama);
    const float t0 = params.p[kSharpnessRow][0] * 0.6f * 65535.0f;
    ref.scan([&](int x, int y) {
        if (panorama)
            ref.fillColourWrapped(x, y, 0, t0);
        else
            ref.fillColour(x, y, 0, t0);
    });
    return ref.painted();
}

// The wax relief as the baroque painting lays it over `painted`.
Image waxOver(Image painted, int width, int height, const MP_Params &params)
{
    auto wax = std::make_unique<MP_Params>(params);
    wax->p[0][0] = params.p[kReliefRow][0];
    wax->p[1][0] = 0.5f;
    wax->p[2][0] = params.p[kLightRow][0] * 0.3f + 0.35f;
    wax->p[2][1] = params.p[kLightRow][1] * 0.3f + 0.35f;
    wax->p[3][0] = 0.0f;
    wax->p[3][1] = 100.0f;
    std::fill(std::begin(wax->p[4]), std::end(wax->p[4]), 0.0f);
    EXPECT_EQ(MP_calcPixelWaxPaint(width, height, painted.data(), painted.data(), 6, 6, wax.get()), MP_SUCCESS);
    return painted;
}

Image oelbildReference(const Image &source, int width, int height, const MP_Params &params, bool panorama)
{
    RegionReference ref(source, width, height, pathLimit(params, kOelBrushRow), panorama);
    ref.tolerance = int(params.p[kOelSharpnessRow][0] * 0.04f * 3.0f * 65535.0f);
    ref.scan([&](int x, int y) { ref.fillGrey(x, y, 0, ref.grey[size_t(ref.at(x, y))]); });
    return waxOver(ref.painted(), width, height, params);
}

// Coloured blocks with mild texture, so that regions of several sizes grow.
Image blocks(int width, int height)
{
    Image image(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int block = (x / 5 + 2 * (y / 4) + c) % 4;
                const int texture = int((size_t(x) * 7919u + size_t(y) * 104729u + size_t(c) * 31u) % 900u);
                image[(size_t(y) * width + x) * 3 + c] = uint16_t(6000 + 15000 * block + texture);
            }
    return image;
}

class RegionPainting : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }
};

// One row whose pixels sit just inside or just outside the path's tolerance, which
// shrinks by 0.998 per pixel of the path (and is passed on to each branch as it stood).
TEST_F(RegionPainting, PaintingToleranceDecaysAlongThePath)
{
    auto params = paintingParams(brushFor(50), 0.05f);
    const float t0 = 0.05f * 0.6f * 65535.0f;
    const int t1 = int(t0 * 0.998f), t2 = int(t0 * 0.998f * 0.998f);
    ASSERT_LT(t2, t1);
    const int s = 30000;
    // The seed is the centre (x = 2). Left: within t1, then within t2 of the seed; right:
    // one level beyond t1, so x = 3 seeds the next region, which takes x = 4 (within its
    // own start tolerance).
    const std::vector<uint16_t> row = {uint16_t(s - t2), uint16_t(s + t1), uint16_t(s), uint16_t(s - t1 - 1),
                                       uint16_t(s - t1 - 1 + 100)};
    const uint16_t left = uint16_t(int((1.0f / 3.0f) * float(row[0] + row[1] + row[2])));
    const uint16_t right = uint16_t(int(0.5f * float(row[3] + row[4])));
    EXPECT_EQ(runInPlace(MP_calcPixelPainting, *params, greyRow(row), 5, 1), greyRow({left, left, left, right, right}));
    // One level more on the far left leaves x = 0 to a region of its own.
    std::vector<uint16_t> farther = row;
    farther[0] = uint16_t(s - t2 - 1);
    const uint16_t pair = uint16_t(int(0.5f * float(farther[1] + farther[2])));
    EXPECT_EQ(runInPlace(MP_calcPixelPainting, *params, greyRow(farther), 5, 1),
              greyRow({farther[0], pair, pair, right, right}));
}

// Paths end after N pixels: with N = 2 the centre takes its two neighbours only, whatever
// the tolerance; "Pinsel" at 0 (N = 1) leaves every pixel in a region of its own.
TEST_F(RegionPainting, PaintingPathLimit)
{
    const Image row = greyRow({100, 200, 300, 400, 500});
    EXPECT_EQ(runInPlace(MP_calcPixelPainting, *paintingParams(brushFor(2), 1.0f), row, 5, 1),
              greyRow({100, 300, 300, 300, 500}));
    // The same down a column: up by a branch, down by moving on.
    EXPECT_EQ(runInPlace(MP_calcPixelPainting, *paintingParams(brushFor(2), 1.0f), row, 1, 5),
              greyRow({100, 300, 300, 300, 500}));
    const Image pattern = patternImage(9, 7);
    EXPECT_EQ(runInPlace(MP_calcPixelPainting, *paintingParams(0.0f, 1.0f), pattern, 9, 7), pattern);
}

// The grey tolerance drops by one level per step of depth: from the centre (grey g) a
// step of T - 1 joins at depth 1, T - 2 at depth 2, but T - 2 at depth 3 does not. The
// colours differ where the greys (R + 2G + B) >> 2 say so only.
TEST_F(RegionPainting, OelbildGreyToleranceShrinksWithDepth)
{
    constexpr int width = 7;
    const float sharpness = 10.5f / (0.04f * 3.0f * 65535.0f);
    auto params = oelbildParams(brushFor(100), sharpness);
    const int t = int(sharpness * 0.04f * 3.0f * 65535.0f);
    ASSERT_EQ(t, 10);
    const int g = 20000;
    // Greys from the centre (x = 3) rightwards: g, g + 9, g + 17, g + 25; leftwards a step
    // of 11 at once. The next seed (x = 2) takes x = 1 (3 away, depth 1) and x = 0 (8 away
    // at depth 2); x = 6 is left alone.
    const int greys[width] = {g - 22, g - 14, g - 11, g, g + 9, g + 17, g + 25};
    Image source;
    for (int x = 0; x < width; ++x) {
        // Red and blue apart by 2x around the grey: (R + 2G + B) / 4 stays the grey.
        const int spread = 40 * x;
        source.insert(source.end(), {uint16_t(greys[x] + spread), uint16_t(greys[x]), uint16_t(greys[x] - spread)});
    }
    const int regionOf[width] = {1, 1, 1, 0, 0, 0, 2};
    Image painted(source.size());
    for (int c = 0; c < 3; ++c)
        for (int region = 0; region < 3; ++region) {
            float sum = 0.0f;
            int count = 0;
            for (int x = 0; x < width; ++x)
                if (regionOf[x] == region) {
                    sum += float(source[3 * x + c]);
                    ++count;
                }
            for (int x = 0; x < width; ++x)
                if (regionOf[x] == region)
                    painted[3 * x + c] = uint16_t(int((1.0f / float(count)) * sum));
        }
    EXPECT_EQ(runInPlace(MP_calcPixelOelbild, *params, source, width, 1), waxOver(painted, width, 1, *params));
}

// Both growers on pictures of blocks against the recursive rules, with and without
// panorama, on one, three and eight threads.
TEST_F(RegionPainting, MatchesTheRecursiveRules)
{
    constexpr int width = 31, height = 23;
    const Image source = blocks(width, height);
    struct Case {
        float brush, sharpness;
    };
    for (int threads : {1, 3, 8}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (int panorama : {0, 1}) {
            MP_UI_SetPanoramaMode(panorama);
            for (const Case c : {Case{0.5f, 0.5f}, Case{0.08f, 0.3f}, Case{1.0f, 0.02f}, Case{0.2f, 0.9f}}) {
                auto painting = paintingParams(c.brush, c.sharpness);
                const Image painted = runInPlace(MP_calcPixelPainting, *painting, source, width, height);
                EXPECT_EQ(painted, paintingReference(source, width, height, *painting, panorama != 0))
                    << c.brush << " " << c.sharpness << " panorama " << panorama << " threads " << threads;
                EXPECT_NE(painted, source);
                auto oelbild = oelbildParams(c.brush, c.sharpness, 0.8f, 0.1f);
                EXPECT_EQ(runInPlace(MP_calcPixelOelbild, *oelbild, source, width, height),
                          oelbildReference(source, width, height, *oelbild, panorama != 0))
                    << c.brush << " " << c.sharpness << " panorama " << panorama << " threads " << threads;
            }
        }
    }
    MP_UI_Init("", 4, 1920, 1080);
}

// In panorama mode a region touching column 0 goes on at the last column.
TEST_F(RegionPainting, PanoramaRegionsCrossTheSide)
{
    // A dark stripe on both side columns, light in between: apart they are two regions
    // (means of their own noise), joined one region.
    constexpr int width = 9, height = 3;
    Image source(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                source[(size_t(y) * width + x) * 3 + c] = uint16_t(x == 0           ? 1000 + 30 * y
                                                                   : x == width - 1 ? 1400 + 30 * y
                                                                                    : 50000);
    auto params = paintingParams(1.0f, 0.02f);
    const Image apart = runInPlace(MP_calcPixelPainting, *params, source, width, height);
    EXPECT_NE(apart[0], apart[3 * (width - 1)]);
    MP_UI_SetPanoramaMode(1);
    const Image joined = runInPlace(MP_calcPixelPainting, *params, source, width, height);
    EXPECT_EQ(joined[0], joined[3 * (width - 1)]);
    EXPECT_EQ(joined[0], uint16_t(int((1.0f / 6.0f) * (1000.0f + 1030.0f + 1060.0f + 1400.0f + 1430.0f + 1460.0f))));
}

// Tiny pictures at the extreme settings, with and without panorama: the growth stays in
// the picture (the sanitizer build checks) and a lone pixel stays as it was.
TEST_F(RegionPainting, ExtremeSizesAndSettings)
{
    struct Size {
        int width, height;
    };
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const Size size : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{2, 6}}) {
            const Image source = blocks(size.width, size.height);
            for (float setting : {0.0f, 1.0f}) {
                auto painting = paintingParams(setting, setting);
                EXPECT_EQ(runInPlace(MP_calcPixelPainting, *painting, source, size.width, size.height),
                          paintingReference(source, size.width, size.height, *painting, panorama != 0))
                    << size.width << "x" << size.height << " at " << setting << " panorama " << panorama;
                auto oelbild = oelbildParams(setting, setting);
                oelbild->p[kReliefRow][0] = setting;
                MP_CalcKernelLx(std::max(1, int(setting * 50.0f)), oelbild.get());
                EXPECT_EQ(runInPlace(MP_calcPixelOelbild, *oelbild, source, size.width, size.height),
                          oelbildReference(source, size.width, size.height, *oelbild, panorama != 0))
                    << size.width << "x" << size.height << " at " << setting << " panorama " << panorama;
            }
            if (size.width * size.height == 1) {
                EXPECT_EQ(runInPlace(MP_calcPixelPainting, *paintingParams(1.0f, 1.0f), source, 1, 1), source);
            }
        }
    }
}

// Values a preset may hold outside the sliders' range act as the nearest end; a preview
// factor that is no number gives the shortest paths.
TEST_F(RegionPainting, OutOfRangeValuesAreHeldToTheSliders)
{
    constexpr int width = 13, height = 11;
    const Image source = blocks(width, height);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float brush, sharpness, heldBrush, heldSharpness;
    };
    for (const Case c : {Case{-3.0f, 7.0f, 0.0f, 1.0f}, Case{40.0f, -1.0f, 1.0f, 0.0f}, Case{nan, nan, 0.0f, 0.0f}}) {
        EXPECT_EQ(
            runInPlace(MP_calcPixelPainting, *paintingParams(c.brush, c.sharpness), source, width, height),
            runInPlace(MP_calcPixelPainting, *paintingParams(c.heldBrush, c.heldSharpness), source, width, height))
            << c.brush << " " << c.sharpness;
        EXPECT_EQ(runInPlace(MP_calcPixelOelbild, *oelbildParams(c.brush, c.sharpness), source, width, height),
                  runInPlace(MP_calcPixelOelbild, *oelbildParams(c.heldBrush, c.heldSharpness), source, width, height))
            << c.brush << " " << c.sharpness;
    }
    auto noFactor = paintingParams(1.0f, 1.0f);
    noFactor->previewscalingfactor = nan;
    EXPECT_EQ(runInPlace(MP_calcPixelPainting, *noFactor, source, width, height), source);
}

// A flat picture with paths that may run through all its pixels: a recursive grower
// would nest thousands of calls (tens of thousands for the colour growth). On a thread
// with a small stack the painting makes it one region of the flat colour, and the baroque
// painting follows the recursive rule (run here on the test's own large stack).
struct FlatRun {
    Image image;
    int width, height;
    const MP_Params *params;
    int32_t (*entry)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);
    int32_t result = 1;
};

void *runFlat(void *argument)
{
    auto *run = static_cast<FlatRun *>(argument);
    auto params = std::make_unique<MP_Params>(*run->params);
    run->result = run->entry(run->width, run->height, run->image.data(), run->image.data(), 6, 6, params.get());
    return nullptr;
}

TEST_F(RegionPainting, LargeFlatRegionsOnASmallStack)
{
    constexpr int width = 320, height = 240;
    const Image flat(size_t(width) * height * 3, 1000);
    auto painting = paintingParams(1.0f, 0.5f);
    painting->previewscalingfactor = 10.0f; // paths up to 100001 pixels: the whole picture
    auto oelbild = oelbildParams(1.0f, 1.0f);
    oelbild->previewscalingfactor = 10.0f;
    for (FlatRun run : {FlatRun{flat, width, height, painting.get(), MP_calcPixelPainting},
                        FlatRun{flat, width, height, oelbild.get(), MP_calcPixelOelbild}}) {
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_attr_init(&attributes), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, runFlat, &run), 0);
        ASSERT_EQ(pthread_join(thread, nullptr), 0);
        pthread_attr_destroy(&attributes);
        EXPECT_EQ(run.result, MP_SUCCESS);
        if (run.entry == MP_calcPixelPainting) {
            const uint16_t mean = uint16_t(int((1.0f / float(width * height)) * float(width * height * 1000)));
            EXPECT_EQ(run.image, Image(flat.size(), mean));
        } else {
            EXPECT_EQ(run.image, oelbildReference(flat, width, height, *oelbild, false));
        }
    }
}

TEST_F(RegionPainting, InPlaceMixAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = blocks(width, height);
    auto painting = paintingParams(0.5f, 0.5f);
    expectInPlaceMatchesSeparate("MP_calcPixelPainting", *painting, source, width, height);
    expectDirectMatchesMixed("MP_calcPixelPainting", *painting, kLayerRow, 1, source, width, height);
    detail_test::expectGeometryGates(MP_calcPixelPainting, *painting, kGeometryRow, converted);

    auto oelbild = oelbildParams(0.5f, 0.3f);
    expectInPlaceMatchesSeparate("MP_calcPixelOelbild", *oelbild, source, width, height);
    // Mode, opacity and geometry reach the relief too: at opacity 0 both stages keep the
    // source, and outside every geometry set the pixels stay as they were.
    auto clear = std::make_unique<MP_Params>(*oelbild);
    setLayer(*clear, kOelLayerRow, 0.0f, 0.0f);
    // Each stage stores the source through the float round trip.
    Image expected(source.size());
    std::transform(source.begin(), source.end(), expected.begin(), [](uint16_t v) { return converted(converted(v)); });
    EXPECT_EQ(runInPlace(MP_calcPixelOelbild, *clear, source, width, height), expected);
    auto shaped = std::make_unique<MP_Params>(*oelbild);
    detail_test::setShapes(*shaped, kOelGeometryRow);
    const Image gated = runInPlace(MP_calcPixelOelbild, *shaped, source, width, height);
    auto probe = std::make_unique<MP_Params>(*shaped);
    MP_PrepareGeometrySets(width, height, kOelGeometryRow, probe.get());
    int outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (MP_calcGeometryMethodOpacity(x, y, width, height, kOelGeometryRow, probe.get()) <= 0.0f) {
                ++outside;
                const size_t i = (size_t(y) * width + x) * 3;
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(gated[i + c], expected[i + c]) << x << "," << y;
            }
    EXPECT_GT(outside, 0);
    EXPECT_NE(gated, expected);
}

// Pinned outputs of the baroque painting on a random picture and on soft noisy gradients
// (wide regions, many equal greys among the neighbours), with and without panorama, on
// the direct rows and a 70 % mix gated by shapes; one, three and eight threads on every
// instruction set. Speed work on the growth and the passes around it must not change one
// bit.
TEST_F(RegionPainting, OelbildMatchesTheRecordedHashes)
{
    constexpr int width = 97, height = 61;
    const Image mixed = detail_test::randomPicture(width, height, 0x0E1B11Du);
    Image soft(size_t(width) * height * 3);
    uint32_t noise = 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1664525u + 1013904223u;
                soft[(size_t(y) * width + x) * 3 + c] =
                    uint16_t(20000 + 150 * x + 90 * y * (c + 1) + int(noise >> 24) * 4 - (x > 60 ? 9000 : 0));
            }
    struct Case {
        const Image *source;
        float brush, sharpness;
        bool panorama, shaped;
        uint64_t hash;
    };
    const Case cases[] = {
        {&mixed, 0.5f, 0.3f, false, false, 0xc36abf5021961d0bull},
        {&mixed, 1.0f, 0.9f, true, false, 0xffa2ea6d9b776687ull},
        {&soft, 0.5f, 0.3f, false, false, 0x6dbdb1b41bd56a38ull},
        {&soft, 0.3f, 0.05f, true, false, 0xe1bf15ed6d35fbc1ull},
        {&soft, 0.8f, 0.6f, false, true, 0x676b6def5d236543ull},
    };
    detail_test::forEachEngineSetting({1, 3, 8}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
            auto params = oelbildParams(c.brush, c.sharpness, 0.7f, 0.3f);
            if (c.shaped) {
                setLayer(*params, kOelLayerRow, 0.0f, 70.0f);
                detail_test::setShapes(*params, kOelGeometryRow);
            }
            const Image result = runInPlace(MP_calcPixelOelbild, *params, *c.source, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            std::string(c.source == &mixed ? "random" : "soft") + " brush " +
                                                std::to_string(c.brush) + " sharpness " + std::to_string(c.sharpness) +
                                                (c.panorama ? " panorama" : "") + (c.shaped ? " shaped" : "") +
                                                setting);
        }
    });
    MP_UI_SetPanoramaMode(0);
}

// Refused calls write nothing; a cancelled run leaves the destination as it was and says
// so.
TEST_F(RegionPainting, RefusedAndAbortedRuns)
{
    const Image source = blocks(6, 4);
    for (const auto entry : {MP_calcPixelPainting, MP_calcPixelOelbild}) {
        auto params = oelbildParams(0.5f, 0.5f);
        for (const auto &[sourceBytes, destinationBytes] : {std::pair{8, 6}, std::pair{6, 8}}) {
            Image input = source, output(source.size(), 7);
            EXPECT_EQ(entry(6, 4, input.data(), output.data(), sourceBytes, destinationBytes, params.get()),
                      MP_BADSIZE);
            EXPECT_EQ(output, Image(source.size(), 7));
        }
        Image output(source.size(), 7);
        EXPECT_EQ(entry(6, 4, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
        MP_UI_SetAbort(1);
        Image input = source;
        EXPECT_EQ(entry(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
        EXPECT_EQ(output, Image(source.size(), 7));
        MP_UI_SetAbort(0);
    }
}

} // namespace region_painting_test
