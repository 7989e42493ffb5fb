#include "operators/artwork/light_drawing.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace light_drawing_test
{

using namespace tone_test;

constexpr int kIntensityRow = 0, kContrastRow = 1, kSaturationRow = 2, kSmoothRow = 3, kBlendRow = 4, kLayerRow = 5,
              kGeometryRow = 6;

class LightDrawing : public ToneOperatorTest
{
protected:
    void TearDown() override { MP_UI_SetAbort(0); }

    // The catalogue's defaults at preview scale `scale`, one sum (no blur) unless changed.
    static std::unique_ptr<MP_Params> lightParams(float scale = 1.0f)
    {
        auto params = makeParams();
        params->previewscalingfactor = scale;
        params->p[kIntensityRow][0] = 0.75f;
        params->p[kContrastRow][0] = 0.25f;
        params->p[kSaturationRow][0] = 0.5f;
        params->p[kSmoothRow][0] = 0.0f;
        params->p[kBlendRow][0] = 0.0f;
        setLayer(*params, kLayerRow);
        return params;
    }
};

// The drawing written out plainly for one sum (no blur): edges from the 3 x 3 gradient
// of the channel mean, the light one weighted copy of them, then the final colour with
// the geometry opacity t (from a prepared copy of the record) applied before and after
// the normal mix at full opacity.
Image lightReference(const Image &source, int width, int height, const MP_Params &settings)
{
    auto params = std::make_unique<MP_Params>(settings);
    MP_PrepareGeometrySets(width, height, kGeometryRow, params.get());
    const float scale = params->previewscalingfactor;
    const float gain = (1.0f - 0.3f * scale) * 6.0f * params->p[kIntensityRow][0];
    const float theta = 0.95f * params->p[kContrastRow][0];
    const float grey = (1.0f - params->p[kSaturationRow][0]) * 2.0f - 1.0f;
    const float share = params->p[kBlendRow][0];
    const float weight = std::pow(scale, 0.85f) * 0.3f;
    const auto mean = [&](int x, int y) {
        const uint16_t *px =
            source.data() + (size_t(std::clamp(y, 0, height - 1)) * width + size_t(std::clamp(x, 0, width - 1))) * 3;
        return float(px[0] + px[1] + px[2]) * (65537.0f / 4294967296.0f) / 3.0f;
    };
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float gx = (mean(x - 1, y - 1) + 3.0f * mean(x - 1, y) + mean(x - 1, y + 1)) -
                             (mean(x + 1, y - 1) + 3.0f * mean(x + 1, y) + mean(x + 1, y + 1));
            const float gy = (mean(x - 1, y - 1) + 3.0f * mean(x, y - 1) + mean(x + 1, y - 1)) -
                             (mean(x - 1, y + 1) + 3.0f * mean(x, y + 1) + mean(x + 1, y + 1));
            const float h = std::clamp((std::sqrt(gx * gx + gy * gy) - theta) / (1.0f - theta), 0.0f, 1.0f);
            const size_t at = (size_t(y) * width + x) * 3;
            float a[3], s[3];
            for (int c = 0; c < 3; ++c) {
                const int edge = int(float(source[at + c]) * h);
                a[c] = float(std::min(int(float(edge) * weight), 65535)) * kUnit;
                s[c] = float(source[at + c]) * kUnit;
            }
            const float t = params->geometry_needed != 0
                                ? MP_calcGeometryMethodOpacity(x, y, width, height, kGeometryRow, params.get())
                                : 1.0f;
            for (int c = 0; c < 3; ++c) {
                float value = s[c];
                if (t > 0.0f) {
                    const float greyTerm = (a[0] + a[1] + a[2]) * 0.3333f * grey;
                    const float e = std::min(1.0f, (1.0f - t) * s[c] +
                                                       t * (((1.0f - grey) * a[c] + greyTerm) * gain + s[c] * share));
                    value = (1.0f - t) * s[c] + t * e;
                }
                out[at + c] = uint16_t(int(std::clamp(value, 0.0f, 1.0f) * 65535.0f));
            }
        }
    return out;
}

Image run(const MP_Params &settings, const Image &source, int width, int height)
{
    return runInPlace(MP_calcPixelLightPaint, settings, source, width, height);
}

// One sum against the plain rule at the saturation's ends and middle, a threshold of 0
// and of its largest value, a share of the source, a small preview, geometry shapes (t
// weighs twice), and pictures of one pixel, one column and one row.
TEST_F(LightDrawing, MatchesThePlainRuleForOneSum)
{
    struct Case {
        const char *what;
        int width, height;
        float saturation, contrast, blend, scale;
        bool shapes;
    };
    const Case cases[] = {
        {"defaults", 23, 17, 0.5f, 0.25f, 0.0f, 1.0f, false},
        {"grey (left end)", 23, 17, 0.0f, 0.25f, 0.0f, 1.0f, false},
        {"strong colours (right end)", 23, 17, 1.0f, 0.25f, 0.0f, 1.0f, false},
        {"threshold 0", 23, 17, 0.5f, 0.0f, 0.0f, 1.0f, false},
        {"largest threshold", 23, 17, 0.5f, 1.0f, 0.0f, 1.0f, false},
        {"source share", 23, 17, 0.3f, 0.1f, 0.6f, 1.0f, false},
        {"preview", 23, 17, 0.5f, 0.25f, 0.0f, 0.25f, false},
        {"geometry", 40, 30, 0.5f, 0.1f, 0.2f, 1.0f, true},
        {"one pixel", 1, 1, 0.5f, 0.0f, 0.0f, 1.0f, false},
        {"one column", 1, 19, 0.5f, 0.0f, 0.0f, 1.0f, false},
        {"one row", 19, 1, 0.2f, 0.0f, 0.0f, 1.0f, false},
    };
    for (const Case &c : cases) {
        auto params = lightParams(c.scale);
        params->p[kSaturationRow][0] = c.saturation;
        params->p[kContrastRow][0] = c.contrast;
        params->p[kBlendRow][0] = c.blend;
        if (c.shapes)
            detail_test::setShapes(*params, kGeometryRow);
        const Image source = patternImage(c.width, c.height);
        const Image result = run(*params, source, c.width, c.height);
        const Image expected = lightReference(source, c.width, c.height, *params);
        EXPECT_LE(detail_test::worstDifference(result, expected), 1) << c.what;
        if (c.width * c.height == 1) {
            // No neighbour differs: no edge, black.
            EXPECT_EQ(result, Image(3, 0)) << c.what;
        }
    }
}

// A flat picture has no edges: black, or the picture itself when it is blended in whole.
TEST_F(LightDrawing, FlatPictureHasNoLight)
{
    constexpr int width = 9, height = 7;
    const Image flat(size_t(width) * height * 3, 30000);
    auto params = lightParams();
    params->p[kSmoothRow][0] = 1.0f;
    EXPECT_EQ(run(*params, flat, width, height), Image(flat.size(), 0));
    params->p[kBlendRow][0] = 1.0f;
    EXPECT_EQ(run(*params, flat, width, height), Image(flat.size(), converted(30000)));
}

// More sums spread the halo: a bright square lights pixels far from its rim that one sum
// leaves black, and the light on the rim saturates rather than wrapping past white.
TEST_F(LightDrawing, SumsSpreadAHalo)
{
    constexpr int width = 41, height = 41;
    Image square(size_t(width) * height * 3, 0);
    for (int y = 17; y < 24; ++y)
        for (int x = 17; x < 24; ++x)
            for (int c = 0; c < 3; ++c)
                square[(size_t(y) * width + size_t(x)) * 3 + size_t(c)] = 65535;
    auto params = lightParams();
    params->p[kIntensityRow][0] = 1.0f;
    const Image one = run(*params, square, width, height);
    params->p[kSmoothRow][0] = 1.0f;
    const Image ten = run(*params, square, width, height);
    const size_t far = (size_t(20) * width + 31) * 3;
    EXPECT_EQ(one[far], 0);
    EXPECT_GT(ten[far], 0);
    EXPECT_EQ(ten[(size_t(20) * width + 23) * 3], 65535);
    // Every setting at once at its far end, on a picture narrower than the blur.
    for (float value : {0.0f, 1.0f})
        for (int row : {kIntensityRow, kContrastRow, kSaturationRow, kSmoothRow, kBlendRow}) {
            auto extreme = lightParams();
            extreme->p[row][0] = value;
            extreme->p[kSmoothRow][0] = 1.0f;
            Image thin = patternImage(2, 33);
            EXPECT_EQ(MP_calcPixelLightPaint(2, 33, thin.data(), thin.data(), 6, 6, extreme.get()), MP_SUCCESS);
        }
}

// Values from a damaged preset are held to the slider's range: the same picture as at the
// range's ends; a preview scale that is no number counts as full size.
TEST_F(LightDrawing, PresetValuesOutOfRangeAreHeld)
{
    constexpr int width = 23, height = 17;
    const Image source = patternImage(width, height);
    auto wild = lightParams();
    auto held = lightParams();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    wild->p[kIntensityRow][0] = 7.0f, held->p[kIntensityRow][0] = 1.0f;
    wild->p[kContrastRow][0] = 3.0f, held->p[kContrastRow][0] = 1.0f;
    wild->p[kSaturationRow][0] = -2.0f, held->p[kSaturationRow][0] = 0.0f;
    wild->p[kSmoothRow][0] = 50.0f, held->p[kSmoothRow][0] = 1.0f;
    wild->p[kBlendRow][0] = nan, held->p[kBlendRow][0] = 0.0f;
    wild->previewscalingfactor = nan;
    EXPECT_EQ(run(*wild, source, width, height), run(*held, source, width, height));
}

TEST_F(LightDrawing, InPlaceAndMix)
{
    auto params = lightParams();
    params->p[kSmoothRow][0] = 0.5f;
    expectInPlaceMatchesSeparate("MP_calcPixelLightPaint", *params);
    expectDirectMatchesMixed("MP_calcPixelLightPaint", *params, kLayerRow, 0);
}

// Refused calls write nothing; an aborted run leaves the destination as it was and says so.
TEST_F(LightDrawing, RefusedAndAbortedRuns)
{
    auto params = lightParams();
    const Image source = patternImage(6, 4);
    Image input = source, output(source.size(), 7);
    EXPECT_EQ(MP_calcPixelLightPaint(6, 4, input.data(), output.data(), 8, 6, params.get()), MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelLightPaint(6, 4, nullptr, output.data(), 6, 6, params.get()), MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelLightPaint(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(output, Image(source.size(), 7));
}

} // namespace light_drawing_test
