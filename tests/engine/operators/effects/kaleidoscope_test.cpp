#include "operators/effects/kaleidoscope.h"

#include "core/blur.h"
#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/effects/block_picture.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/tone/weighed_bw_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace kaleidoscope_test
{

using namespace tone_test;

constexpr const char *kKaleidoscope = "MP_calcPixelKaleidoskop";
constexpr const char *kPointilize = "MP_calcPixelPointilize";
constexpr int kKaleidoscopeLayerRow = 5, kPointilizeLayerRow = 2;

class Kaleidoscope : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_SetVideoFrame(0);
    }
};

struct Fold {
    float corners = 0.25f, twist = 0.5f, zoom = 0.0f, contrast = 0.5f, cx = 0.5f, cy = 0.5f;
};

std::unique_ptr<MP_Params> foldParams(const Fold &f, float previewScale = 1.0f)
{
    auto params = makeParams();
    params->previewscalingfactor = previewScale;
    params->p[0][0] = f.corners;
    params->p[1][0] = f.twist;
    params->p[2][0] = f.zoom;
    params->p[3][0] = f.contrast;
    params->p[4][0] = f.cx;
    params->p[4][1] = f.cy;
    setLayer(*params, kKaleidoscopeLayerRow);
    return params;
}

std::unique_ptr<MP_Params> paintParams(float brush, float smoothing, float previewScale = 1.0f)
{
    auto params = makeParams();
    params->previewscalingfactor = previewScale;
    params->p[0][0] = brush;
    params->p[1][0] = smoothing;
    setLayer(*params, kPointilizeLayerRow);
    return params;
}

Image run(const char *kernel, const MP_Params &settings, const Image &source, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    Image in = source, out(source.size(), 0);
    EXPECT_EQ(MP_CalcPixelByName(kernel, width, height, in.data(), out.data(), 6, 6, params.get(), -1, 0, 0), 0)
        << kernel;
    EXPECT_EQ(in, source) << kernel << " wrote its source";
    return out;
}

size_t at(int width, int x, int y)
{
    return (size_t(y) * size_t(width) + size_t(x)) * 3;
}

// The fold step by step: u stages, each keeping per channel the brighter of a pixel and
// the wrapped bilinear sample of the previous stage at its turned point (angle table
// sin(i x 2 pi / 65535)), then the weighed black and white point with the spread.
Image foldModel(const Image &source, int width, int height, int stages, const Fold &f, float previewScale,
                float videoSeconds)
{
    const float twist = (1.0f - f.twist - 0.5f) * 0.0007f / previewScale;
    const float zoom = std::pow(f.zoom, 1.8f) + 1.0f;
    const float cx = float(width) * f.cx, cy = float(height) * f.cy;
    const float angle = (-0.25f - 1.0f / float(stages)) * 6.2831855f + 0.37f * videoSeconds;
    const auto sine = [](int i) { return std::sin(float(i) * 9.5875264e-5f); };
    Image current = source, next(source.size());
    for (int k = 0; k < stages; ++k) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float dx = float(x) - cx, dy = float(y) - cy;
                const float r = std::sqrt(dx * dx + dy * dy) * 0.9995f / zoom;
                const float phi = std::atan2(dy, dx) + angle + r * twist;
                const int i = int(phi * 10430.378f) & 0xFFFF;
                int s[3];
                MP_tex2D16intBilinearSeemlessInt(cx - r * sine(i), cy + r * sine((i + 16384) & 0xFFFF), width, height,
                                                 current.data(), &s[0], &s[1], &s[2]);
                for (int c = 0; c < 3; ++c)
                    next[at(width, x, y) + c] = uint16_t(std::max(int(current[at(width, x, y) + c]), s[c]));
            }
        std::swap(current, next);
    }
    auto record = makeParams();
    record->p[0][0] = f.contrast * 0.99f + 0.01f;
    setLayer(*record, 1);
    EXPECT_EQ(MP_calcPixelWeighedBW(width, height, current.data(), current.data(), 6, 6, record.get()), 0);
    return current;
}

// The painting step by step: the plane (half the channel spread plus half the luminance)
// smoothed by two box passes of radius 1, then N iterations in which each pixel off the
// outermost ring mixes its colour with that of the first neighbour in reading order that
// is strictly brighter on the plane than every one before it and than itself.
Image paintModel(const Image &source, int width, int height, int iterations, int own)
{
    std::vector<uint16_t> plane(size_t(width) * size_t(height));
    for (size_t i = 0; i < plane.size(); ++i) {
        const uint16_t *px = source.data() + 3 * i;
        const int spread = (std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]})) >> 1;
        const int lum = int((int64_t(4915) * px[0] + int64_t(9666) * px[1] + int64_t(1802) * px[2]) >> 15);
        plane[i] = uint16_t(spread + lum);
    }
    EXPECT_EQ(MP_MT_BlurUnsignedShortBufferKernelSize(2, 2, width, height, plane.data(), plane.data(), 0, 2), 0);
    Image current = source, next(source.size());
    for (int n = 0; n < iterations; ++n) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int cx = x, cy = y;
                if (x > 0 && y > 0 && x < width - 1 && y < height - 1) {
                    int best = plane[size_t(y) * size_t(width) + size_t(x)];
                    for (int ny = y - 1; ny <= y + 1; ++ny)
                        for (int nx = x - 1; nx <= x + 1; ++nx) {
                            const int value = plane[size_t(ny) * size_t(width) + size_t(nx)];
                            if ((nx != x || ny != y) && value > best) {
                                best = value;
                                cx = nx, cy = ny;
                            }
                        }
                }
                for (int c = 0; c < 3; ++c)
                    next[at(width, x, y) + c] = uint16_t(
                        (int(current[at(width, x, y) + c]) * own + int(current[at(width, cx, cy) + c]) * (256 - own)) >>
                        8);
            }
        std::swap(current, next);
    }
    return current;
}

// Channels on four levels only, so that many neighbours tie on the plane.
Image levelImage(int width, int height)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t(20000 * ((i * 2654435761u >> 7) % 4u));
    return image;
}

// "Ecken" gives 3 (at 0) to 16 (at 1) stages, "Twist" turns with the radius, "Zoom"
// shrinks the copies, a centre at a corner folds copies that wrap around the opposite
// edges, and a video position turns the pattern.
TEST_F(Kaleidoscope, FoldFollowsTheStagesOfTheFormula)
{
    struct Case {
        Fold fold;
        int width, height, stages;
        float previewScale;
        int videoFrame; // at the default 30 frames per second
    };
    const Case cases[] = {
        {{}, 23, 17, 6, 1.0f, 0},                                      // the catalogue's defaults
        {{0.0f, 0.5f, 0.0f, 0.0f}, 19, 21, 3, 1.0f, 0},                // three corners, least contrast
        {{1.0f, 0.0f, 1.0f, 1.0f}, 16, 9, 16, 1.0f, 0},                // sixteen, twisted, zoomed
        {{0.5f, 1.0f, 0.3f, 0.7f, 0.0f, 0.0f}, 21, 13, 9, 0.25f, 0},   // centre in a corner, small preview
        {{0.17f, 0.8f, 0.6f, 0.3f, 1.0f, 0.35f}, 18, 18, 5, 1.0f, 45}, // at 1.5 s of video
    };
    for (const Case &c : cases) {
        MP_UI_SetVideoFrame(c.videoFrame);
        const Image source = patternImage(c.width, c.height);
        const Image expected =
            foldModel(source, c.width, c.height, c.stages, c.fold, c.previewScale, float(c.videoFrame) / 30.0f);
        EXPECT_EQ(run(kKaleidoscope, *foldParams(c.fold, c.previewScale), source, c.width, c.height), expected)
            << c.width << "x" << c.height << " with " << c.stages << " stages";
    }
}

// With neutral twist and zoom, four corners copy a bright patch to its quarter turns
// about the centre and nowhere else.
TEST_F(Kaleidoscope, FourCornersHoldTheQuarterTurns)
{
    constexpr int W = 40, H = 40;
    Image source(size_t(W) * H * 3, 0);
    for (int y = 19; y <= 21; ++y)
        for (int x = 30; x <= 32; ++x) {
            source[at(W, x, y)] = 60000;
            source[at(W, x, y) + 1] = 30000;
        }
    const Image out = run(kKaleidoscope, *foldParams({0.1f, 0.5f, 0.0f, 0.0f}), source, W, H);
    for (const auto &[x, y] : {std::pair{31, 20}, std::pair{20, 31}, std::pair{9, 20}, std::pair{20, 9}}) {
        EXPECT_GE(out[at(W, x, y)], 60000) << x << "," << y;
        EXPECT_GE(out[at(W, x, y) + 1], 30000) << x << "," << y;
        EXPECT_EQ(out[at(W, x, y) + 2], 0) << x << "," << y;
    }
    for (const auto &[x, y] : {std::pair{28, 28}, std::pair{12, 28}, std::pair{20, 20}, std::pair{3, 3}})
        EXPECT_EQ(pixelAt(out, size_t(y) * W + size_t(x)), (Pixel{0, 0, 0})) << x << "," << y;
}

// "Pinsel" sets the iteration count with the square of the preview scale (1 at 0, 50 at
// 1), "Glättung" the own colour's weight (250 of 256 at 1); pictures one or two pixels
// wide or high are all ring and come back unchanged.
TEST_F(Kaleidoscope, PaintingFollowsTheIterationsOfTheFormula)
{
    struct Case {
        float brush, smoothing, previewScale;
        int width, height, iterations, own;
    };
    const Case cases[] = {
        {0.505f, 0.0f, 1.0f, 23, 17, 25, 0}, // the catalogue's defaults
        {0.0f, 0.0f, 1.0f, 23, 17, 1, 0},    {1.0f, 1.0f, 1.0f, 19, 14, 50, 250}, {1.0f, 0.5f, 0.5f, 16, 21, 13, 134},
        {0.3f, 0.2f, 1.0f, 3, 3, 15, 58},    {1.0f, 0.0f, 1.0f, 1, 9, 50, 0},     {1.0f, 0.3f, 1.0f, 9, 2, 50, 84},
    };
    for (const Case &c : cases) {
        const Image source = levelImage(c.width, c.height);
        const Image out =
            run(kPointilize, *paintParams(c.brush, c.smoothing, c.previewScale), source, c.width, c.height);
        EXPECT_EQ(out, paintModel(source, c.width, c.height, c.iterations, c.own))
            << c.width << "x" << c.height << " brush " << c.brush;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1) {
                    ASSERT_EQ(pixelAt(out, size_t(y) * c.width + x), pixelAt(source, size_t(y) * c.width + x))
                        << "ring pixel " << x << "," << y;
                }
    }
}

// Layer mode, opacity and geometry act on the finished effect image; in place equals two
// buffers.
TEST_F(Kaleidoscope, LayerOpacityGeometryAndInPlace)
{
    block_picture::expectLayerOpacityAndGeometry(
        kKaleidoscope,
        [] {
            return foldParams({0.3f, 0.4f, 0.2f, 0.5f, 0.3f, 0.6f});
        },
        kKaleidoscopeLayerRow);
    block_picture::expectLayerOpacityAndGeometry(
        kPointilize, [] { return paintParams(0.2f, 0.3f); }, kPointilizeLayerRow);
    expectInPlaceMatchesSeparate(kKaleidoscope, *foldParams({}));
    expectInPlaceMatchesSeparate(kPointilize, *paintParams(0.1f, 0.4f));
}

// Tiny pictures and a preset's values beyond every slider (or no numbers at all) finish
// without reading outside the picture; such values are held to the sliders' ends.
TEST_F(Kaleidoscope, TinyPicturesAndValuesBeyondTheSliders)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Fold wild{9.0f, -3.0f, 1.0e9f, nan, -7.0f, 1.0e30f};
    const Fold none{nan, nan, nan, nan, nan, nan};
    for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{2, 2}}) {
        const Image source = patternImage(w, h);
        for (const Fold &f : {Fold{1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, wild, none})
            run(kKaleidoscope, *foldParams(f, nan), source, w, h);
        run(kPointilize, *paintParams(1.0e9f, nan, 1.0e9f), source, w, h);
    }
    constexpr int W = 14, H = 11;
    const Image source = patternImage(W, H);
    EXPECT_EQ(run(kKaleidoscope, *foldParams(wild), source, W, H),
              foldModel(source, W, H, 16, {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0.0f));
    EXPECT_EQ(run(kKaleidoscope, *foldParams(none, 0.0f), source, W, H),
              foldModel(source, W, H, 3, {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f}, 1.0f, 0.0f));
    const Image levels = levelImage(W, H);
    EXPECT_EQ(run(kPointilize, *paintParams(7.0f, 4.0f, 3.0f), levels, W, H), paintModel(levels, W, H, 50, 250));
    EXPECT_EQ(run(kPointilize, *paintParams(-1.0f, nan, nan), levels, W, H), paintModel(levels, W, H, 1, 0));
}

// A wrong pixel size, a missing buffer, memory that cannot be had and an abort leave the
// destination as it was.
TEST_F(Kaleidoscope, RefusalsAndAbortLeaveTheDestination)
{
    constexpr int W = 9, H = 7;
    const Image source = patternImage(W, H);
    for (const auto &[kernel, entry] :
         {std::pair{kKaleidoscope, &MP_calcPixelKaleidoskop}, std::pair{kPointilize, &MP_calcPixelPointilize}}) {
        auto params = entry == &MP_calcPixelKaleidoskop ? foldParams({}) : paintParams(0.5f, 0.0f);
        Image image = source;
        EXPECT_EQ(MP_CalcPixelByName(kernel, W, H, image.data(), image.data(), 6, 8, params.get(), -1, 0, 0),
                  MP_BADSIZE);
        EXPECT_EQ(MP_CalcPixelByName(kernel, W, H, image.data(), nullptr, 6, 6, params.get(), -1, 0, 0),
                  MP_ZEROPOINTER);
        EXPECT_EQ(
            MP_CalcPixelByName(kernel, 1 << 30, 1 << 30, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0),
            MP_OUTOFMEMORY);
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(W, H, image.data(), image.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(image, source) << kernel;
    }
}

} // namespace kaleidoscope_test
