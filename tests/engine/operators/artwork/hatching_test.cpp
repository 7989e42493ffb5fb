#include "operators/artwork/hatching.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

namespace hatching_test
{

using namespace tone_test;

constexpr int kLayerRow = 4;

struct Settings {
    float density, length, direction, intensity, scale;
};

std::unique_ptr<MP_Params> hatchingParams(const Settings &s)
{
    auto params = makeParams();
    params->p[0][0] = s.density;
    params->p[1][0] = s.length;
    params->p[2][0] = s.direction;
    params->p[3][0] = s.intensity;
    params->previewscalingfactor = s.scale;
    setLayer(*params, kLayerRow);
    return params;
}

// The strokes as four row tasks run one after the other draw them, each looking at every
// stroke not yet drawn, then the one task over -height .. 2 height: written out from the
// formulas, one stroke at a time.
Image hatchingReference(Image image, int width, int height, const Settings &s)
{
    const int64_t n = int64_t((float(height) + float(width)) * 250.0f * (s.density * 0.99f + 0.01f));
    const float l0 = std::pow(float(height), 0.6f) * (s.length * 0.99f + 0.01f) * std::sqrt(s.scale);
    const float slope = (s.direction - 0.5f) * 4.0f;
    uint32_t state = 305419896u;
    const auto random = [&state] {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    };
    for (int64_t off = 0; off < n; off += 65536) {
        int64_t r = off + 65536;
        if (r >= n)
            r = n - 1;
        if (off >= r)
            continue;
        const int m = int(r - off);
        std::vector<float> y(m), x(m), w(m), len(m);
        std::vector<int> drawn(m, 0);
        for (int j = 0; j < m; ++j) {
            const int q1 = random();
            y[j] = (float(j) / float(m + 1) * 1.4f - 0.2f) * float(height);
            x[j] = (float(q1 & 0x7FFF) / 32768.0f * 1.2f - 0.1f) * float(width);
            w[j] = float(random() & 0x7FFF) / 32768.0f * 0.4f * s.intensity;
            len[j] = std::max((float(random() & 0x7FFF) / 32768.0f * 0.5f + 0.5f) * l0, 1.0f);
        }
        const auto task = [&](int first, int end) {
            for (int j = 0; j < m; ++j) {
                const int o = int(y[j]);
                const float t = 2.0f * len[j];
                const int u = int(t);
                if (drawn[j] || o < first || o + u >= end)
                    continue;
                drawn[j] = 1;
                if (o >= height || o + u < 0)
                    continue;
                const int cx = std::min(std::max(int(t * slope * 0.5f + x[j]), 0), width - 1);
                const int cy = std::min(std::max(int(t * 0.5f + y[j]), 0), height - 1);
                const Pixel colour = pixelAt(image, size_t(cy) * size_t(width) + size_t(cx));
                float a = x[j];
                for (int c = 0; o + c < std::min(o + u, height); ++c, a += slope) {
                    const int L = int(a);
                    if (o + c < 0 || a <= -1.0f || L > width - 1)
                        continue;
                    const float g = float(c) / t;
                    const float N = g < 0.8f ? g * 1.25f : 1.0f - (g - 0.8f) * 5.0f;
                    const float Q = (1.0f - (a - float(L))) * w[j] * N;
                    uint16_t *px = image.data() + (size_t(o + c) * size_t(width) + size_t(L)) * 3;
                    const int R = int(Q * 16383.0f);
                    for (int ch = 0; ch < 3; ++ch)
                        px[ch] = uint16_t((colour[ch] * R + px[ch] * (16383 - R)) >> 14);
                    if (L + 1 < width) {
                        const int R2 = int((1.0f - Q) * w[j] * N * 16383.0f);
                        for (int ch = 0; ch < 3; ++ch)
                            px[3 + ch] = uint16_t((px[3 + ch] * (16383 - R2) + colour[ch] * R2) >> 14);
                    }
                }
            }
        };
        for (int k = 0; k < 4; ++k)
            task(std::max(0, int(int64_t(k) * height / 4)), std::min(height, int(int64_t(k + 1) * height / 4)));
        task(-height, 2 * height);
    }
    return image;
}

class Hatching : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_Init("", 4, 1920, 1080);
    }
};

// The strokes come out as the reference draws them, and the same for every thread count:
// at the catalogue defaults, with both extreme slopes and vertical strokes, over two
// chunks, strokes longer than a band, a reduced preview, and pictures of one pixel, one
// column or one row.
TEST_F(Hatching, StrokesAsDrawnTaskAfterTask)
{
    struct Case {
        int width, height;
        Settings settings;
    };
    const Case cases[] = {
        {40, 30, {0.495f, 0.70f, 0.28f, 0.50f, 1.0f}}, // the catalogue defaults
        {200, 70, {1.0f, 0.4f, 0.0f, 1.0f, 1.0f}},     // 67500 strokes in two chunks, slope -2
        {60, 50, {0.3f, 1.0f, 1.0f, 1.0f, 1.0f}},      // slope +2, long strokes across the bands
        {31, 45, {0.6f, 0.5f, 0.5f, 0.8f, 0.25f}},     // vertical, a quarter-size preview
        {1, 1, {1.0f, 1.0f, 0.3f, 1.0f, 1.0f}},        {1, 40, {0.5f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {40, 1, {0.5f, 1.0f, 0.0f, 1.0f, 1.0f}},       {3, 2, {1.0f, 1.0f, 0.9f, 1.0f, 1.0f}},
    };
    for (const int threads : {1, 3, 8}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : cases) {
            const Image source = patternImage(c.width, c.height);
            const Image result =
                runInPlace(MP_calcPixelHatching, *hatchingParams(c.settings), source, c.width, c.height);
            EXPECT_EQ(result, hatchingReference(source, c.width, c.height, c.settings))
                << c.width << " x " << c.height << ", " << threads << " threads";
            // A stroke covers at least two rows and starts in row 0 or 1 of a one-row
            // picture: it always reaches past the crossing task's rows, and nothing is drawn.
            if (c.height > 1)
                EXPECT_NE(result, source) << c.width << " x " << c.height;
            else
                EXPECT_EQ(result, source) << c.width << " x " << c.height;
        }
    }
}

// Two buffers give what one gives, the source untouched; the mixing path agrees with the
// direct one; half opacity lies halfway, against the unchanged picture also in place.
TEST_F(Hatching, BuffersAndLayerMix)
{
    const Settings settings{0.8f, 0.6f, 0.3f, 1.0f, 1.0f};
    const auto params = hatchingParams(settings);
    constexpr int width = 45, height = 70;
    const Image source = gentleImage(width, height);
    expectInPlaceMatchesSeparate("MP_calcPixelHatching", *params, source, width, height);
    expectDirectMatchesMixed("MP_calcPixelHatching", *params, kLayerRow, 1, source, width, height);

    const Image full = runInPlace(MP_calcPixelHatching, *params, source, width, height);
    auto half = hatchingParams(settings);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image mixed = runInPlace(MP_calcPixelHatching, *half, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(mixed[i], (full[i] + source[i]) / 2.0, 1.0) << i;
    Image input = source, separate(source.size(), 0);
    half = hatchingParams(settings);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    ASSERT_EQ(MP_calcPixelHatching(width, height, input.data(), separate.data(), 6, 6, half.get()), 0);
    EXPECT_EQ(separate, mixed);
    EXPECT_EQ(input, source);
}

// Refusals and a cancelled run write nothing, and records no slider allows (out of
// range, not a number, huge preview scales) draw only inside the picture: the values
// around it in the buffer stay as they were.
TEST_F(Hatching, FailuresAndExtremes)
{
    const Image source = patternImage(9, 7);
    const auto params = hatchingParams({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(MP_calcPixelHatching(9, 7, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelHatching(9, 7, input.data(), nullptr, 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(destination, Image(source.size(), 7));
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelHatching(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(input, source);
    EXPECT_EQ(destination, Image(source.size(), 7));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr size_t kGuard = 3 * 64;
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}})
        for (const float value : {-5.0f, 1e30f, nan})
            for (const float scale : {value, 1.0f}) {
                auto extreme = hatchingParams({value, value, value, value, scale});
                const size_t size = size_t(width) * size_t(height) * 3;
                Image buffer(size + 2 * kGuard, 4321);
                const Image picture = patternImage(width, height);
                std::copy(picture.begin(), picture.end(), buffer.begin() + kGuard);
                ASSERT_EQ(MP_calcPixelHatching(width, height, buffer.data() + kGuard, buffer.data() + kGuard, 6, 6,
                                               extreme.get()),
                          0);
                EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + kGuard, [](uint16_t v) { return v == 4321; }))
                    << width << " x " << height << ", " << value;
                EXPECT_TRUE(std::all_of(buffer.end() - kGuard, buffer.end(), [](uint16_t v) { return v == 4321; }))
                    << width << " x " << height << ", " << value;
            }
}

} // namespace hatching_test
