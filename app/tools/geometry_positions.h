#pragma once
// The geometry shapes' values as an operator's position control holds them: the eight
// floats of each of the 32 shapes, the stored values a reset brings back, and the signal
// that tells the control's owner about a change. The geometry painter reads and writes a
// control only through this; the post-processing dock's position picker is one.

class QObject;

class IGeometryPositions
{
public:
    virtual ~IGeometryPositions() = default;
    // The eight floats of shape n (0..31).
    virtual void getGeometry(float out[8], unsigned n) const = 0;
    virtual void setGeometry(const float values[8], unsigned n) = 0;
    // The stored values become the current ones; redraws when asked.
    virtual void applyPositions(bool redraw) = 0;
    virtual void emitValueUpdated() = 0;
    // The object whose end ends the painter's hold on the control.
    virtual QObject *PositionsObject() = 0;
};
