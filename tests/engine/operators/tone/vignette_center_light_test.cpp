#include "operators/tone/vignette_center_light.h"

#include "tone_fixtures.h"

#include "core/blend_modes.h"
#include "core/color_math.h"

#include <cmath>

namespace vignette_center_light_test
{

using namespace tone_test;

// An 8 x 4 image of one colour. Centre (0.5, 0.5) is pixel (4, 2); on row 2 the
// vertical distance is 0.
constexpr int kWidth = 8, kHeight = 4;

class VignetteCenterLight : public ToneOperatorTest
{
};

Image uniform(const Pixel &colour)
{
    return imageOf(std::vector<Pixel>(kWidth * kHeight, colour));
}

// Intensity slider for strength c (-1.95 .. 1.95).
constexpr float strength(float c)
{
    return 0.5f + c / 3.9f;
}

struct VignetteSettings {
    float intensity, sharpness, aspect;
    std::array<float, 3> tint;
};

Image vignette(const VignetteSettings &s, const Pixel &colour, float mode = 0.0f)
{
    auto params = makeParams();
    params->p[0][0] = s.intensity;
    params->p[1][0] = s.sharpness;
    params->p[2][0] = s.aspect;
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    for (int i = 0; i < 3; ++i)
        params->p[4][2 + i] = s.tint[size_t(i)];
    setLayer(*params, 5, mode);
    Image image = uniform(colour);
    EXPECT_EQ(MP_calcPixelVignette(kWidth, kHeight, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(VignetteCenterLight, VignetteFallsOffTowardTheBorders)
{
    const Pixel colour{40000, 20000, 10000};
    const std::array<float, 3> grey{1, 1, 1}, orange{1, 0.5f, 0};
    struct Case {
        VignetteSettings settings;
        int x, y;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {{0.5f, 0.1f, 1, grey}, 0, 0, {40000, 20000, 10000}, "neutral strength changes nothing"},
        {{0.0f, 1.0f, 1, orange}, 4, 2, {40000, 20000, 10000}, "the centre never changes"},
        // c = -0.5 makes the gain exactly f = (u / r)^6.75, u = 1.5.
        {{strength(-0.5f), 0.1f, 1, grey}, 0, 0, {20318.7, 10159.4, 5079.7}, "corner, f = 0.508"},
        {{strength(-0.5f), 0.1f, 1, grey}, 6, 2, {36465.8, 18232.9, 9116.4}, "quarter way, f = 0.912"},
        {{strength(-0.5f), 0.1f, 0, grey}, 0, 0, {9003.2, 4501.6, 2250.8}, "circle: the long side reaches further"},
        {{strength(-1.17f), 0.1f, 1, grey}, 0, 0, {0, 0, 0}, "beyond -0.5 the outer zone clips to black"},
        // The tint replaces the colour by luminance 24900 x tint where f <= 0.25 ...
        {{strength(-0.5f), 0.3f, 1, orange}, 0, 0, {3793.8, 1896.9, 0}, "tinted corner, f = 0.152"},
        // ... blends it in between ...
        {{strength(-0.5f), 0.3f, 1, orange}, 7, 2, {19515.9, 9757.9, 3584.3}, "tint weight 0.367"},
        // ... and keeps the colour where f >= 0.75.
        {{strength(-0.5f), 0.3f, 1, orange}, 6, 2, {30936.0, 15468.0, 7734.0}, "untinted, f = 0.773"},
        {{0.6f, 0.1f, 1, grey}, 0, 0, {65535, 34373.6, 17186.8}, "lightening divides by f"},
        {{1.0f, 1.0f, 1, grey}, 0, 0, {65535, 65535, 65535}, "lightening with a vanishing fall-off is white"},
        {{1.0f, 1.0f, 1, orange}, 0, 0, {65535, 65535, 0}, "and tinted where the tint has colour"},
    };
    for (const Case &c : cases) {
        const size_t index = size_t(c.y * kWidth + c.x);
        expectNear(pixelAt(vignette(c.settings, colour), index), c.expected, 2.0, c.what);
        expectNear(pixelAt(vignette(c.settings, colour, 48.0f), index), c.expected, 2.0, c.what);
    }
    EXPECT_EQ(vignette({0.5f, 0.7f, 0.3f, orange}, colour), uniform(colour)) << "neutral, whole image";
}

TEST_F(VignetteCenterLight, VignetteFastTaskLiftsZeroChannels)
{
    // The fast task works on the 16-bit scale with every channel at least 1, so black
    // comes back as 1 even at neutral strength and turns white under strong lightening;
    // the mixing path keeps black.
    const VignetteSettings neutral{0.5f, 0.1f, 1, {1, 1, 1}};
    const VignetteSettings bright{1.0f, 0.1f, 1, {1, 1, 1}};
    EXPECT_EQ(pixelAt(vignette(neutral, {0, 0, 0}), 0), (Pixel{1, 1, 1}));
    EXPECT_EQ(pixelAt(vignette(bright, {0, 0, 0}), 0), (Pixel{65535, 65535, 65535}));
    EXPECT_EQ(pixelAt(vignette(neutral, {0, 0, 0}, 48.0f), 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(pixelAt(vignette(bright, {0, 0, 0}, 48.0f), 0), (Pixel{0, 0, 0}));
}

Image centerLight(float middle, float borders, const Pixel &colour, float mode = 0.0f)
{
    auto params = makeParams();
    params->p[0][0] = middle;
    params->p[1][0] = borders;
    params->p[2][0] = 0.0f; // circle: the horizontal distance is doubled on this 8 x 4 image
    params->p[3][0] = 0.5f;
    params->p[3][1] = 0.5f;
    setLayer(*params, 4, mode);
    Image image = uniform(colour);
    EXPECT_EQ(MP_calcPixelCenterLight(kWidth, kHeight, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(VignetteCenterLight, CenterLightRaisesToADistanceDependentPower)
{
    // Along row 2 pixel x lies at distance |x - 4| / 4: 0, 0.25, 0.5, 0.75 and, for x = 0, 1.
    const Pixel colour{16384, 40000, 0};
    struct Case {
        float middle, borders;
        int x;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {0.6f, 0.4f, 4, {21618.8, 44151.2, 0}, "defaults, centre: exponent 0.8"},
        {0.6f, 0.4f, 5, {18820.2, 42024.4, 0}, "defaults, d 0.25: 0.9"},
        {0.6f, 0.4f, 6, {16384, 40000, 0}, "defaults, d 0.5: 1"},
        {0.6f, 0.4f, 7, {10354.8, 33969.5, 0}, "defaults, d 0.75: 1.1^3"},
        {0.6f, 0.4f, 0, {5972.1, 27923.3, 0}, "defaults, d 1: 1.2^3"},
        {1.0f, 0.0f, 4, {65535, 65535, 65535}, "exponent 0 at the centre: every channel is 1"},
        {1.0f, 0.0f, 5, {32767.7, 51199.6, 0}, "square root"},
        {1.0f, 0.0f, 0, {1.0, 1262.3, 0}, "exponent 8 at the border"},
        {0.0f, 1.0f, 4, {4096.1, 24414.4, 0}, "darkened centre: square"},
        {0.0f, 1.0f, 7, {55108.3, 61612.9, 0}, "lightened border zone: 0.5^3"},
        {0.0f, 1.0f, 0, {65535, 65535, 65535}, "exponent 0 from d 1 on"},
    };
    for (const Case &c : cases) {
        const size_t index = size_t(2 * kWidth + c.x);
        expectNear(pixelAt(centerLight(c.middle, c.borders, colour), index), c.expected, 1.0, c.what);
        expectNear(pixelAt(centerLight(c.middle, c.borders, colour, 48.0f), index), c.expected, 1.0, c.what);
    }
    EXPECT_EQ(centerLight(0.5f, 0.5f, colour), uniform(colour)) << "both neutral, whole image";
}

// Every sample value in every channel, each raised to the exponent of its pixel's
// distance, on each way the result can be stored: directly, faded at several opacities
// (also at full opacity behind a mode without a meaning, which still takes the mix) and
// through a mode. The operator computes most powers without the library, and must store
// exactly what the library's powers give: here they are powf's, pixel by pixel.
TEST_F(VignetteCenterLight, CenterLightStoresTheLibrarysPowers)
{
    // 300 pixels a row, so that rows end inside a run of pixels the operator computes
    // together; 65700 pixels hold every 16-bit value once per channel, in different places.
    constexpr int width = 300, height = 219;
    Image source(size_t(width) * height * 3);
    for (uint32_t i = 0; i < uint32_t(width * height); ++i) {
        source[3 * i] = uint16_t(i);
        source[3 * i + 1] = uint16_t(i * 40503u + 7u);
        source[3 * i + 2] = uint16_t(~(i * 2654435761u >> 7));
    }
    struct Light {
        float middle, borders, aspect, x, y;
    };
    const Light lights[] = {
        {0.7f, 0.4f, 0.5f, 0.5f, 0.4f},   // the usual darkening towards the borders
        {0.0f, 0.0f, 0.0f, 0.2f, 0.7f},   // exponents from 2 up to 8
        {1.0f, 1.0f, 0.0f, 0.5f, 0.5f},   // down to 0
        {0.93f, 0.61f, 1.0f, 0.9f, 0.1f}, // far off centre
    };
    struct Store {
        float mode, opacity;
    };
    const Store stores[] = {{0, 100}, {0, 60}, {0, 25}, {0, 99.5f}, {0, 3}, {84, 100}, {13, 85}, {52, 100}};
    for (const Light &light : lights) {
        const float cm = light.middle * 2.0f - 1.0f;
        const float bm = (1.0f - light.borders) * 2.0f - 1.0f;
        const float invWidth = 1.0f / float(width), invHeight = 1.0f / float(height);
        const float scaleX = float(width) / float(height) * (1.0f - light.aspect) + light.aspect;
        const float scaleY = 1.0f;
        for (const Store &store : stores) {
            auto params = makeParams();
            params->p[0][0] = light.middle;
            params->p[1][0] = light.borders;
            params->p[2][0] = light.aspect;
            params->p[3][0] = light.x;
            params->p[3][1] = light.y;
            setLayer(*params, 4, store.mode, store.opacity);
            Image image = source;
            ASSERT_EQ(MP_calcPixelCenterLight(width, height, image.data(), image.data(), 6, 6, params.get()), 0);
            const float opacity = store.opacity * 0.01f;
            int mismatches = 0;
            for (int y = 0; y < height; ++y) {
                const float dy = (float(y) * invHeight - light.y) * scaleY;
                for (int x = 0; x < width; ++x) {
                    const float dx = (float(x) * invWidth - light.x) * scaleX;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    const float k = 1.0f - (d * 2.0f - 0.5f);
                    const float inner = 1.0f - std::min(k - 0.5f, 1.0f) * cm;
                    const float outer = std::clamp(1.0f - (k + 0.5f), 0.0f, 1.0f);
                    const float q = outer * bm + 1.0f;
                    const float exponent = k > 0.5f ? inner : q * q * q;
                    const size_t at = (size_t(y) * width + size_t(x)) * 3;
                    const MP_Color original = MP_ColorFromRGB16(source.data() + at);
                    const MP_Color power{std::pow(original.r, exponent), std::pow(original.g, exponent),
                                         std::pow(original.b, exponent)};
                    uint16_t expected[3];
                    if (store.mode == 0 && store.opacity == 100)
                        MP_StoreRGB16({MP_Clamp01(power.r), MP_Clamp01(power.g), MP_Clamp01(power.b)}, expected);
                    else
                        MP_StoreRGB16(MP_FinalMixColor(original, power, 1.0f, int(store.mode), opacity), expected);
                    for (int c = 0; c < 3; ++c)
                        if (image[at + size_t(c)] != expected[c] && ++mismatches <= 3)
                            ADD_FAILURE() << "light " << (&light - lights) << ", mode " << store.mode << " at "
                                          << store.opacity << " %, pixel " << x << ", " << y << " channel " << c << ": "
                                          << image[at + size_t(c)] << ", library " << expected[c];
                }
            }
            EXPECT_EQ(mismatches, 0) << "light " << (&light - lights) << ", mode " << store.mode << " at "
                                     << store.opacity << " %";
        }
    }
}

TEST_F(VignetteCenterLight, BothWorkInPlaceOnEveryPath)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto params = makeParams();
        params->p[0][0] = 0.3f;
        params->p[1][0] = 0.2f;
        params->p[2][0] = 0.4f;
        params->p[3][0] = 0.4f;
        params->p[3][1] = 0.6f;
        params->p[4][2] = 1.0f;
        params->p[4][3] = 0.6f;
        params->p[4][4] = 0.2f;
        setLayer(*params, 5, 0, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelVignette", *params);

        auto light = makeParams();
        light->p[0][0] = 0.8f;
        light->p[1][0] = 0.3f;
        light->p[2][0] = 0.4f;
        light->p[3][0] = 0.4f;
        light->p[3][1] = 0.6f;
        setLayer(*light, 4, 0, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelCenterLight", *light);
    }
}

} // namespace vignette_center_light_test
