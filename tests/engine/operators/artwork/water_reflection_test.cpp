#include "operators/artwork/water_reflection.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/progress.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace water_reflection_test
{

using namespace tone_test;

constexpr int kLayerRow = 4, kGeometryRow = 5;

struct Settings {
    float intensity = 0.5f, angle = 0.25f, refraction = 0.25f, horizon = 0.5f;
};

std::unique_ptr<MP_Params> reflectionParams(const Settings &s, float opacityPercent = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = s.intensity;
    params->p[1][0] = s.angle;
    params->p[2][0] = s.refraction;
    params->p[3][0] = 0.5f;
    params->p[3][1] = s.horizon;
    setLayer(*params, kLayerRow, 0.0f, opacityPercent);
    return params;
}

// The picture worked out pixel by pixel from the formulas: the direct rows with the
// moving waves, or the mix at `opacity` (below 1) with the still ones.
Image reflectionReference(const Image &source, int width, int height, const Settings &s, float opacity,
                          float videoSeconds)
{
    const bool mixed = opacity < 1.0f;
    const float h = float(height);
    const float m = s.intensity, g = (2.0f * s.angle - 0.5f) + 1.0f, r = s.refraction, hy = h * s.horizon;
    Image result = source;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            float src[3], e[3];
            for (int c = 0; c < 3; ++c)
                e[c] = src[c] = float(source[at + size_t(c)]) * kUnit;
            if (!(float(y) < hy)) {
                const float fy = float(y);
                const float base = (fy - hy) / h;
                const float t = std::sqrt(base);
                const float u = fy / h * 3.1415927f;
                const float wave = mixed ? std::sin(u * 67.73521f * r) + std::cos(u * 91.56325f * r)
                                         : std::sin(u * 67.73521f * r + videoSeconds * 0.89f) +
                                               std::cos(u * 91.56325f * r - videoSeconds * 1.07f);
                const float a = mixed ? 0.05f : 0.1f;
                float ys = hy - (wave * a * h * (std::fabs(hy - fy) / h) * r * (3.0f * base) / h + base) * g * h;
                ys = std::clamp(ys, 0.0f, h - 1.0f);
                float sample[3];
                MP_tex2D16intBilinear(float(x), ys, width, height, source.data(), &sample[0], &sample[1], &sample[2]);
                for (int c = 0; c < 3; ++c)
                    e[c] = (1.0f - m) * src[c] + sample[c] * (1.0f - t) * m;
            } else if (!mixed) {
                continue; // the source as it is
            }
            for (int c = 0; c < 3; ++c) {
                const float v = mixed ? (1.0f - opacity) * src[c] + opacity * e[c] : e[c];
                result[at + size_t(c)] = uint16_t(int(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
            }
        }
    return result;
}

class WaterReflection : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        MP_UI_SetVideoFrame(0);
        MP_SetProgressReporter(nullptr);
        MP_UI_Init("", 4, 1920, 1080);
    }
};

// Worked by hand: without waves ("Brechung" 0) and at full intensity, row Hy + d shows
// row Hy - g d (held to row 0) darkened by 1 - sqrt(d / H); rows above Hy stay as they
// are. H = 8, Hy = 4; every row holds one grey level.
TEST_F(WaterReflection, StraightMirrorWorkedByHand)
{
    const uint16_t levels[8] = {60000, 50000, 40000, 30000, 20000, 10000, 5000, 1000};
    Image source;
    for (const uint16_t level : levels)
        source.insert(source.end(), {level, level, level, level, level, level});
    struct Case {
        float angle;
        double rows[4]; // rows 4..7
        const char *what;
    };
    const Case cases[] = {
        // g = 1: rows 4, 3, 2, 1 by 1, 0.646447, 0.5, 0.387628.
        {0.25f, {20000.0, 19393.4, 20000.0, 19381.4}, "mirror"},
        // g = 2: rows 4, 2, 0, 0.
        {0.75f, {20000.0, 25857.9, 30000.0, 23257.7}, "squeezed"},
        // g = 0.5: rows 4, 3.5, 3, 2.5 (halfway between two rows).
        {0.0f, {20000.0, 16161.2, 15000.0, 13566.98}, "stretched"},
    };
    for (const Case &c : cases)
        for (const float opacity : {100.0f, 99.999f}) {
            const Image result = runInPlace(MP_calcPixelReflection,
                                            *reflectionParams({1.0f, c.angle, 0.0f, 0.5f}, opacity), source, 2, 8);
            for (int y = 0; y < 8; ++y)
                for (size_t i = 0; i < 6; ++i) {
                    const double expected = y < 4 ? double(levels[y]) : c.rows[y - 4];
                    EXPECT_NEAR(double(result[size_t(y) * 6 + i]), expected, 1.5)
                        << c.what << ", row " << y << ", opacity " << opacity;
                }
        }
}

// Both workers give the pixels of the formulas, bit for bit: with waves, later in a
// video, at the edges of every slider, with one thread and with more bands than the
// picture has columns (empty bands), and in place.
TEST_F(WaterReflection, FollowsTheFormulasOnBothPaths)
{
    struct Case {
        int width, height;
        Settings settings;
        int videoFrame;
    };
    const Case cases[] = {
        {37, 29, {}, 0},                         // the catalogue defaults
        {37, 29, {}, 40},                        // later in a video: the direct waves move
        {23, 40, {0.8f, 0.6f, 1.0f, 0.3f}, 7},   // strong waves, squeezed
        {5, 60, {1.0f, 1.0f, 0.7f, 0.1f}, 3},    // narrower than the bands: empty ones
        {16, 12, {0.35f, 0.0f, 0.5f, 0.0f}, 0},  // horizon at the top: every row reflected
        {16, 12, {0.6f, 0.4f, 0.9f, 0.77f}, 11}, // a horizon between two rows
        {1, 1, {1.0f, 1.0f, 1.0f, 0.0f}, 0},     // one pixel
        {1, 17, {1.0f, 0.9f, 1.0f, 0.2f}, 2},    // one column
        {19, 1, {0.9f, 0.25f, 1.0f, 0.0f}, 2},   // one row
    };
    for (const int threads : {1, 8}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : cases)
            for (const float opacity : {100.0f, 80.0f}) {
                MP_UI_SetVideoFrame(c.videoFrame);
                const Image source = gentleImage(c.width, c.height);
                const Image expected = reflectionReference(source, c.width, c.height, c.settings, opacity * 0.01f,
                                                           MP_UI_GetVideoPosInSeconds());
                EXPECT_EQ(runInPlace(MP_calcPixelReflection, *reflectionParams(c.settings, opacity), source, c.width,
                                     c.height),
                          expected)
                    << c.width << " x " << c.height << ", frame " << c.videoFrame << ", opacity " << opacity << ", "
                    << threads << " threads";
            }
    }
}

// The direct rows' waves travel with the video and differ from the layer mix's still
// ones; without waves the two paths agree. Layer mode, two buffers and geometry
// sets act as for every operator of the family.
TEST_F(WaterReflection, WorkersBuffersAndGeometry)
{
    const Image source = gentleImage(30, 40);
    const Settings waves{0.8f, 0.25f, 0.6f, 0.4f};
    MP_UI_SetVideoFrame(0);
    const Image direct = runInPlace(MP_calcPixelReflection, *reflectionParams(waves), source, 30, 40);
    const Image mixed = runInPlace(MP_calcPixelReflection, *reflectionParams(waves, 99.999f), source, 30, 40);
    EXPECT_NE(direct, mixed);
    MP_UI_SetVideoFrame(25);
    EXPECT_NE(runInPlace(MP_calcPixelReflection, *reflectionParams(waves), source, 30, 40), direct);
    EXPECT_EQ(runInPlace(MP_calcPixelReflection, *reflectionParams(waves, 99.999f), source, 30, 40), mixed);
    MP_UI_SetVideoFrame(0);

    const auto still = reflectionParams({0.8f, 0.5f, 0.0f, 0.4f});
    expectDirectMatchesMixed("MP_calcPixelReflection", *still, kLayerRow, 1, source, 30, 40);
    expectInPlaceMatchesSeparate("MP_calcPixelReflection", *reflectionParams(waves), source, 30, 40);
    expectInPlaceMatchesSeparate("MP_calcPixelReflection", *reflectionParams(waves, 60.0f), source, 30, 40);
    detail_test::expectGeometryGates(MP_calcPixelReflection, *reflectionParams(waves, 99.999f), kGeometryRow,
                                     converted);
}

// Progress comes from the column bands: 1100 rows on 8 threads make 2 passes of 8 bands
// over 10 columns, reported after pass 0 at column 5 of 10, then the end.
std::vector<float> *g_reflectionReports = nullptr;

TEST_F(WaterReflection, ReportsProgressByColumns)
{
    std::vector<float> reports;
    g_reflectionReports = &reports;
    MP_UI_Init("", 8, 1920, 1080);
    MP_SetProgressReporter([](int, float fraction) { g_reflectionReports->push_back(fraction); });
    Image image = gentleImage(10, 1100);
    auto params = reflectionParams({});
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelReflection", 10, 1100, image.data(), image.data(), 6, 6, params.get(), 3,
                                 0.0f, 1.0f),
              0);
    MP_SetProgressReporter(nullptr);
    g_reflectionReports = nullptr;
    EXPECT_EQ(reports, (std::vector<float>{0.5f, 1.0f}));
}

// Refusals leave everything as it was; a cancelled run says so. "Intensität" 0 and the
// horizon at the bottom keep the picture; values no control allows (from a preset) run
// to an end inside the picture.
TEST_F(WaterReflection, RefusalsAndExtremes)
{
    const Image source = gentleImage(9, 7);
    auto params = reflectionParams({1.0f, 1.0f, 1.0f, 0.0f});
    Image input = source, destination(source.size(), 7);
    EXPECT_EQ(MP_calcPixelReflection(9, 7, input.data(), destination.data(), 8, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelReflection(9, 7, input.data(), destination.data(), 6, 4, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelReflection(9, 7, nullptr, destination.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelReflection(9, 7, input.data(), nullptr, 6, 6, params.get()), MP_ZEROPOINTER);
    EXPECT_EQ(MP_calcPixelReflection(9, 7, input.data(), destination.data(), 6, 6, nullptr), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelReflection(9, 7, input.data(), destination.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(MP_calcPixelReflection(9, 7, input.data(), input.data(), 6, 6, params.get()), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, Image(source.size(), 7));
    EXPECT_EQ(input, source);

    const Image picture = gentleImage(20, 16);
    EXPECT_EQ(runInPlace(MP_calcPixelReflection, *reflectionParams({1.0f, 0.5f, 1.0f, 1.0f}), picture, 20, 16),
              picture);
    // Rows 0..4 lie above the horizon at 4.8 and stay exactly; the others come back
    // through the single-precision round trip.
    Image kept = picture;
    std::transform(kept.begin() + 5 * 20 * 3, kept.end(), kept.begin() + 5 * 20 * 3, converted);
    EXPECT_EQ(runInPlace(MP_calcPixelReflection, *reflectionParams({0.0f, 0.5f, 1.0f, 0.3f}), picture, 20, 16), kept);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 2}})
        for (const float value : {-5.0f, 1e30f, nan}) {
            const Image tiny = gentleImage(width, height);
            for (const float opacity : {100.0f, 50.0f}) {
                auto extreme = reflectionParams({value, value, value, value}, opacity);
                extreme->p[kLayerRow][0] = value;
                EXPECT_EQ(runInPlace(MP_calcPixelReflection, *extreme, tiny, width, height).size(), tiny.size());
            }
        }
}

} // namespace water_reflection_test
