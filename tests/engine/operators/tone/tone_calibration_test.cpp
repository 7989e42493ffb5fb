#include "operators/tone/tone_calibration.h"

#include "core/blend_modes.h"
#include "operators/tone/gradation_curves.h"
#include "tone_fixtures.h"

namespace tone_calibration_test {

using namespace tone_test;

constexpr int kDisplayRow = 5, kColourRow = 6, kLayerRow = 7;

class ToneCalibration : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> calibrationParams(std::array<float, 5> sliders, std::array<float, 3> colour)
    {
        auto params = makeParams();
        for (int row = 0; row < 5; ++row)
            params->p[row][0] = sliders[size_t(row)];
        for (int c = 0; c < 3; ++c)
            params->p[kColourRow][2 + c] = colour[size_t(c)];
        setLayer(*params, kLayerRow);
        return params;
    }
};

// x = 0.54 c, 0.9 c, c + 0.1 (1 - c), c + 0.46 (1 - c); k = 1 at c = 0.5 or v = 0, else c
// (v > 0) or 1 - c (v < 0); inner points move by 0.5 v k, outer ones by 0.5 w v k, up as
// (1 - u) x + u, down as (1 - |u|) x.
TEST_F(ToneCalibration, CurvePoints)
{
    struct Case {
        float c, v, w;
        std::array<float, 8> points; // x1, y1 .. x4, y4
    };
    const Case cases[] = {
        {0.5f, 1.0f, 0.3f, {0.27f, 0.3795f, 0.45f, 0.725f, 0.55f, 0.775f, 0.73f, 0.7705f}},
        {0.4f, -1.0f, 0.5f, {0.216f, 0.1836f, 0.36f, 0.252f, 0.46f, 0.322f, 0.676f, 0.5746f}},
        {0.8f, 0.5f, 0.1f, {0.432f, 0.44336f, 0.72f, 0.776f, 0.82f, 0.856f, 0.892f, 0.89416f}},
        // Just below the middle k is c, about half of the middle's 1.
        {0.49f, 1.0f, 0.1f, {0.2646f, 0.2826173f, 0.441f, 0.577955f, 0.541f, 0.653455f, 0.7246f, 0.7313473f}},
        {0.3f, 0.0f, 0.5f, {0.162f, 0.162f, 0.27f, 0.27f, 0.37f, 0.37f, 0.622f, 0.622f}}, // v = 0: diagonal
    };
    for (const Case &c : cases) {
        float points[12];
        MP_ToneCalibrationCurve(c.c, c.v, c.w, points);
        EXPECT_EQ(points[0], 0.0f);
        EXPECT_EQ(points[1], 0.0f);
        EXPECT_EQ(points[10], 1.0f);
        EXPECT_EQ(points[11], 1.0f);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(points[2 + i], c.points[size_t(i)], 1e-6) << "c " << c.c << ", v " << c.v << ", value " << i;
    }
}

// The channel curves of the clamped picked colour, then the luminance curve at the mean
// of the three; the composite's own mix last.
TEST_F(ToneCalibration, IsItsCurvesMixedByItsOwnRows)
{
    constexpr int width = 33, height = 27;
    const Image source = gentleImage(width, height);
    const float red = 0.2f, green = 0.6f, blue = 0.99f; // 1.0 clamped
    const float spread = 0.4f * 0.6f + 0.1f;
    for (const auto &[mode, opacity] : {std::pair{0.0f, 100.0f}, std::pair{9.0f, 60.0f}}) {
        auto params = calibrationParams({0.8f, 0.3f, 0.5f, 0.7f, 0.6f}, {red, green, 1.0f});
        setLayer(*params, kLayerRow, mode, opacity);

        Image chained = source;
        auto channels = makeParams();
        float points[12];
        const float picked[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c) {
            MP_ToneCalibrationCurve(picked[c], 2.0f * params->p[c][0] - 1.0f, spread, points);
            std::copy(std::begin(points), std::end(points), channels->p[c]);
        }
        setLayer(*channels, 3);
        MP_calcPixelColorGradation(width, height, chained.data(), chained.data(), 6, 6, channels.get());
        auto luminance = makeParams();
        MP_ToneCalibrationCurve((red + green + blue) / 3.0f, 2.0f * 0.7f - 1.0f, spread, points);
        std::copy(std::begin(points), std::end(points), luminance->p[0]);
        setLayer(*luminance, 1);
        MP_calcPixelGradationLagrange(width, height, chained.data(), chained.data(), 6, 6, luminance.get());

        Image expected = chained;
        if (mode > 0.0f || opacity < 100.0f)
            MP_FinalMixRows(0, height, width, source.data(), chained.data(), expected.data(), int(mode),
                            opacity * 0.01f, params.get());
        const Image result = runInPlace(MP_calcPixelToneCalibrate, *params, source, width, height);
        EXPECT_EQ(result, expected) << "mode " << mode;
        EXPECT_NE(result, source);
    }
}

// With the display on, the four curves (all the diagonal at the neutral sliders) are drawn
// over a black picture as grey marks, the luminance curve last over the channel ones.
// Pictures too small for a mark with its margin get none.
TEST_F(ToneCalibration, DisplayDrawsTheCurvesInsideTheMargin)
{
    constexpr int width = 64, height = 48;
    const Image black(size_t(width) * height * 3, 0);
    auto params = calibrationParams({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(runInPlace(MP_calcPixelToneCalibrate, *params, black, width, height), black) << "display off";

    params->p[kDisplayRow][0] = 0.5f;
    const Image drawn = runInPlace(MP_calcPixelToneCalibrate, *params, black, width, height);
    int marked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel p = pixelAt(drawn, size_t(y) * width + size_t(x));
            if (p == Pixel{0, 0, 0})
                continue;
            ++marked;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << ", " << y;
            // Brighter to the right: value 0.5 + 0.5 x / width of the full range.
            EXPECT_NEAR(p[0], (0.5 + 0.5 * (x + 0.5) / width) * 65535.0, 0.02 * 65535.0) << x << ", " << y;
            // On the rising diagonal, the image's y axis pointing down.
            EXPECT_NEAR(double(height - 1 - y) / height, double(x) / width, 3.0 / height) << x << ", " << y;
        }
    EXPECT_GE(marked, width);
    EXPECT_EQ(pixelAt(drawn, 0), (Pixel{0, 0, 0})) << "the corners stay clear";
    EXPECT_EQ(pixelAt(drawn, size_t(width) * height - 1), (Pixel{0, 0, 0}));

    const Image tiny(2 * 2 * 3, 0);
    EXPECT_EQ(runInPlace(MP_calcPixelToneCalibrate, *params, tiny, 2, 2), tiny);
}

TEST_F(ToneCalibration, InPlaceMatchesSeparateBuffers)
{
    auto params = calibrationParams({0.7f, 0.4f, 0.6f, 0.3f, 0.5f}, {0.3f, 0.5f, 0.7f});
    expectInPlaceMatchesSeparate("MP_calcPixelToneCalibrate", *params);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelToneCalibrate", *params);
}

} // namespace tone_calibration_test
