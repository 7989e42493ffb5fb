/*
 * Renders the scene scaled about the middle by a known factor and expects the zoom search to undo
 * it. The zoom helper resets the crop to the whole frame, runs the search, which resamples the
 * exposure in place, and checks the gain of each success. The crop that comes back is compared
 * with the frame edges worked out from the factor. The last test calls the equality measure alone,
 * on the reference bitmap against itself.
 */
#include "hdr/align_zoom.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

namespace align_zoom_test {

using hdr_test::Bitmap;
using hdr_test::Image;

class AlignZoomTest : public hdr_test::AlignTest
{
protected:
    // The scene scaled about the middle so that zooming by z restores the reference.
    Image scaled(float z) const
    {
        // Dividing by z enlarges the picture for z above 1: at z = 1.05 a point 105 pixels from
        // the middle shows what the scene has at 100.
        return scene.render(W, H, 1.0f, [z](float x, float y, float *sx, float *sy) {
            *sx = W * 0.5f + (x - W * 0.5f) / z;
            *sy = H * 0.5f + (y - H * 0.5f) / z;
        });
    }

    int zoom(Image &exposure, int crop[4], int interpolation = 1)
    {
        float before = 0, after = 0;
        crop[0] = 0, crop[1] = 0, crop[2] = W, crop[3] = H;
        const int result =
            MP_AlignZoom(1, 6, nullptr, reference.data(), exposure.data(), W, H, interpolation, 0.5f, 0.1f, 0.9f,
                         &before, &after, &crop[0], &crop[1], &crop[2], &crop[3], referenceBitmap.data());
        if (result == MP_SUCCESS) {
            EXPECT_GT(after, before + 0.001f);
        }
        return result;
    }
};

TEST_F(AlignZoomTest, RecoversAKnownZoom)
{
    // 1.05 is the tenth coarse step of preset 1 (20 steps over 10 %).
    const float z = 1.0f - (float(-10) * 0.10f) / 20.0f;
    for (int interpolation : {0, 1}) {
        Image exposure = scaled(z);
        const double mismatchBefore = hdr_test::mismatchShare(exposure, reference, W, 20, 20, W - 20, H - 20, 3000);
        int crop[4];
        ASSERT_EQ(zoom(exposure, crop, interpolation), MP_SUCCESS) << interpolation;
        // The frame edges moved out by z: at 1.05 the left one lies 0.025 W outside the image. The
        // restored picture has no source for a strip of that width, so the crop cuts it off on
        // either side.
        const float left = (0.0f - W * 0.5f) * z + W * 0.5f, right = (W - W * 0.5f) * z + W * 0.5f;
        const float top = (0.0f - H * 0.5f) * z + H * 0.5f, bottom = (H - H * 0.5f) * z + H * 0.5f;
        // The factor found is 1.05 or one of its fine neighbours, about the middle or a
        // centre next to it: the crop lies within a pixel of that of 1.05.
        EXPECT_NEAR(crop[0], int(0.0f - left), 1);
        EXPECT_NEAR(crop[1], int(0.0f - top), 1);
        EXPECT_NEAR(crop[2], W - int(right - W), 1);
        EXPECT_NEAR(crop[3], H - int(bottom - H), 1);
        EXPECT_LT(hdr_test::mismatchShare(exposure, reference, W, 20, 20, W - 20, H - 20, 3000), mismatchBefore * 0.5);
    }
}

// At 0.95 the outermost samples lie 0.475 W from the middle, inside the image, so the whole frame
// stays covered and nothing is cut.
TEST_F(AlignZoomTest, FactorBelowOneLeavesTheCrop)
{
    Image exposure = scaled(0.95f);
    int crop[4];
    ASSERT_EQ(zoom(exposure, crop), MP_SUCCESS);
    EXPECT_EQ(crop[0], 0);
    EXPECT_EQ(crop[1], 0);
    EXPECT_EQ(crop[2], W);
    EXPECT_EQ(crop[3], H);
}

TEST_F(AlignZoomTest, RefusesWhatItCannotImprove)
{
    int crop[4];
    Image same = reference;
    EXPECT_EQ(zoom(same, crop), MP_ALIGN_ALREADY_EQUAL);
    Image grey = hdr_test::flatImage(W, H, 0);
    EXPECT_EQ(zoom(grey, crop), MP_ALIGN_FLAT);
}

// The far centre in the last check works out as follows: about -50 W at factor 1.1, column 0 reads
// at -50 W + 55 W = 5 W, and the other columns lie further right still.
TEST_F(AlignZoomTest, MeasureWithAndWithoutColumnBuffer)
{
    std::vector<int> columns(MP_ZOOM_COLUMN_BUFFER);
    const Bitmap &b = referenceBitmap;
    EXPECT_FLOAT_EQ(MP_CalcZoomedMTBEquality(columns.data(), b.data(), b.data(), W, H, 1.0f, W * 0.5f, H * 0.5f, 0.0f),
                    1.0f);
    const float buffered =
        MP_CalcZoomedMTBEquality(columns.data(), b.data(), b.data(), W, H, 1.08f, W * 0.5f, H * 0.5f, 0.0f);
    const float direct = MP_CalcZoomedMTBEquality(nullptr, b.data(), b.data(), W, H, 1.08f, W * 0.5f, H * 0.5f, 0.0f);
    // Compared exactly, not within a tolerance: the buffer may save work but must not alter even
    // the rounding.
    EXPECT_EQ(buffered, direct);
    EXPECT_LT(buffered, 1.0f);
    // Zoomed about a point far outside, no sample lands inside.
    EXPECT_EQ(MP_CalcZoomedMTBEquality(columns.data(), b.data(), b.data(), W, H, 1.1f, -50.0f * W, H * 0.5f, 0.0f),
              0.0f);
}

} // namespace align_zoom_test
