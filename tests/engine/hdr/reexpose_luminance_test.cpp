// Re-exposure of an image and its preview to a target mean luminance.

#include "hdr/reexpose_luminance.h"

#include "hdr_fixtures.h"

#include "core/image_statistics.h"
#include "core/types.h"

#include <gtest/gtest.h>

#include <vector>

namespace reexpose_luminance_test {

using hdr_test::Image;

// A horizontal grey ramp from low to high (0..1) over w x h pixels.
Image Ramp(int w, int h, float low, float high)
{
    Image image(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * w + x) * 3 + c] =
                    uint16_t((low + (high - low) * float(x) / float(w - 1)) * 65535.0f);
    return image;
}

class ReExposeToLuminance : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
};

TEST_F(ReExposeToLuminance, ReachesTheTargetOnImageAndPreview)
{
    const float targets[] = {0.25f, 0.3f, 0.45f, 0.6f, 0.65f};
    for (float target : targets) {
        SCOPED_TRACE(target);
        Image image = Ramp(120, 80, 0.2f, 0.6f);
        Image preview = Ramp(30, 20, 0.2f, 0.6f);
        const float present = MP_GetAverageLuminance(30, 20, preview.data());
        ASSERT_EQ(MP_ReExposeToLuminance(120, 80, 30, 20, present, target, image.data(), image.data(), preview.data(),
                                         preview.data()),
                  MP_SUCCESS);
        EXPECT_NEAR(MP_GetAverageLuminance(30, 20, preview.data()), target, 1e-3);
        EXPECT_NEAR(MP_GetAverageLuminance(120, 80, image.data()), target, 2e-3);
        // One curve for both: equal inputs stay equal, and the order of values is kept.
        EXPECT_EQ(image[0], preview[0]);
        EXPECT_LE(image[0], image[3 * 119]);
    }
}

TEST_F(ReExposeToLuminance, TheNeutralParameterChangesNothing)
{
    const Image original = Ramp(40, 20, 0.1f, 0.9f);
    Image image = original, preview = Ramp(20, 10, 0.1f, 0.9f);
    const Image originalPreview = preview;
    const float present = MP_GetAverageLuminance(20, 10, preview.data());
    EXPECT_EQ(MP_ReExposeToLuminance(40, 20, 20, 10, present, present, image.data(), nullptr, preview.data(), nullptr),
              MP_SUCCESS);
    EXPECT_EQ(image, original);
    EXPECT_EQ(preview, originalPreview);
}

TEST_F(ReExposeToLuminance, TargetsBeyondTheCurveGetTheNearestReachable)
{
    // The curve's strongest brightening raises every value to the power 0.406.
    Image preview = Ramp(16, 16, 0.05f, 0.15f);
    const float present = MP_GetAverageLuminance(16, 16, preview.data());
    EXPECT_EQ(MP_ReExposeToLuminance(0, 0, 16, 16, present, 0.99f, nullptr, nullptr, preview.data(), nullptr),
              MP_SUCCESS);
    const float reached = MP_GetAverageLuminance(16, 16, preview.data());
    EXPECT_GT(reached, 0.35f);
    EXPECT_LT(reached, 0.5f);
}

TEST_F(ReExposeToLuminance, TinyAndMissingPreviews)
{
    // A preview of one pixel is searched on a copy of at least 2 x 2.
    Image full = {20000, 20000, 20000}, pixel = full;
    EXPECT_EQ(
        MP_ReExposeToLuminance(1, 1, 1, 1, 20000.0f / 65535.0f, 0.5f, full.data(), nullptr, pixel.data(), nullptr),
        MP_SUCCESS);
    EXPECT_NEAR(pixel[0] / 65535.0, 0.5, 2e-3);
    EXPECT_EQ(full, pixel);

    Image image = Ramp(8, 8, 0.2f, 0.4f);
    const Image original = image;
    EXPECT_EQ(MP_ReExposeToLuminance(8, 8, 4, 4, 0.3f, 0.6f, image.data(), nullptr, nullptr, nullptr), MP_ZEROPOINTER);
    EXPECT_EQ(MP_ReExposeToLuminance(8, 8, 0, 4, 0.3f, 0.6f, image.data(), nullptr, image.data(), nullptr), MP_BADSIZE);
    EXPECT_EQ(image, original);
}

} // namespace reexpose_luminance_test
