#pragma once
// The picture area of the benchmark window: the last frame the engine produced,
// stretched to the label, with a small speedometer in the top-left corner whose needle
// follows the frame rate on a logarithmic scale, eased from paint to paint and coloured
// from red (slow) through yellow to green (fast).

#include <QColor>
#include <QImage>
#include <QLabel>

class benchmarkQLabel : public QLabel
{
public:
    explicit benchmarkQLabel(QWidget *parent);
    ~benchmarkQLabel() override;

    // The needle angle the frame time calls for, in degrees (0 straight up, positive
    // clockwise): -120 at a frame rate of 0, 0 at 1.35^12 - 1 frames per second, no upper
    // limit. A frame time of 0 ms or less counts as a thousandth of a millisecond.
    static float TargetAngleForFrameMs(float frameMs);
    // The needle's fill colour: red at -120 degrees, yellow at 0, green from +120 on.
    static QColor NeedleColor(float angle);

    // Moves the drawn needle 7.5 % of the remaining way towards the target angle of the
    // current frame time; each paint does this once.
    void AdvanceNeedle();
    // Both angles back to -120: the next run starts with the needle at rest.
    void ResetNeedle();

    float m_fFrameMs = 1000.0f; // duration of the last frame in ms, set by the window
    QImage m_imgDial;
    float m_fTargetAngle = -120.0f;
    float m_fAngle = -120.0f;

protected:
    void paintEvent(QPaintEvent *event) override;
};
