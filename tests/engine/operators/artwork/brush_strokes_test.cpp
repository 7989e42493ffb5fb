#include "operators/artwork/brush_strokes.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "masks/grey16_masks.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/effects/relief_shading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace brush_strokes_test
{

using namespace tone_test;

constexpr int kLayerRow = 7, kGeometryRow = 8;
// A brush of another width than height, so that swapped axes show.
constexpr int kBrushW = 7, kBrushH = 5;

// The cover of texel (x, y) of the test brush: some texels below the threshold of 4, one
// at it, the rest spread over the range.
int brushCover(int x, int y)
{
    if ((x + y) % 5 == 0)
        return 3;
    if (x == 3 && y == 2)
        return 4;
    return (x * 37 + y * 91) % 252 + 4;
}

// The brush as a slot holds it: green carries the cover in its high byte and noise in its
// low byte; red and blue hold values an operator must not read.
void putBrush(int slot, int cover = -1)
{
    MP_UI_AllocTexture(slot, kBrushW, kBrushH, 6, 0);
    auto *texels = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(slot));
    for (int y = 0; y < kBrushH; ++y)
        for (int x = 0; x < kBrushW; ++x) {
            uint16_t *t = texels + (size_t(y) * kBrushW + size_t(x)) * 3;
            const int k = cover >= 0 ? cover : brushCover(x, y);
            t[0] = uint16_t(65535 - k);
            t[1] = uint16_t((k << 8) | ((x * 53 + y * 17) & 0xFF));
            t[2] = uint16_t(k * 3);
        }
}

std::vector<int> brushMask(int cover = -1)
{
    std::vector<int> mask(size_t(kBrushW) * kBrushH);
    for (int y = 0; y < kBrushH; ++y)
        for (int x = 0; x < kBrushW; ++x)
            mask[size_t(y) * kBrushW + size_t(x)] = cover >= 0 ? cover : brushCover(x, y);
    return mask;
}

struct Stream {
    uint32_t state = 305419896u;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
    void reseed(int count)
    {
        for (int i = 0; i < count; ++i) {
            const uint32_t r1 = uint32_t(next()), r2 = uint32_t(next());
            state = ((r1 & 0x7FFFu) << 16) + (r2 & 0x7FFFu);
        }
    }
};

// One layer painted stroke after stroke over the whole canvas.
void paintLayer(const Image &source, Image &canvas, int width, int height, const std::vector<int> &mask, int c, int d,
                const std::vector<int> &jitter, int opacity, const std::vector<uint16_t> *detail, int low, int high)
{
    for (int y0 = -c; y0 < height + c; y0 += d)
        for (int x0 = -c; x0 < width + c; x0 += d) {
            const int h = int(float(x0) * 0.1415926f * 17.0f + float(y0) * 0.71281826f * 31.0f) & 0xFFFF;
            const int top = y0 + jitter[size_t(65535 - h)] - c;
            const int left = x0 + jitter[size_t(h)] - c;
            if (detail) {
                const int v = (*detail)[size_t(std::clamp(y0, 0, height - 1)) * size_t(width) +
                                        size_t(std::clamp(x0, 0, width - 1))];
                if (v < low || v >= high)
                    continue;
            }
            const auto coverAt = [&](int x, int y) {
                const int tr = (y - top) * kBrushH / (2 * c), tc = (x - left) * kBrushW / (2 * c);
                return mask[size_t(tr) * kBrushW + size_t(tc)];
            };
            long long sums[3] = {0, 0, 0}, count = 0;
            for (int y = std::max(top, 0); y < std::min(top + 2 * c, height); ++y)
                for (int x = std::max(left, 0); x < std::min(left + 2 * c, width); ++x)
                    if (coverAt(x, y) >= 4) {
                        for (int ch = 0; ch < 3; ++ch)
                            sums[ch] += source[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(ch)] >> 3;
                        ++count;
                    }
            if (count == 0)
                continue;
            for (int y = std::max(top, 0); y < std::min(top + 2 * c, height); ++y)
                for (int x = std::max(left, 0); x < std::min(left + 2 * c, width); ++x) {
                    const int k = coverAt(x, y);
                    if (k < 4)
                        continue;
                    for (int ch = 0; ch < 3; ++ch) {
                        uint16_t &v = canvas[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(ch)];
                        const int avg = int(sums[ch] / count);
                        const int mixed = (avg * 8 * opacity + v * (16384 - opacity)) >> 14;
                        v = uint16_t((v * (256 - k) + k * mixed) >> 8);
                    }
                }
        }
}

// A record at full size, its kernel rows filled for the relief's reach as the pipeline
// fills them.
std::unique_ptr<MP_Params> scaledParams()
{
    auto params = makeParams();
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    MP_CalcKernelLx(5, params.get());
    return params;
}

std::unique_ptr<MP_Params> paintbrushParams(float layers, float size, float opacity, float random, float relief)
{
    auto params = scaledParams();
    params->p[1][0] = layers;
    params->p[2][0] = size;
    params->p[3][0] = opacity;
    params->p[4][0] = random;
    params->p[5][0] = relief;
    params->p[6][0] = 0.6f;
    params->p[6][1] = 0.4f;
    setLayer(*params, kLayerRow);
    return params;
}

std::unique_ptr<MP_Params> aquaParams(float layers, float opacity, float detail, float fineness, float smoothing,
                                      float random)
{
    auto params = scaledParams();
    params->p[1][0] = layers;
    params->p[2][0] = opacity;
    params->p[3][0] = detail;
    params->p[4][0] = fineness;
    params->p[5][0] = smoothing;
    params->p[6][0] = random;
    setLayer(*params, kLayerRow);
    return params;
}

// The brush strokes of a paintbrush record without relief, painted one by one.
Image paintbrushReference(const Image &source, int width, int height, const MP_Params &params)
{
    const int layers = int(params.p[1][0] * 95.0f + 5.0f);
    const float size = float(kBrushW) * params.p[2][0] * params.previewscalingfactor * 3.0f;
    const int opacity = int(params.p[3][0] * 16384.0f);
    Stream random;
    random.reseed(int(params.p[4][0] * 1000.0f));
    Image canvas = source;
    const std::vector<int> mask = brushMask();
    std::vector<int> jitter(65536);
    for (int k = 0; k < layers; ++k) {
        const int a = std::max(1, int((1.0f - float(k) / float(layers) * 0.8f) * size));
        for (int &j : jitter)
            j = random.next() % (2 * a) - a;
        paintLayer(source, canvas, width, height, mask, a, 2 * a, jitter, opacity, nullptr, 0, 0);
    }
    return canvas;
}

Image aquaReference(const Image &source, int width, int height, MP_Params params)
{
    const int layers = int(params.p[1][0] * 19.0f + 2.0f);
    const int opacity = int((params.p[2][0] * 0.99f + 0.01f) * 16384.0f);
    const float exponent = 1.0f + params.p[4][0];
    const float overlap = float(layers) * 0.25f * (1.0f - params.p[5][0] * 0.9f);
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint16_t> plane(pixels), detail(pixels);
    MP_FillLuminancePlane(width, height, source.data(), plane.data(), &params, 1);
    MP_MT_CalcGrey16DetailMask(params.p[3][0], 0.0f, 1.0f, 0, 1, width, height, plane.data(), detail.data(), &params);
    MP_MT_NormalizeGrey16(detail.data(), width, height, &params);
    Stream random;
    random.reseed(int(params.p[6][0] * 1000.0f));
    Image canvas(pixels * 3, 65535);
    const std::vector<int> mask = brushMask();
    std::vector<int> jitter(65536);
    for (int k = 0; k < layers; ++k) {
        const float shrink = 1.0f - float(k) / float(layers) * 0.99f;
        const int f = std::max(2, int(std::pow(shrink, exponent) * (float(kBrushW) * params.previewscalingfactor)));
        for (int &j : jitter)
            j = random.next() % (f / 2) - f / 4;
        const int low = int((float(k) - overlap) / float(layers) * 65535.0f);
        const int high = int((float(k + 1) + overlap) / float(layers) * 65535.0f);
        paintLayer(source, canvas, width, height, mask, f, f / 2, jitter, opacity, &detail, low, high);
    }
    return canvas;
}

class BrushStrokes : public ToneOperatorTest
{
protected:
    void SetUp() override { putBrushes(); }
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_Init("", 4, 1920, 1080);
    }
    static void putBrushes()
    {
        for (int slot : {MP_PAINTBRUSH_FIRST_SLOT, MP_PAINTBRUSH_FIRST_SLOT + 31, MP_AQUABRUSH_FIRST_SLOT,
                         MP_AQUABRUSH_FIRST_SLOT + 15})
            putBrush(slot);
    }
    // A new thread count empties the texture table: the brushes go back in.
    static void useThreads(int threads)
    {
        MP_UI_Init("", threads, 1920, 1080);
        putBrushes();
    }
};

// Both operators paint what the strokes, painted one after the other over the whole
// picture, paint: strokes larger than the picture and beyond its sides, the first and last
// brush slot, every thread count (bands that cut through strokes lose no stroke and keep
// the order in which strokes overlap).
TEST_F(BrushStrokes, PaintTheStrokesInTheirOrder)
{
    struct Case {
        int width, height;
        float type, layers, size, scale;
    };
    const Case cases[] = {
        {23, 17, 0.0f, 0.0f, 0.5f, 1.0f}, {23, 17, 1.0f, 0.05f, 0.1f, 1.0f}, {40, 9, 0.0f, 0.02f, 1.0f, 0.5f},
        {1, 1, 0.0f, 0.0f, 0.4f, 1.0f},   {1, 12, 0.0f, 0.0f, 0.3f, 1.0f},   {12, 1, 0.0f, 0.0f, 0.3f, 1.0f},
        {16, 16, 0.0f, 0.0f, 0.0f, 1.0f}, // "Größe" 0: strokes of 2 x 2 pixels
    };
    for (const int threads : {1, 3, 8}) {
        useThreads(threads);
        for (const Case &c : cases) {
            const Image source = gentleImage(c.width, c.height);
            auto paint = paintbrushParams(c.layers, c.size, 0.6f, 0.002f, 0.0f);
            paint->p[0][0] = c.type;
            paint->previewscalingfactor = c.scale;
            EXPECT_EQ(runInPlace(MP_calcPixelPaintbrush, *paint, source, c.width, c.height),
                      paintbrushReference(source, c.width, c.height, *paint))
                << c.width << " x " << c.height << ", " << threads << " threads";

            auto aqua = aquaParams(c.layers + 0.2f, 0.75f, 0.75f, 0.5f, 0.25f, 0.003f);
            aqua->p[0][0] = c.type;
            aqua->previewscalingfactor = c.scale;
            const Image watercolour = runInPlace(MP_calcPixelAquaPaintbrush, *aqua, source, c.width, c.height);
            EXPECT_EQ(watercolour, aquaReference(source, c.width, c.height, *aqua))
                << c.width << " x " << c.height << ", " << threads << " threads";
            EXPECT_NE(watercolour, Image(source.size(), 65535)) << c.width << " x " << c.height;
        }
    }
}

// Each "Zufall" step moves the strokes; texels below the cover 4 never paint, so a brush
// of cover 3 leaves the photograph (and the white paper) as it was.
TEST_F(BrushStrokes, RandomStepsAndTheCoverThreshold)
{
    constexpr int width = 31, height = 19;
    const Image source = gentleImage(width, height);
    auto first = paintbrushParams(0.0f, 0.3f, 0.8f, 0.0f, 0.0f);
    auto second = paintbrushParams(0.0f, 0.3f, 0.8f, 0.001f, 0.0f);
    const Image a = runInPlace(MP_calcPixelPaintbrush, *first, source, width, height);
    EXPECT_NE(a, source);
    EXPECT_NE(a, runInPlace(MP_calcPixelPaintbrush, *second, source, width, height));
    EXPECT_EQ(a, runInPlace(MP_calcPixelPaintbrush, *first, source, width, height));

    putBrush(MP_PAINTBRUSH_FIRST_SLOT, 3);
    putBrush(MP_AQUABRUSH_FIRST_SLOT, 3);
    EXPECT_EQ(runInPlace(MP_calcPixelPaintbrush, *first, source, width, height), source);
    auto aqua = aquaParams(1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(runInPlace(MP_calcPixelAquaPaintbrush, *aqua, source, width, height), Image(source.size(), 65535));
}

// The relief is the wax picture over the strokes with the light of row 6, opacity "Relief"
// and the geometry of row 8; at 0.01 or below it is left out. Layer mode and opacity mix
// the strokes with the photograph before the relief.
TEST_F(BrushStrokes, ReliefAndLayerMix)
{
    constexpr int width = 29, height = 21;
    const Image source = gentleImage(width, height);
    auto plain = paintbrushParams(0.0f, 0.3f, 0.7f, 0.0f, 0.0f);
    const Image strokes = runInPlace(MP_calcPixelPaintbrush, *plain, source, width, height);

    auto low = paintbrushParams(0.0f, 0.3f, 0.7f, 0.0f, 0.01f);
    EXPECT_EQ(runInPlace(MP_calcPixelPaintbrush, *low, source, width, height), strokes);

    auto relief = paintbrushParams(0.0f, 0.3f, 0.7f, 0.0f, 0.45f);
    relief->p[6][0] = 0.2f;
    relief->p[6][1] = 0.9f;
    auto wax = std::make_unique<MP_Params>(*relief);
    wax->p[0][0] = 0.1f;
    wax->p[1][0] = 0.5f;
    wax->p[2][0] = 0.2f;
    wax->p[2][1] = 0.9f;
    setLayer(*wax, 3, 0.0f, 45.0f);
    std::memcpy(wax->p[4], relief->p[8], sizeof(wax->p[4]));
    const Image expected = runInPlace(MP_calcPixelWaxPaint, *wax, strokes, width, height);
    EXPECT_NE(expected, strokes);
    EXPECT_EQ(runInPlace(MP_calcPixelPaintbrush, *relief, source, width, height), expected);

    // Opacity 0 keeps the photograph; half of it lands between photograph and strokes.
    for (OperatorEntry entry : {MP_calcPixelPaintbrush, MP_calcPixelAquaPaintbrush}) {
        auto none = entry == MP_calcPixelPaintbrush ? paintbrushParams(0.0f, 0.3f, 0.7f, 0.0f, 0.0f)
                                                    : aquaParams(0.5f, 0.75f, 0.75f, 0.5f, 0.25f, 0.0f);
        const Image full = runInPlace(entry, *none, source, width, height);
        setLayer(*none, kLayerRow, 0.0f, 0.0f);
        const Image kept = runInPlace(entry, *none, source, width, height);
        setLayer(*none, kLayerRow, 0.0f, 50.0f);
        const Image half = runInPlace(entry, *none, source, width, height);
        // The mix's float round trip may take a level off.
        for (size_t i = 0; i < source.size(); ++i) {
            ASSERT_NEAR(int(kept[i]), int(source[i]), 1) << i;
            ASSERT_NEAR(int(half[i]), (int(source[i]) + int(full[i])) / 2, 2) << i;
        }
        EXPECT_NE(full, source);
    }
}

// Failures leave the destination untouched: an empty brush slot and a pixel size other
// than RGB16 before anything is painted, an abort after a layer. Settings out of range and
// pictures of one row or column paint within the picture.
TEST_F(BrushStrokes, FailuresAndExtremes)
{
    constexpr int width = 9, height = 7;
    const Image source = patternImage(width, height);
    const Image untouched(source.size(), 7);
    for (OperatorEntry entry : {MP_calcPixelPaintbrush, MP_calcPixelAquaPaintbrush}) {
        auto params = paintbrushParams(0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
        Image input = source, destination = untouched;
        EXPECT_EQ(entry(width, height, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
        EXPECT_EQ(entry(width, height, nullptr, destination.data(), 6, 6, params.get()), MP_ZEROPOINTER);
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(width, height, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(destination, untouched);
        EXPECT_EQ(input, source);
    }
    for (const int slot : {MP_PAINTBRUSH_FIRST_SLOT + 31, MP_AQUABRUSH_FIRST_SLOT + 15})
        MP_UI_FreeTexture(slot);
    for (OperatorEntry entry : {MP_calcPixelPaintbrush, MP_calcPixelAquaPaintbrush}) {
        auto params = paintbrushParams(0.5f, 0.5f, 0.5f, 0.0f, 0.5f);
        params->p[0][0] = 1.0f;
        Image input = source, destination = untouched;
        EXPECT_EQ(entry(width, height, input.data(), destination.data(), 6, 6, params.get()), -1);
        EXPECT_EQ(destination, untouched);
    }
    putBrushes();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}})
        for (const float value : {-5.0f, 7.0f, nan}) {
            auto extreme = makeParams();
            for (int row = 0; row < 7; ++row)
                extreme->p[row][0] = extreme->p[row][1] = value;
            const Image tiny = patternImage(w, h);
            EXPECT_EQ(runInPlace(MP_calcPixelPaintbrush, *extreme, tiny, w, h).size(), tiny.size());
            EXPECT_EQ(runInPlace(MP_calcPixelAquaPaintbrush, *extreme, tiny, w, h).size(), tiny.size());
        }
}

// Run by name, in place and between two buffers alike.
TEST_F(BrushStrokes, RunByNameInPlace)
{
    expectInPlaceMatchesSeparate("MP_calcPixelPaintbrush", *paintbrushParams(0.0f, 0.3f, 0.6f, 0.0f, 0.5f));
    expectInPlaceMatchesSeparate("MP_calcPixelAquaPaintbrush", *aquaParams(0.5f, 0.75f, 0.75f, 0.5f, 0.25f, 0.5f));
}

} // namespace brush_strokes_test
