#include "operators/tone/color_intensity.h"

#include "tone_fixtures.h"

#include <algorithm>
#include <cmath>

namespace color_intensity_test {

using namespace tone_test;

using Entry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

struct Operator {
    Entry entry;
    const char *name;
};
const Operator kOperators[] = {
    {MP_calcPixelColorIntensity, "intensity"},
    {MP_calcPixelColorVibrance, "vibrance"},
    {MP_calcPixelSmartColorVibrance, "smart vibrance"},
};

class ColorIntensity : public ToneOperatorTest
{
};

Image run(Entry entry, float u, float mask, const std::vector<Pixel> &pixels, float mode = 0.0f, float opacity = 100.0f)
{
    auto params = makeParams();
    params->p[0][0] = u;
    setFlatCurve(*params, 1, mask);
    setLayer(*params, 2, mode, opacity);
    Image image = imageOf(pixels);
    EXPECT_EQ(entry(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

// The shifted channel: 0.001 .. 1.
double shifted(uint16_t c)
{
    return c / 65535.0 * 0.999 + 0.001;
}

// The curve colour of a shifted colour in double precision: (log2(1 + x))^gamma rescaled to
// the channel sum of x, each channel at most 1.
std::array<double, 3> curveColor(const std::array<double, 3> &x, float u)
{
    const double b = u < 0.5f ? u * 0.25 : u;
    const double gamma = b >= 0.5 ? (b - 0.375) * 10 : b * 10;
    std::array<double, 3> t;
    for (int c = 0; c < 3; ++c)
        t[size_t(c)] = std::pow(std::log2(1 + x[size_t(c)]), gamma);
    const double k = (x[0] + x[1] + x[2]) / (t[0] + t[1] + t[2]);
    for (double &v : t)
        v = std::min(1.0, v * k);
    return t;
}

TEST_F(ColorIntensity, ZeroMaskOnlyLiftsTheChannelsOffZero)
{
    // Whatever the strength, a mask of 0 leaves the shifted colour: 0 -> 65, full scale stays.
    for (const Operator &op : kOperators) {
        for (float u : {0.0f, 0.5f, 1.0f}) {
            const Image out = run(op.entry, u, 0.0f, {{0, 1000, 65535}, {30000, 30000, 30000}});
            EXPECT_EQ(pixelAt(out, 0), (Pixel{65, 1064, 65535})) << op.name << " u " << u;
            const uint16_t grey = uint16_t(shifted(30000) * 65535);
            expectNear(pixelAt(out, 1), {double(grey), double(grey), double(grey)}, 1.0, op.name);
        }
    }
}

TEST_F(ColorIntensity, LowestStrengthTurnsIntensityGrey)
{
    // gamma 0: every curve entry is 1, so the curve colour is the mean of the shifted colour.
    const Image out = run(MP_calcPixelColorIntensity, 0.0f, 1.0f, {{65535, 0, 0}, {0, 30000, 60000}});
    EXPECT_EQ(pixelAt(out, 0), (Pixel{21888, 21888, 21888}));
    const double mean = (shifted(0) + shifted(30000) + shifted(60000)) / 3 * 65535;
    expectNear(pixelAt(out, 1), {mean, mean, mean}, 1.0, "mean");
}

TEST_F(ColorIntensity, CurveColourAtTheDefaultVibrance)
{
    // (0.5, 0.25, 0.25) of full scale has the curve colour (0.5138, 0.2441, 0.2441) at gamma
    // 1.25, which the intensity operator takes in full where the mask is 1.
    const Pixel in{32768, 16384, 16384};
    const Image out = run(MP_calcPixelColorIntensity, 0.5f, 1.0f, {in});
    expectNear(pixelAt(out, 0), {0.5138 * 65535, 0.2441 * 65535, 0.2441 * 65535}, 0.0001 * 65535, "curve colour");

    // Half the mask goes half way from the shifted colour to the curve colour.
    const std::array<double, 3> x{shifted(in[0]), shifted(in[1]), shifted(in[2])};
    const auto curve = curveColor(x, 0.5f);
    const Image half = run(MP_calcPixelColorIntensity, 0.5f, 0.5f, {in});
    expectNear(pixelAt(half, 0),
               {(x[0] + curve[0]) / 2 * 65535, (x[1] + curve[1]) / 2 * 65535, (x[2] + curve[2]) / 2 * 65535}, 2.0,
               "half mask");
}

TEST_F(ColorIntensity, VibranceWeightsSpareSaturatedPixelsAndSkinTones)
{
    // Per case the expected weight omega of the curve change (mask 1).
    const double satRed = (shifted(65535) - shifted(0)) / shifted(65535);
    struct Case {
        Entry entry;
        float u;
        Pixel in;
        double omega;
        const char *what;
    };
    const Case cases[] = {
        // Lower half: 1 - (0.6 S^2 + 0.4 u); smart also times S.
        {MP_calcPixelColorVibrance, 0.0f, {65535, 0, 0}, 1 - 0.6 * satRed * satRed, "vibrance, red, u 0"},
        {MP_calcPixelSmartColorVibrance, 0.0f, {65535, 0, 0}, (1 - 0.6 * satRed * satRed) * satRed, "smart, red, u 0"},
        // Upper half at hue 30 (skin): distance 180 and S near 1 leave almost nothing.
        {MP_calcPixelColorVibrance, 1.0f, {65535, 32768, 0}, -1, "vibrance, skin, u 1"},
        // Smart, upper half, saturated: times (1 - S), close to 0.
        {MP_calcPixelSmartColorVibrance, 1.0f, {0, 32768, 65535}, -1, "smart, sky, u 1"},
    };
    for (const Case &c : cases) {
        const Image out = run(c.entry, c.u, 1.0f, {c.in});
        const std::array<double, 3> x{shifted(c.in[0]), shifted(c.in[1]), shifted(c.in[2])};
        const auto curve = curveColor(x, c.u);
        std::array<double, 3> expected;
        for (int ch = 0; ch < 3; ++ch) {
            const size_t i = size_t(ch);
            // omega -1: the pixel keeps its shifted colour within a few units.
            expected[i] = (c.omega < 0 ? x[i] : x[i] + c.omega * (curve[i] - x[i])) * 65535;
        }
        expectNear(pixelAt(out, 0), expected, c.omega < 0 ? 60.0 : 2.0, c.what);
    }
    // A grey pixel stays grey in every operator: its curve colour is its shifted colour.
    for (const Operator &op : kOperators) {
        const Pixel out = pixelAt(run(op.entry, 1.0f, 1.0f, {{20000, 20000, 20000}}), 0);
        EXPECT_EQ(out[0], out[1]) << op.name;
        EXPECT_EQ(out[1], out[2]) << op.name;
        EXPECT_NEAR(out[0], shifted(20000) * 65535, 1.0) << op.name;
    }
}

TEST_F(ColorIntensity, MixUsesTheShiftedColour)
{
    // At opacity 0 the mix returns the colour it mixes with, which is the shifted colour,
    // so black becomes 65 here too.
    for (const Operator &op : kOperators) {
        const Image out = run(op.entry, 1.0f, 1.0f, {{0, 0, 0}, {65535, 1000, 0}}, 0.0f, 0.0f);
        EXPECT_EQ(pixelAt(out, 0), (Pixel{65, 65, 65})) << op.name;
        EXPECT_EQ(pixelAt(out, 1), (Pixel{65535, 1064, 65})) << op.name;
    }
    // A mode without meaning forces the mixing path and must give the fast path's pixels.
    const std::vector<Pixel> pixels{{65535, 0, 0}, {12000, 40000, 3000}, {5000, 5000, 60000}, {65535, 32768, 0}};
    for (const Operator &op : kOperators) {
        const Image fast = run(op.entry, 0.8f, 0.7f, pixels);
        const Image mixed = run(op.entry, 0.8f, 0.7f, pixels, 48.0f);
        for (size_t i = 0; i < fast.size(); ++i)
            EXPECT_NEAR(fast[i], mixed[i], 1.0) << op.name << " value " << i;
    }
}

TEST_F(ColorIntensity, AllThreeWorkInPlaceOnEveryPath)
{
    for (float opacity : {100.0f, 70.0f}) {
        auto params = makeParams();
        params->p[0][0] = 0.8f;
        setFlatCurve(*params, 1, 0.9f);
        setLayer(*params, 2, 0.0f, opacity);
        for (const char *name :
             {"MP_calcPixelColorIntensity", "MP_calcPixelColorVibrance", "MP_calcPixelSmartColorVibrance"})
            expectInPlaceMatchesSeparate(name, *params);
    }
}

} // namespace color_intensity_test
