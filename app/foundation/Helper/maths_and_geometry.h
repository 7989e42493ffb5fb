#pragma once
// Rounding, wrapping and interpolation rules, point and rectangle arithmetic and two
// colour measures shared by the tool windows. Callers rely on the exact rounding
// direction and clamping order, so keep these in single precision as written.

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

namespace Helper
{

// Numbers
int Round(float x); // halves away from zero
float RoundToDecimals(float x, unsigned decimals);
float LogBase(float base, float x); // 0 unless base > 1 and x >= 1
bool FuzzyEqual(float a, float b);
bool IsInRange(int value, int min, int max);
bool IsValidIndex(int index, int count);
int Wrap(int value, int min, int max);
float NormalizeAngle(float degrees); // 0..360; whole multiples above 360 give 360
int Interpolate(int start, int end, float t);
quint16 Interpolate(quint16 start, quint16 end, float t);
QColor Interpolate(const QColor &start, const QColor &end, float t);
int InterpolatePingPong(int start, int end, float t);
QColor InterpolatePingPong(const QColor &start, const QColor &end, float t);
float AnimationPhase(float time, float period, float offset);

// Geometry
float Distance(const QPointF &a, const QPointF &b);
float SquaredDistance(const QPointF &a, const QPointF &b);
float Angle(const QPointF &from, const QPointF &to); // degrees, 0 right, 90 up on screen
QPoint Clamp(const QPoint &value, const QPoint &bound1, const QPoint &bound2);
QPointF Clamp(const QPointF &value, const QPointF &bound1, const QPointF &bound2);
QSize BoundedTo(const QSize &a, const QSize &b);
QPoint BoundedTo(const QPoint &a, const QPoint &b);
QPoint ExpandedTo(const QPoint &a, const QPoint &b);
QPoint ToPoint(const QPointF &p, bool round);
void ClampRect(QRect &rect, const QRect &bounds);
bool IsRectLargerThan(const QRect &rect, const QSize &size);
bool IsRectAtLeast(const QRect &rect, const QSize &size);
bool IsInsideSize(const QPoint &p, const QSize &size);
// mode 1 keeps the width, mode 2 the height, anything else fits inside (only shrinks).
QSizeF FitToAspectRatio(const QSizeF &size, const QSizeF &ratio, int mode);
QSize FitToAspectRatio(const QSize &size, const QSize &ratio, int mode);

// Colour
QColor FullBrightness(const QColor &c);
int ColorDistance(const QColor &a, const QColor &b); // 0..765, alpha ignored

} // namespace Helper
