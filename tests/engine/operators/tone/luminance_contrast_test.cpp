#include "operators/tone/luminance_contrast.h"

#include "core/engine_state.h"
#include "tone_fixtures.h"

#include <algorithm>
#include <cmath>

namespace luminance_contrast_test {

using namespace tone_test;

constexpr int kMaskRow = 3;
constexpr int kLayerRow = 4;

class LuminanceContrast : public ToneOperatorTest
{
};

std::unique_ptr<MP_Params> sliders(float strength, float details, float brightness, float mask = 1.0f)
{
    auto params = makeParams();
    params->p[0][0] = strength;
    params->p[1][0] = details;
    params->p[2][0] = brightness;
    setFlatCurve(*params, kMaskRow, mask);
    setLayer(*params, kLayerRow);
    return params;
}

Image run(const MP_Params &settings, Image image, int width, int height)
{
    return runInPlace(MP_calcPixelLuminanceContrast, settings, std::move(image), width, height);
}

// The result for a flat grey area of value v whose surroundings equal the pixel itself,
// worked out in double precision: the half-scale plane value, inverted above strength 0,
// overlaid with the pixel's luminance, the gain, the gamma curve under the mask and the
// screen over the channel.
double flatGrey(uint16_t v, float strength, float brightness, float mask)
{
    const int weights = int(0.3f * 16384.0f) + int(0.59f * 16384.0f) + int(0.11f * 16384.0f);
    int plane = int((int64_t(v) * weights) >> 15);
    if (strength > 0.0f)
        plane = 32767 - plane;
    const double surround = plane / 32767.0, c = v / 65535.0, luminance = c;
    const double overlay = luminance < 0.5 ? 2 * luminance * surround : 1 - 2 * (1 - luminance) * (1 - surround);
    const double a = 2.0 * strength, d = std::sqrt(double(strength));
    const double gain = std::max(0.0, 1 - a + overlay / (luminance + 0.001) * a);
    const double u = (1 - brightness) * 2.0;
    const double gamma = u <= 1 ? u * 0.9 + 0.1 : u * u * u;
    const double lifted = std::clamp(gain * c, 0.0, 1.0);
    const double shaped = (1 - mask) * c + mask * std::pow(lifted, gamma);
    return ((1 - (1 - shaped) * (1 - c)) * d + (1 - d) * c) * 65535.0;
}

TEST_F(LuminanceContrast, FlatAreasFollowTheOverlayGain)
{
    // "Details" 0 on a small image keeps the plane unblurred, so each pixel is its own
    // surroundings. At strength 0.5 a quarter grey gets the gain 0.375 / 0.251 = 1.494,
    // three quarters grey 0.625 / 0.751 = 0.832.
    struct Case {
        uint16_t v;
        float strength, brightness, mask;
        const char *what;
    };
    const Case cases[] = {
        {16384, 0.5f, 0.5f, 1.0f, "quarter grey"},
        {49151, 0.5f, 0.5f, 1.0f, "three quarters grey"},
        {16384, 1.0f, 0.5f, 1.0f, "full strength"},
        {16384, 0.5f, 1.0f, 1.0f, "gamma 0.1"},
        {49151, 0.5f, 0.0f, 1.0f, "gamma 8"},
        {16384, 0.5f, 0.5f, 0.0f, "mask 0: only the screen"},
        {3000, 0.25f, 0.7f, 0.6f, "dark, partial mask"},
    };
    for (const Case &c : cases) {
        const Image out = run(*sliders(c.strength, 0.0f, c.brightness, c.mask), imageOf({{c.v, c.v, c.v}}), 1, 1);
        const double expected = flatGrey(c.v, c.strength, c.brightness, c.mask);
        expectNear(pixelAt(out, 0), {expected, expected, expected}, 2.0, c.what);
    }
    // The quarter grey by hand: 0.448 of full scale.
    const Image quarter = run(*sliders(0.5f, 0.0f, 0.5f), imageOf({{16384, 16384, 16384}}), 1, 1);
    EXPECT_NEAR(quarter[0], 0.44809 * 65535, 3.0);
}

TEST_F(LuminanceContrast, StrengthZeroChangesNothing)
{
    const Image image = patternImage(23, 17);
    const Image out = run(*sliders(0.0f, 0.7f, 0.1f, 0.8f), image, 23, 17);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(out[i], converted(image[i])) << "value " << i;
}

TEST_F(LuminanceContrast, PanoramaBlurWrapsAroundTheSides)
{
    // A bright band at the left edge of a dark 64 x 8 image. "Details" 1 gives kernel 16:
    // three passes of radius 5. Only a 360-degree blur carries the band to the right edge.
    constexpr int width = 64, height = 8;
    Image image(size_t(width) * height * 3, 5000);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 2; ++x)
            std::fill_n(image.begin() + (y * width + x) * 3, 3, uint16_t(60000));
    const auto params = sliders(0.8f, 1.0f, 0.5f);
    const Image flat = run(*params, image, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = run(*params, image, width, height);
    MP_UI_SetPanoramaMode(0);
    const size_t rightEdge = size_t(4 * width + width - 1), middle = size_t(4 * width + 32);
    // Bright surroundings lower the gain of the dark pixels at the right edge.
    EXPECT_LT(wrapped[rightEdge * 3], flat[rightEdge * 3]);
    EXPECT_EQ(pixelAt(wrapped, middle), pixelAt(flat, middle));
    // Away from the band the dark pixels are lifted.
    EXPECT_GT(flat[middle * 3], 5000);
}

TEST_F(LuminanceContrast, ColourMapWeightsGreyLikeTheLuminanceWeights)
{
    // With option bits set the luminance comes from per-pixel channel ratios; for grey
    // pixels those are a third each, which matches the luminance weights up to rounding.
    const Image image = imageOf({{16384, 16384, 16384}, {40000, 40000, 40000}, {60000, 60000, 60000}});
    const auto params = sliders(0.6f, 0.0f, 0.4f);
    const Image plain = run(*params, image, 3, 1);
    MP_UI_SetOptionBits(0x100);
    const Image mapped = run(*params, image, 3, 1);
    MP_UI_SetOptionBits(0);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_NEAR(mapped[i], plain[i], 2.0) << "value " << i;
}

TEST_F(LuminanceContrast, MixPathsAgreeWithTheFastPath)
{
    constexpr int width = 20, height = 12;
    const Image image = patternImage(width, height);
    auto params = sliders(0.7f, 0.5f, 0.6f, 0.9f);
    const Image fast = run(*params, image, width, height);
    // Mode 48 means nothing, but forces the mixing path.
    setLayer(*params, kLayerRow, 48.0f, 100.0f);
    const Image mixed = run(*params, image, width, height);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_NEAR(mixed[i], fast[i], 1.0) << "value " << i;
    setLayer(*params, kLayerRow, 0.0f, 0.0f);
    const Image none = run(*params, image, width, height);
    for (size_t i = 0; i < image.size(); ++i)
        ASSERT_EQ(none[i], converted(image[i])) << "value " << i;
}

TEST_F(LuminanceContrast, ReadsTheSourceNotTheDestination)
{
    // A separate destination holding anything must not change the result: it equals the
    // in-place run, on the fast and the mixing path.
    for (float opacity : {100.0f, 60.0f}) {
        auto params = sliders(0.7f, 0.5f, 0.6f, 0.9f);
        setLayer(*params, kLayerRow, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelLuminanceContrast", *params);
    }
}

} // namespace luminance_contrast_test
