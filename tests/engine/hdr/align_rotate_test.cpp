#include "hdr/align_rotate.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace align_rotate_test {

using hdr_test::Bitmap;
using hdr_test::Image;

constexpr float kPi = 3.1415927f;

class AlignRotateTest : public hdr_test::AlignTest
{
protected:
    // The scene turned by `degrees` about the middle: turning it back by that angle
    // restores the reference.
    Image turned(float degrees) const
    {
        float corners[8];
        MP_RotatedFrameCorners(W, H, -degrees / 180.0f * kPi, W * 0.5f, H * 0.5f, corners);
        return scene.render(W, H, 1.0f, [&](float x, float y, float *sx, float *sy) {
            const float t = y / H, s = x / W;
            const float lx = (1 - t) * corners[0] + t * corners[4], ly = (1 - t) * corners[1] + t * corners[5];
            const float rx = (1 - t) * corners[2] + t * corners[6], ry = (1 - t) * corners[3] + t * corners[7];
            *sx = lx + s * (rx - lx);
            *sy = ly + s * (ry - ly);
        });
    }

    int rotate(Image &exposure, float *before, float *after, int crop[4], int pass = 1)
    {
        crop[0] = 0, crop[1] = 0, crop[2] = W, crop[3] = H;
        return MP_AlignRotate(pass, 5, nullptr, reference.data(), exposure.data(), W, H, 1, 0.5f, 0.1f, 0.9f, before,
                              after, &crop[0], &crop[1], &crop[2], &crop[3], referenceBitmap.data());
    }
};

TEST_F(AlignRotateTest, TurnsBackAKnownSmallRotation)
{
    // 1.8 degrees is a coarse step of preset 1 (0.2, 0.8, 1.8, 3.2 and 5 degrees).
    const float degrees = powf(0.6f, 2.0f) * 5.0f;
    Image exposure = turned(degrees);
    const double mismatchBefore = hdr_test::mismatchShare(exposure, reference, W, 40, 30, W - 40, H - 30, 3000);
    float before = 0, after = 0;
    int crop[4];
    ASSERT_EQ(rotate(exposure, &before, &after, crop), MP_SUCCESS);
    EXPECT_GT(after, before + 0.001f);

    // The turn back is found about the middle: the crop is that of its frame corners.
    float c[8];
    MP_RotatedFrameCorners(W, H, degrees / 180.0f * kPi, W * 0.5f, H * 0.5f, c);
    EXPECT_NEAR(crop[0], std::max(0, int(std::max(c[0], c[4]))), 1);
    EXPECT_NEAR(crop[1], std::max(0, int(std::max(c[1], c[3]))), 1);
    EXPECT_NEAR(crop[2], std::min(W, int(std::min(c[2], c[6]))), 1);
    EXPECT_NEAR(crop[3], std::min(H, int(std::min(c[5], c[7]))), 1);
    EXPECT_GT(crop[0], 0);
    EXPECT_LT(crop[3], H);
    EXPECT_LT(hdr_test::mismatchShare(exposure, reference, W, 40, 30, W - 40, H - 30, 3000), mismatchBefore);
}

TEST_F(AlignRotateTest, RefusesWhatItCannotImprove)
{
    float before = 0, after = -1;
    int crop[4];
    Image same = reference;
    EXPECT_EQ(rotate(same, &before, &after, crop), MP_ALIGN_ALREADY_EQUAL);
    Image white = hdr_test::flatImage(W, H, 65535);
    EXPECT_EQ(rotate(white, &before, &after, crop), MP_ALIGN_FLAT);
    EXPECT_EQ(crop[2], W);
}

TEST_F(AlignRotateTest, PassReductionShrinksTheCentreGridToTheMiddle)
{
    // With one centre step and pass reduction, pass 3 tries only the middle; the search
    // still finds the turn about it.
    MP_align_rotate_centersteps = 1;
    MP_align_pass_reduce = 1;
    Image exposure = turned(-2.0f);
    float before = 0, after = 0;
    int crop[4];
    EXPECT_EQ(rotate(exposure, &before, &after, crop, 3), MP_SUCCESS);
}

TEST_F(AlignRotateTest, OverlapMeasureIgnoresSamplesOutside)
{
    const Bitmap &b = referenceBitmap;
    // Unturned, every sample lies inside: both measures agree. (The corners carry float
    // rounding, so some rows sample their neighbour: not quite 1.)
    const float straightAll = MP_CalcRotatedMTBEqualityAll(b.data(), b.data(), W, H, 0.0f, W * 0.5f, H * 0.5f, 0.0f);
    EXPECT_EQ(straightAll, MP_CalcRotatedMTBEqualityOverlap(b.data(), b.data(), W, H, 0.0f, W * 0.5f, H * 0.5f));
    EXPECT_GT(straightAll, 0.9f);
    // Turned by 90 degrees about a far corner every sample falls outside.
    EXPECT_EQ(MP_CalcRotatedMTBEqualityOverlap(b.data(), b.data(), W, H, kPi * 0.5f, -5.0f * W, -5.0f * H), 0.0f);
    EXPECT_EQ(MP_CalcRotatedMTBEqualityAll(b.data(), b.data(), W, H, kPi * 0.5f, -5.0f * W, -5.0f * H, 0.5f), 0.0f);
    // A turned measure with samples outside is lower over all samples than over the overlap.
    const float all = MP_CalcRotatedMTBEqualityAll(b.data(), b.data(), W, H, 0.2f, W * 0.5f, H * 0.5f, 0.0f);
    const float overlap = MP_CalcRotatedMTBEqualityOverlap(b.data(), b.data(), W, H, 0.2f, W * 0.5f, H * 0.5f);
    EXPECT_LT(all, overlap);
}

} // namespace align_rotate_test
