/*
 * Pins down the results of small number, geometry and colour helpers and of values that keep
 * themselves within a range. The tests use literal inputs and build what they need themselves, so
 * they do not depend on one another. Many cases sit on borders: halves, full turns, reversed
 * ranges, empty sizes and factors outside 0 to 1. The bounded values clamp when they are set and
 * again when their range changes.
 */
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <gtest/gtest.h>

namespace maths_and_geometry_test {

using namespace Helper;

TEST(HelperNumbers, RoundingKeepsHalvesAwayFromZero)
{
    EXPECT_EQ(Round(2.5f), 3);
    EXPECT_EQ(Round(-2.5f), -3);
    EXPECT_EQ(Round(-0.4f), 0);
    EXPECT_FLOAT_EQ(RoundToDecimals(1.2345f, 2), 1.23f);
    EXPECT_FLOAT_EQ(RoundToDecimals(2.5f, 0), 3.0f);
    EXPECT_EQ(RoundToDecimals(1.23456789f, 9), 1.23456789f); // beyond 8 decimals: unchanged
}

TEST(HelperNumbers, LogBaseAndRangeTests)
{
    // Base 1 has no logarithm and gives 0. With base 2 the value 0.5 gives 0 as well, not the
    // mathematical -1.
    EXPECT_EQ(LogBase(1.0f, 8.0f), 0.0f);
    EXPECT_EQ(LogBase(2.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(LogBase(2.0f, 8.0f), 3.0f);
    EXPECT_FALSE(IsValidIndex(0, 0));
    EXPECT_TRUE(IsValidIndex(2, 3));
    EXPECT_FALSE(IsValidIndex(3, 3));
    // 5 lies between 1 and 9, but with the higher bound first the range holds nothing; the bounds
    // are not swapped.
    EXPECT_FALSE(IsInRange(5, 9, 1));
    // Near 1 the tolerance lies between a millionth and a hundred-thousandth.
    EXPECT_TRUE(FuzzyEqual(1.0f, 1.000001f));
    EXPECT_FALSE(FuzzyEqual(1.0f, 1.00001f));
}

TEST(HelperNumbers, WrapAndNormalizeAngle)
{
    struct Case {
        int value, min, max, expected;
    };
    // Both ends belong to the range, so 0..9 repeats after 10: 25 becomes 5 and -11 becomes 9.
    // With the bounds reversed the value is clamped instead: 3 lies between 2 and 5 and stays, 7
    // becomes 5, where wrapping in 2..5 would give 3.
    for (const Case &c : {Case{11, 0, 9, 1}, Case{-1, 0, 9, 9}, Case{25, 0, 9, 5}, Case{-11, 0, 9, 9}, Case{3, 5, 2, 3},
                          Case{7, 5, 2, 5}, Case{5, 5, 5, 5}})
        EXPECT_EQ(Wrap(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;

    struct AngleCase {
        float in, expected;
    };
    // 360 becomes 0 but 720 becomes 360, one turn less. Below zero more than one turn can be
    // added: -450 + 720 = 270.
    for (const AngleCase &c : {AngleCase{-90, 270}, AngleCase{370, 10}, AngleCase{360, 0}, AngleCase{720, 360},
                               AngleCase{-360, 0}, AngleCase{-450, 270}, AngleCase{45, 45}})
        EXPECT_FLOAT_EQ(NormalizeAngle(c.in), c.expected) << c.in;
}

TEST(HelperNumbers, InterpolationStaysOnTheSegment)
{
    EXPECT_EQ(Interpolate(10, 20, 1.7f), 20);
    EXPECT_EQ(Interpolate(10, 20, -1.0f), 10);
    EXPECT_EQ(Interpolate(20, 10, 0.25f), 18); // 17.5 rounds away from zero
    // Unlimited, a factor of 2 would give 131070, which does not fit 16 bits, so the factor must
    // be held at 1.
    EXPECT_EQ(Interpolate(quint16(0), quint16(65535), 2.0f), 65535);
    const QColor mid = Interpolate(QColor(0, 0, 0, 0), QColor(100, 200, 50, 255), 0.5f);
    // Alpha is interpolated like the colours: 127.5 rounds to 128.
    EXPECT_EQ(mid, QColor(50, 100, 25, 128));

    EXPECT_EQ(InterpolatePingPong(0, 100, 0.0f), 0);
    EXPECT_EQ(InterpolatePingPong(0, 100, 0.5f), 100);
    // The second half runs back, so 0.75 is halfway down again. Past 1 the value rests at the
    // start and does not begin another round.
    EXPECT_EQ(InterpolatePingPong(0, 100, 0.75f), 50);
    EXPECT_EQ(InterpolatePingPong(0, 100, 1.0f), 0);
    EXPECT_EQ(InterpolatePingPong(0, 100, 1.5f), 0);

    EXPECT_FLOAT_EQ(AnimationPhase(3000, 2000, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(AnimationPhase(3000, 2000, 0.0f), 1.0f);
    // 500 of 2000 is 0.25, and the offset of 0.5 makes it 0.75.
    EXPECT_FLOAT_EQ(AnimationPhase(500, 2000, 0.5f), 0.75f);
    // A duration of 0 gives phase 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(AnimationPhase(3000, 0, 0.0f), 0.0f);
}

TEST(HelperGeometry, AnglePointsUpOnScreen)
{
    // Screen y grows downwards, so the point above has y = -1 and the sign of y has to be turned
    // to get 90.
    EXPECT_FLOAT_EQ(Angle(QPointF(0, 0), QPointF(0, -1)), 90.0f);
    EXPECT_NEAR(Angle(QPointF(0, 0), QPointF(-1, 0)), 180.0f, 1e-4);
    EXPECT_FLOAT_EQ(Angle(QPointF(0, 0), QPointF(0, 1)), 270.0f);
    // Equal points have no direction; the angle is then 0.
    EXPECT_FLOAT_EQ(Angle(QPointF(3, 3), QPointF(3, 3)), 0.0f);
    EXPECT_FLOAT_EQ(Distance(QPointF(0, 0), QPointF(3, 4)), 5.0f);
}

TEST(HelperGeometry, PointsAndRectangles)
{
    EXPECT_EQ(Clamp(QPoint(-5, 50), QPoint(0, 0), QPoint(10, 10)), QPoint(0, 10));
    EXPECT_EQ(ToPoint(QPointF(-1.5, 2.5), true), QPoint(-2, 3));
    // Without rounding the fraction is cut towards zero, so -1.7 becomes -1 and not -2.
    EXPECT_EQ(ToPoint(QPointF(-1.7, 2.7), false), QPoint(-1, 2));

    QRect r(QPoint(-5, 2), QPoint(120, 300));
    ClampRect(r, QRect(0, 0, 100, 100));
    // QRect(0, 0, 100, 100) ends at pixel 99, so the right and bottom edges come down to 99, not
    // 100.
    EXPECT_EQ(r, QRect(QPoint(0, 2), QPoint(99, 99)));

    EXPECT_TRUE(IsRectLargerThan(QRect(0, 0, 11, 11), QSize(10, 10)));
    // Both sides must be larger; a width of 10 against 10 already fails.
    EXPECT_FALSE(IsRectLargerThan(QRect(0, 0, 10, 11), QSize(10, 10)));
    EXPECT_TRUE(IsRectAtLeast(QRect(0, 0, 10, 10), QSize(10, 10)));
    EXPECT_FALSE(IsRectAtLeast(QRect(QPoint(5, 0), QPoint(0, 10)), QSize(0, 0))); // inverted is invalid
    EXPECT_TRUE(IsInsideSize(QPoint(9, 0), QSize(10, 1)));
    EXPECT_FALSE(IsInsideSize(QPoint(10, 0), QSize(10, 1)));
}

TEST(HelperGeometry, FitToAspectRatio)
{
    struct Case {
        QSize size, ratio;
        int mode;
        QSize expected;
    };
    // Mode 0 fits inside the size and mode 1 covers it. 300 wide at 16:9 gives 300 * 9 / 16 =
    // 168.75, rounded to 169. A ratio with a zero side leaves the size as it is.
    for (const Case &c : {Case{{400, 300}, {1, 1}, 0, {300, 300}}, Case{{400, 300}, {1, 1}, 1, {400, 400}},
                          Case{{400, 300}, {1, 1}, 2, {300, 300}}, Case{{400, 300}, {0, 1}, 0, {400, 300}},
                          Case{{300, 400}, {16, 9}, 0, {300, 169}}, Case{{400, 300}, {4, 3}, 7, {400, 300}}})
        EXPECT_EQ(FitToAspectRatio(c.size, c.ratio, c.mode), c.expected)
            << c.size.width() << "x" << c.size.height() << " mode " << c.mode;
}

TEST(HelperColour, FullBrightnessAndDistance)
{
    const QColor bright = FullBrightness(QColor::fromRgbF(0.2f, 0.1f, 0.0f, 0.5f));
    // The strongest channel is raised to 1 and the others by the same factor: 0.2 and 0.1 times 5
    // give 1 and 0.5. Alpha is left out.
    EXPECT_NEAR(bright.redF(), 1.0, 1e-4);
    EXPECT_NEAR(bright.greenF(), 0.5, 1e-3);
    EXPECT_NEAR(bright.blueF(), 0.0, 1e-4);
    EXPECT_NEAR(bright.alphaF(), 0.5, 1e-3);
    // Black has no channel to scale by and comes back unchanged.
    EXPECT_EQ(FullBrightness(QColor(0, 0, 0)), QColor(0, 0, 0));
    const QColor hsv = QColor::fromHsv(10, 100, 100);
    EXPECT_EQ(FullBrightness(hsv), hsv);
    // The three colour differences add up to 3 * 255 = 765; the difference in alpha does not
    // count.
    EXPECT_EQ(ColorDistance(QColor(255, 0, 0, 0), QColor(0, 255, 255, 255)), 765);
}

TEST(HelperBoundedValues, ClampWithEitherRangeOrder)
{
    CBoundedFloat value;
    value.SetRange(1.0f, 0.0f);
    EXPECT_EQ(value.SetValue(1.5f), 1.0f);
    EXPECT_EQ(value.SetValue(-0.5f), 0.0f);
    // The constructor clamps as well, here without a call to SetRange.
    EXPECT_EQ(CBoundedFloat(3.0f).Value(), 1.0f);

    CBoundedFloat shrinking(0.8f);
    shrinking.SetRange(0.0f, 0.5f); // the current value is clamped again
    EXPECT_EQ(shrinking.Value(), 0.5f);

    CBoundedRectF crop;
    crop.SetValues(-0.1f, 0.2f, 1.3f, 0.9f);
    EXPECT_EQ(crop.Left(), 0.0f);
    EXPECT_EQ(crop.Right(), 1.0f);

    CBoundedRect rect;
    for (auto *point : {&rect.TopLeft(), &rect.BottomRight()}) {
        point->X().SetRange(0, 100);
        point->Y().SetRange(0, 100);
    }
    rect.SetValues(0, 0, 9, 9);
    // The corners are inclusive pixels, so 0 to 9 makes a width and height of 10.
    EXPECT_EQ(rect.ToQRect(), QRect(0, 0, 10, 10));

    SBufferView view;
    EXPECT_FALSE(view.IsValid());
    quint16 pixels[6] = {};
    view.Set(pixels, QSize(2, 1));
    EXPECT_TRUE(view.IsValid());
    // A view needs a size with pixels as well as a pointer.
    view.Set(pixels, QSize(0, 1));
    EXPECT_FALSE(view.IsValid());
}

} // namespace maths_and_geometry_test
