#include "operators/effects/posterize.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace posterize_test
{

using namespace tone_test;

constexpr int kPosterizeLayerRow = 1, kPosterizeGeometryRow = 2;
constexpr int kPopartLayerRow = 5;
constexpr int kPsychoMaskRow = 3, kPsychoLayerRow = 4;

class Posterize : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_FreeGeometrySetBuffers();
    }
};

// Luminance weights 1/4, 1/2, 1/4: the 14-bit luminance index of (R, G, B) is
// (R + 2G + B) / 4, and a grey pixel's is its value.
std::unique_ptr<MP_Params> quarterParams()
{
    auto params = makeParams();
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    return params;
}

std::unique_ptr<MP_Params> posterizeParams(float levels)
{
    auto params = quarterParams();
    params->p[0][0] = levels;
    setLayer(*params, kPosterizeLayerRow);
    return params;
}

std::unique_ptr<MP_Params> popartParams(float count, float hue, float saturation, float distance, float levels)
{
    auto params = quarterParams();
    params->p[0][0] = count;
    params->p[1][0] = hue;
    params->p[2][0] = saturation;
    params->p[3][0] = distance;
    params->p[4][0] = levels;
    setLayer(*params, kPopartLayerRow);
    return params;
}

std::unique_ptr<MP_Params> psychoParams(float hue, float saturation, float distance, float mask)
{
    auto params = quarterParams();
    params->p[0][0] = hue;
    params->p[1][0] = saturation;
    params->p[2][0] = distance;
    setFlatCurve(*params, kPsychoMaskRow, mask);
    setLayer(*params, kPsychoLayerRow);
    return params;
}

Image run(const char *name, const MP_Params &settings, Image image, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0), 0)
        << name;
    return image;
}

Image uniform(const Pixel &colour, int width, int height)
{
    return imageOf(std::vector<Pixel>(size_t(width) * size_t(height), colour));
}

// ---- The definitions, written out plainly.

// The share of the luminance b = index / 65535 left when it is lowered to the multiple
// of the step below it, mapped to 0.005..0.995.
float ratioOf(int index, float step)
{
    if (index == 0)
        return 0.0f;
    const float b = float(index) * (1.0f / 65535.0f);
    return (b - std::fmod(b, step)) / b * 0.99f + 0.005f;
}

// The hue turn and saturation shift of the two hue effects, in hue (degrees),
// saturation and value.
MP_Color turnedColour(MP_Color c, float turn, float hueShift, float shift)
{
    const float high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    const float delta = high - low > 0.0f ? high - low : 0.001f;
    float hue = 0.0f, sat = 0.0f, val = 0.0f;
    if (high != 0.0f) {
        hue =
            c.r == high ? (c.g - c.b) / delta : (c.g == high ? (c.b - c.r) / delta + 2.0f : (c.r - c.g) / delta + 4.0f);
        hue *= 60.0f;
        if (hue < 0.0f)
            hue += 360.0f;
        sat = delta / high;
        val = std::min(high, 1.0f);
    }
    sat = std::clamp(sat + shift, 0.001f, 1.0f);
    hue = hue + turn + hueShift;
    while (hue >= 360.0f)
        hue -= 360.0f;
    while (hue < 0.0f)
        hue += 360.0f;
    const float h6 = hue * 0.016666666f;
    const float i = std::floor(h6), f = h6 - i;
    const float p = (1.0f - sat) * val, q = (1.0f - f * sat) * val, t = (1.0f - (1.0f - f) * sat) * val;
    switch (int(i) % 6) {
    case 0:
        return {val, t, p};
    case 1:
        return {q, val, p};
    case 2:
        return {p, val, t};
    case 3:
        return {p, q, val};
    case 4:
        return {t, p, val};
    default:
        return {val, p, q};
    }
}

uint16_t unitStore(float v)
{
    return uint16_t(int(v * 65535.0f));
}

Image popartDefinition(const Image &source, int W, int H, const MP_Params &p)
{
    const int n = int(p.p[0][0] * 9.01f + 1.0f);
    const float hs = p.p[1][0] - 0.5f, ss = p.p[2][0] * 2.0f - 1.0f, dist = p.p[3][0] * 10.0f + 1.0f;
    const float step = (0.5f - p.p[4][0] * 0.5f) * 0.99f + 0.005f;
    const float f = 1.0f / float(n * n) * dist * 0.8f;
    Image out(source.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int cx = 0, cy = 0;
            for (int k = 1; k <= 9; ++k) {
                cx += float(x) * float(n) >= float(k) * float(W);
                cy += float(y) * float(n) >= float(k) * float(H);
            }
            float sx = float(x * n), sy = float(y * n);
            while (sx > float(W))
                sx -= float(W);
            while (sy > float(H))
                sy -= float(H);
            MP_Color c;
            MP_tex2D16intBilinearSeemless(sx, sy, W, H, source.data(), &c.r, &c.g, &c.b);
            const float tileHue = (float(cx + cy * n) * f - 0.4f) * 360.0f;
            const MP_Color turned = turnedColour(c, tileHue, hs * 360.0f, ss);
            const float k = ratioOf(uint16_t(int((p.lumr * c.r + p.lumg * c.g + p.lumb * c.b) * 65535.0f)), step);
            uint16_t *px = out.data() + 3 * (size_t(y) * W + size_t(x));
            px[0] = unitStore(std::min(k * turned.r, 1.0f));
            px[1] = unitStore(std::min(k * turned.g, 1.0f));
            px[2] = unitStore(std::min(k * turned.b, 1.0f));
        }
    return out;
}

TEST_F(Posterize, PosterizeLowersTheLuminanceToItsLevel)
{
    // Worked by hand: black stays black; at "Abstufungen" 0 (step 0.302) a grey of 0.1
    // lies below the first level and keeps 0.005 of its value; at the default 0.48 (step
    // 0.15944) a grey just below the step keeps 0.005, one just above it almost 0.995.
    struct Case {
        float levels;
        Pixel pixel, expected;
    };
    const Case cases[] = {{0.48f, {0, 0, 0}, {0, 0, 0}},
                          {0.0f, {6553, 6553, 6553}, {32, 32, 32}},
                          {0.48f, {10447, 10447, 10447}, {52, 52, 52}},
                          {0.48f, {10450, 10450, 10450}, {10396, 10396, 10396}}};
    for (const Case &k : cases) {
        const Pixel got =
            pixelAt(run("MP_calcPixelPosterize", *posterizeParams(k.levels), imageOf({k.pixel}), 1, 1), 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[size_t(c)], k.expected[size_t(c)], 1) << k.levels << " on " << k.pixel[0];
    }
    // Every pixel of a pattern, on both paths, against the definition: each channel times
    // the ratio at the 14-bit luminance index, the hue kept.
    constexpr int W = 37, H = 29;
    const Image source = patternImage(W, H);
    for (float levels : {0.0f, 0.48f, 0.9f, 1.0f}) {
        const float step = (0.3f - levels * 0.3f) * 0.99f + 0.005f;
        auto params = posterizeParams(levels);
        const Image direct = run("MP_calcPixelPosterize", *params, source, W, H);
        setLayer(*params, kPosterizeLayerRow, 48.0f);
        const Image mixed = run("MP_calcPixelPosterize", *params, source, W, H);
        for (size_t i = 0; i < source.size(); i += 3) {
            const int index = (4096 * source[i] + 8192 * source[i + 1] + 4096 * source[i + 2]) >> 14;
            const float k = ratioOf(index, step);
            for (size_t c = 0; c < 3; ++c) {
                const uint16_t expected = uint16_t(int(std::min(float(source[i + c]) * k, 65535.0f)));
                ASSERT_EQ(direct[i + c], expected) << levels << " at " << i / 3;
                ASSERT_NEAR(mixed[i + c], expected, 1) << levels << " at " << i / 3;
            }
        }
    }
}

TEST_F(Posterize, PopartTilesTurnTheirHue)
{
    // Red everywhere, the default settings: n = 2 (2.0812 truncated) and f = 0.2, so the
    // four tiles turn red by -144, -72, 0 and +72 degrees, row by row from the top left,
    // to hues 216, 288, 0 and 72. The step 0.005 lowers red's luminance 0.25 (index 16383)
    // by the ratio 0.97524.
    constexpr int W = 4, H = 4;
    const Image red = uniform({65535, 0, 0}, W, H);
    const Image tiles = run("MP_calcPixelPopart", *popartParams(0.12f, 0.5f, 0.5f, 0.0f, 1.0f), red, W, H);
    const Pixel expected[4] = {{0, 25565, 63912}, {51130, 0, 63912}, {63912, 0, 0}, {51130, 63912, 0}};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Pixel got = pixelAt(tiles, size_t(y) * W + size_t(x));
            const Pixel &want = expected[(x / 2) + 2 * (y / 2)];
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[size_t(c)], want[size_t(c)], 2) << x << ", " << y << " channel " << c;
        }
    // "Anzahl" at 0: one tile, the picture itself turned by -144 degrees plus the hue
    // shift (+144 here: red stays red).
    const Image one = run("MP_calcPixelPopart", *popartParams(0.0f, 0.9f, 0.5f, 0.0f, 1.0f), red, W, H);
    EXPECT_EQ(pixelAt(one, 5), (Pixel{63912, 0, 0}));

    // The tiles sample the whole picture n times over, with wrap-around at the sides:
    // every pixel of a pattern against the definition, for several counts and shifts.
    constexpr int PW = 23, PH = 17;
    const Image source = patternImage(PW, PH);
    const std::unique_ptr<MP_Params> settings[] = {
        popartParams(0.12f, 0.5f, 0.5f, 0.0f, 1.0f), popartParams(0.0f, 0.2f, 0.9f, 0.6f, 0.3f),
        popartParams(0.25f, 0.8f, 0.1f, 1.0f, 0.0f), popartParams(1.0f, 0.5f, 1.0f, 0.3f, 0.7f)};
    for (const auto &params : settings)
        EXPECT_EQ(run("MP_calcPixelPopart", *params, source, PW, PH), popartDefinition(source, PW, PH, *params))
            << "Anzahl " << params->p[0][0];
}

TEST_F(Posterize, PsychoTurnsTheHueByTheLuminance)
{
    struct Case {
        float hue, saturation, distance, mask;
        Pixel pixel, expected;
    };
    const Case cases[] = {
        // A turn of +90 degrees alone: red becomes chartreuse.
        {0.75f, 0.5f, 0.0f, 1.0f, {65535, 0, 0}, {32767, 65535, 0}},
        // Grey with the saturation raised fully: the hue 0 of a colour without spread, red.
        {0.5f, 1.0f, 0.0f, 1.0f, {30000, 30000, 30000}, {converted(30000), 0, 0}},
        // Yellow of luminance 0.75 at "Farbabstand" 1: (0.75 - 0.5) x 10 x 360 = 900
        // degrees more, yellow to blue.
        {0.5f, 0.5f, 1.0f, 1.0f, {65535, 65535, 0}, {0, 0, 65535}},
        // Luminance 0.5 adds no turn at any distance: the hue shift alone (+180: magenta
        // to green).
        {1.0f, 0.5f, 1.0f, 1.0f, {65535, 0, 65535}, {0, 65535, 0}},
        // Mask 0: the source through the round trip; mask 0.5: half of each.
        {0.75f, 0.5f, 0.0f, 0.0f, {65535, 257, 0}, {65535, 256, 0}},
        {0.75f, 0.5f, 0.0f, 0.5f, {65535, 0, 0}, {49151, 32767, 0}},
    };
    for (const Case &k : cases) {
        const Image source = imageOf({k.pixel});
        auto params = psychoParams(k.hue, k.saturation, k.distance, k.mask);
        const Pixel direct = pixelAt(run("MP_calcPixelPsycho", *params, source, 1, 1), 0);
        setLayer(*params, kPsychoLayerRow, 48.0f);
        const Pixel mixed = pixelAt(run("MP_calcPixelPsycho", *params, source, 1, 1), 0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(direct[size_t(c)], k.expected[size_t(c)], 1) << k.pixel[0] << " channel " << c;
            EXPECT_NEAR(mixed[size_t(c)], k.expected[size_t(c)], 1) << k.pixel[0] << " channel " << c;
        }
    }
}

TEST_F(Posterize, LayerOpacityAndGeometry)
{
    const auto settings = posterizeParams(0.3f);
    auto transparent = std::make_unique<MP_Params>(*settings);
    setLayer(*transparent, kPosterizeLayerRow, 0.0f, 0.0f);
    const Image source = gentleImage(9, 7);
    const Image kept = run("MP_calcPixelPosterize", *transparent, source, 9, 7);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;
    detail_test::expectGeometryGates(MP_calcPixelPosterize, *settings, kPosterizeGeometryRow, converted);
}

TEST_F(Posterize, InPlaceMixedAndOutOfRangeSettings)
{
    const auto posterize = posterizeParams(0.48f);
    const auto popart = popartParams(0.25f, 0.3f, 0.7f, 0.5f, 0.6f);
    const auto psycho = psychoParams(0.3f, 0.7f, 0.25f, 0.8f);
    struct Operator {
        const char *name;
        const MP_Params *settings;
        int sliders, layerRow;
    };
    const Operator operators[] = {{"MP_calcPixelPosterize", posterize.get(), 1, kPosterizeLayerRow},
                                  {"MP_calcPixelPopart", popart.get(), 5, kPopartLayerRow},
                                  {"MP_calcPixelPsycho", psycho.get(), 3, kPsychoLayerRow}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Operator &o : operators) {
        expectInPlaceMatchesSeparate(o.name, *o.settings);
        expectDirectMatchesMixed(o.name, *o.settings, o.layerRow, 1);
        // A preset's values far outside the sliders' ranges, and a picture of one pixel,
        // one row or one column: no endless turn, no read outside a table or the picture.
        for (float value : {-1e30f, 1e30f, 7.3f, nan})
            for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{5, 1}, std::pair{6, 5}}) {
                auto odd = std::make_unique<MP_Params>(*o.settings);
                for (int row = 0; row < o.sliders; ++row)
                    odd->p[row][0] = value;
                run(o.name, *odd, patternImage(w, h), w, h);
            }
    }
}

TEST_F(Posterize, AnAbortedRunSaysSo)
{
    constexpr int W = 8, H = 6;
    Image image = gentleImage(W, H);
    const Image before = image;
    auto posterize = posterizeParams(0.48f);
    auto popart = popartParams(0.12f, 0.5f, 0.5f, 0.0f, 1.0f);
    auto psycho = psychoParams(0.7f, 0.5f, 0.25f, 1.0f);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelPosterize(W, H, image.data(), image.data(), 6, 6, posterize.get()), MP_ABORTED);
    EXPECT_EQ(MP_calcPixelPsycho(W, H, image.data(), image.data(), 6, 6, psycho.get()), MP_ABORTED);
    // The tiles are built aside: nothing of an unfinished picture reaches the destination.
    EXPECT_EQ(MP_calcPixelPopart(W, H, image.data(), image.data(), 6, 6, popart.get()), MP_ABORTED);
    EXPECT_EQ(image, before);
}

} // namespace posterize_test
