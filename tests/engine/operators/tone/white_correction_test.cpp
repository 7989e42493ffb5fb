// White correction against hand-run tone curves whose points are worked out from the
// anchor and the slider values.

#include "operators/tone/white_correction.h"

#include "core/blend_modes.h"
#include "core/progress.h"
#include "operators/tone/gradation_curves.h"
#include "tone_fixtures.h"

namespace white_correction_test {

using namespace tone_test;

constexpr int kWidth = 30, kHeight = 24;
constexpr int kLayerRow = 8;

class WhiteCorrection : public ToneOperatorTest
{
protected:
    static std::unique_ptr<MP_Params> correctionParams(std::array<float, 8> sliders)
    {
        auto params = makeParams();
        for (int row = 0; row < 8; ++row)
            params->p[row][0] = sliders[size_t(row)];
        setLayer(*params, kLayerRow);
        return params;
    }
};

// The gentle picture with every third pixel of every third row (the anchor's grid) at one
// grey, so that the median bin is that grey's: 32775 lands in bin 8192 (m = 0), 49162 in
// bin 12288 (m = 0.5), with the weights 0.3, 0.59, 0.11 in 14 bits.
Image anchored(uint16_t grey)
{
    Image image = gentleImage(kWidth, kHeight);
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] = grey;
    return image;
}

using Curve = std::array<float, 8>; // x1, y1 .. x4, y4

void writeCurve(MP_Params &params, int row, const Curve &curve)
{
    params.p[row][0] = 0.0f;
    params.p[row][1] = 0.0f;
    for (int i = 0; i < 8; ++i)
        params.p[row][2 + i] = curve[size_t(i)];
    params.p[row][10] = 1.0f;
    params.p[row][11] = 1.0f;
}

// The literal points of the tests differ from the operator's computed ones by float
// rounding, which can move a sample by a level.
int largestDifference(const Image &a, const Image &b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

void applyLuminanceCurve(Image &image, const Curve &curve)
{
    auto params = makeParams();
    writeCurve(*params, 0, curve);
    setLayer(*params, 1);
    MP_calcPixelGradationLagrange(kWidth, kHeight, image.data(), image.data(), 6, 6, params.get());
}

void applyChannelCurves(Image &image, const Curve &red, const Curve &green, const Curve &blue)
{
    auto params = makeParams();
    writeCurve(*params, 0, red);
    writeCurve(*params, 1, green);
    writeCurve(*params, 2, blue);
    setLayer(*params, 3);
    MP_calcPixelColorGradation(kWidth, kHeight, image.data(), image.data(), 6, 6, params.get());
}

TEST_F(WhiteCorrection, CurvesAroundTheMedian)
{
    {
        // m = 0, "Weiß" 1: W = 1.1 lifts the white points by 0.022, 0.055, 0.11, 0.165.
        const Image source = anchored(32775);
        Image expected = source;
        applyLuminanceCurve(expected, {0.2f, 0.222f, 0.5f, 0.555f, 0.65f, 0.76f, 0.8f, 0.965f});
        const Image result =
            runInPlace(MP_calcPixelBWcorrection, *correctionParams({1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}),
                       source, kWidth, kHeight);
        EXPECT_LE(largestDifference(result, expected), 1) << "white level";
        EXPECT_NE(result, source);
    }
    {
        // m = 0, "Schwarz" 0: Bk = -1.1 lowers the black points 0.2, 0.35, 0.5, 0.8 by 0.165,
        // 0.11, 0.055, 0.022.
        const Image source = anchored(32775);
        Image expected = source;
        applyLuminanceCurve(expected, {0.2f, 0.035f, 0.35f, 0.24f, 0.5f, 0.445f, 0.8f, 0.778f});
        const Image result =
            runInPlace(MP_calcPixelBWcorrection, *correctionParams({0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f}),
                       source, kWidth, kHeight);
        EXPECT_LE(largestDifference(result, expected), 1) << "black level";
        EXPECT_NE(result, source);
    }
    {
        // m = 0.5 moves the white points to 0.225, 0.56, 0.695, 0.82; white "Cyan" 0 (1.1)
        // lifts green and blue by half of it, red not at all.
        const Image source = anchored(49162);
        Image expected = source;
        const Curve diagonal = {0.225f, 0.225f, 0.56f, 0.56f, 0.695f, 0.695f, 0.82f, 0.82f};
        const Curve lifted = {0.225f, 0.236f, 0.56f, 0.5875f, 0.695f, 0.75f, 0.82f, 0.9025f};
        applyChannelCurves(expected, diagonal, lifted, lifted);
        const Image result =
            runInPlace(MP_calcPixelBWcorrection, *correctionParams({0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}),
                       source, kWidth, kHeight);
        EXPECT_LE(largestDifference(result, expected), 1) << "white tint";
        EXPECT_NE(result, source);
    }
    {
        // All four steps in order, m = 0: white magenta 0.2 (0.66: red and blue +0.33),
        // "Weiß" 0.8 (0.66), black yellow 0.9 (-0.88: red and green -0.44), "Schwarz" 0.3
        // (-0.44).
        const Image source = anchored(32775);
        Image expected = source;
        applyChannelCurves(expected, {0.2f, 0.2066f, 0.5f, 0.5165f, 0.65f, 0.683f, 0.8f, 0.8495f},
                           {0.2f, 0.2f, 0.5f, 0.5f, 0.65f, 0.65f, 0.8f, 0.8f},
                           {0.2f, 0.2066f, 0.5f, 0.5165f, 0.65f, 0.683f, 0.8f, 0.8495f});
        applyLuminanceCurve(expected, {0.2f, 0.2132f, 0.5f, 0.533f, 0.65f, 0.716f, 0.8f, 0.899f});
        applyChannelCurves(expected, {0.2f, 0.134f, 0.35f, 0.306f, 0.5f, 0.478f, 0.8f, 0.7912f},
                           {0.2f, 0.134f, 0.35f, 0.306f, 0.5f, 0.478f, 0.8f, 0.7912f},
                           {0.2f, 0.2f, 0.35f, 0.35f, 0.5f, 0.5f, 0.8f, 0.8f});
        applyLuminanceCurve(expected, {0.2f, 0.134f, 0.35f, 0.306f, 0.5f, 0.478f, 0.8f, 0.7912f});
        const Image result =
            runInPlace(MP_calcPixelBWcorrection, *correctionParams({0.8f, 0.5f, 0.2f, 0.5f, 0.3f, 0.5f, 0.5f, 0.9f}),
                       source, kWidth, kHeight);
        EXPECT_LE(largestDifference(result, expected), 2) << "all four steps";
    }
}

std::vector<float> g_fractions;
void recordFraction(int, float fraction)
{
    g_fractions.push_back(fraction);
}

// All sliders in the middle: no step runs, the source comes back as it is (or mixed with
// itself), and the progress still passes its stations.
TEST_F(WhiteCorrection, NeutralSlidersRunNoStep)
{
    const Image source = gentleImage(kWidth, kHeight);
    auto params = correctionParams({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    g_fractions.clear();
    MP_SetProgressReporter(recordFraction);
    Image image = source;
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelBWcorrection", kWidth, kHeight, image.data(), image.data(), 6, 6,
                                 params.get(), 3, 0.0f, 1.0f),
              0);
    MP_SetProgressReporter(nullptr);
    EXPECT_EQ(image, source);
    EXPECT_EQ(g_fractions, (std::vector<float>{0.3f, 0.5f, 0.8f, 0.9f, 1.0f}));

    setLayer(*params, kLayerRow, 3.0f);
    Image expected(source.size());
    MP_FinalMixRows(0, kHeight, kWidth, source.data(), source.data(), expected.data(), 3, 1.0f, params.get());
    EXPECT_EQ(runInPlace(MP_calcPixelBWcorrection, *params, source, kWidth, kHeight), expected);
}

TEST_F(WhiteCorrection, InPlaceMatchesSeparateBuffers)
{
    auto params = correctionParams({0.8f, 0.3f, 0.5f, 0.6f, 0.2f, 0.5f, 0.9f, 0.4f});
    expectInPlaceMatchesSeparate("MP_calcPixelBWcorrection", *params);
    setLayer(*params, kLayerRow, 9.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelBWcorrection", *params);
}

} // namespace white_correction_test
