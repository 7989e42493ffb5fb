/*
 * Runs worker functions over pixel rows or slices of a table and compares what they store with
 * values worked out by hand. Each job takes pointers into vectors owned by the test, which must
 * outlive the call, while MP_Params carries the matrices, luminance weights and geometry. A shape
 * has to be prepared before a job that names its row is run, and its buffers are freed afterwards.
 * The last tests cover the kernel pack count and its product with a global setting.
 */
#include "core/band_workers.h"

#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace band_workers_test {

TEST(ShowMaskBand, MovesEachChannelTowardTheMaskGrey)
{
    // G = (trunc(curve[L] x 16383) x M) >> 14, Q = (s G + (16384 - s) P) >> 14, stored
    // through the float blend: 0.5 x 16383 -> 8191, x 65535 >> 14 -> 32763;
    // 0.25 -> 4095, x 32768 >> 14 -> 8190, then halfway toward it at s = 8192.
    struct Case {
        float curveValue;
        uint16_t mask;
        int strength;
        uint16_t expected[3];
    };
    const Case cases[] = {
        {0.5f, 65535, 16384, {32763, 32763, 32763}},
        {0.25f, 32768, 8192, {4595, 19095, 36862}},
        {0.25f, 32768, 2, {1000, 30000, 65535}}, // too weak to show: not run at all
    };
    for (const Case &c : cases) {
        std::vector<float> curve(65536, 0.0f);
        // The luminance sample 4000 is itself the index into the 65536 entries. The rest stay 0,
        // so a lookup at a wrong index gives grey 0 and misses the expected values of the first
        // two cases.
        curve[4000] = c.curveValue;
        std::vector<uint16_t> image = {1000, 30000, 65535};
        const uint16_t luminance[1] = {4000};
        const uint16_t mask[1] = {c.mask};
        MP_Params params{};
        MP_ShowMaskJob job;
        job.width = 1;
        job.height = 1;
        job.destination = image.data();
        job.luminance = luminance;
        job.mask = mask;
        job.curve = curve.data();
        job.strength = c.strength;
        MP_MT_ShowMask(&job, &params);
        EXPECT_EQ(image, std::vector<uint16_t>(c.expected, c.expected + 3)) << "strength " << c.strength;
    }
}

TEST(ShowMaskBand, PixelsOutsideTheGeometryKeepTheirValues)
{
    constexpr int W = 40;
    MP_Params params{};
    float *shape = params.p[9];
    // 0.1 x 40 columns puts the centre at x = 4, and column 39 lies far outside. The values go
    // into row 9, the same row that is prepared and named in the job below.
    const float set[8] = {1, 0.1f, 0.9f, 0.5f, 0.5f, 1, 0.1f, 0.5f}; // additive, around x = 4
    std::copy(set, set + 8, shape);
    MP_PrepareGeometrySets(W, 1, 9, &params);
    ASSERT_NE(params.geometry_needed, 0);

    std::vector<uint16_t> image(W * 3, 20000);
    const std::vector<uint16_t> luminance(W, 100), mask(W, 65535);
    // Curve 1, mask 65535 and strength 16384 give a grey of 16383 x 65535 >> 14 = 65531, far above
    // the starting 20000, so a rise at the centre cannot be mistaken for rounding.
    const std::vector<float> curve(65536, 1.0f);
    MP_ShowMaskJob job;
    job.width = W;
    job.height = 1;
    job.destination = image.data();
    job.luminance = luminance.data();
    job.mask = mask.data();
    job.curve = curve.data();
    job.strength = 16384;
    job.geometryRow = 9;
    MP_MT_ShowMask(&job, &params);
    EXPECT_GT(image[4 * 3], 20000);       // the shape's centre shows the mask
    EXPECT_EQ(image[(W - 1) * 3], 20000); // outside: untouched
    EXPECT_EQ(image[(W - 1) * 3 + 2], 20000);
    MP_FreeGeometrySetBuffers();
}

struct PrePassCase {
    const char *what;
    float strength;
    float shadowWeight;
    float offsets[3];
    // First matrix, copied to params.p[3]. The second one, in params.p[4], stays the identity, so
    // the result shows the effect of this one alone.
    float m1[9];
    std::vector<uint16_t> source; // 2 x 1 pixels
    std::vector<uint16_t> expected;
};

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(CombinedPrePassBand, WorkedCases)
{
    const PrePassCase cases[] = {
        {"all steps neutral copies",
         -1.0f,
         0.0f,
         {0, 0, 0},
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         {1000, 2500, 3000, 40000, 50000, 60000},
         {1000, 2500, 3000, 40000, 50000, 60000}},
        {"a flat window leaves the normalisation out",
         0.5f,
         0.0f,
         {0, 0, 0},
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         {7000, 7000, 7000, 7000, 7000, 7000},
         {7000, 7000, 7000, 7000, 7000, 7000}},
        // lum 0.25 R + 0.5 G + 0.25 B: E = 0.0343328, F^2 = 0.8673837, each channel
        // becomes 0.1326 X + E F^2 65535; the bright pixel (E > 0.5) stays.
        {"shadows desaturate",
         -1.0f,
         1.0f,
         {0, 0, 0},
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         {1000, 2500, 3000, 40000, 50000, 60000},
         {2084, 2283, 2349, 40000, 50000, 60000}},
        // W = 0.3 x 0.33333 + 1 = 1.099999: red x 1.099999, green x 0.999999, blue x 0.899999;
        // the first matrix swaps red and blue, a product above 65535 is clamped.
        {"offsets and matrices",
         -1.0f,
         0.0f,
         {0, 0.1f, 0.2f},
         {0, 0, 1, 0, 1, 0, 1, 0, 0},
         {1000, 2000, 3000, 62000, 100, 10},
         {2699, 1999, 1099, 8, 99, 65535}},
    };
    for (const PrePassCase &c : cases) {
        MP_Params params{};
        params.lumr = 0.25f;
        params.lumg = 0.5f;
        params.lumb = 0.25f;
        std::copy(c.m1, c.m1 + 9, params.p[3]);
        std::copy(kIdentity, kIdentity + 9, params.p[4]);
        std::vector<uint16_t> out(6, 0);
        MP_CombinedPrePassJob job;
        job.width = 2;
        job.height = 1;
        job.source = c.source.data();
        job.destination = out.data();
        job.strength = c.strength;
        job.shadowWeight = c.shadowWeight;
        std::copy(c.offsets, c.offsets + 3, job.offsets);
        TaskFuncParams task{};
        task.params = &params;
        task.job = &job;
        MP_MT_RunRowBands(MP_CombinedPrePassBand, &task, 1, 2);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(CombinedPrePassBand, PowerTableFillsEverySlice)
{
    // A power of a non-negative base cannot be -1, so an entry that no slice writes stays negative
    // and fails the loop at the end.
    std::vector<float> table(65536, -1.0f);
    MP_CombinedPrePassJob job;
    job.strength = 1.5f;
    job.powerTable = table.data();
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(MP_CombinedPrePassPowerTable, &task, 3);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[65535], 1.0f);
    // 21845 is 65535 / 3, a base of about 0.33333, and lies where the first third of the table
    // ends. The exponent is the strength 1.5 plus 0.001.
    EXPECT_EQ(table[21845], std::pow(21845.0f * 1.5259022e-5f, 1.501f));
    for (float v : table)
        ASSERT_GE(v, 0.0f);
}

TEST(KernelPackSize, CountFollowsTheReach)
{
    struct Case {
        int radius;
        float exponent;
        int packOverride;
        int count;
    };
    // An override other than 0 replaces the computed count but is held between 2 and 256: 40 stays
    // 40, 300 becomes 256 and 1 becomes 2. Without one, radius 50 gives 200 at exponent 4 and 80
    // at exponent 1.
    const Case cases[] = {
        {0, 4, 0, 128},       {2, 4, 0, 128},  {3, 4, 0, 256} /* 2.5 x 112, capped */,
        {50, 4, 0, 200},      {50, 1, 0, 80},  {451, 4, 0, 80},
        {5000, 0.01f, 0, 16}, {110, 2, 0, 96}, {50, 4, 40, 40},
        {0, 4, 300, 256},     {0, 4, 1, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_KernelPackCount(c.radius, c.exponent, c.packOverride), c.count)
            << "r " << c.radius << ", e " << c.exponent << ", override " << c.packOverride;
}

TEST(KernelPackSize, ScalesTheKernelsReachAndMultipliesByThePackFactor)
{
    // The maximum is global state, so it is saved here and put back at the end. EXPECT checks do
    // not leave the test, so a failure still reaches that line.
    const int previous = MP_UI_GetMaxPixelPerKernelPack();
    MP_UI_SetMaxPixelPerKernelPack(8192);
    MP_Params record{};
    record.unit_kernel_multiplier = 0.5f;
    record.kernel_exponent = 4.0f;
    record.previewscalingfactor = 1.0f;
    EXPECT_EQ(MP_GetKernelPackSize("MP_calcPixelBasicTools", &record), 128 * 8192); // reach 0
    EXPECT_EQ(MP_GetKernelPackSize("MP_calcPixelStyleLomo", &record), 200 * 8192);  // reach 100 -> r 50
    MP_UI_SetMaxPixelPerKernelPack(previous);
}

} // namespace band_workers_test
