/*
 * Draws a picture with a speedometer over it; paintEvent drives everything, turning the current
 * m_fFrameMs into a target angle, easing the shown angle towards it and deriving the colour from
 * that eased angle.
 */
#include "batch/benchmark_speedometer.h"

#include "core/scalar_math.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>

benchmarkQLabel::benchmarkQLabel(QWidget *parent) : QLabel(parent), m_imgDial(QStringLiteral(":/images/Tacho.png"))
{
    setMouseTracking(false);
}

benchmarkQLabel::~benchmarkQLabel() = default;

float benchmarkQLabel::TargetAngleForFrameMs(float frameMs)
{
    // Frames per second plus one, as a logarithm to the base 1.35: ten degrees a step.
    const float speed = MP_LogBase(1000.0f / std::max(frameMs, 0.001f) + 1.0f, 1.35f);
    // At 20 ms the rate is 50, log base 1.35 of 51 is about 13.1, and the angle about 11 degrees.
    return speed * 10.0f - 120.0f;
}

QColor benchmarkQLabel::NeedleColor(float angle)
{
    static constexpr int kSpeedometerStops[3][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}};
    // The cap just below 2 keeps i at 0 or 1, so i + 1 stays inside the table; -60 degrees gives u
    // = 0.5, halfway from red to yellow.
    const float u = std::clamp((angle + 120.0f) / 240.0f * 2.0f, 0.0f, 1.9999f);
    const int i = int(u);
    const float w = u - float(i);
    int channel[3];
    for (int c = 0; c < 3; ++c)
        channel[c] = int(float(kSpeedometerStops[i + 1][c]) * w + float(kSpeedometerStops[i][c]) * (1.0f - w));
    return QColor(channel[0], channel[1], channel[2], 255);
}

void benchmarkQLabel::AdvanceNeedle()
{
    m_fTargetAngle = TargetAngleForFrameMs(m_fFrameMs);
    // The easing counts calls, not time, so extra repaints also move the needle.
    m_fAngle = m_fAngle + (m_fTargetAngle - m_fAngle) * 0.075f;
}

void benchmarkQLabel::ResetNeedle()
{
    m_fTargetAngle = -120.0f;
    m_fAngle = -120.0f;
}

void benchmarkQLabel::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QPixmap frame = pixmap();
    if (!frame.isNull())
        painter.drawPixmap(QRect(0, 0, width(), height()), frame, QRect(0, 0, frame.width(), frame.height()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.drawImage(QPoint(4, 4), m_imgDial);

    AdvanceNeedle();
    painter.setPen(QPen(QColor(16, 16, 16, 255), 1, Qt::SolidLine));
    painter.setBrush(QBrush(NeedleColor(m_fAngle), Qt::SolidPattern));
    // The 4 matches the dial's offset; translating before rotating makes the needle turn about the
    // dial's centre.
    painter.translate(m_imgDial.width() / 2 + 4, m_imgDial.height() / 2 + 4);
    painter.rotate(m_fAngle);
    const QPolygonF needle({QPointF(0, -26), QPointF(-5, 10), QPointF(0, 5), QPointF(5, 10)});
    painter.drawPolygon(needle, Qt::OddEvenFill);
}
