// Masks from a picked position: the window mean, the fall-off from the tolerance for the
// three distances, replacing and adding, the reuse of the analysis buffer, the refusals
// and the buffer belonging to the thread that asked for it.

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/types.h"
#include "masks/create_mask_buffer.h"
#include "masks/pick_masks.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pick_masks_test
{

class PickMasks : public ::testing::Test
{
protected:
    static constexpr int kW = 24, kH = 10;
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
        MP_UI_SetAbort(0);
        MP_UI_ReleaseCreateMaskBuffer();
    }
    void TearDown() override { MP_UI_ReleaseCreateMaskBuffer(); }
    // Left half (x < 12) one colour, right half another. Values below 28000 come through
    // the buffer's box blur unchanged on flat areas.
    static std::vector<uint16_t> halves(const uint16_t left[3], const uint16_t right[3])
    {
        std::vector<uint16_t> image(size_t(kW) * kH * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    image[(size_t(y) * kW + x) * 3 + c] = x < kW / 2 ? left[c] : right[c];
        return image;
    }
    std::vector<uint16_t> mask = std::vector<uint16_t>(size_t(kW) * kH, 0);
    uint16_t at(int x, int y) const { return mask[size_t(y) * kW + x]; }
};

TEST_F(PickMasks, MeanAtPosition)
{
    // 3 x 2 pixels, red = 10 x index, green = 1000, blue = index.
    std::vector<uint16_t> image;
    for (int i = 0; i < 6; ++i)
        image.insert(image.end(), {uint16_t(10 * i), 1000, uint16_t(i)});
    int r = -1, g = -1, b = -1;
    MP_CalcRGB16MeanAtPos(1, 0, 3, 2, image.data(), 0, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 1);
    // At (0, 0) with radius 1 the clamped window counts the corner pixel four times:
    // (0 + 0 + 10 + 0 + 0 + 10 + 30 + 30 + 40) / 9 = 13.
    MP_CalcRGB16MeanAtPos(0, 0, 3, 2, image.data(), 1, &r, &g, &b);
    EXPECT_EQ(r, 13);
    EXPECT_EQ(g, 1000);
    EXPECT_EQ(b, 1); // 13 / 9
    MP_CalcRGB16MeanAtPos(0, 0, 3, 2, image.data(), 1, nullptr, &g, nullptr);
    MP_CalcRGB16MeanAtPos(0, 0, 3, 2, nullptr, 1, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
}

TEST_F(PickMasks, LuminanceFallOffFromTheTolerance)
{
    // Greys 10000 and 12000: luminance distance 2000 >> 2 = 500.
    const uint16_t dark[3] = {10000, 10000, 10000}, light[3] = {12000, 12000, 12000};
    const auto image = halves(dark, light);
    struct Case {
        float tolerance;
        uint16_t far; // the other half, away from the border: (f - 500) x 65535 / f
    } cases[] = {
        {0.0f, 25525},  // f = trunc(16383 x 0.05) = 819
        {0.1f, 31892},  // f = 974
        {0.5f, 58577},  // f = 4710
        {1.0f, 63534},  // f = 16383
        {-3.0f, 25525}, // held at 0
        {NAN, 25525},   // a NaN counts as 0
        {2.0f, 63534},  // held at 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tolerance);
        ASSERT_EQ(MP_UI_CreateMaskAtPosFromLuminance(1, 3, 5, kW, kH, mask.data(), image.data(), c.tolerance),
                  MP_SUCCESS);
        EXPECT_EQ(at(0, 0), 65535);
        EXPECT_EQ(at(8, 9), 65535);
        EXPECT_EQ(at(20, 5), c.far);
        EXPECT_EQ(at(kW - 1, 0), c.far);
    }
}

TEST_F(PickMasks, ReplaceClearsAndAddKeepsTheLarger)
{
    // Distance (25000 - 10000) >> 2 = 3750, beyond the tolerance 0 (f = 819).
    const uint16_t dark[3] = {10000, 10000, 10000}, light[3] = {25000, 25000, 25000};
    const auto image = halves(dark, light);
    for (int add : {0, 1}) {
        SCOPED_TRACE(add);
        std::fill(mask.begin(), mask.end(), 40000);
        ASSERT_EQ(MP_UI_CreateMaskAtPos(2, add, 3, 5, kW, kH, mask.data(), image.data(), 0.0f), MP_SUCCESS);
        EXPECT_EQ(at(2, 2), 65535);
        EXPECT_EQ(at(20, 5), add == 1 ? 40000 : 0);
    }
    // add = 1 adds; any other value replaces.
    std::fill(mask.begin(), mask.end(), 40000);
    ASSERT_EQ(MP_UI_CreateMaskAtPos(2, 7, 3, 5, kW, kH, mask.data(), image.data(), 0.0f), MP_SUCCESS);
    EXPECT_EQ(at(20, 5), 0);
}

TEST_F(PickMasks, ColourIgnoresBrightnessAndDetailSelectsItsOwnPixel)
{
    // Every grey has the same colour direction: one picked grey selects all of them.
    const uint16_t dark[3] = {3000, 3000, 3000}, light[3] = {60000, 60000, 60000};
    ASSERT_EQ(MP_UI_CreateMaskAtPos(1, 0, 3, 5, kW, kH, mask.data(), halves(dark, light).data(), 0.0f), MP_SUCCESS);
    EXPECT_EQ(mask, std::vector<uint16_t>(mask.size(), 65535));

    // Red against grey: directions (65534, 65, 65) and (37836, 37836, 37836), distance
    // (27698 + 2 x 37771 + 37771) >> 4 = 8813; at tolerance 1 (65535 - 8813 x 65535 / 16383).
    const uint16_t red[3] = {65535, 0, 0};
    MP_UI_ReleaseCreateMaskBuffer(); // same size and kind: the grey analysis would be reused
    ASSERT_EQ(MP_UI_CreateMaskAtPos(1, 0, 20, 5, kW, kH, mask.data(), halves(dark, red).data(), 1.0f), MP_SUCCESS);
    EXPECT_EQ(at(22, 0), 65535);
    EXPECT_NEAR(at(2, 0), 30281, 40); // the blur may move the saturated values by a few
    ASSERT_EQ(MP_UI_CreateMaskAtPos(1, 0, 20, 5, kW, kH, mask.data(), halves(dark, red).data(), 0.0f), MP_SUCCESS);
    EXPECT_EQ(at(2, 0), 0);

    // Detail: the picked pixel's own value is at distance 0.
    MP_UI_ReleaseCreateMaskBuffer();
    const auto pattern = qm_test::patternImage(kW, kH);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{7, 3}, std::pair{kW - 1, kH - 1}}) {
        ASSERT_EQ(MP_UI_CreateMaskAtPos(3, 0, x, y, kW, kH, mask.data(), pattern.data(), 0.0f), MP_SUCCESS);
        EXPECT_EQ(at(x, y), 65535) << x << "," << y;
    }
}

TEST_F(PickMasks, APositionBesideTheImageIsTakenAtItsEdge)
{
    const auto pattern = qm_test::patternImage(kW, kH);
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(MP_UI_CreateMaskAtPos(mode, 0, kW - 1, 0, kW, kH, mask.data(), pattern.data(), 0.4f), MP_SUCCESS);
        const std::vector<uint16_t> edge = mask;
        ASSERT_EQ(MP_UI_CreateMaskAtPos(mode, 0, kW + 50, -7, kW, kH, mask.data(), pattern.data(), 0.4f), MP_SUCCESS);
        EXPECT_EQ(mask, edge);
    }
}

TEST_F(PickMasks, TheAnalysisIsBuiltOncePerSizeAndKind)
{
    const auto pattern = qm_test::patternImage(kW, kH);
    MP_UI_SetLogOutput(1);
    testing::internal::CaptureStdout();
    MP_UI_CreateMaskAtPos(2, 0, 1, 1, kW, kH, mask.data(), pattern.data(), 0.5f);
    MP_UI_CreateMaskAtPos(2, 1, 5, 1, kW, kH, mask.data(), pattern.data(), 0.5f); // reused
    const uint16_t *luminanceBuffer = MP_CreateMaskBuffer.data;
    MP_UI_CreateMaskAtPos(3, 0, 1, 1, kW, kH, mask.data(), pattern.data(), 0.5f); // another kind
    std::string out = testing::internal::GetCapturedStdout();
    MP_UI_SetLogOutput(0);
    const auto count = [&](const std::string &what) {
        size_t n = 0;
        for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("MP ---> MP_UI_AllocCreateMaskBuffer - Blursize: 2 \r\n"), 2u) << out;
    EXPECT_EQ(count("MP_UI_CreateMaskAtPosFromLuminance "), 2u);
    EXPECT_EQ(count("MP_UI_CreateMaskAtPosFromDetail "), 1u);
    EXPECT_NE(luminanceBuffer, nullptr);
    EXPECT_EQ(MP_CreateMaskBuffer.kind, MP_CREATEMASK_DETAIL);
    EXPECT_EQ(MP_CreateMaskBuffer.width, kW);

    MP_UI_ReleaseCreateMaskBuffer();
    EXPECT_EQ(MP_CreateMaskBuffer.data, nullptr);
    EXPECT_EQ(MP_CreateMaskBuffer.width, 0);
    EXPECT_EQ(MP_CreateMaskBuffer.height, -1);
}

TEST_F(PickMasks, RefusalsLeaveTheMask)
{
    const auto pattern = qm_test::patternImage(kW, kH);
    std::fill(mask.begin(), mask.end(), 1234);
    const std::vector<uint16_t> before = mask;
    struct Case {
        int mode, width;
        uint16_t *target;
        const uint16_t *image;
        int result;
    } cases[] = {
        {1, kW, nullptr, pattern.data(), MP_ZEROPOINTER}, // no mask
        {2, kW, mask.data(), nullptr, MP_ZEROPOINTER},    // no image
        {3, 0, mask.data(), pattern.data(), MP_BADSIZE},  // no width
        {0, kW, mask.data(), pattern.data(), -99},        // pick modes other than 1..3
        {4, kW, mask.data(), pattern.data(), -99},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MP_UI_CreateMaskAtPos(c.mode, 0, 1, 1, c.width, kH, c.target, c.image, 0.5f), c.result) << c.mode;
        EXPECT_EQ(mask, before);
    }
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_UI_CreateMaskAtPos(1, 0, 1, 1, kW, kH, mask.data(), pattern.data(), 0.5f), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(mask, before);

    // The buffer itself: no size, no image, an unknown kind.
    EXPECT_EQ(MP_UI_AllocCreateMaskBuffer(0, kH, pattern.data(), 0), nullptr);
    EXPECT_EQ(MP_UI_AllocCreateMaskBuffer(kW, kH, nullptr, 0), nullptr);
    EXPECT_EQ(MP_UI_AllocCreateMaskBuffer(kW, kH, pattern.data(), 3), nullptr);
    EXPECT_EQ(MP_CreateMaskBuffer.data, nullptr);
    EXPECT_EQ(MP_CreateMaskBuffer.height, -1);
}

TEST_F(PickMasks, AnotherThreadHasABufferOfItsOwn)
{
    const auto pattern = qm_test::patternImage(kW, kH);
    const uint16_t *mine = MP_UI_AllocCreateMaskBuffer(kW, kH, pattern.data(), MP_CREATEMASK_PLAIN);
    ASSERT_NE(mine, nullptr);
    const std::vector<uint16_t> contents(mine, mine + size_t(kW) * kH * 3);
    std::thread other([&] {
        MP_UI_SetLogOutput(0);
        EXPECT_EQ(MP_CreateMaskBuffer.data, nullptr);
        EXPECT_NE(MP_UI_AllocCreateMaskBuffer(kW / 2, kH, pattern.data(), MP_CREATEMASK_COLOR), nullptr);
    });
    other.join();
    EXPECT_EQ(MP_UI_AllocCreateMaskBuffer(kW, kH, pattern.data(), MP_CREATEMASK_PLAIN), mine);
    EXPECT_TRUE(std::equal(contents.begin(), contents.end(), mine));
}

} // namespace pick_masks_test
