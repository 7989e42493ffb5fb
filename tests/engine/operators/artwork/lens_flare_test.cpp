#include "operators/artwork/lens_flare.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace lens_flare_test
{

using namespace tone_test;

constexpr int kLayerRow = 7, kGeometryRow = 8;

struct Settings {
    float intensity = 0.60f, size = 0.50f, shape = 0.50f, streakCount = 0.15f, streakDepth = 0.20f;
    float light[2] = {0.75f, 0.35f};
    float colour[3] = {1.0f, 1.0f, 1.0f};
};

std::unique_ptr<MP_Params> flareParams(const Settings &s)
{
    auto params = makeParams();
    params->p[0][0] = s.intensity;
    params->p[1][0] = s.size;
    params->p[2][0] = s.shape;
    params->p[3][0] = s.streakCount;
    params->p[4][0] = s.streakDepth;
    params->p[5][0] = s.light[0];
    params->p[5][1] = s.light[1];
    for (int c = 0; c < 3; ++c)
        params->p[6][2 + c] = s.colour[c];
    setLayer(*params, kLayerRow);
    return params;
}

// t, D, profile, N, red, green, blue.
constexpr float kElements[20][7] = {
    {-0.72f, 0.11f, 3, 0.5f, 0.12f, 0.12f, 0.26f}, {-0.55f, 0.04f, 2, 0.2f, 0.12f, 0.28f, 0.16f},
    {-0.30f, 0.15f, 1, 0.2f, 0.16f, 0.15f, 0.10f}, {0.0f, 2.0f, 2, 1.0f, 0.8f, 0.8f, 0.8f},
    {0.0f, 2.0f, 5, 0.0f, 0.8f, 0.8f, 0.8f},       {0.0f, 0.43f, 4, 0.3f, 0.08f, 0.04f, 0.04f},
    {0.55f, 0.10f, 3, 0.5f, 0.10f, 0.10f, 0.26f},  {0.60f, 0.20f, 3, 0.5f, 0.12f, 0.12f, 0.26f},
    {0.65f, 0.13f, 3, 0.5f, 0.15f, 0.20f, 0.25f},  {0.90f, 0.11f, 3, 0.5f, 0.18f, 0.17f, 0.12f},
    {1.05f, 0.01f, 2, 0.2f, 0.10f, 0.30f, 0.10f},  {1.20f, 0.02f, 2, 0.2f, 0.10f, 0.20f, 0.10f},
    {1.38f, 0.12f, 3, 0.5f, 0.18f, 0.17f, 0.12f},  {1.53f, 0.17f, 3, 0.5f, 0.18f, 0.17f, 0.12f},
    {1.58f, 0.08f, 3, 0.5f, 0.18f, 0.17f, 0.12f},  {1.82f, 0.09f, 3, 0.5f, 0.08f, 0.14f, 0.06f},
    {1.85f, 0.04f, 2, 0.2f, 0.06f, 0.08f, 0.16f},  {2.30f, 0.28f, 3, 0.5f, 0.19f, 0.17f, 0.04f},
    {2.70f, 0.50f, 4, 0.3f, 0.10f, 0.10f, 0.10f},  {3.30f, 0.90f, 4, 0.3f, 0.09f, 0.05f, 0.03f},
};

// Every pixel against all twenty elements, straight from the formulas: no row or column
// is left out beforehand, and nothing is shared between elements.
Image flareReference(const Image &source, int width, int height, const Settings &s)
{
    const float k = s.intensity * 2.0f, z = s.size * 2.0f;
    float e = ((s.shape - 0.5f) * 0.8f + 0.5f) * 4.0f;
    if (std::fabs(e - 2.0f) < 0.001f)
        e = 2.0f;
    const float ns = float(int((s.streakCount + 0.01f) * 47.0f) + 3), depth = s.streakDepth;
    const float lx = float(width) * s.light[0], ly = float(height) * s.light[1];
    const float c0 = s.colour[0] + 0.001f, c1 = s.colour[1] + 0.001f, c2 = s.colour[2] + 0.001f;
    const float length = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
    const float n[3] = {c0 / length * k, c1 / length * k, c2 / length * k};
    Image result(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            float rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = float(source[at + size_t(c)]) * kUnit;
            for (const auto &el : kElements) {
                const float xj = lx + el[0] * (float(width) * 0.5f - lx);
                const float yj = ly + el[0] * (float(height) * 0.5f - ly);
                const float rj = std::min(float(width), float(height)) * 0.5f * el[1] * z;
                const int type = int(el[2]);
                const float g = std::pow(rj, e), h = type == 4 ? std::pow(rj * 0.85f, e) : 0.0f;
                const float invG = g > 0.0f ? 1.0f / g : 1.0f;
                const float dx = xj - float(x), dy = yj - float(y);
                const float m = (e == 2.0f ? dx * dx : std::pow(std::fabs(dx), e)) + std::pow(std::fabs(dy), e);
                if (!(h < m && m < g))
                    continue;
                const float w = std::sin(std::atan2(dy, dx) * ns) * depth * 0.5f + 0.5f;
                float sv = (w * el[3] + (1.0f - el[3])) * (1.0f - std::sqrt(m * invG));
                const float u = 1.0f - sv;
                if (type == 1) {
                    sv = u < 0.9f ? u / 0.9f : 1.0f - (u - 0.9f) * 10.0f;
                } else if (type == 2) {
                    sv = sv * sv;
                } else if (type == 3) {
                    const float v = 1.0f - std::sqrt(std::sqrt(sv * sv * sv));
                    sv = v < 0.9f ? v / 0.9f : 1.0f - (v - 0.9f) * 10.0f;
                } else if (type == 4) {
                    if (u < 0.9f)
                        continue;
                    sv = u < 0.95f ? (u - 0.9f) * 20.0f : 1.0f - (u - 0.95f) * 20.0f;
                } else {
                    sv = sv * sv * sv * sv;
                }
                for (int c = 0; c < 3; ++c)
                    rgb[c] += sv * (n[c] * el[4 + c]);
            }
            for (int c = 0; c < 3; ++c)
                result[at + size_t(c)] = uint16_t(int(std::clamp(rgb[c], 0.0f, 1.0f) * 65535.0f));
        }
    return result;
}

class LensFlare : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_FreeGeometrySetBuffers();
        MP_UI_Init("", 4, 1920, 1080);
    }
};

// Worked by hand on a black 100 x 100 picture with the light at its centre, where every
// element is centred (radius 50 D at "Größe" 0.5), "Intensität" 0.6 and white: each
// element's colour is 0.69282 x its weights. Straight above the centre the streaks add
// nothing (sin 0); on the diagonal the ten streaks of "Strahlen" 0.15 are at their
// crest, so "Stärke" 1 doubles the share of the soft disc (element 3).
TEST_F(LensFlare, WorkedPixels)
{
    struct Case {
        int x, y;
        float depth;
        double expected[3];
        const char *what;
    };
    const Case cases[] = {
        // 30 from the centre: the soft disc (0.35^2) and the core (0.7^4) of radius 100.
        {50, 20, 0.2f, {13170.8, 13170.8, 13170.8}, "soft disc and core"},
        // 40 from the centre: also the ring of radius 45 (inner 38.25) at S = 0.11111.
        {50, 10, 0.2f, {8430.6, 8228.8, 8127.9}, "ring at its inner edge"},
        // 20 x sqrt 2 on the diagonal: w = 1 at full depth, 0.5 without streaks.
        {30, 30, 1.0f, {28289.7, 28289.7, 28289.7}, "streak crest"},
        {30, 30, 0.0f, {14278.6, 14278.6, 14278.6}, "no streaks"},
    };
    const Image black(100 * 100 * 3, 0);
    for (const Case &c : cases) {
        Settings settings;
        settings.light[0] = settings.light[1] = 0.5f;
        settings.streakDepth = c.depth;
        const Image result = runInPlace(MP_calcPixelLensFlare, *flareParams(settings), black, 100, 100);
        expectNear(pixelAt(result, size_t(c.y) * 100 + size_t(c.x)), {c.expected[0], c.expected[1], c.expected[2]}, 1.0,
                   c.what);
    }
}

// The flare row by row comes out as every element added at every pixel in turn: the
// catalogue defaults, the shapes from star to square, few and many streaks, the light on
// a corner or off at the other, a black colour, no size at all and pictures of one pixel,
// one column and one row; with one thread and several, and through the layer mix (a
// mode without meaning at full opacity), which mixes the flare colour as stored.
TEST_F(LensFlare, ElementsAddedAtEveryPixel)
{
    struct Case {
        int width, height;
        Settings settings;
        const char *what;
    };
    const Case cases[] = {
        {64, 48, {}, "defaults"},
        {64, 48, {.shape = 0.0f}, "star, e 0.4"},
        {64, 48, {.shape = 1.0f}, "square, e 3.6"},
        {64, 48, {.shape = 0.3f}, "between, e 1.36"},
        {64, 48, {.streakCount = 0.0f, .streakDepth = 1.0f}, "3 deep streaks"},
        {64, 48, {.streakCount = 1.0f, .streakDepth = 1.0f}, "50 deep streaks"},
        {64, 48, {.size = 1.0f, .light = {0.0f, 0.0f}}, "light on a corner"},
        {64, 48, {.intensity = 1.0f, .light = {1.0f, 1.0f}}, "far corner"},
        {64, 48, {.light = {0.5f, 0.5f}}, "light at the centre"},
        {64, 48, {.colour = {0.9f, 0.2f, 0.0f}}, "orange"},
        {64, 48, {.colour = {0.0f, 0.0f, 0.0f}}, "black colour"},
        {64, 48, {.size = 0.0f}, "no size"},
        {1, 1, {.light = {0.0f, 0.0f}}, "one pixel"},
        {1, 40, {}, "one column"},
        {40, 1, {.size = 1.0f}, "one row"},
        // Wider than a chunk of the mix, with elements crossing chunk borders.
        {300, 20, {.light = {0.4f, 0.5f}}, "wide"},
    };
    for (const int threads : {1, 4}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : cases) {
            const Image source = gentleImage(c.width, c.height);
            const Image expected = flareReference(source, c.width, c.height, c.settings);
            const auto params = flareParams(c.settings);
            EXPECT_EQ(runInPlace(MP_calcPixelLensFlare, *params, source, c.width, c.height), expected)
                << c.what << ", " << threads << " threads";
            auto mixed = std::make_unique<MP_Params>(*params);
            setLayer(*mixed, kLayerRow, 48.0f);
            // The mix reads the stored flare back, through the float round trip.
            Image stored = expected;
            std::transform(stored.begin(), stored.end(), stored.begin(), converted);
            EXPECT_EQ(runInPlace(MP_calcPixelLensFlare, *mixed, source, c.width, c.height), stored)
                << c.what << ", mixed, " << threads << " threads";
        }
    }
}

// "Intensität" 0 adds nothing: the picture comes back through the float round trip. A
// black colour gives the flare of white; the shape's snap to a circle holds near
// "Form" 0.5.
TEST_F(LensFlare, IntensityColourAndShape)
{
    const Image source = gentleImage(40, 30);
    Settings none;
    none.intensity = 0.0f;
    const Image kept = runInPlace(MP_calcPixelLensFlare, *flareParams(none), source, 40, 30);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(kept[i], converted(source[i])) << i;

    // Only the colour's hue counts, and black has that of white.
    Settings black;
    black.colour[0] = black.colour[1] = black.colour[2] = 0.0f;
    const Image flare = runInPlace(MP_calcPixelLensFlare, *flareParams(black), source, 40, 30);
    EXPECT_NE(flare, source);
    EXPECT_LE(detail_test::worstDifference(flare, runInPlace(MP_calcPixelLensFlare, *flareParams({}), source, 40, 30)),
              1);

    // Within 0.001 of e = 2 ("Form" 0.5 +- 0.0003) the elements are circles.
    Settings nearCircle;
    nearCircle.shape = 0.5003f;
    EXPECT_EQ(runInPlace(MP_calcPixelLensFlare, *flareParams(nearCircle), source, 40, 30),
              runInPlace(MP_calcPixelLensFlare, *flareParams({}), source, 40, 30));
}

// Two buffers give what one gives; half opacity lies halfway between source and flare;
// geometry sets gate the flare.
TEST_F(LensFlare, BuffersLayerMixAndGeometry)
{
    Settings strong;
    strong.intensity = 0.9f;
    strong.streakDepth = 0.7f;
    const auto params = flareParams(strong);
    expectInPlaceMatchesSeparate("MP_calcPixelLensFlare", *params, gentleImage(45, 40), 45, 40);
    auto half = std::make_unique<MP_Params>(*params);
    setLayer(*half, kLayerRow, 0.0f, 50.0f);
    const Image source = gentleImage(45, 40);
    const Image full = runInPlace(MP_calcPixelLensFlare, *params, source, 45, 40);
    const Image mixed = runInPlace(MP_calcPixelLensFlare, *half, source, 45, 40);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(mixed[i], (full[i] + source[i]) / 2.0, 1.0) << i;
    detail_test::expectGeometryGates(MP_calcPixelLensFlare, *params, kGeometryRow, converted);
}

// A cancelled run says so and leaves a second buffer alone; a pixel size other than 6 or
// a missing buffer is refused before anything is written; values no control allows (from
// a preset) are held to their ranges and the run stays inside the picture.
TEST_F(LensFlare, RefusalsAndExtremes)
{
    const Image source = gentleImage(9, 7);
    auto params = flareParams({});
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(MP_calcPixelLensFlare(9, 7, input.data(), destination.data(), 6, 8, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelLensFlare(9, 7, input.data(), destination.data(), 4, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelLensFlare(9, 7, input.data(), nullptr, 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelLensFlare(9, 7, nullptr, destination.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelLensFlare(9, 7, input.data(), destination.data(), 6, 6, nullptr), MP_ZEROPOINTER);
    EXPECT_EQ(destination, Image(source.size(), 7));
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelLensFlare(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);

    // Out of range: held to the nearest end, no number to 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Settings high{5.0f, 5.0f, 5.0f, 5.0f, 5.0f, {5.0f, 5.0f}, {5.0f, 5.0f, 5.0f}};
    Settings top{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, {1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    Settings low{nan, -3.0f, nan, -1e30f, nan, {nan, -2.0f}, {nan, -1.0f, nan}};
    Settings bottom{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const std::pair<Settings, Settings> held[] = {{high, top}, {low, bottom}};
    for (const auto &[width, height] : {std::pair{30, 20}, std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}})
        for (const auto &[given, meant] : held) {
            const Image picture = gentleImage(width, height);
            EXPECT_EQ(runInPlace(MP_calcPixelLensFlare, *flareParams(given), picture, width, height),
                      flareReference(picture, width, height, meant))
                << width << " x " << height;
        }
}

} // namespace lens_flare_test
