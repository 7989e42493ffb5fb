#include "operators/detail/artefact_reduction.h"

#include "core/blend_modes.h"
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
#include <memory>
#include <string>
#include <vector>

namespace artefact_reduction_test
{

using namespace tone_test;

constexpr int kCorrectionRow = 0, kSpreadRow = 1, kDitherRow = 2, kLayerRow = 3, kGeometryRow = 4;

class ArtefactReduction : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> artefactParams(float correction, float spread, float dither, float mode = 0.0f,
                                                     float opacity = 100.0f)
    {
        auto params = makeParams();
        params->p[kCorrectionRow][0] = correction;
        params->p[kSpreadRow][0] = spread;
        params->p[kDitherRow][0] = dither;
        setLayer(*params, kLayerRow, mode, opacity);
        return params;
    }
};

// The operator written out plainly: every sample clamped into the picture, then the scan
// with the flatness-scaled error shares, the final mix against the unprocessed pixel.
Image reference(const Image &source, int width, int height, const MP_Params &settings)
{
    const float e = (1.0f - settings.p[kCorrectionRow][0]) * 8.0f + 1.0f;
    const int S = int(settings.p[kSpreadRow][0] * 8.0f + 1.0f);
    const float E = (1.0f - std::pow(settings.p[kDitherRow][0], 0.001f)) * 65521.0f + 14.0f;
    Image smoothed(source.size());
    std::vector<int> flat(source.size() / 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * width + x;
            const uint16_t *centre = &source[3 * at];
            const float c = float(centre[0] + centre[1] + centre[2]) * 5.085832e-6f;
            float ws[3] = {}, wt = 0.0f, sq = 0.0f;
            int count = 0;
            for (int k = 0;; ++k) {
                const int B = (1 << k) - 1;
                if (B >= width || B > (1 << S))
                    break;
                const int t = B < 4     ? 1
                              : B < 8   ? 2
                              : B < 16  ? 4
                              : B < 32  ? 8
                              : B < 64  ? 16
                              : B < 128 ? 32
                              : B < 256 ? 64
                                        : 128;
                const int n = 2 * B / t + 1;
                const float w = std::pow(1.0f - float(k) / float(2 * S + 1), e);
                int sum[3] = {};
                for (int dy = -B; dy <= B; dy += t)
                    for (int dx = -B; dx <= B; dx += t) {
                        const size_t q = size_t(std::clamp(y + dy, 0, height - 1)) * width +
                                         size_t(std::clamp(x + dx, 0, width - 1));
                        for (int ch = 0; ch < 3; ++ch)
                            sum[ch] += source[3 * q + ch];
                        const float d = float(source[3 * q] + source[3 * q + 1] + source[3 * q + 2]) * 5.085832e-6f - c;
                        sq += d * d;
                    }
                for (int ch = 0; ch < 3; ++ch)
                    ws[ch] += w / float(n * n) * float(sum[ch]);
                wt += w;
                count += n * n;
            }
            const float q = sq / float(count);
            flat[at] = int((1.0f - q) * 65535.0f);
            const float A = std::min(1.0f, std::sqrt(q) * 1.5f);
            for (int ch = 0; ch < 3; ++ch)
                smoothed[3 * at + ch] = uint16_t(int((1.0f - A) * ws[ch] / wt + A * float(centre[ch])));
        }
    auto probe = std::make_unique<MP_Params>(settings);
    MP_PrepareGeometrySets(width, height, kGeometryRow, probe.get());
    const int mode = int(settings.p[kLayerRow][0]);
    const float opacity = settings.p[kLayerRow][1] * 0.01f;
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * width + x;
            const MP_Color o{source[3 * at] * kUnit, source[3 * at + 1] * kUnit, source[3 * at + 2] * kUnit};
            const float g = probe->geometry_needed
                                ? MP_calcGeometryMethodOpacity(x, y, width, height, kGeometryRow, probe.get())
                                : 1.0f;
            MP_Color result = o;
            if (g > 0.0f) {
                float qv[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const float s = smoothed[3 * at + ch] * kUnit;
                    qv[ch] = float(int(s * E)) * (1.0f / E);
                    const int u = int((s - qv[ch]) * 128.0f);
                    const auto push = [&](int nx, int ny, int weight) {
                        const size_t n = size_t(ny) * width + nx;
                        smoothed[3 * n + ch] =
                            uint16_t(std::min(65535, smoothed[3 * n + ch] + ((flat[n] * weight * u) >> 11)));
                    };
                    if (x < width - 1)
                        push(x + 1, y, 7);
                    if (x > 0 && y < height - 1)
                        push(x - 1, y + 1, 3);
                    if (y < height - 1)
                        push(x, y + 1, 5);
                    if (x < width - 1 && y < height - 1)
                        push(x + 1, y + 1, 1);
                }
                MP_Color c{qv[0], qv[1], qv[2]};
                if (mode > 0)
                    c = MP_calcLayerMethodOpacity(o, c, mode);
                if (opacity < 1.0f)
                    c = {c.r * opacity + (1.0f - opacity) * o.r, c.g * opacity + (1.0f - opacity) * o.g,
                         c.b * opacity + (1.0f - opacity) * o.b};
                c = {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
                result = {g * c.r + (1.0f - g) * o.r, g * c.g + (1.0f - g) * o.g, g * c.b + (1.0f - g) * o.b};
            }
            out[3 * at] = uint16_t(int(result.r * 65535.0f));
            out[3 * at + 1] = uint16_t(int(result.g * 65535.0f));
            out[3 * at + 2] = uint16_t(int(result.b * 65535.0f));
        }
    return out;
}

// Corrections, spreads (the widest scales pass the picture's sides), dither levels, the
// mix and the geometry against the plain definition, on a picture with flat and rough
// parts.
TEST_F(ArtefactReduction, MatchesItsDefinition)
{
    struct Case {
        float correction, spread, dither, mode, opacity;
        bool shapes;
    };
    const Case cases[] = {
        {0.3f, 0.3f, 0.0f, 0.0f, 100.0f, false}, {1.0f, 0.0f, 1.0f, 0.0f, 100.0f, false},
        {0.0f, 1.0f, 0.5f, 0.0f, 100.0f, false}, {0.6f, 0.5f, 0.9f, 13.0f, 70.0f, false},
        {0.3f, 0.4f, 0.8f, 48.0f, 100.0f, true},
    };
    constexpr int width = 41, height = 23;
    Image source = gentleImage(width, height);
    // A rough stripe beside the gentle gradient.
    const Image rough = patternImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 28; x < 34; ++x)
            for (int c = 0; c < 3; ++c)
                source[(size_t(y) * width + x) * 3 + c] = rough[(size_t(y) * width + x) * 3 + c];
    for (const Case &c : cases) {
        auto params = artefactParams(c.correction, c.spread, c.dither, c.mode, c.opacity);
        if (c.shapes)
            detail_test::setShapes(*params, kGeometryRow);
        const Image got = runInPlace(MP_calcPixelRemoveArtifacts, *params, source, width, height);
        EXPECT_EQ(got, reference(source, width, height, *params)) << "dither " << c.dither;
        EXPECT_NE(got, source);
    }
}

// Pinned outputs on a random picture of odd size wide enough for the inner pixels that are
// smoothed side by side: the defaults, a wider spread with dither through a gated 70 %
// mix, and a wider spread still; one thread and three, on every instruction set. Speed
// work on the smoothing must not change one bit.
TEST_F(ArtefactReduction, OutputsMatchTheRecordedHashes)
{
    constexpr int width = 157, height = 101;
    const Image source = detail_test::randomPicture(width, height, 0xDEC0DEu);
    struct Case {
        float correction, spread, dither, opacity;
        bool shapes;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.3f, 0.3f, 0.0f, 100.0f, false, 0x6aefa2ec30712fcfull},
        {0.3f, 0.5f, 0.5f, 70.0f, true, 0xe91f2023f74959daull},
        {0.8f, 0.6f, 0.0f, 100.0f, false, 0x9a622f19def5f417ull},
    };
    detail_test::forEachEngineSetting({1, 3}, [&](const std::string &setting) {
        for (const Case &c : cases) {
            auto params = artefactParams(c.correction, c.spread, c.dither, 0.0f, c.opacity);
            if (c.shapes)
                detail_test::setShapes(*params, kGeometryRow);
            const Image result = runInPlace(MP_calcPixelRemoveArtifacts, *params, source, width, height);
            detail_test::expectRecordedHash(detail_test::imageHash(result), c.hash,
                                            "spread " + std::to_string(c.spread) + " dither " +
                                                std::to_string(c.dither) + setting);
        }
    });
}

// Worked pixels: a uniform picture is its own mean (flatness 1), so without dither it
// comes back within the truncations; with the most dither (14 levels) 30000 is cut to
// 6/14 (28086), and the error of the first row never lifts a pixel of that row to the
// next level, while the rows below, which also receive the error from above, reach it.
TEST_F(ArtefactReduction, UniformPicturesByHand)
{
    constexpr int width = 12, height = 6;
    const Image uniform(size_t(width) * height * 3, 30000);
    for (uint16_t v :
         runInPlace(MP_calcPixelRemoveArtifacts, *artefactParams(0.3f, 0.3f, 0.0f), uniform, width, height))
        ASSERT_GE(v, 29998);
    const Image dithered =
        runInPlace(MP_calcPixelRemoveArtifacts, *artefactParams(0.3f, 0.3f, 1.0f), uniform, width, height);
    for (int x = 0; x < width; ++x)
        EXPECT_EQ(pixelAt(dithered, size_t(x)), (Pixel{28086, 28086, 28086})) << x;
    int raised = 0;
    for (size_t i = size_t(width); i < size_t(width) * height; ++i) {
        const Pixel p = pixelAt(dithered, i);
        ASSERT_TRUE(p[0] == 28086 || p[0] == 32767) << p[0];
        raised += p[0] == 32767;
    }
    EXPECT_GT(raised, 0);
}

// In place equals separate buffers (the separate source stays as it was); outside the
// geometry shapes the source stays, inside the result lies at the shape's opacity
// between the two (without dither, so that no error crosses the shapes' edges).
TEST_F(ArtefactReduction, InPlaceAndGeometry)
{
    auto params = artefactParams(0.3f, 0.3f, 0.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelRemoveArtifacts", *params, gentleImage(37, 29), 37, 29);
    detail_test::expectGeometryGates(MP_calcPixelRemoveArtifacts, *params, kGeometryRow, converted);
}

// Extreme settings read nothing outside the picture: one-pixel and one-pixel-wide
// pictures at the widest spread, preset values outside the sliders' range and no numbers.
TEST_F(ArtefactReduction, ExtremeSettingsStayInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{6, 5}}) {
        const Image source = patternImage(width, height);
        for (float odd : {0.0f, 1.0f, -2.0f, 7.0f, nan}) {
            auto params = artefactParams(odd, odd, odd);
            const Image got = runInPlace(MP_calcPixelRemoveArtifacts, *params, source, width, height);
            EXPECT_EQ(got, runInPlace(MP_calcPixelRemoveArtifacts, *params, source, width, height));
        }
    }
    Image pixel(3, 100);
    EXPECT_EQ(MP_calcPixelRemoveArtifacts(1, 0, pixel.data(), pixel.data(), 6, 6, artefactParams(0, 0, 0).get()),
              MP_BADSIZE);
}

// A run cancelled during the smoothing says so and leaves the picture as it was.
TEST_F(ArtefactReduction, AnAbortedRunSaysSo)
{
    constexpr int width = 9, height = 8;
    const Image source = patternImage(width, height);
    Image image = source;
    auto params = artefactParams(0.3f, 0.3f, 0.5f);
    MP_UI_SetAbort(1);
    const int32_t result = MP_calcPixelRemoveArtifacts(width, height, image.data(), image.data(), 6, 6, params.get());
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(image, source);
}

} // namespace artefact_reduction_test
