#include "operators/tone/hsv_adjust.h"

#include "core/geometry_sets.h"
#include "tone_fixtures.h"

namespace hsv_adjust_test {

using namespace tone_test;

class HsvAdjust : public ToneOperatorTest
{
protected:
    static void TearDownTestSuite() { MP_FreeGeometrySetBuffers(); }
};

// Sliders as the catalogue delivers them: hue 0.5 +- degrees / 360, the others 0.5 +- shift / 2.
float hueSlider(float degrees)
{
    return 0.5f + degrees / 360.0f;
}
float shiftSlider(float shift)
{
    return 0.5f + shift / 2.0f;
}

std::unique_ptr<MP_Params> hslParams(float hue, float saturation, float value, float mask)
{
    auto params = makeParams();
    params->p[0][0] = hueSlider(hue);
    params->p[1][0] = shiftSlider(saturation);
    params->p[2][0] = shiftSlider(value);
    setFlatCurve(*params, 3, mask);
    setLayer(*params, 4);
    return params;
}

TEST_F(HsvAdjust, HslShiftsHueSaturationAndValue)
{
    struct Case {
        float hue, saturation, value, mask;
        Pixel in;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {0, 0, 0, 1, {40000, 20000, 10000}, {40000, 20000, 10000}, "neutral keeps a coloured pixel"},
        // The chroma floor makes grey a faint red of saturation 0.001 / v.
        {0, 0, 0, 1, {32768, 32768, 32768}, {32768, 32702.5, 32702.5}, "neutral tints grey"},
        {0, 1, 0, 1, {30000, 30000, 30000}, {30000, 0, 0}, "full saturation turns grey red"},
        {0, 0, -1, 1, {40000, 20000, 10000}, {0, 0, 0}, "value at its left end is black"},
        {180, 0, 0, 1, {65535, 0, 0}, {0, 65535, 65535}, "red turned half a turn is cyan"},
        {-180, 0, 0, 1, {65535, 0, 0}, {0, 65535, 65535}, "and the other way round too"},
        {90, 0, 0, 1, {65535, 0, 0}, {32767.5, 65535, 0}, "red + 90 degrees"},
        {-90, 0, 0, 1, {40000, 20000, 10000}, {35000, 10000, 40000}, "hue 20 - 90 wraps to 290"},
        {0, -0.5f, 0.25f, 1, {40000, 20000, 10000}, {56383.75, 46986.5, 42287.8}, "saturation and value together"},
        {0, 1, 0, 0.5f, {30000, 30000, 30000}, {30000, 15000, 15000}, "half the mask goes half way"},
        {180, 1, -1, 0, {40000, 20000, 10000}, {40000, 20000, 10000}, "a zero mask keeps the pixel"},
    };
    for (const Case &c : cases) {
        auto params = hslParams(c.hue, c.saturation, c.value, c.mask);
        Image image = imageOf({c.in});
        EXPECT_EQ(MP_calcPixelHSL(1, 1, image.data(), image.data(), 6, 6, params.get()), 0);
        expectNear(pixelAt(image, 0), c.expected, 1.0, c.what);
    }
}

TEST_F(HsvAdjust, HslMaskFollowsTheLuminance)
{
    // A curve rising from 0 to 1 leaves black-ish pixels alone and turns bright ones fully.
    auto params = hslParams(180, 0, 0, 0);
    const float ys[6] = {0, 0, 0.25f, 0.5f, 1, 1};
    for (int i = 0; i < 6; ++i)
        params->p[3][2 * i + 1] = ys[i];
    Image image = imageOf({{3000, 0, 0}, {65535, 65535, 0}});
    MP_calcPixelHSL(2, 1, image.data(), image.data(), 6, 6, params.get());
    expectNear(pixelAt(image, 0), {3000, 0, 0}, 1.0, "dark pixel, mask 0");
    expectNear(pixelAt(image, 1), {0, 0, 65535}, 1.0, "bright yellow to blue, mask 1");
}

TEST_F(HsvAdjust, CorrectorActsWithinTheToleranceWindowOfTheTarget)
{
    struct Case {
        float hue, saturation, value, tolerance;
        std::array<float, 3> target;
        Pixel in;
        std::array<double, 3> expected;
        const char *what;
    };
    const Case cases[] = {
        {180, 0, 0, 0.5f, {1, 0, 0}, {65535, 0, 0}, {0, 65535, 65535}, "the target itself takes the full shift"},
        {0, 0, -1, 0.5f, {1, 0, 0}, {65535, 0, 0}, {49151, 0, 0}, "value moves by a quarter at most"},
        // 120 degrees away: weight (1 - 1/3 - 0.55) / 0.45 = 0.259 at the soft end...
        {180, 0, 0, 0, {1, 0, 0}, {0, 65535, 0}, {0, 65535, 50971.7}, "soft tolerance reaches 162 degrees"},
        // ...and nothing at the sharp end, whose window is 18 degrees.
        {180, 0, 0, 1, {1, 0, 0}, {0, 65535, 0}, {0, 65535, 0}, "sharp tolerance"},
        // Same hue and saturation, value 0.61 against 1: weight 0.61.
        {90, -1, 1, 0.5f, {1, 0.5f, 0.25f}, {40000, 20000, 10000}, {49987.6, 50000, 49950}, "partial weight"},
        // The saturation change is proportional to S, so grey hardly moves: only the
        // chroma floor's tint remains.
        {0, 1, 0, 0.5f, {1, 0, 0}, {32768, 32768, 32768}, {32768, 32702.3, 32702.3}, "grey"},
    };
    for (const Case &c : cases) {
        auto params = makeParams();
        params->p[0][0] = hueSlider(c.hue);
        params->p[1][0] = shiftSlider(c.saturation);
        params->p[2][0] = shiftSlider(c.value);
        params->p[3][0] = c.tolerance;
        params->p[4][2] = c.target[0];
        params->p[4][3] = c.target[1];
        params->p[4][4] = c.target[2];
        setLayer(*params, 5);
        Image image = imageOf({c.in});
        EXPECT_EQ(MP_calcPixelAdjustHSL(1, 1, image.data(), image.data(), 6, 6, params.get()), 0);
        expectNear(pixelAt(image, 0), c.expected, 1.0, c.what);
    }
}

// The final mix of this family, once through each of its paths: opacity, layer mode and
// a geometry set, all on the operator's own result.
TEST_F(HsvAdjust, FinalMixByOpacityModeAndGeometry)
{
    const Pixel red{40000, 0, 0};
    const std::array<double, 3> cyan{0, 40000, 40000}; // red + 180 degrees
    // g: the geometry opacity of the middle pixel, read after the run (the preparation
    // is the engine's last one).
    auto run = [&](float mode, float opacity, bool disc, int size, float *g = nullptr) {
        auto params = hslParams(180, 0, 0, 1);
        setLayer(*params, 4, mode, opacity);
        if (disc) {
            const float set[8] = {1.0f, 0.3f, 0.3f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
            std::copy(set, set + 8, params->p[5]);
        }
        Image image = imageOf(std::vector<Pixel>(size_t(size) * size_t(size), red));
        MP_calcPixelHSL(size, size, image.data(), image.data(), 6, 6, params.get());
        if (g)
            *g = MP_calcGeometryMethodOpacity(size / 2, size / 2, size, size, 5, params.get());
        return image;
    };
    expectNear(pixelAt(run(0, 100, false, 1), 0), cyan, 1.0, "no mix");
    expectNear(pixelAt(run(0, 25, false, 1), 0), {30000, 10000, 10000}, 1.0, "opacity 25 %");
    // Mode 3 multiplies source and result: red x cyan is black.
    expectNear(pixelAt(run(3, 100, false, 1), 0), {0, 0, 0}, 1.0, "multiply");

    constexpr int size = 9;
    float g = 0.0f;
    const Image limited = run(0, 100, true, size, &g);
    ASSERT_GT(g, 0.5f);
    EXPECT_EQ(pixelAt(limited, 0), red) << "outside the disc";
    expectNear(pixelAt(limited, size * size / 2), {(1 - g) * 40000.0, g * 40000.0, g * 40000.0}, 1.0, "disc centre");
}

TEST_F(HsvAdjust, BothWorkInPlaceOnEveryPath)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto hsl = hslParams(50, 0.3f, -0.2f, 0.8f);
        setLayer(*hsl, 4, 0, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelHSL", *hsl);

        auto adjust = makeParams();
        adjust->p[0][0] = 0.8f;
        adjust->p[1][0] = 0.7f;
        adjust->p[2][0] = 0.6f;
        adjust->p[4][2] = 0.2f;
        adjust->p[4][3] = 0.9f;
        adjust->p[4][4] = 0.4f;
        setLayer(*adjust, 5, 0, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelAdjustHSL", *adjust);
    }
}

} // namespace hsv_adjust_test
