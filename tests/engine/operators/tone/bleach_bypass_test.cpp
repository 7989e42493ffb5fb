#include "operators/tone/bleach_bypass.h"

#include "core/tone_curve.h"
#include "tone_fixtures.h"

#include <cmath>

namespace bleach_bypass_test {

using namespace tone_test;

using BleachBypass = ToneOperatorTest;

// Rows: 0 strength, 1 desaturation, 2 mask curve, 3 layer effect, 4 geometry.
std::unique_ptr<MP_Params> bleachParams(float strength, float desaturation, float mask, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = strength;
    params->p[1][0] = desaturation;
    setFlatCurve(*params, 2, mask);
    setLayer(*params, 3, 0.0f, opacity);
    return params;
}

// The contrast curve at x for strength s (the six-point spline).
double contrastCurve(float s, float x)
{
    const float y1 = std::pow(0.2f, 1.0f + s), y2 = std::pow(0.4f, 1.0f + s);
    return MP_cubicSpline(x, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.0f, y1, y2, 1.0f - y2, 1.0f - y1, 1.0f, 1);
}

TEST_F(BleachBypass, ContrastDesaturationAndMaskOnWorkedPixels)
{
    // Greys at the inner knots 0.4 and 0.6 go to the contrast ordinates 0.16 and 0.84
    // (strength 1); a coloured pixel keeps its ratios without desaturation and becomes
    // its grey with full desaturation; the mask blends the effect in.
    const Pixel grey40{26214, 26214, 26214}, grey60{39321, 39321, 39321}, colour{20000, 30000, 40000};
    struct Path {
        float opacity;
        int colourIndex; // the coloured pixel's luminance index on this path
    };
    // The direct path weighs the 16-bit samples (28100); the mix weighs 0..1 floats, whose
    // sum lands just below and truncates to 28099, a step of about 3 levels in the result.
    for (const Path path : {Path{100.0f, 28100}, Path{99.999f, 28099}}) {
        const double x = path.colourIndex / 65535.0;
        const double colourGain = contrastCurve(1.0f, float(x)) / x;
        const double colourGrey = (0.3 * 20000 + 0.59 * 30000 + 0.11 * 40000) * colourGain;
        struct Case {
            float desaturation, mask;
            Pixel source;
            std::array<double, 3> expected;
            const char *what;
        };
        const Case cases[] = {
            {0.0f, 1.0f, grey40, {10485.6, 10485.6, 10485.6}, "dark grey darker"},
            {0.5f, 1.0f, grey60, {55049.4, 55049.4, 55049.4}, "light grey lighter"},
            {0.0f, 1.0f, colour, {20000 * colourGain, 30000 * colourGain, 40000 * colourGain}, "colour keeps ratios"},
            {1.0f, 1.0f, colour, {colourGrey, colourGrey, colourGrey}, "colour becomes its grey"},
            {1.0f, 0.25f, colour, {0.25 * colourGrey + 15000, 0.25 * colourGrey + 22500, 0.25 * colourGrey + 30000},
             "a quarter of the effect"},
            {1.0f, 0.0f, colour, {20000, 30000, 40000}, "mask 0: unchanged"},
        };
        for (const Case &c : cases) {
            auto params = bleachParams(1.0f, c.desaturation, c.mask, path.opacity);
            const Image out = runInPlace(MP_calcPixelBleachBypass, *params, imageOf({c.source}), 1, 1);
            expectNear(pixelAt(out, 0), c.expected, 4.0, c.what);
        }
    }
}

// At luminance index 0 the gain is curve(0) x 65535, not 0: a very dark blue is lifted.
TEST_F(BleachBypass, IndexZeroIsLiftedNotBlackened)
{
    auto params = bleachParams(0.0f, 0.0f, 1.0f);
    const Image out = runInPlace(MP_calcPixelBleachBypass, *params, imageOf({{0, 0, 3}}), 1, 1);
    const double curveAtZero = contrastCurve(0.0f, 0.0f);
    ASSERT_GT(curveAtZero, 0.001);
    expectNear(pixelAt(out, 0), {0, 0, std::min(65535.0, 3 * curveAtZero * 65535)}, 1.0, "index 0");
}

TEST_F(BleachBypass, WorksInPlaceAndAlikeOnBothPaths)
{
    auto params = bleachParams(0.25f, 0.5f, 0.0f);
    const float mask[12] = {0, 1, 0.2f, 0.9f, 0.4f, 0.6f, 0.6f, 0.4f, 0.8f, 0.7f, 1, 1};
    std::copy(mask, mask + 12, params->p[2]);
    // The direct path takes the index from the weighted 16-bit samples.
    expectDirectMatchesMixed("MP_calcPixelBleachBypass", *params, 3, 2);
    setLayer(*params, 3, 10.0f, 60.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelBleachBypass", *params);
}

} // namespace bleach_bypass_test
