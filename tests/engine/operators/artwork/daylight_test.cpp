#include "operators/artwork/daylight.h"

#include "core/color_math.h"
#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/image_statistics.h"
#include "core/params.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/tone/color_mix.h"
#include "operators/tone/colour_palette.h"
#include "operators/tone/light_shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace daylight_test
{

using namespace tone_test;
using detail_test::worstDifference;

constexpr int kDaytimeLayerRow = 2, kDaytimeGeometryRow = 3;
constexpr int kYeartimeLayerRow = 1, kYeartimeGeometryRow = 2;

class Daylight : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_FreeGeometrySetBuffers();
    }
};

std::unique_ptr<MP_Params> daytimeParams(float hour, float maskLevel)
{
    auto params = makeParams();
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    params->p[0][0] = hour;
    setFlatCurve(*params, 1, maskLevel);
    setLayer(*params, kDaytimeLayerRow);
    return params;
}

std::unique_ptr<MP_Params> yeartimeParams(float day)
{
    auto params = makeParams();
    params->p[0][0] = day;
    setLayer(*params, kYeartimeLayerRow);
    return params;
}

Image run(const char *name, const MP_Params &settings, Image image, int width, int height)
{
    auto params = std::make_unique<MP_Params>(settings);
    EXPECT_EQ(MP_CalcPixelByName(name, width, height, image.data(), image.data(), 6, 6, params.get(), -1, 0, 0), 0)
        << name;
    return image;
}

// The time of day's pixel worked from its definition, for the darkening exponent g and
// the temperature in Kelvin of an hour, the mask curve's level and the picture's mean
// luminance a: every step in the integers the operator keeps.
Pixel daytimeWorked(const uint16_t *px, float g, float kelvin, float maskLevel, float a, const MP_Params &p)
{
    const float e = (a - 0.5f) * 1.7f + 1.0f;
    float gains[3];
    MP_KelvinToRGB(kelvin, &gains[0], &gains[1], &gains[2]);
    const int m = int((gains[0] + gains[1] + gains[2]) / 3.0f * 16384.0f);
    int L[3];
    for (int c = 0; c < 3; ++c)
        L[c] = int(std::pow(float(px[c]) * kUnit, e) * 65535.0f);
    const int Y = (int(p.lumr * 16384.0f) * L[0] + int(p.lumg * 16384.0f) * L[1] + int(p.lumb * 16384.0f) * L[2]) >> 14;
    const float curve = MP_cubicSpline(float(Y) * kUnit, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, maskLevel, maskLevel,
                                       maskLevel, maskLevel, maskLevel, maskLevel, 1);
    const int M = int(curve * 32767.0f);
    Pixel out;
    for (int c = 0; c < 3; ++c) {
        const int d = std::clamp((L[c] * (m - int(gains[c] * 16384.0f) + 16384)) >> 14, 0, 65535);
        const int dark = int(std::pow(float(d) * kUnit, g) * 65535.0f);
        out[size_t(c)] = uint16_t((M * dark + (32767 - M) * L[c]) >> 15);
    }
    return out;
}

// An 8 x 8 picture of greys, colours, black and white; the mean luminance is taken from
// every fourth row and column, here black, green and a yellow.
constexpr int kDaytimeSide = 8;
Image daytimePicture()
{
    const Image kinds = imageOf({{0, 0, 0},
                                 {65535, 65535, 65535},
                                 {32768, 32768, 32768},
                                 {65535, 0, 0},
                                 {0, 65535, 0},
                                 {0, 0, 65535},
                                 {40000, 20000, 5000},
                                 {5000, 20000, 40000},
                                 {1000, 1200, 900},
                                 {60000, 58000, 61000},
                                 {257, 258, 259},
                                 {12345, 23456, 34567},
                                 {50000, 50000, 10000},
                                 {30000, 10000, 30000},
                                 {100, 65000, 33000},
                                 {20000, 20000, 20000}});
    Image picture;
    for (int y = 0; y < kDaytimeSide; ++y)
        for (int x = 0; x < kDaytimeSide; ++x) {
            const size_t kind = size_t(x + 3 * y) % 16;
            picture.insert(picture.end(), kinds.begin() + 3 * kind, kinds.begin() + 3 * kind + 3);
        }
    return picture;
}

TEST_F(Daylight, DaytimeWorkedPixelsOnTheDirectAndTheMixingPath)
{
    constexpr int W = kDaytimeSide, H = kDaytimeSide;
    const Image source = daytimePicture();
    const float a = MP_UI_GetAverageLuminance(W, H, source.data());
    // Hour slider, darkening exponent and temperature as worked by hand from the hour
    // tables: midnight (darkness 0: g = 1.995^2, 4875 K), just before noon (H = 11.9988,
    // brightness 1.000012 above 1: g below 1 and not squared), the end of the day
    // (H = 23.9976 between 23 and 24 o'clock: the night again), and 17 o'clock (H = 17
    // within single precision: brightness 0.8, the warmest light at 7975 K).
    struct Case {
        float slider, g, kelvin;
    };
    const Case cases[] = {{0.0f, 3.980025f, 4875.0f},
                          {0.5f, 0.999988f, 6483.9f},
                          {1.0f, 3.980025f, 4875.0f},
                          {17.0f / (24.0f * 0.9999f), 1.199f * 1.199f, 7975.0f}};
    for (const Case &k : cases)
        for (float maskLevel : {0.0f, 1.0f, 0.6f}) {
            auto params = daytimeParams(k.slider, maskLevel);
            const Image direct = run("MP_calcPixelDaytime", *params, source, W, H);
            setLayer(*params, kDaytimeLayerRow, 48.0f); // no meaning: the mixing path, colour unchanged
            const Image mixed = run("MP_calcPixelDaytime", *params, source, W, H);
            for (size_t i = 0; i < size_t(W * H); ++i) {
                const Pixel worked = daytimeWorked(source.data() + 3 * i, k.g, k.kelvin, maskLevel, a, *params);
                for (int c = 0; c < 3; ++c) {
                    // The hand-worked exponent and temperature are rounded: one level.
                    EXPECT_NEAR(direct[3 * i + size_t(c)], worked[size_t(c)], 1)
                        << "hour " << k.slider << " mask " << maskLevel << " pixel " << i << " channel " << c;
                    EXPECT_NEAR(mixed[3 * i + size_t(c)], worked[size_t(c)], 2)
                        << "hour " << k.slider << " mask " << maskLevel << " pixel " << i << " channel " << c;
                }
            }
        }
    // Where the mask is 0 only the luminance remap is left: white is 1 at any exponent,
    // kept by 32767 / 32768; black stays black.
    const Image unmasked = run("MP_calcPixelDaytime", *daytimeParams(0.3f, 0.0f), source, W, H);
    EXPECT_EQ(pixelAt(unmasked, 1), (Pixel{65533, 65533, 65533}));
    EXPECT_EQ(pixelAt(unmasked, 0), (Pixel{0, 0, 0}));
    // Night light is blue: at 4875 K the red gain lies above the mean, so red is lowered
    // (and then darkened) while blue is raised to the top, where darkening leaves it.
    const Pixel night = pixelAt(run("MP_calcPixelDaytime", *daytimeParams(0.0f, 1.0f), source, W, H), 1);
    EXPECT_LT(night[0], night[2]);
    EXPECT_EQ(night[2], 65533);
}

TEST_F(Daylight, DaytimeLayerOpacityAndGeometry)
{
    const auto settings = daytimeParams(0.3f, 1.0f);
    auto transparent = std::make_unique<MP_Params>(*settings);
    setLayer(*transparent, kDaytimeLayerRow, 0.0f, 0.0f);
    const Image source = gentleImage(9, 7);
    const Image kept = run("MP_calcPixelDaytime", *transparent, source, 9, 7);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;
    detail_test::expectGeometryGates(MP_calcPixelDaytime, *settings, kDaytimeGeometryRow, converted);
}

// The season's chain run by hand: the colour palette with the eight weights, the colour
// temperature with a full mask and light and shadow with only the lights adjusted.
Image seasonChain(const Image &source, int width, int height, const float (&value)[10])
{
    Image work(source.size());
    Image input = source;
    auto palette = makeParams();
    for (int r = 0; r < 8; ++r)
        palette->p[r][0] = value[r];
    setLayer(*palette, 8);
    EXPECT_EQ(MP_calcPixelColorPalette(width, height, input.data(), work.data(), 6, 6, palette.get()), 0);
    auto temperature = makeParams();
    temperature->p[0][0] = value[8];
    setFlatCurve(*temperature, 1, 1.0f);
    setLayer(*temperature, 2);
    EXPECT_EQ(MP_calcPixelColorTemperature(width, height, work.data(), work.data(), 6, 6, temperature.get()), 0);
    auto light = makeParams();
    light->p[0][0] = 1.0f;
    light->p[1][0] = 0.0f;
    light->p[2][0] = value[9];
    light->p[3][0] = 0.5f;
    setLayer(*light, 4);
    EXPECT_EQ(MP_calcPixelLightShadow(width, height, work.data(), work.data(), 6, 6, light.get()), 0);
    return work;
}

TEST_F(Daylight, YeartimeIsTheChainOfItsSeasonValues)
{
    constexpr int W = 13, H = 9;
    const Image source = gentleImage(W, H);
    // "Tag" at 0: the season table's first points as they stand.
    const float january[10] = {0.25f, 0.28f, 0.30f, 0.40f, 0.50f, 0.50f, 0.46f, 0.40f, 0.28f, 0.10f};
    EXPECT_EQ(run("MP_calcPixelYeartime", *yeartimeParams(0.0f), source, W, H), seasonChain(source, W, H, january));
    // Between two points: s = 4 x 0.9999 x p, each value f point[k + 1] + (1 - f) point[k].
    const float points[10][5] = {{0.25f, 0.50f, 0.50f, 0.95f, 0.25f}, {0.28f, 0.55f, 0.57f, 0.92f, 0.28f},
                                 {0.30f, 0.80f, 0.62f, 0.80f, 0.30f}, {0.40f, 0.85f, 0.58f, 0.65f, 0.40f},
                                 {0.50f, 0.55f, 0.50f, 0.43f, 0.50f}, {0.50f, 0.50f, 0.50f, 0.42f, 0.50f},
                                 {0.46f, 0.50f, 0.50f, 0.47f, 0.46f}, {0.40f, 0.50f, 0.50f, 0.50f, 0.40f},
                                 {0.28f, 0.40f, 0.50f, 0.39f, 0.28f}, {0.10f, 0.45f, 0.50f, 0.25f, 0.10f}};
    for (float day : {0.3f, 0.5f, 0.86f, 1.0f}) {
        const float s = day * 4.0f * 0.9999f;
        const int k = int(s);
        const float f = s - float(k);
        float value[10];
        for (int j = 0; j < 10; ++j)
            value[j] = f * points[j][k + 1] + (1.0f - f) * points[j][k];
        EXPECT_EQ(run("MP_calcPixelYeartime", *yeartimeParams(day), source, W, H), seasonChain(source, W, H, value))
            << day;
    }
    // The end of the year lies a hair from its start (red weight 0.25028 for 0.25).
    EXPECT_LE(worstDifference(run("MP_calcPixelYeartime", *yeartimeParams(1.0f), source, W, H),
                              run("MP_calcPixelYeartime", *yeartimeParams(0.0f), source, W, H)),
              16);
}

TEST_F(Daylight, YeartimeMixesItsChainOnceMore)
{
    constexpr int W = 40, H = 30;
    const Image source = gentleImage(W, H);
    const Image open = run("MP_calcPixelYeartime", *yeartimeParams(0.7f), source, W, H);
    ASSERT_NE(open, source);
    // Half opacity: half the chained result, half the source.
    auto half = yeartimeParams(0.7f);
    setLayer(*half, kYeartimeLayerRow, 0.0f, 50.0f);
    const Image halfway = run("MP_calcPixelYeartime", *half, source, W, H);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(halfway[i], 0.5 * source[i] + 0.5 * open[i], 1.0) << i;
    // A geometry set: outside it even layer mode 0 at full opacity keeps the source through
    // the round trip; where the set is whole, the chain acts as without it.
    auto shaped = yeartimeParams(0.7f);
    // An ellipse whole in its middle, with a soft rim.
    const float set[8] = {1.0f, 0.3f, 0.35f, 0.6f, 0.5f, 1.0f, 0.5f, 0.5f};
    std::copy(set, set + 8, shaped->p[kYeartimeGeometryRow]);
    const Image gated = run("MP_calcPixelYeartime", *shaped, source, W, H);
    auto probe = std::make_unique<MP_Params>(*shaped);
    MP_PrepareGeometrySets(W, H, kYeartimeGeometryRow, probe.get());
    int outside = 0, whole = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float v = MP_calcGeometryMethodOpacity(x, y, W, H, kYeartimeGeometryRow, probe.get());
            const size_t i = 3 * (size_t(y) * W + size_t(x));
            for (size_t c = 0; c < 3; ++c) {
                if (v <= 0.0f) {
                    ASSERT_EQ(gated[i + c], converted(source[i + c])) << x << "," << y;
                } else if (v >= 1.0f) {
                    ASSERT_NEAR(gated[i + c], open[i + c], 3) << x << "," << y;
                }
            }
            outside += v <= 0.0f;
            whole += v >= 1.0f;
        }
    EXPECT_GT(outside, 0);
    EXPECT_GT(whole, 0);
}

TEST_F(Daylight, InPlaceMixedAndOutOfRangeSettings)
{
    const auto daytime = daytimeParams(0.65f, 0.8f);
    const auto yeartime = yeartimeParams(0.5f);
    expectInPlaceMatchesSeparate("MP_calcPixelDaytime", *daytime);
    expectInPlaceMatchesSeparate("MP_calcPixelYeartime", *yeartime);
    expectDirectMatchesMixed("MP_calcPixelDaytime", *daytime, kDaytimeLayerRow, 1);
    expectDirectMatchesMixed("MP_calcPixelYeartime", *yeartime, kYeartimeLayerRow, 1);
    // A preset's values far outside the sliders' ranges (and a mask curve of no number),
    // on a 1 x 1 picture, one row and one column: no table read outside its entries.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float value : {-1e30f, 1e30f, 7.3f, -0.2f, nan})
        for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{5, 1}, std::pair{6, 5}}) {
            const Image source = patternImage(w, h);
            auto day = std::make_unique<MP_Params>(*daytime);
            day->p[0][0] = value;
            day->p[1][3] = value;
            run("MP_calcPixelDaytime", *day, source, w, h);
            auto season = std::make_unique<MP_Params>(*yeartime);
            season->p[0][0] = value;
            run("MP_calcPixelYeartime", *season, source, w, h);
        }
}

TEST_F(Daylight, AnAbortedRunSaysSo)
{
    constexpr int W = 8, H = 6;
    Image image = gentleImage(W, H);
    const Image before = image;
    auto daytime = daytimeParams(0.5f, 1.0f);
    auto yeartime = yeartimeParams(0.5f);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelDaytime(W, H, image.data(), image.data(), 6, 6, daytime.get()), MP_ABORTED);
    EXPECT_EQ(image, before);
    // The season's chain was cut short: nothing of it reaches the picture.
    EXPECT_EQ(MP_calcPixelYeartime(W, H, image.data(), image.data(), 6, 6, yeartime.get()), MP_ABORTED);
    EXPECT_EQ(image, before);
    EXPECT_EQ(MP_calcPixelYeartime(W, H, image.data(), image.data(), 4, 6, yeartime.get()), MP_BADSIZE);
}

} // namespace daylight_test
