/*
 * Compares a reference bitmap with an exposure of the same or a changed scene and checks the
 * negative corrections the engine paints into a preview plane and a full plane. One scene goes
 * through bitmapOf to become the reference, a second one goes in as plain pixels, and run passes
 * both on. The engine adds to the planes instead of clearing them, so a fresh measurement needs
 * zeroed planes. The options set through MP_UI calls are global and have to be in place before a
 * bitmap or the weights are computed. The last test checks the gradient helpers by themselves.
 */
#include "hdr/deghost_weights.h"

#include "hdr/deghost_bitmaps.h"
#include "hdr_fixtures.h"

#include <gtest/gtest.h>

namespace deghost_weights_test {

using hdr_test::Bitmap;
using hdr_test::Image;
using Plane = std::vector<int16_t>;

constexpr int W = 400, H = 300;

class DeGhostWeightsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    // Option, method, preview factor and panorama outlive a test, so SetUp puts them to known
    // values and TearDown runs the same lines to leave them so for whatever suite follows.
    void SetUp() override
    {
        MP_UI_SetDeGhostOption(0);
        MP_UI_SetDeGhostLocalMethod(0);
        MP_UI_SetPreviewScalingFactor(1.0f);
        MP_UI_SetPanorama360(0);
    }
    void TearDown() override { SetUp(); }

    // A ramp with a bright disc of radius 14 at (cx, cy).
    static Image sceneWithObject(float cx, float cy, float gain = 1.0f)
    {
        Image image(size_t(W) * H * 3);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const float dx = float(x) - cx, dy = float(y) - cy;
                // The ramp runs from 0.15 to just under 0.65, so the disc at 0.95 is brighter than
                // all of it. At gain 0.8 the upper ends become 0.52 and 0.76 and nothing clips,
                // which keeps the order of brightness.
                const float v = (dx * dx + dy * dy < 14.0f * 14.0f) ? 0.95f : 0.15f + 0.5f * float(x) / W;
                std::fill_n(&image[(size_t(y) * W + x) * 3], 3, uint16_t(std::min(1.0f, v * gain) * 65535.0f));
            }
        }
        return image;
    }

    static Bitmap bitmapOf(const Image &image)
    {
        Bitmap bitmap(size_t(W) * H);
        // The kind of bitmap follows the current option, so a test that switches the option has to
        // build its reference again.
        if (MP_UI_GetDeGhostOption())
            MP_CalcDeGhostReferenceMTBLocal(image.data(), bitmap.data(), W, H, nullptr, nullptr);
        else
            MP_CalcDeGhostReferenceMTB(image.data(), bitmap.data(), W, H, nullptr, nullptr);
        return bitmap;
    }

    int run(const Image &exposure, const Bitmap &reference, Plane &preview, Plane &full, float strength = 1.0f,
            int flags = 0)
    {
        return MP_CalcDeGhostWeights(W, H, W, H, exposure.data(), reference.data(), preview.data(), full.data(),
                                     strength, 0.5f, 0.0f, flags);
    }
};

TEST_F(DeGhostWeightsTest, MarksAMovedObjectAndOnlyIt)
{
    const Bitmap reference = bitmapOf(sceneWithObject(100, 150));
    // The same scene, darker, with the object moved 60 pixels to the right.
    const Image exposure = sceneWithObject(160, 150, 0.8f);
    Plane preview(size_t(W) * H, 0), full(preview.size(), 0);
    ASSERT_EQ(run(exposure, reference, preview, full), 1);
    EXPECT_EQ(preview, full); // preview as large as the full image
    // Both places of the object count less; nothing is painted far from them (the
    // largest spot reaches 66 pixels around a 16-pixel block).
    EXPECT_LT(full[size_t(150) * W + 100], -1000);
    EXPECT_LT(full[size_t(150) * W + 160], -1000);
    const int reach = 14 + 66 + 16;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (x < 100 - reach || x > 160 + reach || y < 150 - reach || y > 150 + reach) {
                ASSERT_EQ(full[size_t(y) * W + x], 0) << x << "," << y;
            }
        }
    }
    EXPECT_LE(*std::max_element(full.begin(), full.end()), 0);

    // A second run adds to what the planes hold, down to -32767.
    const Plane once = full;
    run(exposure, reference, preview, full);
    // The chosen pixel is already painted but well short of the limit, so a second run has room to
    // lower it; one at -32767 could not show the addition.
    const auto partly = std::find_if(once.begin(), once.end(), [](int16_t v) { return v < -10 && v > -30000; });
    ASSERT_NE(partly, once.end());
    EXPECT_LT(full[size_t(partly - once.begin())], *partly);
    EXPECT_EQ(*std::min_element(full.begin(), full.end()), -32767);
}

TEST_F(DeGhostWeightsTest, NothingToPaint)
{
    const Image still = sceneWithObject(100, 150);
    const Bitmap reference = bitmapOf(still);
    Plane preview(size_t(W) * H, 0), full(preview.size(), 0);
    EXPECT_EQ(run(sceneWithObject(100, 150, 0.9f), reference, preview, full), 0);
    EXPECT_EQ(std::count(full.begin(), full.end(), 0), W * H);

    // Too dark for a meaningful bitmap.
    EXPECT_EQ(run(hdr_test::flatImage(W, H, 0), reference, preview, full), 0);
    // A local method outside 0..3 has no block schedule.
    MP_UI_SetDeGhostLocalMethod(5);
    EXPECT_EQ(run(sceneWithObject(160, 150), reference, preview, full), 0);
    EXPECT_EQ(std::count(full.begin(), full.end(), 0), W * H);
    MP_UI_SetDeGhostLocalMethod(0);

    // Strength 0: ghost blocks are found, but the spots have no strength.
    EXPECT_EQ(run(sceneWithObject(160, 150), reference, preview, full, 0.0f), 1);
    EXPECT_EQ(std::count(full.begin(), full.end(), 0), W * H);

    // The local bitmaps of one scene agree everywhere.
    MP_UI_SetDeGhostOption(1);
    EXPECT_EQ(run(still, bitmapOf(still), preview, full), 0);
    MP_UI_SetDeGhostOption(0);

    EXPECT_EQ(MP_CalcDeGhostWeights(W, H, W, H, nullptr, reference.data(), preview.data(), full.data(), 1, 0.5f, 0, 0),
              MP_ZEROPOINTER);
}

TEST_F(DeGhostWeightsTest, FullPlaneAtTwiceThePreviewSize)
{
    const Bitmap reference = bitmapOf(sceneWithObject(100, 150));
    const Image exposure = sceneWithObject(160, 150);
    Plane preview(size_t(W) * H, 0), full(size_t(2 * W) * 2 * H, 0);
    MP_UI_SetPreviewScalingFactor(0.5f);
    ASSERT_EQ(MP_CalcDeGhostWeights(W, H, 2 * W, 2 * H, exposure.data(), reference.data(), preview.data(), full.data(),
                                    1.0f, 0.5f, 0.0f, 0),
              1);
    // Column 320 and row 300 are the preview's 160 and 150 doubled, where the object now is;
    // column 700 is preview column 350, beyond the reach of either spot.
    EXPECT_LT(full[size_t(300) * 2 * W + 320], -1000);
    EXPECT_EQ(full[size_t(300) * 2 * W + 700], 0);
    // Without a preview factor the engine's sizes give it.
    MP_UI_SetPreviewScalingFactor(0.0f);
    Plane again(full.size(), 0);
    // The first call left its corrections in preview; once cleared, both calls start from the same
    // state.
    std::fill(preview.begin(), preview.end(), 0);
    MP_CalcDeGhostWeights(W, H, 2 * W, 2 * H, exposure.data(), reference.data(), preview.data(), again.data(), 1.0f,
                          0.5f, 0.0f, 0);
    EXPECT_EQ(again, full);
}

TEST_F(DeGhostWeightsTest, PanoramaSpotsContinueAcrossTheSeam)
{
    const Bitmap reference = bitmapOf(sceneWithObject(20, 150));
    const Image exposure = sceneWithObject(60, 150);
    for (int panorama : {0, 1}) {
        MP_UI_SetPanorama360(panorama);
        Plane preview(size_t(W) * H, 0), full(preview.size(), 0);
        ASSERT_EQ(run(exposure, reference, preview, full), 1);
        // Column 395 is 25 columns from the disc centre at 20 when counted across the seam (20 +
        // 400 - 395), but 335 from the nearer centre at 60 without it.
        const int16_t rightEdge = full[size_t(150) * W + W - 5];
        if (panorama) {
            EXPECT_LT(rightEdge, 0);
        } else {
            EXPECT_EQ(rightEdge, 0);
        }
    }
}

TEST_F(DeGhostWeightsTest, GradientWeights)
{
    EXPECT_NEAR(MP_CalcDeGhostGradientPower(0.0f), 4.0513f, 1e-4f);
    EXPECT_NEAR(MP_CalcDeGhostGradientPower(0.5f), 1.5367f, 1e-4f);
    EXPECT_NEAR(MP_CalcDeGhostGradientPower(1.0f), 0.3088f, 1e-4f);
    EXPECT_FLOAT_EQ(MP_CalcDeGhostGradientGamma(0.5f), powf(0.5f, 1.9f));

    const int w = 200, h = 100;
    // Without flags the weight is 1 whatever the floor. Flag 0x02 at y = 25 of 100 gives 0.25, and
    // 0x04 at x = 50 of 200 gives 1 - 0.25. Flags 0x01 and 0x02 together give 0.75 at y = 25, not
    // the 0.25 of the second. The floor lifts the 0 of 0x04 at x = 200 to 0.5, an x of 500 is
    // limited to 1, and 0x100 yields just the floor.
    const struct {
        int flags;
        float floor, x, y, expected;
    } cases[] = {
        {0, 0.3f, 10, 10, 1.0f},     {0x01, 0.0f, 50, 0, 1.0f},   {0x01, 0.0f, 50, 100, 0.0f},
        {0x01, 1.0f, 50, 100, 1.0f}, {0x02, 0.0f, 50, 25, 0.25f}, {0x04, 0.0f, 50, 50, 0.75f},
        {0x08, 0.0f, 500, 50, 1.0f}, {0x10, 0.0f, 100, 50, 1.0f}, {0x20, 0.0f, 0, 0, 1.0f},
        {0x40, 0.0f, 100, 7, 1.0f},  {0x80, 0.0f, 3, 25, 0.5f},   {0x01 | 0x02, 0.0f, 3, 25, 0.75f},
        {0x04, 0.5f, 200, 50, 0.5f}, {0x100, 0.2f, 50, 50, 0.2f},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(MP_CalcDeGhostGradientWeight(c.flags, 1.0f, c.floor, c.x, c.y, w, h), c.expected, 1e-6f)
            << std::hex << c.flags << std::dec << " at " << c.x << "," << c.y;
}

} // namespace deghost_weights_test
