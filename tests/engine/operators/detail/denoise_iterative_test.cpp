/*
 * Checks the iterative noise reduction against a model in two parts: the variance operator run
 * with matching settings, then correction rounds computed here in double precision.
 * iterativeParams builds the settings, varianceOf rearranges them for the variance operator, and
 * roundOf is applied to its result once per round with falling strength. Further tests use
 * strength 0 to isolate the first part, and cover in-place runs, layer opacity, geometry,
 * out-of-range settings and aborting. Panorama and abort are engine-wide switches, so a test that
 * sets one clears it again before going on.
 */
#include "operators/detail/denoise_iterative.h"

#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/detail/bilateral_variance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace denoise_iterative_test
{

using namespace tone_test;
using detail_test::expectGeometryGates;

constexpr int kRadiusRow = 0, kIterationsRow = 1, kSharpnessRow = 2, kMaskRow = 3, kLayerRow = 4, kGeometryRow = 5;
constexpr const char *kName = "MP_calcPixelDeNoiseIterative";

class DeNoiseIterative : public ToneOperatorTest
{
protected:
    // Reach 2 at full size, grey pixels with their value as luminance.
    static std::unique_ptr<MP_Params> iterativeParams(float iterations, float sharpness, float mask)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[kRadiusRow][0] = 2.0f / 50.0f;
        params->p[kIterationsRow][0] = iterations;
        params->p[kSharpnessRow][0] = sharpness;
        setFlatCurve(*params, kMaskRow, mask);
        setLayer(*params, kLayerRow);
        MP_CalcKernelLx(2, params.get());
        return params;
    }

    // The variance noise reduction alone, as this operator runs it first.
    static Image varianceOf(const MP_Params &settings, const Image &source, int width, int height)
    {
        // Works on a copy because the two operators lay out their rows differently. The radius
        // stays in row 0, while sharpness moves from row 2 to 1, the curve from 3 to 2 and the
        // layer from 4 to 3.
        auto variance = std::make_unique<MP_Params>(settings);
        variance->p[1][0] = settings.p[kSharpnessRow][0];
        std::copy(std::begin(settings.p[kMaskRow]), std::end(settings.p[kMaskRow]), variance->p[2]);
        setLayer(*variance, 3);
        // In the copy this row still holds the iterative operator's layer settings, which the
        // variance operator must not take for its own.
        std::fill(std::begin(variance->p[4]), std::end(variance->p[4]), 0.0f);
        return runInPlace(MP_calcPixelDeNoiseVariance, *variance, source, width, height);
    }

    // One round of the luminance-ratio correction at strength k, from its formula, in
    // double precision (masking curve at `mask`, columns clamped).
    static Image roundOf(const Image &in, int width, int height, double k, double mask)
    {
        std::vector<int> plane(size_t(width) * height);
        // The weights add up to 16384, so the shift by 14 gives a grey pixel its own value back,
        // and the largest sum, 16384 * 65535, still fits an int.
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = (4096 * in[3 * i] + 8192 * in[3 * i + 1] + 4096 * in[3 * i + 2]) >> 14;
        Image out(in.size());
        // At k = 0 both powers are 0, which makes the gain exactly 1 whatever the block holds.
        const double k1 = std::pow(k, 4.0), k2 = std::pow(k, 0.25);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int l0 = plane[size_t(y) * width + x];
                int lowest = 65535, highest = 0, sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int v = plane[size_t(std::clamp(y + dy, 0, height - 1)) * width +
                                            size_t(std::clamp(x + dx, 0, width - 1))];
                        lowest = std::min(lowest, v);
                        highest = std::max(highest, v);
                        sum += v;
                    }
                double v = 1.0;
                // A luminance of 0 would turn the ratio below into a huge gain. A flat block is
                // skipped because 9 * 0.111111 is just under 1, and truncation would then cost it
                // a level.
                if (l0 > 0 && lowest != highest) {
                    const double spread = std::min(1.0, (highest - lowest) / 65535.0 * ((1.0 - k1) * 10.0 + 1.0));
                    // A spread of 1 cancels the mean and leaves v at 1, so strong edges stay.
                    // Example: a pixel of 10000 among eight of 11000 at k = 0.0625 has k2 = 0.5,
                    // spread 0.168 and mean ratio 1.089, so v = 1.037 and the pixel becomes 10369
                    // under a full mask.
                    v = 1.0 - k2 + k2 * (sum * 0.111111 / (l0 + 0.001) * (1.0 - spread) + spread);
                }
                const double gain = mask * v + (1.0 - mask);
                // One gain for all three channels keeps their proportions, except where a channel
                // is clamped at 65535.
                for (int c = 0; c < 3; ++c) {
                    const size_t at = (size_t(y) * width + x) * 3 + c;
                    out[at] = uint16_t(std::clamp(in[at] * gain, 0.0, 65535.0));
                }
            }
        return out;
    }
};

// The variance run, then n rounds at 0.99 S (1 - j / n), each from its formula: 1, 4 and
// 10 rounds ("Iterationen" 0, the default 0.334, 1), gentle and strong, full and half
// masking curve.
TEST_F(DeNoiseIterative, VarianceRunThenFallingRounds)
{
    constexpr int width = 23, height = 17;
    Image source = gentleImage(width, height);
    // A step of 7 is no multiple of 3, so the halved samples fall on red, green and blue in turn
    // and disturb colour as well as luminance.
    for (size_t i = 0; i < source.size(); i += 7)
        source[i] = uint16_t(source[i] / 2); // noise for the rounds to act on
    struct Case {
        float iterations;
        int rounds;
        float sharpness, mask;
    };
    const Case cases[] = {{0.0f, 1, 1.0f, 1.0f}, {0.334f, 4, 0.25f, 1.0f}, {1.0f, 10, 0.8f, 0.5f}};
    for (const Case &c : cases) {
        auto params = iterativeParams(c.iterations, c.sharpness, c.mask);
        Image expected = varianceOf(*params, source, width, height);
        // For four rounds at sharpness 0.25 the strengths are 0.2475, 0.1856, 0.1238 and 0.0619;
        // the last round still acts. Each round starts from the truncated 16-bit result of the one
        // before.
        for (int j = 0; j < c.rounds; ++j)
            expected = roundOf(expected, width, height, 0.99 * c.sharpness * (1.0 - double(j) / c.rounds), c.mask);
        const Image result = runInPlace(MP_calcPixelDeNoiseIterative, *params, source, width, height);
        int worst = 0;
        for (size_t i = 0; i < result.size(); ++i)
            worst = std::max(worst, std::abs(int(result[i]) - int(expected[i])));
        EXPECT_LE(worst, 2) << c.rounds << " rounds";
        Image alone = varianceOf(*params, source, width, height);
        // Passes the variance result through the same conversion as the operator's output, so that
        // rounding alone cannot satisfy the inequality below.
        for (uint16_t &v : alone)
            v = converted(v);
        EXPECT_NE(result, alone) << "the rounds changed nothing";
    }
}

// "Schärfe" 0: every round has strength 0, so the result is the variance run's alone.
TEST_F(DeNoiseIterative, NoSharpnessLeavesTheVarianceRun)
{
    constexpr int width = 20, height = 12;
    const Image source = gentleImage(width, height);
    auto params = iterativeParams(0.5f, 0.0f, 1.0f);
    // The variance run also receives sharpness 0 here, just as it does inside the operator.
    const Image variance = varianceOf(*params, source, width, height);
    const Image result = runInPlace(MP_calcPixelDeNoiseIterative, *params, source, width, height);
    for (size_t i = 0; i < result.size(); ++i)
        ASSERT_EQ(result[i], converted(variance[i])) << i;
}

TEST_F(DeNoiseIterative, LayerInPlaceAndGeometryGates)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    auto params = iterativeParams(0.334f, 0.6f, 1.0f);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    expectInPlaceMatchesSeparate(kName, *params, source, width, height);
    MP_UI_SetPanoramaMode(0);
    expectGeometryGates(MP_calcPixelDeNoiseIterative, *params, kGeometryRow, converted);
    // Taken at full opacity before the layer changes, as the reference for the half-opacity blend.
    const Image full = runInPlace(MP_calcPixelDeNoiseIterative, *params, source, width, height);
    setLayer(*params, kLayerRow, 0.0f, 50.0f);
    const Image half = runInPlace(MP_calcPixelDeNoiseIterative, *params, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(double(half[i]), 0.5 * source[i] + 0.5 * full[i], 1.5) << i;
}

// Values a preset may hold beyond the sliders end; tiny and thin pictures; an aborted run
// says so and leaves the destination alone.
TEST_F(DeNoiseIterative, ExtremeValuesAndAbort)
{
    struct Size {
        int width, height;
    };
    for (const float extreme : {1.0e9f, -5.0f, std::nanf("")})
        for (const Size size : {Size{1, 1}, Size{1, 7}, Size{7, 1}, Size{6, 5}}) {
            auto params = iterativeParams(extreme, extreme, 1.0f);
            const Image source = gentleImage(size.width, size.height);
            // The pixels are not compared; the run has to come back from a huge, negative or NaN
            // count and strength, even where the picture is smaller than the reach.
            runInPlace(MP_calcPixelDeNoiseIterative, *params, source, size.width, size.height);
        }
    const Image source = gentleImage(8, 6);
    EXPECT_EQ(runInPlace(MP_calcPixelDeNoiseIterative, *iterativeParams(1.0e9f, 0.5f, 1.0f), source, 8, 6),
              runInPlace(MP_calcPixelDeNoiseIterative, *iterativeParams(1.0f, 0.5f, 1.0f), source, 8, 6))
        << "ten rounds at most";

    // The destination is a separate buffer filled with 7, so a write by the aborted run would
    // show.
    Image input = source, destination(source.size(), 7);
    auto params = iterativeParams(0.5f, 0.5f, 1.0f);
    MP_UI_SetAbort(1);
    const int result = MP_CalcPixelByName(kName, 8, 6, input.data(), destination.data(), 6, 6, params.get(), -1, 0, 0);
    // Cleared before the expectations, so that a failure cannot leave later runs aborted.
    MP_UI_SetAbort(0);
    EXPECT_EQ(result, MP_ABORTED);
    EXPECT_EQ(destination, Image(source.size(), 7));
}

} // namespace denoise_iterative_test
