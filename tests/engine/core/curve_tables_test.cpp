/*
 * Checks the cached power, damping and signed gain tables and the colour map pass against the same
 * formulas worked out in the tests. Each test starts the engine anew, and the teardown clears the
 * option bits and frees the colour map's cache so that no test sees another's setup. To tell a
 * rebuild from a skipped one, a test writes a marker into a table and looks whether the next call
 * replaces it. The filtered colour maps are compared with a ratio-only pass followed by a separate
 * call of the box filter.
 */
#include "core/blur.h"
#include "core/color_math.h"
#include "core/curve_tables.h"
#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace curve_tables_test {

void startEngine(int threads)
{
    // The start turns log output on, so it can only be silenced after this call.
    MP_UI_Init("", threads, 1920, 1080);
    MP_UI_SetLogOutput(0);
}

class CurveTables : public ::testing::Test {
protected:
    void SetUp() override { startEngine(8); }
    void TearDown() override
    {
        MP_UI_SetOptionBits(0);
        MP_free_TMcalcColmap();
    }
};

TEST_F(CurveTables, PowerTableBuildsOnlyWhenItsInputChanges)
{
    MP_CalcPowerLUT(0.5f);
    // For input 0.5 the exponent is 0.4995 + 1.0 + 0.001 = 1.5005. The terms stay in this order
    // because the entries are compared for exact equality.
    const float q = 0.5f * 0.999f + 1.0f + 0.001f;
    for (int i : {0, 1, 1000, 32768, 65535})
        EXPECT_EQ(MP_PowerLUT[i], std::pow(float(i) * (1.0f / 65535.0f), q)) << i;

    // A marker survives a call with the same input and is gone after a different one.
    MP_PowerLUT[1000] = -5.0f;
    // A rebuild here would overwrite the marker with a power, which is never negative.
    MP_CalcPowerLUT(0.5f);
    EXPECT_EQ(MP_PowerLUT[1000], -5.0f);
    MP_CalcPowerLUT(0.25f);
    EXPECT_EQ(MP_PowerLUT[1000], std::pow(1000.0f * (1.0f / 65535.0f), 0.25f * 0.999f + 1.0f + 0.001f));
}

TEST_F(CurveTables, DampTableIgnoresTinyStrengths)
{
    // A real build comes first, so the marker sits in a filled table and the weak call below has
    // something to leave alone.
    MP_CalcDampLUT(3.0f, 0.2f);
    MP_DampLUT[7] = -5.0f;
    MP_CalcDampLUT(2.0f, 0.0005f); // too weak: no build, but remembered
    EXPECT_EQ(MP_DampLUT[7], -5.0f);
    MP_CalcDampLUT(2.0f, 0.0005f);
    EXPECT_EQ(MP_DampLUT[7], -5.0f);
    // Only the strength differs from the previous call, and that alone has to cause a build.
    MP_CalcDampLUT(2.0f, 0.5f);
    for (int i : {0, 7, 40000, 65535}) {
        const float t = float(i) * (1.0f / 65535.0f);
        // Entry 0 is 1, and entry 65535 is 1 - 1 x 0.5 = 0.5.
        EXPECT_EQ(MP_DampLUT[i], 1.0f - std::pow(t, 2.0f) * 0.5f) << i;
    }
    MP_DampLUT[7] = -5.0f;
    MP_CalcDampLUT(2.0f, 0.5f);
    EXPECT_EQ(MP_DampLUT[7], -5.0f);
}

TEST_F(CurveTables, AbortedBuildIsRepeatedLater)
{
    // Fills the table with the curve for 0.1, so a skipped build for 0.9 would show in the entry
    // read at the end.
    MP_CalcPowerLUT(0.1f);
    MP_UI_SetAbort(1);
    MP_CalcPowerLUT(0.9f); // nothing is queued while aborting
    MP_UI_SetAbort(0);
    // If the aborted call had recorded 0.9 as its input, this call would see no change and the
    // table would keep the curve for 0.1.
    MP_CalcPowerLUT(0.9f);
    EXPECT_EQ(MP_PowerLUT[30000], std::pow(30000.0f * (1.0f / 65535.0f), 0.9f * 0.999f + 1.0f + 0.001f));
}

TEST_F(CurveTables, SignedGainTable)
{
    // Index i stands for b = i / 32768 - 1, so 0 is -1, 32768 is 0 and 65535 falls just short of
    // 1. The gain s is twice the argument.
    MP_CalcSignedGainLUT(0.5f); // s = 1: identity, scaled by 32767 / 32768
    EXPECT_EQ(MP_SignedGainLUT[0], -32767);
    EXPECT_EQ(MP_SignedGainLUT[32768], 0);
    EXPECT_EQ(MP_SignedGainLUT[65535], 32766);
    // b = 0.5 gives 0.5 x 32767 = 16383.5, which truncates to 16383.
    EXPECT_EQ(MP_SignedGainLUT[49152], 16383);

    MP_CalcSignedGainLUT(1.0f); // s = 2: saturates beyond half way
    for (int i : {0, 8000, 16384})
        EXPECT_EQ(MP_SignedGainLUT[i], -32767) << i;
    for (int i : {49152, 60000, 65535})
        EXPECT_EQ(MP_SignedGainLUT[i], 32767) << i;
    // b = 0.25 doubles to 0.5, still below saturation, so the result is 16383 again.
    EXPECT_EQ(MP_SignedGainLUT[40960], 16383);

    MP_CalcSignedGainLUT(0.25f); // s = 0.5: |b|^0.75 x sign x 0.5
    EXPECT_EQ(MP_SignedGainLUT[0], -16383);
    EXPECT_EQ(MP_SignedGainLUT[32768], 0);
    EXPECT_EQ(MP_SignedGainLUT[49152], int16_t(std::pow(0.5f, 0.75f) * 0.5f * 32767.0f));
    // Truncation goes towards zero, so indexes equally far from 32768 give exactly opposite
    // values.
    EXPECT_EQ(MP_SignedGainLUT[16384], -MP_SignedGainLUT[49152]);

    MP_CalcSignedGainLUT(0.0f);
    for (int i : {0, 100, 32768, 65535})
        EXPECT_EQ(MP_SignedGainLUT[i], 0);
}

// Returns an interleaved three-channel image. The values fit 16 bits only for small sizes: green
// wraps from row 228 on, and red once the left half reaches column 202.
std::vector<uint16_t> colourfulImage(int w, int h)
{
    std::vector<uint16_t> img(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t *p = &img[(size_t(y) * w + x) * 3];
            // Smooth colour gradients with one hard vertical edge.
            const bool right = x >= w / 2;
            // A width of 1 makes w / 2 zero, so the single column counts as the right side.
            p[0] = uint16_t(right ? 60000 : 5000 + x * 300);
            p[1] = uint16_t(20000 + y * 200);
            p[2] = uint16_t(right ? 3000 : 40000);
        }
    return img;
}

TEST_F(CurveTables, ColourMapRatioPass)
{
    const int w = 9, h = 7;
    auto src = colourfulImage(w, h);
    src[0] = src[1] = src[2] = 0; // black: 0.001 in every channel
    std::vector<uint16_t> dst(src.size());

    MP_UI_SetOptionBits(0x100); // k = 1, no filter
    MP_TMcalcColmap(0.25f, src.data(), dst.data(), w, h, 6, 6);
    // Three equal channels share 32767: 32767 / 0.003 x 0.001 = 10922.33, truncated.
    EXPECT_EQ(dst[0], 10922);
    EXPECT_EQ(dst[1], 10922);
    EXPECT_EQ(dst[2], 10922);
    for (size_t i = 0; i < dst.size(); i += 3) {
        const int sum = dst[i] + dst[i + 1] + dst[i + 2];
        // Each of the three weights loses less than 1 by truncation, so the sum can fall short of
        // 32767 by at most 3.
        EXPECT_LE(sum, 32767);
        EXPECT_GE(sum, 32764);
        // Unsmoothed: each pixel's own ratios.
        const float unit = 1.0f / 65535.0f;
        const float c0 = src[i] * unit + 0.001f, c1 = src[i + 1] * unit + 0.001f, c2 = src[i + 2] * unit + 0.001f;
        EXPECT_EQ(dst[i], uint16_t(32767.0f / (c0 + c1 + c2) * c0));
    }

    // The highest power bit decides.
    std::vector<uint16_t> both(src.size()), only(src.size());
    MP_UI_SetOptionBits(0x100 | 0x400);
    MP_TMcalcColmap(0.25f, src.data(), both.data(), w, h, 6, 6);
    MP_UI_SetOptionBits(0x400);
    MP_TMcalcColmap(0.25f, src.data(), only.data(), w, h, 6, 6);
    EXPECT_EQ(both, only);
    EXPECT_NE(only, dst);

    // Without power and filter bits the destination is left as it was.
    std::vector<uint16_t> untouched(src.size(), 77);
    MP_UI_SetOptionBits(0x10);
    MP_TMcalcColmap(0.25f, src.data(), untouched.data(), w, h, 6, 6);
    EXPECT_EQ(untouched, std::vector<uint16_t>(src.size(), 77));
}

TEST_F(CurveTables, ColourMapFilterWithoutMask)
{
    const int w = 120, h = 80;
    const auto src = colourfulImage(w, h);
    struct Case {
        int bits;
        float strength;
        int radius, passes;
    };
    // The radius is the truncated product of the shorter side, the strength and a factor chosen by
    // a bit, but never less than the number of passes.
    const Case cases[] = {
        {0x100 | 0x1000 | 0x10, 0.25f, 1, 1}, // max(1, trunc(80 x 0.25 x 0.025)) = 1
        {0x100 | 0x8000 | 0x40, 1.0f, 8, 3},  // trunc(80 x 1 x 0.1) = 8, three passes
        {0x100 | 0x2000 | 0x80, 0.25f, 4, 4}, // trunc(1) = 1 < P = 4
    };
    for (const Case &c : cases) {
        // Keeps only the power bit, so this run yields the unfiltered ratios that the filter call
        // below works on in place.
        MP_UI_SetOptionBits(c.bits & 0xF00);
        std::vector<uint16_t> expected(src.size());
        MP_TMcalcColmap(c.strength, src.data(), expected.data(), w, h, 6, 6);
        std::vector<uint16_t> work(src.size());
        MP_MT_BoxFilterRGB16(c.radius, c.passes, w, h, expected.data(), expected.data(), work.data());

        MP_UI_SetOptionBits(c.bits);
        std::vector<uint16_t> dst(src.size());
        MP_TMcalcColmap(c.strength, src.data(), dst.data(), w, h, 6, 6);
        EXPECT_EQ(dst, expected) << std::hex << c.bits;
    }
}

TEST_F(CurveTables, ColourMapWithDetailMask)
{
    const int w = 64, h = 48;
    const auto src = colourfulImage(w, h);
    const int bits = 0x100 | 0x4000 | 0x20 | 0x10000;

    MP_UI_SetOptionBits(0x100);
    std::vector<uint16_t> ratios(src.size());
    MP_TMcalcColmap(0.5f, src.data(), ratios.data(), w, h, 6, 6);
    // trunc(48 x 0.5 x 0.075) = 1 < P = 2.
    std::vector<uint16_t> smoothed(src.size()), work(src.size());
    // The product is 1.8, truncated to 1 and raised to the two passes, hence radius 2.
    MP_MT_BoxFilterRGB16(2, 2, w, h, ratios.data(), smoothed.data(), work.data());

    MP_UI_SetOptionBits(bits);
    std::vector<uint16_t> single(src.size());
    startEngine(1);
    // Set again after the restart, so the run does not depend on what a start leaves in the option
    // bits.
    MP_UI_SetOptionBits(bits);
    MP_TMcalcColmap(0.5f, src.data(), single.data(), w, h, 6, 6);

    // Every weight is a blend of the pixel's own and the smoothed weight; both occur.
    int own = 0, blended = 0;
    for (size_t i = 0; i < single.size(); ++i) {
        const int lo = std::min(ratios[i], smoothed[i]), hi = std::max(ratios[i], smoothed[i]);
        // The blend may round down by one count, so the lower bound is one looser than the upper.
        ASSERT_GE(single[i], lo - 1) << i;
        ASSERT_LE(single[i], hi) << i;
        // Where both inputs agree, the result cannot tell which of them was used.
        if (ratios[i] != smoothed[i]) {
            own += single[i] == ratios[i] || single[i] == ratios[i] - 1;
            blended += single[i] != ratios[i] && single[i] != ratios[i] - 1;
        }
    }
    EXPECT_GT(own, 0);
    EXPECT_GT(blended, 0);

    // Threads, a released cache and a larger image in between change nothing.
    startEngine(16);
    MP_UI_SetOptionBits(bits);
    std::vector<uint16_t> big(size_t(200) * 150 * 3);
    const auto bigSrc = colourfulImage(200, 150);
    // The larger image goes first, so the small one then runs on a cache last used for another
    // size.
    MP_TMcalcColmap(0.5f, bigSrc.data(), big.data(), 200, 150, 6, 6);
    std::vector<uint16_t> many(src.size());
    MP_TMcalcColmap(0.5f, src.data(), many.data(), w, h, 6, 6);
    EXPECT_EQ(many, single);
    MP_free_TMcalcColmap();
    MP_TMcalcColmap(0.5f, src.data(), many.data(), w, h, 6, 6);
    EXPECT_EQ(many, single);
}

TEST_F(CurveTables, ColourMapOnTinyImages)
{
    // Four passes force a radius of at least 4, which reaches past the edges of images this
    // narrow.
    MP_UI_SetOptionBits(0x200 | 0x8000 | 0x80 | 0x80000);
    for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}}) {
        const auto src = colourfulImage(w, h);
        std::vector<uint16_t> dst(src.size());
        MP_TMcalcColmap(1.0f, src.data(), dst.data(), w, h, 6, 6);
        for (size_t i = 0; i < dst.size(); i += 3)
            EXPECT_LE(dst[i] + dst[i + 1] + dst[i + 2], 32767) << w << "x" << h;
    }
}

} // namespace curve_tables_test
