#include "hdr/align_detail.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

namespace align_detail_test {

using hdr_test::Bitmap;
using hdr_test::Image;

// Small discs close together: most grid points see a pattern of their own.
class AlignDetailTest : public hdr_test::AlignTest
{
protected:
    AlignDetailTest() : AlignTest(hdr_test::Scene(W, H, 250, 3.0f, 9.0f)) {}
};

TEST_F(AlignDetailTest, FineGridFollowsASmallDisplacement)
{
    // Points on flat patches keep (0, 0) and the smoothing blends them with their
    // neighbours, so the warp restores much of the picture but not all of it.
    for (auto [interpolation, share] : {std::pair{0, 0.8}, {1, 0.6}}) {
        Image exposure = moved(2.0f, 1.0f);
        const double mismatchBefore = hdr_test::mismatchShare(exposure, reference, W, 40, 30, W - 40, H - 30, 3000);
        float before = 0, after = 0;
        ASSERT_EQ(MP_AlignMikro(2, nullptr, reference.data(), exposure.data(), W, H, interpolation, &before, &after,
                                referenceBitmap.data()),
                  MP_SUCCESS)
            << interpolation;
        EXPECT_GT(after, before);
        const double mismatchAfter = hdr_test::mismatchShare(exposure, reference, W, 40, 30, W - 40, H - 30, 3000);
        EXPECT_LT(mismatchAfter, mismatchBefore * share) << interpolation;
    }
}

TEST_F(AlignDetailTest, TwoByTwoGridMovesNothing)
{
    // 20 x 20 pixels at spacing 10: w h / s^2 = 4, so n = 2 and every point is a border point.
    const int w = 20, h = 20;
    const Image reference = scene.render(w, h);
    const Bitmap referenceBitmap = hdr_test::smoothedBitmap(reference, w, h);
    Image exposure = moved(2.0f, 0.0f, 1.0f, w, h);
    const Image original = exposure;
    float before = 0, after = 0;
    EXPECT_EQ(
        MP_AlignMikro(-1, nullptr, reference.data(), exposure.data(), w, h, 1, &before, &after, referenceBitmap.data()),
        MP_ALIGN_NO_IMPROVEMENT);
    EXPECT_EQ(after, before);
    EXPECT_EQ(exposure, original);
}

TEST_F(AlignDetailTest, EqualExposureNeedsNothing)
{
    Image same = reference;
    float before = 0, after = -1;
    EXPECT_EQ(MP_AlignDetail(1, nullptr, reference.data(), same.data(), W, H, 1, 0.5f, 1.0f, 64, 0.9f, &before, &after,
                             referenceBitmap.data()),
              MP_ALIGN_ALREADY_EQUAL);
    EXPECT_FLOAT_EQ(before, 1.0f);
}

TEST_F(AlignDetailTest, SpacingZeroCountsAsOne)
{
    // The grid size divides by the spacing squared; 0 gives the finest grid, 101 x 101,
    // whose cells of under 4 pixels leave no point room to move.
    Image exposure = moved(1.0f, 0.0f);
    float before = 0, after = 0;
    EXPECT_EQ(MP_AlignDetail(1, nullptr, reference.data(), exposure.data(), W, H, 1, 0.0f, 0.0f, 0, 0.9f, &before,
                             &after, referenceBitmap.data()),
              MP_ALIGN_NO_IMPROVEMENT);
}

} // namespace align_detail_test
