#include "operators/artwork/rain_snow.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace rain_snow_test
{

using namespace tone_test;

constexpr int kRainLayerRow = 4, kSnowLayerRow = 3;
constexpr int kSheetW = MP_SNOW_TEXTURE_WIDTH, kSheetH = MP_SNOW_TEXTURE_HEIGHT;

// The generator both scenes start from.
struct Stream {
    uint32_t state = 0x12345678u;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

// A snow sheet of scattered values: green the channel read, red and blue other values so
// that reading them shows.
Image testSheet()
{
    Image sheet(size_t(kSheetW) * kSheetH * 3);
    for (size_t i = 0; i < sheet.size(); ++i)
        sheet[i] = i % 3 == 1 ? uint16_t((i * 2654435761u >> 7) % 65536u) : uint16_t(65535 - i % 7);
    return sheet;
}

void putSheet(const Image &sheet, int width = kSheetW, int height = kSheetH)
{
    MP_UI_AllocTexture(MP_SNOW_TEXTURE_SLOT, width, height, 6, 0);
    std::memcpy(MP_UI_GetTextureData(MP_SNOW_TEXTURE_SLOT), sheet.data(),
                std::min(sheet.size(), size_t(width) * size_t(height) * 3) * sizeof(uint16_t));
}

std::unique_ptr<MP_Params> rainParams(float density, float length, float direction, float transparency)
{
    auto params = makeParams();
    params->p[0][0] = density;
    params->p[1][0] = length;
    params->p[2][0] = direction;
    params->p[3][0] = transparency;
    setLayer(*params, kRainLayerRow);
    return params;
}

std::unique_ptr<MP_Params> snowParams(float density, float size, float intensity, float scale)
{
    auto params = makeParams();
    params->p[0][0] = density;
    params->p[1][0] = size;
    params->p[2][0] = intensity;
    params->previewscalingfactor = scale;
    setLayer(*params, kSnowLayerRow);
    return params;
}

// Rain as drawn one drop after the other: the quarter groups 0..3, the half groups 10 and
// 11, then the rest (with the drops of a half that cross a side), each in table order.
Image rainReference(Image image, int width, int height, float p0, float p1, float p2, float p3)
{
    const float d = p0 * 0.99f + 0.01f;
    const float lb = std::pow(float(height), 0.6f) * (p1 * 0.99f + 0.01f);
    const float sl = (p2 - 0.5f) * 2.0f;
    const int n = int(float(width + height) * 50.0f * d);
    struct Drop {
        float x, opacity, length;
        int group;
    };
    std::vector<Drop> drops;
    Stream random;
    for (int j = 0; j < n; ++j) {
        const int a = random.next(), b = random.next(), c = random.next();
        Drop drop{float(a) * (float(width) / 32768.0f), float(b) * (1.0f - p3) * 1.2207031e-5f,
                  std::max((float(c) / 32768.0f * 0.5f + 0.5f) * lb, 1.0f), -1};
        const int left = int(drop.x) - int(drop.length) - 1, right = int(drop.x) + int(drop.length) + 1;
        const int q[5] = {0, width / 4, width * 2 / 4, width * 3 / 4, width};
        for (int k = 0; k < 4 && drop.group < 0; ++k)
            if (left >= q[k] && right < q[k + 1])
                drop.group = k;
        if (drop.group < 0 && right < width / 2 && left >= 0)
            drop.group = 10;
        if (drop.group < 0 && left >= width / 2 && right < width)
            drop.group = 11;
        drops.push_back(drop);
    }
    const auto lighten = [&](int column, int row, int w) {
        uint16_t *px = image.data() + (size_t(row) * width + size_t(column)) * 3;
        for (int c = 0; c < 3; ++c)
            px[c] = uint16_t((px[c] * (16384 - w) + w * 52428) >> 14);
    };
    for (const int group : {0, 1, 2, 3, 10, 11, -1})
        for (int j = 0; j < n; ++j) {
            if (drops[size_t(j)].group != group)
                continue;
            const Drop &drop = drops[size_t(j)];
            const int r0 = int(float(j) * (float(height) / float(n)));
            float x = drop.x;
            for (int i = 0; i < int(drop.length); ++i, x += sl) {
                const float v = float(i) / drop.length;
                const float p = v < 0.8f ? v * 1.25f : 1.0f - (v - 0.8f) * 5.0f;
                const float a = p * drop.opacity * 16384.0f;
                float at = std::fmod(x, float(width));
                if (at < 0.0f)
                    at += float(width);
                if (at >= float(width))
                    at = 0.0f;
                const int xi = int(at);
                const float fl = 1.0f - (at - float(xi));
                const int row = (r0 + i) % height;
                lighten(xi, row, int(fl * a));
                lighten((xi + 1) % width, row, int((1.0f - fl) * a));
            }
        }
    return image;
}

// Snow as drawn one flake after the other, texel by texel.
Image snowReference(Image image, int width, int height, const Image &sheet, float p0, float p1, float p2, float scale)
{
    const int nf = int((p0 * 0.99f + 0.01f) * 40000.0f * scale);
    const float sz = p1 * 0.99f + 0.01f, iw = p2 * 5.065918e-6f;
    const auto green = [&](int column, int row) {
        return int(sheet[(size_t(row) * kSheetW + size_t(column)) * 3 + 1]);
    };
    Stream random;
    for (int l = 0; l < 10; ++l)
        for (int f = 0; f < nf; ++f) {
            int r[12];
            for (int &v : r)
                v = random.next();
            const int s = std::max(0, 9 - int(float(r[0]) * (float(l) * scale) / 32768.0f * sz));
            const int a[3] = {r[1] & 7, r[2] & 7, r[3] & 7}, b[3] = {r[4] % 10, r[5] % 10, r[6] % 10};
            int w[3];
            for (int k = 0; k < 3; ++k)
                w[k] = int(float(r[7 + k]) * iw * 16384.0f);
            const int x = int(float(r[10]) * (float(width) / 32768.0f));
            const int y = int(float(r[11]) * (float(height) / 32768.0f));
            const int m = std::min(3 * s, 31);
            for (int j = m; j <= 63 - m; ++j)
                for (int i = m; i <= 63 - m; ++i) {
                    int q = 0;
                    for (int k = 0; k < 3; ++k) {
                        const int A = green(a[k] * 64 + i, s * 64 + j), B = green(512 + i, b[k] * 64 + j);
                        q += (((((B >> 1) * (A >> 1)) >> 14) * w[k]) >> 14);
                    }
                    uint16_t *px = image.data() + (size_t((y + j) % height) * width + size_t((x + i) % width)) * 3;
                    for (int c = 0; c < 3; ++c)
                        px[c] = uint16_t(std::min(65535, px[c] + q));
                }
        }
    return image;
}

class RainSnow : public ToneOperatorTest
{
protected:
    void SetUp() override
    {
        m_sheet = testSheet();
        putSheet(m_sheet);
    }
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_FreeTexture(MP_SNOW_TEXTURE_SLOT);
        MP_UI_Init("", 4, 1920, 1080);
    }
    Image m_sheet;
};

// The drops, drawn band by band, come out as drawn one after the other: across the
// quarters and halves, wrapping at the sides and the bottom, and on pictures narrower or
// lower than a streak; with one thread and with several.
TEST_F(RainSnow, RainIsTheDropsDrawnInTheirOrder)
{
    struct Case {
        int width, height;
        float density, length, direction, transparency;
    };
    const Case cases[] = {
        {64, 150, 0.495f, 0.40f, 0.39f, 0.50f}, // the catalogue defaults
        {97, 300, 1.0f, 1.0f, 0.0f, 0.0f},      // dense, long, 45 degrees to the left
        {80, 200, 0.3f, 0.7f, 1.0f, 0.2f},      // 45 degrees to the right
        {40, 70, 0.6f, 0.5f, 0.5f, 0.0f},       // vertical
        {1, 40, 1.0f, 1.0f, 0.2f, 0.0f},        // one column: both weights on one pixel
        {30, 1, 1.0f, 1.0f, 0.8f, 0.0f},        // one row, streaks longer than the picture
        {3, 2, 1.0f, 1.0f, 0.9f, 0.0f},
    };
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : cases) {
            const Image source = patternImage(c.width, c.height);
            const Image result =
                runInPlace(MP_calcPixelRain, *rainParams(c.density, c.length, c.direction, c.transparency), source,
                           c.width, c.height);
            EXPECT_EQ(result,
                      rainReference(source, c.width, c.height, c.density, c.length, c.direction, c.transparency))
                << c.width << " x " << c.height << ", " << threads << " threads";
        }
    }
    // "Transparenz" at its top: every drop has opacity 0.
    const Image source = patternImage(50, 60);
    EXPECT_EQ(runInPlace(MP_calcPixelRain, *rainParams(1.0f, 1.0f, 0.3f, 1.0f), source, 50, 60), source);
}

// The flakes, summed band by band and held at white, come out as added one texel after
// the other; on pictures lower than a flake each wraps onto itself.
TEST_F(RainSnow, SnowIsTheFlakesAddedUpToWhite)
{
    struct Case {
        int width, height;
        float density, size, intensity, scale;
    };
    const Case cases[] = {
        {70, 200, 0.495f, 0.495f, 0.75f, 0.02f}, // the catalogue defaults at a small preview
        {150, 130, 1.0f, 1.0f, 1.0f, 0.01f},     // the biggest flakes, held at white
        {2100, 140, 0.5f, 0.8f, 0.9f, 0.005f},   // wide: bands drawn in slices of rows
        {37, 29, 0.3f, 0.2f, 0.5f, 0.01f},       // lower and narrower than a flake
        {1, 1, 0.0f, 1.0f, 1.0f, 0.05f},         {1, 90, 0.2f, 0.5f, 0.4f, 0.01f}, {90, 1, 0.2f, 0.5f, 0.4f, 0.01f},
    };
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        putSheet(m_sheet);
        for (const Case &c : cases) {
            const Image source = patternImage(c.width, c.height);
            const Image result = runInPlace(MP_calcPixelSnow, *snowParams(c.density, c.size, c.intensity, c.scale),
                                            source, c.width, c.height);
            EXPECT_EQ(result,
                      snowReference(source, c.width, c.height, m_sheet, c.density, c.size, c.intensity, c.scale))
                << c.width << " x " << c.height << ", " << threads << " threads";
            EXPECT_NE(result, source) << c.width << " x " << c.height;
        }
    }
    // "Intensität" 0: every weight is 0.
    const Image source = patternImage(40, 30);
    EXPECT_EQ(runInPlace(MP_calcPixelSnow, *snowParams(1.0f, 1.0f, 0.0f, 0.02f), source, 40, 30), source);
}

// Two buffers give what one gives, the source untouched; the layer mix works against the
// unchanged picture.
TEST_F(RainSnow, BuffersAndLayerMix)
{
    const auto rain = rainParams(0.8f, 0.6f, 0.3f, 0.0f);
    const auto snow = snowParams(0.6f, 0.6f, 0.9f, 0.01f);
    const Image source = gentleImage(45, 70);
    for (const auto &[name, params, layerRow] : {std::tuple{"MP_calcPixelRain", rain.get(), kRainLayerRow},
                                                 std::tuple{"MP_calcPixelSnow", snow.get(), kSnowLayerRow}}) {
        expectInPlaceMatchesSeparate(name, *params, source, 45, 70);
        expectDirectMatchesMixed(name, *params, layerRow, 1, source, 45, 70);
        auto half = std::make_unique<MP_Params>(*params);
        setLayer(*half, layerRow, 0.0f, 50.0f);
        Image full = source, mixed = source, separate(source.size(), 0);
        ASSERT_EQ(MP_CalcPixelByName(name, 45, 70, full.data(), full.data(), 6, 6, params, -1, 0, 0), 0);
        ASSERT_EQ(MP_CalcPixelByName(name, 45, 70, mixed.data(), mixed.data(), 6, 6, half.get(), -1, 0, 0), 0);
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(mixed[i], (full[i] + source[i]) / 2.0, 1.0) << name << " " << i;
        Image input = source;
        half = std::make_unique<MP_Params>(*params);
        setLayer(*half, layerRow, 0.0f, 50.0f);
        ASSERT_EQ(MP_CalcPixelByName(name, 45, 70, input.data(), separate.data(), 6, 6, half.get(), -1, 0, 0), 0);
        EXPECT_EQ(separate, mixed) << name;
        EXPECT_EQ(input, source) << name;
    }
}

// Without a sheet of the layout in slot 32 the snow leaves the picture as it is, in the
// destination too. A cancelled run says so, a pixel size other than 6 is refused, and
// records no slider allows run to an end inside the picture.
TEST_F(RainSnow, FailuresAndExtremes)
{
    const Image source = patternImage(9, 7);
    for (const bool wrongSize : {false, true}) {
        MP_UI_FreeTexture(MP_SNOW_TEXTURE_SLOT);
        if (wrongSize)
            putSheet(m_sheet, 64, 64);
        Image input = source, destination(source.size(), 7);
        auto params = snowParams(1.0f, 1.0f, 1.0f, 0.01f);
        EXPECT_EQ(MP_calcPixelSnow(9, 7, input.data(), destination.data(), 6, 6, params.get()), 0);
        EXPECT_EQ(destination, source);
    }
    putSheet(m_sheet);
    for (OperatorEntry entry : {MP_calcPixelRain, MP_calcPixelSnow}) {
        Image input = source, destination(source.size(), 7);
        auto params = snowParams(1.0f, 1.0f, 1.0f, 0.01f);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
        EXPECT_EQ(destination, Image(source.size(), 7));
        MP_UI_SetAbort(1);
        EXPECT_EQ(entry(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
        MP_UI_SetAbort(0);
        EXPECT_EQ(input, source);

        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2}})
            for (const float value : {-5.0f, 1e30f, nan}) {
                auto extreme = rainParams(value, value, value, value);
                // Preview scales beyond the range on one pixel only: the snow's table is
                // full there, and every flake wraps onto that pixel.
                extreme->previewscalingfactor = width == 1 && height == 1 ? value : 0.05f;
                const Image tiny = patternImage(width, height);
                EXPECT_EQ(runInPlace(entry, *extreme, tiny, width, height).size(), tiny.size());
            }
    }
}

} // namespace rain_snow_test
