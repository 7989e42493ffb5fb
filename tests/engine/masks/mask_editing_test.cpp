// The selective painter's whole-mask edits: worked erosion and dilation weights, the
// pass alternation, the median, both gamma branches, the paste modes, the smoothing
// presets' kernel sizes, and the refusals that leave the plane as it was.

#include "core/blur.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "masks/mask_editing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mask_editing_test
{

// Runs in-place edits on small 16-bit planes and compares the result with hand-worked values, with
// a reference built in the test, or with a direct call of the blur. A test fills a vector, hands
// its raw pointer with width and height to the edit, then looks at both the return code and the
// pixels. The log switch and the abort flag are engine state that outlives a call, so the fixture
// sets the engine up with logging off before a test and clears the abort flag after it.
class MaskEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The capture has to start before the initialisation and end after logging is off, so that
        // whatever is printed in between stays out of the test output.
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
    }
    // Runs even when a test fails, so an abort flag set there cannot make the next test's edits
    // return MP_ABORTED.
    void TearDown() override { MP_UI_SetAbort(0); }
};

// Builds a repeatable plane: the same seed gives the same pixels on each run, so a failure can be
// reproduced. The seed is a by-value copy that advances once per pixel.
std::vector<uint16_t> noisePlane(int width, int height, uint32_t seed)
{
    std::vector<uint16_t> plane(size_t(width) * size_t(height));
    // The 32-bit arithmetic wraps by definition because it is unsigned; the upper 16 bits become
    // the pixel.
    for (uint16_t &v : plane)
        v = uint16_t((seed = seed * 1103515245u + 12345u) >> 16);
    return plane;
}

TEST_F(MaskEditing, ErosionAndDilationWeighTheDarkerOrBrighterNeighbours)
{
    // One black pixel in white: its orthogonal neighbours become (65535 + 16 x 0) / 17,
    // its diagonal ones (65535 + 8 x 0) / 9; the black pixel has no darker neighbour.
    std::vector<uint16_t> plane(5 * 5, 65535);
    plane[2 * 5 + 2] = 0;
    ASSERT_EQ(MP_MT_CalcSPGrey16Erode(1, 5, 5, plane.data()), MP_SUCCESS);
    EXPECT_EQ(plane[2 * 5 + 2], 0);
    for (int i : {1 * 5 + 2, 3 * 5 + 2, 2 * 5 + 1, 2 * 5 + 3})
        EXPECT_EQ(plane[i], 3855) << i;
    // 65535 / 9 is 7281.67, so this value also pins down that the division truncates.
    for (int i : {1 * 5 + 1, 1 * 5 + 3, 3 * 5 + 1, 3 * 5 + 3})
        EXPECT_EQ(plane[i], 7281) << i;
    // The corner is two pixels from the black one, outside its 3 x 3 neighbourhood, and one pass
    // must not reach it.
    EXPECT_EQ(plane[0], 65535);

    // Mixed neighbours around a centre of 1000 (the value equal to it counts for neither).
    const std::vector<uint16_t> mixed = {100, 0, 5000, 2000, 1000, 500, 900, 3000, 1000};
    // The quotients are integer divisions: 17000 / 49 gives 346 and 121000 / 41 gives 2951.
    struct Case {
        int32_t (*edit)(int, int, int, uint16_t *);
        uint16_t centre;
    } cases[] = {
        // (1000 + 16 x (0 + 500) + 8 x (100 + 900)) / (1 + 32 + 16)
        {MP_MT_CalcSPGrey16Erode, 17000 / 49},
        // (1000 + 16 x (2000 + 3000) + 8 x 5000) / (1 + 32 + 8)
        {MP_MT_CalcSPGrey16Dilate, 121000 / 41},
    };
    for (const Case &c : cases) {
        // The edit overwrites its input, so each case needs a fresh copy. Only the centre is
        // compared, as it alone has all eight neighbours inside the plane.
        std::vector<uint16_t> p = mixed;
        ASSERT_EQ(c.edit(1, 3, 3, p.data()), MP_SUCCESS);
        EXPECT_EQ(p[4], c.centre);
    }
}

TEST_F(MaskEditing, PassesFollowOneAnother)
{
    // n passes are n single passes in a row, whichever plane the last one wrote; n <= 0
    // changes nothing. The plane is one column narrower than tall, an odd size for the
    // border columns.
    constexpr int w = 9, h = 10;
    const std::vector<uint16_t> start = noisePlane(w, h, 99);
    for (auto edit : {MP_MT_CalcSPGrey16Erode, MP_MT_CalcSPGrey16Dilate, MP_MT_CalcSPGrey16Median}) {
        // Carried across the loop over n: after round n it has had n single passes, while the
        // plane it is compared with starts afresh and gets n passes in one call.
        std::vector<uint16_t> stepwise = start;
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(edit(1, w, h, stepwise.data()), MP_SUCCESS);
            std::vector<uint16_t> together = start;
            ASSERT_EQ(edit(n, w, h, together.data()), MP_SUCCESS);
            EXPECT_EQ(together, stepwise);
        }
        for (int n : {0, -2}) {
            std::vector<uint16_t> same = start;
            EXPECT_EQ(edit(n, w, h, same.data()), MP_SUCCESS);
            EXPECT_EQ(same, start);
        }
    }
}

TEST_F(MaskEditing, MedianOfTheClampedNeighbourhood)
{
    std::vector<uint16_t> plane(5 * 4, 1000);
    // Indices 7 and 12 are (2, 1) and (2, 2), both off the border. A window therefore holds each
    // outlier at most once, and at least seven of its nine values are 1000.
    plane[7] = 65535;
    plane[12] = 0;
    ASSERT_EQ(MP_MT_CalcSPGrey16Median(1, 5, 4, plane.data()), MP_SUCCESS);
    EXPECT_EQ(plane, std::vector<uint16_t>(5 * 4, 1000));

    constexpr int w = 7, h = 5;
    const std::vector<uint16_t> noise = noisePlane(w, h, 12345);
    std::vector<uint16_t> median = noise;
    ASSERT_EQ(MP_MT_CalcSPGrey16Median(1, w, h, median.data()), MP_SUCCESS);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Reference median: nine samples read from the untouched noise, with coordinates
            // clamped so that border pixels repeat. A corner pixel counts four times in its own
            // window. After sorting, index 4 is the middle one.
            std::vector<uint16_t> around;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    around.push_back(noise[std::clamp(y + dy, 0, h - 1) * w + std::clamp(x + dx, 0, w - 1)]);
            std::sort(around.begin(), around.end());
            EXPECT_EQ(median[y * w + x], around[4]) << x << ", " << y;
        }

    // A single column or row is its own neighbourhood at the sides.
    std::vector<uint16_t> column = {10, 50, 20, 70, 30};
    // With width 1 each value enters the window three times, so the result is the median of three
    // vertical values: row 1 sees 10, 50, 20 and gives 20, while row 4 sees 70, 30, 30 and gives
    // 30.
    ASSERT_EQ(MP_MT_CalcSPGrey16Median(1, 1, 5, column.data()), MP_SUCCESS);
    EXPECT_EQ(column, (std::vector<uint16_t>{10, 20, 50, 30, 30}));
}

TEST_F(MaskEditing, GammaOfBothBranches)
{
    // Below 1 the results match 65535 x (in / 65535)^gamma, truncated: 16384 at 0.5 gives
    // 32767.75, hence 32767. At -1 an input of 0 would be infinite and is held at 65535. Above 1
    // the expected values depart from that formula: 65535 at 2 gives 65407, and 32768 at 3 gives
    // 8144 rather than 8192.
    struct Case {
        float gamma;
        uint16_t in, out;
    } const cases[] = {
        {2.0f, 0, 0},         {2.0f, 64, 1},       {2.0f, 65, 1},     {2.0f, 65535, 65407},
        {3.0f, 32768, 8144},  {0.5f, 0, 0},        {0.5f, 1, 255},    {0.5f, 16384, 32767},
        {0.5f, 65535, 65535}, {0.25f, 100, 12952}, {-1.0f, 0, 65535}, {-1.0f, 65535, 65535},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gamma << " on " << c.in);
        std::vector<uint16_t> plane(3 * 2, c.in);
        ASSERT_EQ(MP_MT_CalcSPGrey16Gamma(c.gamma, 3, 2, plane.data()), MP_SUCCESS);
        EXPECT_EQ(plane, std::vector<uint16_t>(3 * 2, c.out));
    }
}

TEST_F(MaskEditing, PasteModes)
{
    const std::vector<uint16_t> source = {0, 100, 65535, 3000};
    const std::vector<uint16_t> before = {50, 100, 0, 65535};
    // Mode 0 copies the source, 1 keeps the larger value, 2 the smaller, and 3 the absolute
    // difference, as in 65535 - 3000 = 62535. An unknown mode still returns MP_SUCCESS but leaves
    // the destination alone.
    struct Case {
        int mode;
        std::vector<uint16_t> after;
    } const cases[] = {
        {0, {0, 100, 65535, 3000}},
        {1, {50, 100, 65535, 65535}},
        {2, {0, 100, 0, 3000}},
        {3, {50, 0, 65535, 62535}},
        {4, before},
        {-1, before},
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> destination = before;
        EXPECT_EQ(MP_MT_CalcSPGrey16PasteBoolean(c.mode, 2, 2, source.data(), destination.data()), MP_SUCCESS);
        EXPECT_EQ(destination, c.after) << "mode " << c.mode;
    }
}

TEST_F(MaskEditing, SmoothingPresetsSetTheBlursKernelSize)
{
    // The larger side L picks the total kernel size; planes two rows high keep it cheap.
    struct Case {
        // At widths 100 and 1400, preset 2 has twice the kernel of preset 1, with the same three
        // passes.
        int preset, width, kernel, passes;
    } const cases[] = {
        {0, 1000, 6, 2},  {0, 1680, 8, 2}, {0, 6000, 28, 2}, {1, 100, 18, 3},
        {1, 1400, 20, 3}, {2, 100, 36, 3}, {2, 1400, 40, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset << ", " << c.width);
        const std::vector<uint16_t> start = noisePlane(c.width, 2, uint32_t(c.width));
        std::vector<uint16_t> expected = start;
        // The reference is the blur itself, called in place with the kernel and passes from the
        // table, so the comparison can be exact.
        ASSERT_EQ(MP_MT_BlurUnsignedShortBufferKernelSize(c.kernel, c.passes, c.width, 2, expected.data(),
                                                          expected.data(), 2, 2),
                  MP_SUCCESS);
        std::vector<uint16_t> smoothed = start;
        ASSERT_EQ(MP_CalcSPGrey16Smooth(c.preset, c.width, 2, smoothed.data()), MP_SUCCESS);
        EXPECT_EQ(smoothed, expected);
        // Without this, a blur that did nothing would pass the comparison above, since both planes
        // would still equal the start.
        EXPECT_NE(smoothed, start);
    }
    std::vector<uint16_t> plane = noisePlane(40, 30, 7);
    const std::vector<uint16_t> start = plane;
    // A preset outside 0 to 2 is accepted as a successful call that changes nothing.
    EXPECT_EQ(MP_CalcSPGrey16Smooth(3, 40, 30, plane.data()), MP_SUCCESS);
    EXPECT_EQ(plane, start);
}

TEST_F(MaskEditing, RefusalsLeaveThePlaneAsItWas)
{
    std::vector<uint16_t> plane = noisePlane(4, 3, 5), other = noisePlane(4, 3, 6);
    const std::vector<uint16_t> start = plane;
    uint16_t *p = plane.data();
    const uint16_t *o = other.data();
    // The calls run while this array is being initialised, in the order listed and all on the same
    // plane. Rows that combine a null pointer with a bad size fix which check comes first: erosion
    // reports the pointer, smoothing the size. A NaN gamma counts as success without an edit.
    struct Case {
        const char *what;
        int32_t result, expected;
    } const cases[] = {
        // A missing plane is named first, except by the smoothing.
        {"erode null", MP_MT_CalcSPGrey16Erode(1, 0, 3, nullptr), MP_ZEROPOINTER},
        {"erode size", MP_MT_CalcSPGrey16Erode(1, 0, 3, p), MP_NORESOLUTION},
        {"dilate size", MP_MT_CalcSPGrey16Dilate(1, 4, -1, p), MP_NORESOLUTION},
        {"median null", MP_MT_CalcSPGrey16Median(1, -4, 3, nullptr), MP_ZEROPOINTER},
        {"gamma null", MP_MT_CalcSPGrey16Gamma(2.0f, 0, 0, nullptr), MP_ZEROPOINTER},
        {"gamma size", MP_MT_CalcSPGrey16Gamma(2.0f, 4, 0, p), MP_NORESOLUTION},
        {"gamma NaN", MP_MT_CalcSPGrey16Gamma(std::nanf(""), 4, 3, p), MP_SUCCESS},
        {"paste source", MP_MT_CalcSPGrey16PasteBoolean(0, 4, 3, nullptr, p), MP_ZEROPOINTER},
        {"paste destination", MP_MT_CalcSPGrey16PasteBoolean(0, 0, 3, o, nullptr), MP_ZEROPOINTER},
        {"paste size", MP_MT_CalcSPGrey16PasteBoolean(0, 0, 3, o, p), MP_NORESOLUTION},
        {"smooth size", MP_CalcSPGrey16Smooth(0, 0, 3, nullptr), MP_NORESOLUTION},
        {"smooth null", MP_CalcSPGrey16Smooth(0, 4, 3, nullptr), MP_ZEROPOINTER},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // One comparison covers all the calls in the table, because they shared this plane.
    EXPECT_EQ(plane, start);

    // A cancelled calculation does not leave a half-edited mask behind.
    MP_UI_SetAbort(1);
    // The flag is set once and has to hold for all five calls, so an edit that cleared it would
    // make the next expectation fail.
    EXPECT_EQ(MP_MT_CalcSPGrey16Erode(3, 4, 3, p), MP_ABORTED);
    EXPECT_EQ(MP_MT_CalcSPGrey16Median(1, 4, 3, p), MP_ABORTED);
    EXPECT_EQ(MP_CalcSPGrey16Smooth(1, 4, 3, p), MP_ABORTED);
    EXPECT_EQ(MP_MT_CalcSPGrey16Gamma(0.5f, 4, 3, p), MP_ABORTED);
    EXPECT_EQ(MP_MT_CalcSPGrey16PasteBoolean(1, 4, 3, o, p), MP_ABORTED);
    EXPECT_EQ(plane, start);
}

TEST_F(MaskEditing, TimingLinesOnlyWithTheLogOutput)
{
    std::vector<uint16_t> plane(4, 1000), other(4, 0);
    MP_UI_SetLogOutput(1);
    // Logging is on and the capture running before the first edit, and the text is collected
    // before any expectation, so failure messages do not end up in it.
    testing::internal::CaptureStdout();
    MP_MT_CalcSPGrey16Dilate(1, 2, 2, plane.data());
    MP_MT_CalcSPGrey16Gamma(1.0f, 2, 2, plane.data());
    MP_MT_CalcSPGrey16PasteBoolean(1, 2, 2, other.data(), plane.data());
    MP_MT_CalcSPGrey16Erode(1, 2, 2, plane.data());
    const std::string printed = testing::internal::GetCapturedStdout();
    MP_UI_SetLogOutput(0);
    EXPECT_NE(printed.find("MP_MT_CalcSPGrey16Dilate: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("MP_MT_CalcSPGrey16Gamma: "), std::string::npos) << printed;
    // The paste puts its name after the time and ends the line with \r\n, unlike the two above,
    // whose name comes first.
    EXPECT_NE(printed.find(" ms MP_MT_CalcSPGrey16PasteBoolean \r\n"), std::string::npos) << printed;
    // Erosion ran with logging on as well, yet its name must not appear in the output.
    EXPECT_EQ(printed.find("Erode"), std::string::npos) << printed;
}

} // namespace mask_editing_test
