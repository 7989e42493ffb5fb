#include "operators/artwork/starry_sky.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace starry_sky_test
{

using namespace tone_test;

constexpr int kLayerRow = 5;

struct Settings {
    float density, size, sharpness, horizon;
    float sky[3] = {0.2f, 0.3f, 0.5f};
    float previewScale = 1.0f;
};

std::unique_ptr<MP_Params> starsParams(const Settings &s)
{
    auto params = makeParams();
    params->p[0][0] = s.density;
    params->p[1][0] = s.size;
    params->p[2][0] = s.sharpness;
    params->p[3][0] = 0.5f;
    params->p[3][1] = s.horizon;
    for (int c = 0; c < 3; ++c)
        params->p[4][2 + c] = s.sky[c];
    params->previewscalingfactor = s.previewScale;
    setLayer(*params, kLayerRow);
    return params;
}

struct Stream {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// Dark bluish pixels with some spread, as an evening sky might hold, and a few bright or
// red ones: the weights cover their range.
Image eveningImage(int width, int height)
{
    Image image(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t *px = image.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            const int spread = int((size_t(x) * 7919u + size_t(y) * 104729u) % 4000u);
            px[0] = uint16_t(1500 + spread + 300 * y);
            px[1] = uint16_t(2500 + spread / 2 + 200 * x);
            px[2] = uint16_t(6000 + spread + 150 * y);
            if ((x + 3 * y) % 11 == 0)
                px[0] = uint16_t(std::min(65535, 30000 + 900 * x));
        }
    return image;
}

// The sky drawn star after star into a layer of the whole picture (each disc wrapped
// modulo the picture), then every sky pixel mixed with it by its weight.
Image starsReference(const Image &source, int width, int height, const Settings &s, float videoSeconds)
{
    const float density = s.density;
    const float count = density * density * 10000.0f;
    const float size = s.size * s.previewScale;
    const float exponent = s.sharpness * 46.0f + 1.0f;
    const float horizon = float(height) * s.horizon;
    Image layer(source.size(), 0);
    Stream twinkle{0x56781234u}, place{0x12345678u};
    std::vector<float> phases, speeds;
    for (int j = 0; float(j) < count; ++j) {
        phases.push_back(float(twinkle.next()) / 32767.0f * 3.14159265f * 2.0f);
        speeds.push_back(float(twinkle.next()) / 32767.0f);
    }
    for (size_t j = 0; j < phases.size(); ++j) {
        int a[7];
        for (int &v : a)
            v = place.next();
        const int cx = int(float(width) * float(a[0]) / 32767.0f);
        const int cy = int(float(height) * float(a[1]) / 32767.0f);
        const float fx = float(a[2]) / 32767.0f, fy = float(a[3]) / 32767.0f;
        const float wt = (std::sin(videoSeconds * speeds[j] * 2.2f + phases[j]) + 1.0f) * 0.25f + 0.5f;
        const float rho = float(a[5] & 0x3FFF) / 16384.0f * size * wt * 40.0f + 0.001f;
        const float c = float(a[6] & 0x3FFF) / 16383.0f * 2.0f;
        const float d = c < 1.0f ? c : 2.0f - c, e = 1.0f - d;
        const float red = c < 1.0f ? 0.2f : 0.5f, blue = c < 1.0f ? 0.5f : 0.2f;
        const float colour[3] = {std::min(65535.0f, (e * red + d) * 131070.0f),
                                 std::min(65535.0f, (e * 0.3f + d) * 131070.0f),
                                 std::min(65535.0f, (e * blue + d) * 131070.0f)};
        const int reach = int(rho) + 1;
        for (int dy = -reach; dy < reach; ++dy)
            for (int dx = -reach; dx < reach; ++dx) {
                const float q = (float(dx) + fx) * (float(dx) + fx) + (float(dy) + fy) * (float(dy) + fy);
                if (!(q < rho * rho))
                    continue;
                const float t = 1.0f - std::sqrt(q) / rho;
                const float w = t * t * t;
                const int column = ((cx + dx) % width + width) % width, row = ((cy + dy) % height + height) % height;
                uint16_t *px = layer.data() + (size_t(row) * size_t(width) + size_t(column)) * 3;
                for (int k = 0; k < 3; ++k)
                    px[k] = uint16_t(std::max(int(px[k]), int(w * colour[k])));
            }
    }
    float n[3];
    const float len = std::sqrt((s.sky[0] + 0.001f) * (s.sky[0] + 0.001f) + (s.sky[1] + 0.001f) * (s.sky[1] + 0.001f) +
                                (s.sky[2] + 0.001f) * (s.sky[2] + 0.001f));
    for (int k = 0; k < 3; ++k)
        n[k] = (s.sky[k] + 0.001f) / len;
    Image result = source;
    for (int y = 0; float(y) < horizon && y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            float c[3], h[3];
            for (int k = 0; k < 3; ++k)
                c[k] = float(source[at + size_t(k)]) * kUnit;
            const float l = std::sqrt((c[0] + 0.001f) * (c[0] + 0.001f) + (c[1] + 0.001f) * (c[1] + 0.001f) +
                                      (c[2] + 0.001f) * (c[2] + 0.001f));
            for (int k = 0; k < 3; ++k)
                h[k] = (c[k] + 0.001f) / l;
            const float similarity =
                1.0f - (std::fabs(n[0] - h[0]) + std::fabs(n[1] - h[1]) + std::fabs(n[2] - h[2])) * 0.33333f;
            const int index = int(similarity * 65535.0f) & 0xFFFF;
            const float lum = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
            const float j =
                (horizon - float(y)) / horizon * std::pow(float(index) * 1.5259022e-5f, exponent) * (1.0f - lum * lum);
            for (int k = 0; k < 3; ++k)
                result[at + size_t(k)] =
                    uint16_t(int(((1.0f - j) * c[k] + j * (float(layer[at + size_t(k)]) * kUnit)) * 65535.0f));
        }
    return result;
}

class StarrySky : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_SetVideoFrame(0);
        MP_UI_Init("", 4, 1920, 1080);
    }
};

// The stars, drawn band by band, come out as drawn one after the other, and the sky
// takes them by the weight of its formula: with one thread and with several, at another
// video position, with discs wider than the picture, and with the horizon anywhere.
TEST_F(StarrySky, SkyIsTheStarLayerByItsWeight)
{
    struct Case {
        int width, height;
        Settings settings;
        int videoFrame;
    };
    const Case cases[] = {
        {60, 50, {0.15f, 0.35f, 0.50f, 0.5f}, 0},                         // the catalogue defaults: 226 stars
        {60, 50, {0.15f, 0.35f, 0.50f, 0.5f}, 37},                        // later in a video: other sizes
        {20, 15, {1.0f, 0.3f, 0.0f, 1.0f}, 5},                            // 10000 stars wider than the picture
        {70, 21, {0.5f, 0.6f, 0.2f, 0.5f, {0.9f, 0.1f, 0.0f}}, 0},        // horizon at row 10.5
        {64, 40, {0.3f, 0.8f, 0.3f, 0.8f, {0.2f, 0.3f, 0.5f}, 0.25f}, 0}, // a small preview
        {1, 1, {0.3f, 1.0f, 0.2f, 1.0f}, 0},
        {1, 30, {0.4f, 0.7f, 0.2f, 0.9f}, 0},
        {30, 1, {0.4f, 0.7f, 0.2f, 1.0f}, 3},
    };
    std::vector<Image> expected;
    for (const Case &c : cases) {
        MP_UI_SetVideoFrame(c.videoFrame);
        expected.push_back(starsReference(eveningImage(c.width, c.height), c.width, c.height, c.settings,
                                          MP_UI_GetVideoPosInSeconds()));
    }
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            MP_UI_SetVideoFrame(c.videoFrame);
            const Image source = eveningImage(c.width, c.height);
            const Image result = runInPlace(MP_calcPixelStars, *starsParams(c.settings), source, c.width, c.height);
            EXPECT_EQ(result, expected[i])
                << c.width << " x " << c.height << ", frame " << c.videoFrame << ", " << threads << " threads";
            EXPECT_NE(result, source) << c.width << " x " << c.height;
        }
    }
    // The twinkle moves with the video position alone.
    const Settings dense{1.0f, 0.5f, 0.5f, 1.0f};
    const Image source = eveningImage(20, 15);
    MP_UI_SetVideoFrame(0);
    const Image first = runInPlace(MP_calcPixelStars, *starsParams(dense), source, 20, 15);
    EXPECT_EQ(runInPlace(MP_calcPixelStars, *starsParams(dense), source, 20, 15), first);
    MP_UI_SetVideoFrame(12);
    EXPECT_NE(runInPlace(MP_calcPixelStars, *starsParams(dense), source, 20, 15), first);
}

// Worked by hand with "Dichte" 0 (no stars: the sky is darkened towards black) and the
// sky exponent 1, the horizon at the bottom of a two-row picture (Hs = 2): a pixel of
// the sky colour's own direction has the similarity 0.999997, a red one 0.34321; the
// luminance Y takes away 1 - Y^2. Below the horizon the picture stays as it is.
TEST_F(StarrySky, WorkedPixels)
{
    const Settings dark{0.0f, 0.35f, 0.0f, 1.0f};
    // Row 0 weighs 1, row 1 weighs 1/2.
    const Image source = imageOf({{13107, 19661, 32768}, {65535, 0, 0}, {13107, 19661, 32768}, {65535, 0, 0}});
    const Image result = runInPlace(MP_calcPixelStars, *starsParams(dark), source, 2, 2);
    // Sky colour, Y = 0.2920: J = 1 x 0.999997 x 0.91474 = 0.91472, keep 0.08528.
    expectNear(pixelAt(result, 0), {1117.8, 1676.7, 2794.5}, 2.0, "sky colour, top row");
    // Red, Y = 0.3: J = 0.34321 x 0.91 = 0.31232, keep 0.68768.
    expectNear(pixelAt(result, 1), {45067.3, 0.0, 0.0}, 2.0, "red, top row");
    // Row 1: J = 0.45736 and 0.15616.
    expectNear(pixelAt(result, 2), {7112.4, 10668.9, 17781.2}, 2.0, "sky colour, second row");
    expectNear(pixelAt(result, 3), {55301.1, 0.0, 0.0}, 2.0, "red, second row");

    // Horizon at the top: no sky rows, the picture as it was, in a second buffer too.
    const Image picture = eveningImage(20, 12);
    Image destination(picture.size(), 7), input = picture;
    auto none = starsParams({1.0f, 1.0f, 0.5f, 0.0f});
    ASSERT_EQ(MP_calcPixelStars(20, 12, input.data(), destination.data(), 6, 6, none.get()), 0);
    EXPECT_EQ(destination, picture);
    // Horizon in the middle: the rows from 6 on are copied.
    auto half = starsParams({1.0f, 1.0f, 0.5f, 0.5f});
    ASSERT_EQ(MP_calcPixelStars(20, 12, input.data(), destination.data(), 6, 6, half.get()), 0);
    EXPECT_TRUE(std::equal(destination.begin() + 20 * 6 * 3, destination.end(), picture.begin() + 20 * 6 * 3));
    EXPECT_FALSE(std::equal(destination.begin(), destination.begin() + 20 * 6 * 3, picture.begin()));
}

// Two buffers give what one gives; the layer mix, a mode without meaning and half
// opacity, works against the unchanged picture, below the horizon too.
TEST_F(StarrySky, BuffersAndLayerMix)
{
    const auto params = starsParams({0.6f, 0.7f, 0.4f, 0.7f});
    const Image source = eveningImage(45, 40);
    expectInPlaceMatchesSeparate("MP_calcPixelStars", *params, source, 45, 40);
    expectDirectMatchesMixed("MP_calcPixelStars", *params, kLayerRow, 1, source, 45, 40);
    auto half = std::make_unique<MP_Params>(*params);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image full = runInPlace(MP_calcPixelStars, *params, source, 45, 40);
    const Image mixed = runInPlace(MP_calcPixelStars, *half, source, 45, 40);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(mixed[i], (full[i] + source[i]) / 2.0, 1.0) << i;
}

// A cancelled run says so and leaves a second buffer alone; a pixel size other than 6 or
// a missing buffer is refused; records no control allows (from a preset) run to an end
// inside the picture and the star table.
TEST_F(StarrySky, FailuresAndExtremes)
{
    const Image source = eveningImage(9, 7);
    auto params = starsParams({1.0f, 1.0f, 0.5f, 1.0f});
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(MP_calcPixelStars(9, 7, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelStars(9, 7, input.data(), nullptr, 6, 6, params.get()), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelStars(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
        for (const float value : {-5.0f, 1e30f, nan}) {
            Settings extreme{value, value, value, value, {value, value, value}, value};
            const Image tiny = eveningImage(width, height);
            EXPECT_EQ(runInPlace(MP_calcPixelStars, *starsParams(extreme), tiny, width, height).size(), tiny.size());
        }
}

} // namespace starry_sky_test
