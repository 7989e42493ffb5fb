/*
 * Checks the negative and the pairwise channel exchange against 16-bit values worked out by hand,
 * then checks that each operator agrees with itself across buffers and code paths. A test fills
 * the slider rows, sets the layer row behind them and runs the operator. Full opacity in mode 0
 * takes the direct path, a lower opacity the mixing path.
 */
#include "operators/tone/channel_mixing.h"

#include "tone_fixtures.h"

namespace channel_mixing_test {

using namespace tone_test;

using ChannelMixing = ToneOperatorTest;

TEST_F(ChannelMixing, NegativeInvertsExactlyOnTheDirectPath)
{
    constexpr int width = 23, height = 19;
    const Image source = patternImage(width, height);
    auto params = makeParams();
    setLayer(*params, 0);
    const Image once = runInPlace(MP_calcPixelNegative, *params, source, width, height);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(once[i], 65535 - source[i]) << "value " << i;
    // 65535 - (65535 - v) = v, so a second run has to restore the source bit for bit.
    EXPECT_EQ(runInPlace(MP_calcPixelNegative, *params, once, width, height), source);
    // The mixing path computes 1 - c on floats.
    setLayer(*params, 0, 0.0f, 50.0f);
    // At 50 % each channel becomes (c + 1 - c) / 2 = 0.5 whatever c is, so 0, 65535 and 10000
    // share one expected value.
    const Image half = runInPlace(MP_calcPixelNegative, *params, imageOf({{0, 65535, 10000}}), 1, 1);
    expectNear(pixelAt(half, 0), {32767.5, 32767.5, 32767.5}, 1.0, "half a negative is mid-grey");
}

TEST_F(ChannelMixing, ExchangeMixesThePairsInOrder)
{
    struct Case {
        float redGreen, redBlue, greenBlue;
        Pixel expected;
        const char *what;
    };
    const Pixel source{60000, 30000, 1000};
    const Case cases[] = {
        {0, 0, 0, source, "no mix"},
        {1, 0, 0, {30000, 60000, 1000}, "red and green swapped"},
        {0, 1, 0, {1000, 30000, 60000}, "red and blue swapped"},
        {0, 0, 1, {60000, 1000, 30000}, "green and blue swapped"},
        // R1 = G1 = 45000; R2 = B2 = 23000; G3 = B3 = 34000.
        {0.5f, 0.5f, 0.5f, {23000, 34000, 34000}, "halves, each on the previous mix"},
        // R1 = 30000, G1 = 60000; R2 = 1000, B2 = 30000; G3 = 30000, B3 = 60000.
        {1, 1, 1, {1000, 30000, 60000}, "three swaps"},
    };
    for (const Case &c : cases) {
        auto params = makeParams();
        params->p[0][0] = c.redGreen;
        params->p[1][0] = c.redBlue;
        params->p[2][0] = c.greenBlue;
        setLayer(*params, 3);
        EXPECT_EQ(pixelAt(runInPlace(MP_calcPixelColorExchange, *params, imageOf({source}), 1, 1), 0), c.expected)
            << c.what;
        // Opacity 99.999 selects the mixing path but leaves in only 0.001 % of the source: the
        // largest change here, 60000 to 1000, is then off by 0.59, within the tolerance of 1.
        setLayer(*params, 3, 0.0f, 99.999f);
        const Pixel mixed = pixelAt(runInPlace(MP_calcPixelColorExchange, *params, imageOf({source}), 1, 1), 0);
        expectNear(mixed, {double(c.expected[0]), double(c.expected[1]), double(c.expected[2])}, 1.0, c.what);
    }
}

TEST_F(ChannelMixing, BothWorkInPlaceAndAlikeOnBothPaths)
{
    auto negative = makeParams();
    expectDirectMatchesMixed("MP_calcPixelNegative", *negative, 0, 1);
    setLayer(*negative, 0, 3.0f, 70.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelNegative", *negative);

    auto exchange = makeParams();
    exchange->p[0][0] = 0.3f;
    exchange->p[1][0] = 0.6f;
    exchange->p[2][0] = 0.2f;
    expectDirectMatchesMixed("MP_calcPixelColorExchange", *exchange, 3, 1);
    setLayer(*exchange, 3, 3.0f, 70.0f);
    // A partial mix needs both old values of a pair, so in place neither may be overwritten before
    // both are read.
    expectInPlaceMatchesSeparate("MP_calcPixelColorExchange", *exchange);
}

} // namespace channel_mixing_test
