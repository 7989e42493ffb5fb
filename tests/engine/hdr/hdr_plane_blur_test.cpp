/*
 * Checks the box blur of 16-bit planes, MP_calcPixelHDRlinBlurHorVer, with small planes whose
 * results can be worked out by hand. Parameter 0 carries the total radius and parameter 1 the
 * number of passes that share it. The helper blur runs in place and blurInto between separate
 * planes, a difference that changes what several passes yield. The last test reaches the same
 * kernel through the dispatcher by its name.
 */
#include "hdr/hdr_plane_blur.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "hdr_fixtures.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace hdr_plane_blur_test {

using Plane = std::vector<uint16_t>;

class HDRPlaneBlurTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(4); }
    // Panorama mode is engine-wide; left on, it would make the other tests' windows wrap.
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // The plane comes in by value and serves as source and target, so the caller's copy stays as
    // it was.
    static Plane blur(Plane plane, int w, int h, float radius, float passes)
    {
        auto params = qm_test::zeroedParams();
        params->p[0][0] = radius;
        params->p[1][0] = passes;
        EXPECT_EQ(MP_calcPixelHDRlinBlurHorVer(w, h, plane.data(), plane.data(), 2, 2, params.get()), 0);
        return plane;
    }

    static Plane blurInto(const Plane &source, int w, int h, float radius, float passes)
    {
        auto params = qm_test::zeroedParams();
        params->p[0][0] = radius;
        params->p[1][0] = passes;
        // The 7s mark values the kernel never wrote, and the input is compared afterwards to show
        // that the source is only read.
        Plane input = source, output(source.size(), 7);
        EXPECT_EQ(MP_calcPixelHDRlinBlurHorVer(w, h, input.data(), output.data(), 2, 2, params.get()), 0);
        EXPECT_EQ(input, source);
        return output;
    }
};

TEST_F(HDRPlaneBlurTest, WindowReachesOneFurtherRightThanLeft)
{
    // Radius 2 (p0 4, two passes give 2 each; one pass here): output x averages x - 1 .. x + 2,
    // so a sample at 3 reaches outputs 1 to 4. 25600 = 100 x 256 survives the 8-bit steps:
    // (16384 x (25600 >> 8)) >> 8 = 6400; one row makes the vertical step an identity.
    Plane row(8, 0);
    row[3] = 25600;
    EXPECT_EQ(blur(row, 8, 1, 2.0f, 1.0f), (Plane{0, 6400, 6400, 6400, 6400, 0, 0, 0}));
    // The same down a column.
    EXPECT_EQ(blur(row, 1, 8, 2.0f, 1.0f), row) << "one column has nothing to average across";
    // Three equal columns give the sideways step nothing to change, so the middle one shows the
    // vertical window alone. A single column would not do: the check above gets it back unblurred.
    Plane column(3 * 8, 0);
    for (int y = 0; y < 8; ++y)
        column[size_t(y) * 3] = column[size_t(y) * 3 + 1] = column[size_t(y) * 3 + 2] = row[size_t(y)];
    const Plane blurred = blur(column, 3, 8, 2.0f, 1.0f);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(blurred[size_t(y) * 3 + 1], (y >= 1 && y <= 4) ? 6400 : 0) << y;
}

TEST_F(HDRPlaneBlurTest, ConstantsStayAndPassesCompoundOnlyInPlace)
{
    // p0 8, p1 2: two passes of radius 4, an 8-tap box that 65536 divides.
    EXPECT_EQ(blur(Plane(9 * 7, 51200), 9, 7, 8.0f, 2.0f), Plane(9 * 7, 51200));

    const std::vector<uint16_t> image = qm_test::patternImage(13, 11);
    const Plane plane(image.begin(), image.begin() + 13 * 11);
    const Plane once = blurInto(plane, 13, 11, 2.0f, 1.0f);
    // Each of the two passes has radius 4 / 2 = 2. The second reads the untouched source again and
    // overwrites the first's result with the same values.
    EXPECT_EQ(blurInto(plane, 13, 11, 4.0f, 2.0f), once) << "separate planes: every pass reads the source";
    EXPECT_EQ(blur(plane, 13, 11, 4.0f, 2.0f), blurInto(once, 13, 11, 2.0f, 1.0f)) << "in place the passes compound";
}

TEST_F(HDRPlaneBlurTest, RadiusIsCutToTheWidthAndNothingIsWrittenWithoutOne)
{
    const std::vector<uint16_t> image = qm_test::patternImage(4, 6);
    const Plane plane(image.begin(), image.begin() + 4 * 6);
    EXPECT_EQ(blurInto(plane, 4, 6, 9.0f, 1.0f), blurInto(plane, 4, 6, 3.0f, 1.0f));
    // Half a pixel of radius, no passes and a negative radius each leave the output's 7s in place.
    for (const auto &[radius, passes] : {std::pair{0.5f, 1.0f}, std::pair{3.0f, 0.0f}, std::pair{-3.0f, 1.0f}})
        EXPECT_EQ(blurInto(plane, 4, 6, radius, passes), Plane(plane.size(), 7)) << radius << " / " << passes;
}

TEST_F(HDRPlaneBlurTest, PanoramaWrapsAcrossTheSides)
{
    // A bright left column reaches the right edge's last column only when the picture wraps.
    Plane plane(10 * 3, 0);
    for (int y = 0; y < 3; ++y)
        plane[size_t(y) * 10] = 51200;
    EXPECT_EQ(blur(plane, 10, 3, 2.0f, 1.0f)[9], 0);
    MP_UI_SetPanoramaMode(1);
    // Output 9 averages columns 8 to 11; wrapped, 10 and 11 are columns 0 and 1, so one tap of
    // four is bright: 51200 / 4 = 12800.
    EXPECT_EQ(blur(plane, 10, 3, 2.0f, 1.0f)[9], 12800);
}

TEST_F(HDRPlaneBlurTest, RunsByKernelName)
{
    // The same sample and radius as in the first test, so equal output shows that the name leads
    // to this kernel.
    Plane plane(8, 0);
    plane[3] = 25600;
    auto params = qm_test::zeroedParams();
    params->p[0][0] = 2.0f;
    params->p[1][0] = 1.0f;
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelHDRlinBlurHorVer", 8, 1, plane.data(), plane.data(), 2, 2, params.get(),
                                 -1, 0.0f, 1.0f),
              0);
    EXPECT_EQ(plane, (Plane{0, 6400, 6400, 6400, 6400, 0, 0, 0}));
}

} // namespace hdr_plane_blur_test
