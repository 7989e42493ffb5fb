/*
 * Checks how a reach and an exponent turn into a table of row half-widths, and how a loop step and
 * a pack factor are chosen. The shape tests fill a record with stale values, run MP_CalcKernelLx
 * on it and read lx outward from its centre row. The other two tests set one field of a new record
 * and compare the returned number. Each case builds its own record, so the tests can run in any
 * order.
 */
#include "core/kernel_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace kernel_shape_test {

// Index of the centre row in lx: row offset o lives at kCentre + o, so valid offsets run from
// -kCentre to kCentre.
constexpr int kCentre = MP_MAX_KERNEL_HEIGHT;

// A record whose shape table holds leftovers of an earlier, wider run.
std::unique_ptr<MP_Params> staleParams(float exponent)
{
    auto params = std::make_unique<MP_Params>();
    // 77 is not an expected value in any test here, so a row or lx_max that MP_CalcKernelLx fails
    // to overwrite shows up as a mismatch.
    std::fill(std::begin(params->lx), std::end(params->lx), int16_t(77));
    params->lx_max = 77;
    params->kernel_exponent = exponent;
    return params;
}

TEST(KernelShape, HalfWidthsPerRow)
{
    struct Case {
        int reach;
        float exponent;
        std::vector<int16_t> halfWidths; // rows 0..reach below the centre
        // Expected lx_max, which equals the centre row's half-width in each of these cases.
        int16_t widest;
    };
    // Expected widths are odd, with even results raised by one. In the diamond of reach 4, the
    // rows at distance 0 to 4 would be 4, 3, 2, 1, 0 wide and become 5, 3, 3, 1, 1.
    const Case cases[] = {
        {0, 4.0f, {1}, 1},
        {10, 4.0f, {11, 5, 3, 3, 1, 1, 1, 1, 1, 1, 1}, 11}, // star with concave sides
        {9, 1.0f, {9, 9, 9, 9, 9, 7, 7, 5, 5, 1}, 9},       // disc
        {20, 4.0f, {21, 13, 9, 7, 7, 5, 5, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 21},
        {4, 2.0f, {5, 3, 3, 1, 1}, 5}, // diamond
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "reach " << c.reach << ", exponent " << c.exponent);
        auto params = staleParams(c.exponent);
        MP_CalcKernelLx(c.reach, params.get());
        EXPECT_EQ(params->lx_max, c.widest);
        // Walks the whole table, not just the shape: rows beyond the reach must be reset to 0, and
        // both halves must mirror each other.
        for (int offset = -kCentre; offset <= kCentre; ++offset) {
            const int distance = std::abs(offset);
            // halfWidths needs exactly reach + 1 entries, since the distance indexes it unchecked.
            const int16_t expected = distance <= c.reach ? c.halfWidths[distance] : 0;
            EXPECT_EQ(params->lx[kCentre + offset], expected) << "row " << offset;
        }
    }
}

TEST(KernelShape, ReachLimits)
{
    // The largest reach still has a shape; its outermost rows are one pixel wide.
    auto params = staleParams(4.0f);
    MP_CalcKernelLx(500, params.get());
    EXPECT_EQ(params->lx_max, 501);
    EXPECT_EQ(params->lx[kCentre], 501);
    EXPECT_EQ(params->lx[0], 1);
    EXPECT_EQ(params->lx[2 * kCentre], 1);

    // Beyond it the shape is unbounded: no widths, and lx_max 501 says so.
    params = staleParams(4.0f);
    // lx_max is 501 for reach 500 too, so only the all-zero table tells the two apart.
    MP_CalcKernelLx(501, params.get());
    EXPECT_EQ(params->lx_max, 501);
    EXPECT_TRUE(std::all_of(std::begin(params->lx), std::end(params->lx), [](int16_t w) { return w == 0; }));

    params = staleParams(4.0f);
    MP_CalcKernelLx(-3, params.get());
    EXPECT_EQ(params->lx_max, 0);
    EXPECT_TRUE(std::all_of(std::begin(params->lx), std::end(params->lx), [](int16_t w) { return w == 0; }));
}

TEST(KernelShape, UnusableExponentsStillGiveABoundedOddShape)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float exponents[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), inf};
    for (float exponent : exponents) {
        SCOPED_TRACE(exponent);
        auto params = staleParams(exponent);
        MP_CalcKernelLx(12, params.get());
        EXPECT_GE(params->lx_max, 1);
        EXPECT_LE(params->lx_max, 13);
        for (int offset = -12; offset <= 12; ++offset) {
            const int16_t w = params->lx[kCentre + offset];
            // Also rejects 0 and negative widths, because -3 % 2 is -1 in C++.
            EXPECT_EQ(w % 2, 1) << "row " << offset;
            EXPECT_LE(w, 13) << "row " << offset;
        }
        // The first row past the reach must have lost its stale 77.
        EXPECT_EQ(params->lx[kCentre + 13], 0);
    }
    // An exponent of 0 is the limit of the square.
    auto params = staleParams(0.0f);
    MP_CalcKernelLx(5, params.get());
    for (int offset = -5; offset <= 5; ++offset)
        EXPECT_EQ(params->lx[kCentre + offset], 5) << "row " << offset;
}

TEST(KernelShape, LoopStep)
{
    struct Case {
        int loopstep;
        int reach;
        float multiplier;
        int step;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The multiplier is cut to a whole number before dividing: 2 + 21 / 7 is 5, whereas 21 /
    // 7.0875 would give 2 and a step of 4. The 1e20 case exceeds int, yet must still act as a huge
    // divisor and leave just the loopstep.
    const Case cases[] = {
        {1, 500, 11.375f, 46}, // 1 + 500 / 11
        {1, 10, 11.375f, 1},
        {2, 21, 7.0875f, 5},
        {1, 500, 1.0f, 501},
        // An unprepared record would divide by zero: the divisor counts as 1.
        {1, 500, 0.0f, 501},
        {1, 500, 0.9f, 501},
        {1, 500, -4.0f, 501},
        {1, 500, nan, 501},
        {1, 500, 1e20f, 1},
    };
    for (const Case &c : cases) {
        auto params = std::make_unique<MP_Params>();
        params->cpu_loopstep_mulitplier = c.multiplier;
        EXPECT_EQ(MP_calcLoopstep(c.loopstep, c.reach, params.get()), c.step)
            << c.loopstep << " + " << c.reach << " / " << c.multiplier;
    }
}

TEST(KernelShape, PackFactorFromTheSearchSize)
{
    struct Case {
        const char *name;
        float quality; // p[1][0]
        int factor;
    };
    // Within one name family a larger search size never raises the factor; 0.28 and 0.3 straddle
    // the drop from 16 to 8. A name outside the families gives 0, and a NaN quality gives the same
    // 64 as quality 0.
    const Case cases[] = {
        {"MP_calcPixelDeNoiseHD", 0.0f, 64},       // search size 1
        {"MP_calcPixelHDLumSharpen", 0.25f, 32},   // 3
        {"MP_calcPixelDeNoiseHD", 0.5f, 16},       // 5
        {"MP_calcPixelHDSharpen", 0.7f, 8},        // 7
        {"MP_calcPixelDeNoiseLumIterHD", 1.0f, 4}, // 10
        {"MP_calcPixelDeNoiseUHD", 0.0f, 4},       // 11
        {"MP_calcPixelDeNoiseLumUHD", 0.5f, 4},
        {"MP_calcPixelUHDLumSharpen", 1.0f, 4},    // 20
        {"MP_calcPixelDeNoiseU2HD", 0.28f, 16},    // 14
        {"MP_calcPixelDeNoiseU2HD", 0.3f, 8},      // 15
        {"MP_calcPixelU2HDLumSharpen", 1.0f, 8},   // 50
        {"MP_calcPixelMaskDeNoiseLumHD", 0.0f, 0}, // an HD kernel, but not one of these
        {"MP_calcPixelSharpen", 0.0f, 0},
        {"MP_calcPixelDeNoiseLumU", 0.5f, 8}, // begins a UHD and a U2HD name: U2HD
        {"MP_calcPixelDeNoiseHD", std::numeric_limits<float>::quiet_NaN(), 64},
    };
    for (const Case &c : cases) {
        auto params = std::make_unique<MP_Params>();
        params->p[1][0] = c.quality;
        EXPECT_EQ(MP_GetDeNoiseHDPackFactor(c.name, params.get()), c.factor) << c.name << " q=" << c.quality;
    }
    // A known name does not help without a record: the result is 0, as for an unknown kernel.
    EXPECT_EQ(MP_GetDeNoiseHDPackFactor("MP_calcPixelDeNoiseHD", nullptr), 0);
}

} // namespace kernel_shape_test
