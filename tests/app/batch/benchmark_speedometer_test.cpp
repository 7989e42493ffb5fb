// The benchmark's speedometer: the needle's angle on the logarithmic frame-rate scale, its
// easing from paint to paint and its colour, and the frame drawn under the dial.

#include "batch/benchmark_speedometer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <cmath>

namespace benchmark_speedometer_test
{

TEST(BenchmarkSpeedometer, NeedleEasesTowardsTheFrameRateOnALogarithmicScale)
{
    benchmarkQLabel label(nullptr);
    EXPECT_FLOAT_EQ(label.m_fAngle, -120.0f);
    // One frame a second: 10 ln 2 / ln 1.35 - 120.
    EXPECT_NEAR(benchmarkQLabel::TargetAngleForFrameMs(1000.0f), -96.9f, 0.05f);
    // 35.6 frames a second point straight up; 1342 to +120.
    EXPECT_NEAR(benchmarkQLabel::TargetAngleForFrameMs(1000.0f / (std::pow(1.35f, 12.0f) - 1.0f)), 0.0f, 0.01f);
    EXPECT_NEAR(benchmarkQLabel::TargetAngleForFrameMs(1000.0f / (std::pow(1.35f, 24.0f) - 1.0f)), 120.0f, 0.01f);
    // A frame of no measurable time still gives a finite angle.
    EXPECT_TRUE(std::isfinite(benchmarkQLabel::TargetAngleForFrameMs(0.0f)));
    EXPECT_TRUE(std::isfinite(benchmarkQLabel::TargetAngleForFrameMs(-5.0f)));

    // 7.5 % of the remaining way per paint: the 23.1 degrees after construction fall
    // below one degree with the 41st paint.
    for (int paint = 1; paint <= 41; ++paint) {
        label.AdvanceNeedle();
        const float remaining = label.m_fTargetAngle - label.m_fAngle;
        if (paint == 40) {
            EXPECT_GE(remaining, 1.0f);
        } else if (paint == 41) {
            EXPECT_LT(remaining, 1.0f);
        }
    }
    label.ResetNeedle();
    EXPECT_FLOAT_EQ(label.m_fAngle, -120.0f);
    EXPECT_FLOAT_EQ(label.m_fTargetAngle, -120.0f);
}

TEST(BenchmarkSpeedometer, NeedleColourRunsFromRedThroughYellowToGreen)
{
    const struct {
        float angle;
        QColor colour;
    } cases[] = {
        {-120.0f, QColor(255, 0, 0)}, {-200.0f, QColor(255, 0, 0)}, {-60.0f, QColor(255, 127, 0)},
        {0.0f, QColor(255, 255, 0)},  {120.0f, QColor(0, 255, 0)},  {400.0f, QColor(0, 255, 0)},
    };
    for (const auto &[angle, colour] : cases) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(benchmarkQLabel::NeedleColor(angle), colour);
    }
}

TEST(BenchmarkSpeedometer, PaintStretchesTheFrameAndDrawsTheDialOverIt)
{
    benchmarkQLabel label(nullptr);
    label.setScaledContents(true);
    label.setFixedSize(96, 96);
    QImage frame(48, 48, QImage::Format_RGB32);
    frame.fill(QColor(10, 200, 30));
    label.setPixmap(QPixmap::fromImage(frame));
    const QImage shown = label.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(96, 96));
    // The frame fills the label outside the dial; the dial covers the top-left corner.
    EXPECT_EQ(shown.pixelColor(90, 90), QColor(10, 200, 30));
    EXPECT_NE(shown.pixelColor(35, 35), QColor(10, 200, 30));
    // The paint moved the needle once.
    EXPECT_GT(label.m_fAngle, -120.0f);
}

} // namespace benchmark_speedometer_test
