#include "operators/tone/channel_curves.h"

#include "tone_fixtures.h"

#include <cmath>

namespace channel_curves_test {

using namespace tone_test;

class ChannelCurves : public ToneOperatorTest
{
};

struct Levels {
    float black, gamma, white;
};

Image rgbTransform(const std::array<Levels, 3> &levels, const std::vector<Pixel> &pixels, float mode = 0.0f,
                   float opacity = 100.0f)
{
    auto params = makeParams();
    for (int c = 0; c < 3; ++c) {
        params->p[3 * c][0] = levels[size_t(c)].black;
        params->p[3 * c + 1][0] = levels[size_t(c)].gamma;
        params->p[3 * c + 2][0] = levels[size_t(c)].white;
    }
    setLayer(*params, 9, mode, opacity);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelRGBTransform(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

// The levels of one channel in double precision.
double levelled(double x, const Levels &l)
{
    const double w = l.white * 0.999 + 0.001;
    const double b = std::min(l.black * 0.999, w - 0.001);
    const double k = 1 - 2 * l.gamma;
    const double e = 1 + 0.99 * (k > 0 ? 1 : k < 0 ? -1 : 0) * std::pow(std::fabs(k), 1.5);
    const double y = std::clamp((x - 0.975 * b) / (w - 0.975 * b), 0.0, 1.0);
    return std::pow(y, e) * 65535;
}

TEST_F(ChannelCurves, RgbTransformLevelsEachChannel)
{
    const std::vector<Pixel> pixels{{0, 0, 0}, {13107, 32768, 52428}, {26214, 31915, 65535}, {39321, 32113, 39321}};
    const Levels neutral{0.0f, 0.5f, 1.0f};
    const std::array<Levels, 3> cases[] = {
        {neutral, neutral, neutral},
        // Red: black point 0.4 (acting at 0.975 x 0.3996); green: gamma ends; blue: white 0.7.
        {Levels{0.4f, 0.5f, 1.0f}, Levels{0.0f, 0.0f, 1.0f}, Levels{0.0f, 0.5f, 0.7f}},
        {Levels{0.0f, 0.2f, 0.9f}, Levels{0.0f, 1.0f, 1.0f}, Levels{0.1f, 0.8f, 0.6f}},
        // Black above white: the channel rises from 0 to 1 between 0.975 x 0.4995 and 0.5005.
        {Levels{0.9f, 0.5f, 0.5f}, Levels{1.0f, 0.5f, 0.0f}, neutral},
    };
    for (const auto &levels : cases) {
        for (float mode : {0.0f, 48.0f}) {
            const Image out = rgbTransform(levels, pixels, mode);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const Pixel px = pixelAt(out, i);
                for (size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(px[c], levelled(pixels[i][c] / 65535.0, levels[c]), 2.0)
                        << "pixel " << i << ", channel " << c << ", black " << levels[c].black << ", gamma "
                        << levels[c].gamma << ", white " << levels[c].white << ", mode " << mode;
            }
        }
    }
    // Opacity 0 gives the source back through the conversion.
    const Image faded = rgbTransform({Levels{0.5f, 0.1f, 0.6f}, neutral, neutral}, {{30000, 257, 65535}}, 0, 0);
    EXPECT_EQ(pixelAt(faded, 0), (Pixel{converted(30000), converted(257), converted(65535)}));
}

Image weighed(float spread, const Image &pixels, int width)
{
    auto params = makeParams();
    for (int c = 0; c < 3; ++c)
        params->p[c][0] = spread;
    setLayer(*params, 3);
    Image out(pixels.size(), 0), source = pixels;
    EXPECT_EQ(MP_calcPixelWeighedRGB(width, int(pixels.size() / 3 / size_t(width)), source.data(), out.data(), 6, 6,
                                     params.get()),
              0);
    return out;
}

TEST_F(ChannelCurves, WeighedChannelsStretchBetweenPercentiles)
{
    // A ramp of 100 red values 0, 600, ..., 59400 with constant green and blue.
    Image ramp;
    for (int j = 0; j < 100; ++j)
        ramp.insert(ramp.end(), {uint16_t(600 * j), 0, 60000});

    // Default spread (share 0.0029): no bin is at or below the share, so the lower point is
    // 0; the upper is the top value. At slider 1 (share 0.2501) the lower point is the last
    // bin with 25 % at or below it, 14999 (empty bins count), the upper one 44400.
    struct Case {
        float spread;
        int index;
        double red;
    };
    const Case cases[] = {
        {0.05f, 0, 0}, {0.05f, 50, 30000 * 65535.0 / 59400}, {0.05f, 99, 65535}, {1.0f, 10, 0},
        {1.0f, 24, 0}, {1.0f, 49, 14401 * 65535.0 / 29401},  {1.0f, 74, 65535},  {1.0f, 80, 65535},
    };
    for (const Case &c : cases) {
        const Image out = weighed(c.spread, ramp, 10);
        const Pixel px = pixelAt(out, size_t(c.index));
        EXPECT_NEAR(px[0], c.red, 1.0) << "spread " << c.spread << ", value " << c.index;
        // A constant channel goes to the top (a little less through float cancellation);
        // a channel that is 0 everywhere stays 0.
        EXPECT_EQ(px[1], 0);
        EXPECT_NEAR(px[2], 65535, 256);
    }
}

TEST_F(ChannelCurves, WeighedChannelsMixAndWorkInPlace)
{
    auto params = makeParams();
    params->p[0][0] = 0.3f;
    params->p[1][0] = 0.6f;
    params->p[2][0] = 0.9f;
    for (float opacity : {100.0f, 40.0f}) {
        setLayer(*params, 3, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelWeighedRGB", *params);
    }
    // The mix sees the stretched image as it would be stored: the mixing path at full
    // opacity gives the fast path's pixels up to the conversion's last bit.
    const Image source = patternImage(37, 29);
    Image fast(source.size()), mixed(source.size()), input = source;
    auto first = std::make_unique<MP_Params>(*params), second = std::make_unique<MP_Params>(*params);
    setLayer(*first, 3);
    setLayer(*second, 3, 48.0f);
    MP_calcPixelWeighedRGB(37, 29, input.data(), fast.data(), 6, 6, first.get());
    MP_calcPixelWeighedRGB(37, 29, input.data(), mixed.data(), 6, 6, second.get());
    for (size_t i = 0; i < fast.size(); ++i)
        ASSERT_NEAR(fast[i], mixed[i], 1.0) << "value " << i;
}

Image greyInk(float strength, float curve, const std::vector<Pixel> &pixels, float mode = 0.0f)
{
    auto params = makeParams();
    params->p[0][0] = strength;
    setFlatCurve(*params, 1, curve);
    setLayer(*params, 2, mode);
    Image image = imageOf(pixels);
    EXPECT_EQ(MP_calcPixelColorTint(int(pixels.size()), 1, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

TEST_F(ChannelCurves, GreyInkBleachesTowardWhite)
{
    const std::vector<Pixel> pixels{{0, 0, 0}, {20000, 40000, 65535}, {257, 1, 65534}};
    struct Case {
        float strength, curve;
        double fraction; // of the way to white
    };
    const Case cases[] = {{0.0f, 1.0f, 0.0}, {0.7f, 0.0f, 0.0}, {1.0f, 1.0f, 1.0},
                          {0.5f, 1.0f, 0.5}, {1.0f, 0.5f, 0.5}, {0.6f, 0.5f, 0.3}};
    for (const Case &c : cases) {
        for (float mode : {0.0f, 48.0f}) {
            const Image out = greyInk(c.strength, c.curve, pixels, mode);
            for (size_t i = 0; i < out.size(); ++i) {
                const double x = imageOf(pixels)[i];
                EXPECT_NEAR(out[i], x + c.fraction * (65535 - x), 1.0)
                    << "strength " << c.strength << ", curve " << c.curve << ", mode " << mode << ", value " << i;
            }
        }
    }
    // Luminance weights summing above 1 must not read past the curve table.
    auto params = makeParams();
    params->lumr = params->lumg = params->lumb = 1.0f;
    params->p[0][0] = 1.0f;
    setFlatCurve(*params, 1, 1.0f);
    setLayer(*params, 2);
    Image white = imageOf({{65535, 65535, 65535}});
    MP_calcPixelColorTint(1, 1, white.data(), white.data(), 6, 6, params.get());
    EXPECT_EQ(pixelAt(white, 0), (Pixel{65535, 65535, 65535}));
}

TEST_F(ChannelCurves, TransformAndInkWorkInPlace)
{
    auto params = makeParams();
    for (int row = 0; row < 9; ++row)
        params->p[row][0] = 0.1f * float(row % 4) + 0.2f;
    for (float opacity : {100.0f, 70.0f}) {
        setLayer(*params, 9, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelRGBTransform", *params);
    }
    auto ink = makeParams();
    ink->p[0][0] = 0.4f;
    setFlatCurve(*ink, 1, 0.8f);
    for (float opacity : {100.0f, 70.0f}) {
        setLayer(*ink, 2, 0.0f, opacity);
        expectInPlaceMatchesSeparate("MP_calcPixelColorTint", *ink);
    }
}

} // namespace channel_curves_test
