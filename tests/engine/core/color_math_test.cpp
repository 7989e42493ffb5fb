/*
 * Checks colour conversions, luminance weights, hue band weights and small scalar helpers against
 * worked values. The conversion tests call through output pointers and compare within small
 * tolerances, first on known colours, then by going to hue space and back, then with hues beyond
 * the unit range. The luminance test changes weights that the engine keeps between calls, so it
 * reads them first and puts them back at the end. The minimum, maximum and clamp tests compare bit
 * patterns instead, because ordinary float equality cannot tell the special values apart.
 */
#include "core/color_math.h"
#include "core/scalar_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace color_math_test {

// Three floats whose meaning depends on the table: red, green, blue in one place, hue, saturation,
// value or luminance weights in another.
struct Triple {
    float a, b, c;
};

TEST(ColorMath, HsvOfKnownColours)
{
    struct Case {
        Triple rgb;
        Triple hsv;
    };
    // Hue is a fraction of a full turn, so blue is 2/3. In the last row green is largest and the
    // spread is 0.6 - 0.2 = 0.4, giving hue (2 + (0.4 - 0.2) / 0.4) / 6 = 0.41667 and saturation
    // 0.4 / 0.6. Greys and black have no hue of their own and must report 0.
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 1}},
        {{0, 0, 1}, {2.0f / 3.0f, 1, 1}},
        {{0, 1, 1}, {0.5f, 1, 1}},
        {{0.5f, 0.25f, 0.25f}, {0, 0.5f, 0.5f}},
        {{0.2f, 0.6f, 0.4f}, {0.4166667f, 2.0f / 3.0f, 0.6f}},
    };
    for (const Case &c : cases) {
        float h, s, v;
        MP_RGBtoHSV(c.rgb.a, c.rgb.b, c.rgb.c, &h, &s, &v);
        EXPECT_NEAR(h, c.hsv.a, 1e-6f) << c.rgb.a << " " << c.rgb.b << " " << c.rgb.c;
        EXPECT_NEAR(s, c.hsv.b, 1e-6f);
        EXPECT_NEAR(v, c.hsv.c, 1e-6f);
    }
}

TEST(ColorMath, HslOfKnownColours)
{
    float h, s, l;
    MP_RGBtoHSL(1, 0, 0, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    MP_RGBtoHSL(0.25f, 0.75f, 0.5f, &h, &s, &l); // green side, lightness 0.5
    EXPECT_NEAR(h, 5.0f / 12.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    float r, g, b;
    MP_HSLtoRGB(0, 1, 0.5f, &r, &g, &b);
    EXPECT_NEAR(r, 1.0f, 1e-6f);
    EXPECT_NEAR(g, 0.0f, 1e-6f);
    EXPECT_NEAR(b, 0.0f, 1e-6f);
}

TEST(ColorMath, ConversionsRoundTrip)
{
    const float levels[] = {0.0f, 0.05f, 0.3f, 0.5f, 0.77f, 1.0f};
    // Only the returned RGB is compared, so greys and black, where many hues describe one colour,
    // need no special case.
    for (float r : levels)
        for (float g : levels)
            for (float b : levels) {
                float h, s, v, back[3];
                MP_RGBtoHSV(r, g, b, &h, &s, &v);
                MP_HSVtoRGB(h, s, v, &back[0], &back[1], &back[2]);
                EXPECT_NEAR(back[0], r, 2e-6f) << "HSV " << r << " " << g << " " << b;
                EXPECT_NEAR(back[1], g, 2e-6f) << "HSV " << r << " " << g << " " << b;
                EXPECT_NEAR(back[2], b, 2e-6f) << "HSV " << r << " " << g << " " << b;
                // From here v carries the lightness, not the value.
                MP_RGBtoHSL(r, g, b, &h, &s, &v);
                MP_HSLtoRGB(h, s, v, &back[0], &back[1], &back[2]);
                EXPECT_NEAR(back[0], r, 2e-6f) << "HSL " << r << " " << g << " " << b;
                EXPECT_NEAR(back[1], g, 2e-6f) << "HSL " << r << " " << g << " " << b;
                EXPECT_NEAR(back[2], b, 2e-6f) << "HSL " << r << " " << g << " " << b;
            }
}

TEST(ColorMath, HueOutsideTheUnitRangeWraps)
{
    // A nearly pure red with a trace of blue rounds its hue to exactly 1.
    float h, s, v;
    // The raw hue is about -1.7e-10. Adding a full turn lands closer to 1 than to the next float
    // below it, so the converter can return 1 itself and the inverse has to accept it.
    MP_RGBtoHSV(1.0f, 0.0f, 1e-9f, &h, &s, &v);
    ASSERT_EQ(h, 1.0f);
    struct Case {
        float hue;
        Triple rgb;
    };
    // Hue 1 must act as 0, and -0.25 as 0.75: 0.75 x 6 = 4.5, halfway from blue to magenta, hence
    // red 0.5.
    const Case cases[] = {{1.0f, {1, 0, 0}}, {-0.25f, {0.5f, 0, 1}}, {1.5f, {0, 1, 1}}};
    for (const Case &c : cases) {
        // Starting at -1, outside the expected values, makes a channel that was not written fail
        // the comparison.
        float r = -1, g = -1, b = -1;
        MP_HSVtoRGB(c.hue, 1.0f, 1.0f, &r, &g, &b);
        EXPECT_NEAR(r, c.rgb.a, 1e-6f) << c.hue;
        EXPECT_NEAR(g, c.rgb.b, 1e-6f) << c.hue;
        EXPECT_NEAR(b, c.rgb.c, 1e-6f) << c.hue;
    }
    float r = -1, g = -1, b = -1;
    MP_HSVtoRGB(0.7f, 0.0f, 0.4f, &r, &g, &b); // no saturation: grey for any hue
    EXPECT_EQ(r, 0.4f);
    EXPECT_EQ(b, 0.4f);
}

TEST(ColorMath, LuminanceWeightsAndPresets)
{
    float r = -1, g = -1, b = -1;
    MP_UI_GetLuminancePreset(3, &r, &g, &b);
    EXPECT_EQ(r, 0.299f);
    EXPECT_EQ(g, 0.587f);
    EXPECT_EQ(b, 0.114f);
    // Null outputs are skipped, so r still holds 0.299 from preset 3, which the unknown preset
    // below must leave alone.
    MP_UI_GetLuminancePreset(2, nullptr, &g, nullptr);
    EXPECT_EQ(g, 0.7154f);
    MP_UI_GetLuminancePreset(4, &r, &g, &b); // unknown preset: untouched
    EXPECT_EQ(r, 0.299f);

    float before[3];
    MP_UI_GetLuminanceWeights(&before[0], &before[1], &before[2]);
    struct Case {
        Triple set, stored;
    };
    // A positive sum scales the weights to total 1: {1, 1, 2} is divided by 4. The last row
    // already totals 1 and must come back unchanged.
    const Case cases[] = {
        {{1, 1, 2}, {0.25f, 0.25f, 0.5f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{-1, 0, 0}, {-1, 0, 0}}, // sum not positive: stored as given
        {{0.3333f, 0.3334f, 0.3333f}, {0.3333f, 0.3334f, 0.3333f}},
    };
    // The checks in this loop are EXPECT, not ASSERT, so a mismatch does not leave the test before
    // the weights are restored.
    for (const Case &c : cases) {
        MP_UI_SetLuminanceWeights(c.set.a, c.set.b, c.set.c);
        MP_UI_GetLuminanceWeights(&r, &g, &b);
        EXPECT_FLOAT_EQ(r, c.stored.a) << c.set.a << " " << c.set.b << " " << c.set.c;
        EXPECT_FLOAT_EQ(g, c.stored.b);
        EXPECT_FLOAT_EQ(b, c.stored.c);
    }
    MP_UI_SetLuminanceWeights(before[0], before[1], before[2]);
}

TEST(ColorMath, ColourBandWeights)
{
    struct Case {
        const char *band;
        float (*weight)(float, float, float, float);
        float h, s, v, softness, expected;
    };
    // For the wrapped skin row, hue 0.99 counts as -0.01, which is 0.093 from the centre 0.083 and
    // inside the 0.113 reach, for a weight of about 0.77. Without wrapping the distance would be
    // 0.907 and the weight 0.
    const Case cases[] = {
        {"skin centre", MP_SkinToneWeight, 0.083f, 0.35f, 0.8f, 0.0f, 1.0f},
        {"skin centre, soft", MP_SkinToneWeight, 0.083f, 0.35f, 0.6f, 1.0f, 1.0f},
        {"skin wraps below red", MP_SkinToneWeight, 0.99f, 0.35f, 1.0f, 1.0f, std::pow(1.0f - 0.093f / 0.113f, 0.15f)},
        {"skin off band", MP_SkinToneWeight, 0.5f, 0.35f, 1.0f, 1.0f, 0.0f},
        {"sky centre", MP_SkyColorWeight, 0.6f, 0.7f, 1.0f, 0.0f, 1.0f},
        {"sky too dark", MP_SkyColorWeight, 0.6f, 0.7f, 0.05f, 0.5f, 0.0f},
        {"sky off band", MP_SkyColorWeight, 0.2f, 0.7f, 1.0f, 1.0f, 0.0f},
        {"grass centre", MP_GrassColorWeight, 0.31f, 1.0f, 1.0f, 0.0f, 1.0f},
        {"grass grey", MP_GrassColorWeight, 0.31f, 0.0f, 1.0f, 0.0f, 0.0f},
        {"grass off band", MP_GrassColorWeight, 0.7f, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.weight(c.h, c.s, c.v, c.softness), c.expected, 1e-5f) << c.band;
}

TEST(ColorMath, ScalarHelpers)
{
    float v[3] = {0, 0, 0};
    float out[3] = {};
    // The input vector is normalised in place as well as copied to out, and a zero vector becomes
    // the equal-component direction instead of dividing by zero.
    MP_Normalize3(out, v);
    EXPECT_EQ(v[0], 0.57734996f);
    EXPECT_EQ(out[2], 0.57734996f);
    float w[3] = {3, 0, 4};
    MP_Normalize3(out, w);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(w[2], 0.8f);

    EXPECT_EQ(MP_Sign(0.0f), 0.0f);
    // Float equality treats both zeros as equal, so this does not fix the sign of the returned
    // zero.
    EXPECT_EQ(MP_Sign(-0.0f), 0.0f);
    EXPECT_EQ(MP_Sign(-3.0f), -1.0f);
    EXPECT_EQ(MP_Clamp(70000, 0, 65535), 65535);
    EXPECT_EQ(MP_ClampF(-0.5f, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(MP_Log2(8.0f), 3.0f);
    EXPECT_FLOAT_EQ(MP_LogBase(1000.0f, 10.0f), 3.0f);
}

// The select forms of the minimum, maximum and clamp, written so that pixel loops
// vectorise, keep the values of the plain forms bit for bit: a NaN operand, zeros of
// both signs and equal values included.
TEST(ColorMath, MinMaxAndClampKeepTheirSpecialValues)
{
    // A NaN never equals itself and 0 equals -0 under ==, so only the raw bits can confirm these
    // results.
    const auto bits = [](float x) {
        uint32_t u;
        std::memcpy(&u, &x, sizeof u);
        return u;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Pair {
        float a, b, max, min;
    };
    // A NaN operand gives the other one; of two equal values, zeros of either sign
    // included, the second.
    const Pair pairs[] = {
        {0.25f, 1.0f, 1.0f, 0.25f}, {1.0f, 0.25f, 1.0f, 0.25f}, {1.0f, nan, 1.0f, 1.0f},
        {nan, 1.0f, 1.0f, 1.0f},    {nan, nan, nan, nan},       {0.0f, -0.0f, -0.0f, -0.0f},
        {-0.0f, 0.0f, 0.0f, 0.0f},  {-inf, inf, inf, -inf},     {-1.0f, nan, -1.0f, -1.0f},
    };
    for (const Pair &p : pairs) {
        EXPECT_EQ(bits(MP_FMax(p.a, p.b)), bits(p.max)) << p.a << " " << p.b;
        EXPECT_EQ(bits(MP_FMin(p.a, p.b)), bits(p.min)) << p.a << " " << p.b;
    }

    struct Case {
        float x, lo, hi, expected;
    };
    // Unlike the minimum and maximum, the clamp passes a NaN x through. With the bounds reversed,
    // 0.5 is below lo and gives 1 without then being capped by hi, while 2 is not below lo and
    // gives hi, 0. Neither nesting of minimum and maximum yields both rows.
    const Case clamps[] = {
        {-0.5f, 0.0f, 1.0f, 0.0f}, {1.5f, 0.0f, 1.0f, 1.0f},  {0.5f, 0.0f, 1.0f, 0.5f},
        {nan, 0.0f, 1.0f, nan},    {-0.0f, 0.0f, 1.0f, -0.0f}, {0.5f, 1.0f, 0.0f, 1.0f}, // below lo wins
        {2.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case &c : clamps)
        EXPECT_EQ(bits(MP_ClampF(c.x, c.lo, c.hi)), bits(c.expected)) << c.x << " " << c.lo << " " << c.hi;
}

} // namespace color_math_test
