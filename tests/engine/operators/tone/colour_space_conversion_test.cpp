#include "operators/tone/colour_space_conversion.h"

#include "tone_fixtures.h"

#include <algorithm>
#include <cstring>

namespace colour_space_conversion_test {

using namespace tone_test;

class ColourSpaceConversion : public ToneOperatorTest
{
};

void setMatrices(MP_Params &params, const float *m1, const float *m2)
{
    std::memcpy(params.p[3], m1, 9 * sizeof(float));
    std::memcpy(params.p[4], m2, 9 * sizeof(float));
}

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST_F(ColourSpaceConversion, FixedPointResultsWorkedByHand)
{
    struct Case {
        const float *m1;
        const float *m2;
        Pixel in;
        Pixel out;
        const char *what;
    };
    // A swap of red and blue times 0.5 in M1 and a truncated negative coefficient: the
    // -0.0012563 of CIE RGB becomes -1 / 1024.
    const float swapHalf[9] = {0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0};
    const float tinyNegative[9] = {1, -0.0012563f, 0, 0, 1, 0, 0, 0, 1};
    const Case cases[] = {
        {kIdentity, kIdentity, {0, 1, 65535}, {0, 1, 65535}, "identity keeps every value"},
        {kIdentity, kIdentity, {257, 32768, 12345}, {257, 32768, 12345}, "identity, no float round trip"},
        // The sRGB matrix followed by its inverse: slightly darker after the truncation.
        {MP_WorkingSpaceMatrices[0], MP_XYZToSRGBMatrix, {65535, 65535, 65535}, {65456, 65489, 65390}, "white"},
        {MP_WorkingSpaceMatrices[0], MP_XYZToSRGBMatrix, {32768, 32768, 32768}, {32728, 32745, 32695}, "grey"},
        {MP_WorkingSpaceMatrices[0], MP_XYZToSRGBMatrix, {0, 0, 0}, {0, 0, 0}, "black"},
        // c = (512 x 4000) >> 8 = 8000 per swapped channel; (1024 x 8000) >> 12 = 2000.
        {swapHalf, kIdentity, {4000, 6000, 10000}, {5000, 3000, 2000}, "halves and swaps"},
        // (1024 x 40000 - 1 x 40000) >> 8 = 159843, then (1024 x 159843) >> 12 = 39960.
        {tinyNegative, kIdentity, {40000, 40000, 0}, {39960, 40000, 0}, "negative coefficient truncates to -1"},
    };
    for (const Case &c : cases) {
        auto params = makeParams();
        setMatrices(*params, c.m1, c.m2);
        Image image = imageOf({c.in});
        EXPECT_EQ(MP_calcPixelColorSpaceConversion(1, 1, image.data(), image.data(), 6, 6, params.get()), 0);
        EXPECT_EQ(pixelAt(image, 0), c.out) << c.what;
    }
}

TEST_F(ColourSpaceConversion, WideGamutColoursClampAtBothEnds)
{
    // Pure ProPhoto green lies outside sRGB: red and blue go negative, green overflows.
    auto params = makeParams();
    setMatrices(*params, MP_WorkingSpaceMatrices[2], MP_XYZToSRGBMatrix);
    Image image = imageOf({{0, 65535, 0}});
    MP_calcPixelColorSpaceConversion(1, 1, image.data(), image.data(), 6, 6, params.get());
    EXPECT_EQ(pixelAt(image, 0), (Pixel{0, 65535, 0}));
}

TEST_F(ColourSpaceConversion, EveryWorkingSpaceKeepsItsSumsWithin32BitsAndWhiteNearWhite)
{
    // The D50 entries map white near white; the entries at their own white point shift it,
    // but none may overflow for the brightest input (a wrapped sum would show as black).
    for (int entry = 0; entry < MP_WORKING_SPACE_COUNT; ++entry) {
        auto params = makeParams();
        setMatrices(*params, MP_WorkingSpaceMatrices[entry], MP_XYZToSRGBMatrix);
        Image image = imageOf({{65535, 65535, 65535}});
        MP_calcPixelColorSpaceConversion(1, 1, image.data(), image.data(), 6, 6, params.get());
        const Pixel white = pixelAt(image, 0);
        const int lowest = *std::min_element(white.begin(), white.end());
        EXPECT_GT(lowest, entry < 16 ? 64000 : 40000) << "entry " << entry;
    }
}

TEST_F(ColourSpaceConversion, WorksInPlaceAndThroughTheDispatcher)
{
    auto params = makeParams();
    setMatrices(*params, MP_WorkingSpaceMatrices[1], MP_XYZToSRGBMatrix);
    expectInPlaceMatchesSeparate("MP_calcPixelColorSpaceConversion", *params);
}

} // namespace colour_space_conversion_test
