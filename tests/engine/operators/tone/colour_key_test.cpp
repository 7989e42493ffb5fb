#include "operators/tone/colour_key.h"

#include "tone_fixtures.h"

#include <cmath>

namespace colour_key_test {

using namespace tone_test;

using ColourKey = ToneOperatorTest;

// Rows: 0 grey curve, 1 key colour, 2 layer effect, 3 geometry. A flat grey curve at
// `grey` makes the grey part of every pixel that value.
std::unique_ptr<MP_Params> keyParams(float r, float g, float b, float grey)
{
    auto params = makeParams();
    setFlatCurve(*params, 0, grey);
    params->p[1][2] = r;
    params->p[1][3] = g;
    params->p[1][4] = b;
    setLayer(*params, 2);
    return params;
}

// The expected result from the formulas in double precision.
std::array<double, 3> keyed(const Pixel &px, const std::array<double, 3> &key, double grey, bool inverse)
{
    const auto unit = [](std::array<double, 3> v) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / length, v[1] / length, v[2] / length};
    };
    const std::array<double, 3> c{px[0] / 65535.0, px[1] / 65535.0, px[2] / 65535.0};
    const auto k = unit({key[0] + 0.001, key[1] + 0.001, key[2] + 0.001});
    const auto d = unit({c[0] + 0.001, c[1] + 0.001, c[2] + 0.001});
    const double dist = (std::fabs(k[0] - d[0]) + std::fabs(k[1] - d[1]) + std::fabs(k[2] - d[2])) / 3.0;
    std::array<double, 3> tone;
    for (int i = 0; i < 3; ++i)
        tone[i] = std::pow(std::log(1.0 + c[i]) / std::log(2.0), 3.0);
    const double toneSum = tone[0] + tone[1] + tone[2];
    const double e = toneSum > 0 ? (c[0] + c[1] + c[2]) / toneSum : 1.0;
    const double colourWeight =
        inverse ? 1.0 - std::pow(1.0 - std::max(0.0, 1.2 * dist - 0.2), 4.0) : std::pow(1.0 - dist, 8.0);
    std::array<double, 3> out;
    for (int i = 0; i < 3; ++i)
        out[i] = (colourWeight * std::min(1.0, tone[i] * e) + (1.0 - colourWeight) * grey) * 65535.0;
    return out;
}

TEST_F(ColourKey, KeyHueKeepsColourOrTurnsGrey)
{
    const std::array<double, 3> key{0.43, 0.2, 0.2};
    const std::vector<Pixel> pixels{
        {28180, 13107, 13107}, // the key colour itself
        {56360, 26214, 26214}, // its hue, brighter
        {10000, 50000, 20000}, // far from it
        {30000, 30000, 30000}, // neutral grey: the colour part keeps the channel sum
        {0, 0, 0},             // black: no colour part
        {65535, 20000, 24000}, // near the key: Invers turns it fully grey
    };
    const Image source = imageOf(pixels);
    for (bool inverse : {false, true}) {
        auto params = keyParams(0.43f, 0.2f, 0.2f, 0.3f);
        const Image out = runInPlace(inverse ? MP_calcPixelInvSinCity : MP_calcPixelSinCity, *params, source,
                                     int(pixels.size()), 1);
        for (size_t i = 0; i < pixels.size(); ++i)
            expectNear(pixelAt(out, i), keyed(pixels[i], key, 0.3, inverse), 2.0, inverse ? "Invers" : "Sin City");
    }
    // Worked by hand: in Invers the key colour, and every pixel within 1/6 of it, is the
    // grey curve's value.
    auto params = keyParams(0.43f, 0.2f, 0.2f, 0.3f);
    const Image inverse = runInPlace(MP_calcPixelInvSinCity, *params, source, int(pixels.size()), 1);
    expectNear(pixelAt(inverse, 0), {19660.5, 19660.5, 19660.5}, 1.0, "key colour in Invers");
    expectNear(pixelAt(inverse, 5), {19660.5, 19660.5, 19660.5}, 1.0, "within 1/6 of the key in Invers");
}

TEST_F(ColourKey, BothWorkInPlaceAndAlikeOnBothPaths)
{
    auto params = keyParams(0.2f, 0.5f, 0.8f, 0.0f);
    const float curve[12] = {0, 0.05f, 0.2f, 0.15f, 0.4f, 0.45f, 0.6f, 0.6f, 0.8f, 0.85f, 1, 0.95f};
    std::copy(curve, curve + 12, params->p[0]);
    for (const char *name : {"MP_calcPixelSinCity", "MP_calcPixelInvSinCity"}) {
        expectDirectMatchesMixed(name, *params, 2, 1);
        setLayer(*params, 2, 4.0f, 90.0f);
        expectInPlaceMatchesSeparate(name, *params);
    }
}

} // namespace colour_key_test
