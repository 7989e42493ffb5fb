/*
 * Paints and softens round spots on a plane of signed 16-bit values and checks single pixels
 * against worked values. Painting adds a parabola to what the plane holds and keeps the sum in
 * range; softening mixes in a blurred copy, strongest at the centre. Both work in place and leave
 * pixels outside the spot alone. Softening also depends on the engine-wide panorama setting, which
 * decides what is read beyond the left and right edges, so TearDown switches it off again.
 */
#include "hdr/brush_spots.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

namespace brush_spots_test {

using Plane = std::vector<int16_t>;

class BrushSpotsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    void TearDown() override { MP_UI_SetPanorama360(0); }
};

TEST_F(BrushSpotsTest, PaintedSpotIsAParabola)
{
    const int w = 40, h = 40;
    Plane plane(size_t(w) * h, 0);
    // The centre is cut to whole pixels, (20, 20) here, not rounded. At distance d the paint is
    // 32767 x (1 - d^2 / 64): one pixel away 32767 x 63 / 64 = 32255, and at the radius 0.
    MP_PaintGrey16BrushSpot(w, h, 20.5f, 20.9f, plane.data(), 8.0f, -1.0f);
    auto at = [&](int x, int y) { return plane[size_t(y) * w + x]; };
    EXPECT_EQ(at(20, 20), -32767);
    EXPECT_EQ(at(21, 20), -32255);
    EXPECT_EQ(at(20, 19), -32255);
    EXPECT_EQ(at(28, 20), 0);
    EXPECT_EQ(at(20, 12), 0);
    EXPECT_EQ(at(20, 28), 0);
    // Strength beyond 1 acts as 1, and the sum stays within -32767..32767.
    MP_PaintGrey16BrushSpot(w, h, 20.0f, 20.0f, plane.data(), 8.0f, -3.0f);
    EXPECT_EQ(at(20, 20), -32767);
    EXPECT_EQ(at(21, 20), -32767);
}

TEST_F(BrushSpotsTest, SpotsThatPaintNothing)
{
    const int w = 16, h = 16;
    Plane plane(size_t(w) * h, 0);
    // This is pixel (5, 0). The spots at (8, 8) reach up to row 3 at most, so they never cover it
    // and the copies keep the value.
    plane[5] = -32768;
    const struct {
        float x, y, radius, strength;
    } cases[] = {{8, 8, 0.9f, 1.0f},   {8, 8, -4.0f, 1.0f}, {8, 8, 5.0f, 0.0f},
                 {-30, 8, 5.0f, 1.0f}, {8, 40, 5.0f, 1.0f}, {1e30f, 8, 5.0f, 1.0f}};
    for (const auto &c : cases) {
        Plane copy = plane;
        MP_PaintGrey16BrushSpot(w, h, c.x, c.y, copy.data(), c.radius, c.strength);
        EXPECT_EQ(copy, plane) << c.x << "," << c.y << " r " << c.radius;
    }
    MP_PaintGrey16BrushSpot(w, h, 8, 8, nullptr, 5.0f, 1.0f);
    // A covered -32768 is brought into range even where the paint is 0.
    MP_PaintGrey16BrushSpot(w, h, 5.0f, 0.0f, plane.data(), 4.0f, 0.0f);
    EXPECT_EQ(plane[5], -32767);
}

TEST_F(BrushSpotsTest, ClippedSpotPaintsTheSameValues)
{
    const int w = 60, h = 50;
    Plane whole(size_t(w) * h, 0);
    MP_PaintGrey16BrushSpot(w, h, 30.3f, 25.7f, whole.data(), 12.5f, 0.7f);
    // The same spot on a 20 x 15 part of the plane that clips its upper left.
    const int x0 = 25, y0 = 20, pw = 20, ph = 15;
    Plane part(size_t(pw) * ph, 0);
    // Whole numbers are taken off the centre, so it is cut to the same pixel in both planes: (30,
    // 25) in the whole one is (5, 5) in the part.
    MP_PaintGrey16BrushSpot(pw, ph, 30.3f - x0, 25.7f - y0, part.data(), 12.5f, 0.7f);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            ASSERT_EQ(part[size_t(y) * pw + x], whole[size_t(y + y0) * w + x + x0]) << x << "," << y;
    // The corner is about 7.1 pixels from the centre, well within 12.5; this rules out two planes
    // that agree because both are empty.
    EXPECT_NE(part[0], 0);
}

TEST_F(BrushSpotsTest, SoftenBlendsTheBlurredPlaneIn)
{
    const int w = 120, h = 100;
    Plane flat(size_t(w) * h, 4000);
    MP_BlurGrey16BrushSpot(w, h, 60.0f, 50.0f, flat.data(), 10.0f);
    // A constant plane changes only by the rounding of the box mean, most at the centre.
    for (int16_t v : flat)
        ASSERT_NEAR(v, 4000, 20);
    EXPECT_NE(flat[50 * w + 60], 4000);
    // Column 71 is 11 pixels from the centre, just outside the radius of 10, so not even the
    // rounding may touch it.
    EXPECT_EQ(flat[50 * w + 71], 4000);

    Plane step(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 60; x < w; ++x)
            step[size_t(y) * w + x] = 10000;
    Plane softened = step;
    MP_BlurGrey16BrushSpot(w, h, 60.0f, 50.0f, softened.data(), 10.0f);
    EXPECT_GT(softened[50 * w + 59], 3000);
    EXPECT_LT(softened[50 * w + 60], 7000);
    EXPECT_EQ(softened[30 * w + 59], 0); // outside the spot

    Plane unchanged = step;
    MP_BlurGrey16BrushSpot(w, h, 60.0f, 50.0f, unchanged.data(), 0.5f);
    EXPECT_EQ(unchanged, step);
}

TEST_F(BrushSpotsTest, SoftenReadsAcrossThePanoramaSeam)
{
    const int w = 200, h = 100;
    Plane plane(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = w - 40; x < w; ++x)
            plane[size_t(y) * w + x] = 8000;
    Plane clamped = plane, wrapped = plane;
    MP_BlurGrey16BrushSpot(w, h, 2.0f, 50.0f, clamped.data(), 8.0f);
    MP_UI_SetPanorama360(1);
    MP_BlurGrey16BrushSpot(w, h, 2.0f, 50.0f, wrapped.data(), 8.0f);
    // Without the wrap, reads left of column 0 find only the zeros near that edge; with it they
    // continue at column 199, where the plane holds 8000.
    EXPECT_EQ(clamped[50 * w + 2], 0);
    EXPECT_GT(wrapped[50 * w + 2], 1000);

    // A plane narrower than the patch wraps several times over.
    Plane narrow(30 * 30, 1000);
    // The panorama setting is still on here. As the plane is constant, a read from outside it
    // would show as a stray value.
    MP_BlurGrey16BrushSpot(30, 30, 15.0f, 15.0f, narrow.data(), 10.0f);
    for (int16_t v : narrow)
        ASSERT_NEAR(v, 1000, 10);
}

} // namespace brush_spots_test
