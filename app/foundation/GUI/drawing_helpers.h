#pragma once
// Overlay drawing shared by the tool windows (crop frames, stencil disks, markers,
// compare-view frames). The shadowed variants draw the shape first one pixel right and
// down in dark grey, then in place with the caller's pen, so thin overlays stay visible
// on light and dark image areas alike. Angles are in degrees, 0 at three o'clock,
// counter-clockwise positive.

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QPointF>
#include <QRect>

class QPainter;

namespace GUI
{

inline constexpr QRgb kShadowColor = 0x2E2E2E;

// Integer circle: the ellipse in the inclusive square (c - r) .. (c + r), 2r + 1 pixels
// across; nothing for r <= 0.
void DrawCircle(QPainter &painter, QPoint centre, int radius);
void DrawCircle(QPainter &painter, QPointF centre, float radius);
void DrawArc(QPainter &painter, QPoint centre, int radius, int startDegrees, int spanDegrees);
void DrawArc(QPainter &painter, QPointF centre, float radius, float startDegrees, float spanDegrees);
// Odd-even filled polygon of the first count points.
void DrawPolygon(QPainter &painter, const QPoint *points, unsigned count);
// Markers centred on the nearest whole pixel.
void DrawXMarker(QPainter &painter, QPointF centre, float size);
void DrawCrossMarker(QPainter &painter, QPointF centre, float size);
// One-pixel outline covering exactly the rectangle's border pixels.
void DrawRectOutline(QPainter &painter, const QRect &rect, const QColor &colour);
// Right and bottom edges in bottomRight, then top and left edges in topLeft.
void DrawBevelFrame(QPainter &painter, const QRect &rect, const QColor &topLeft, const QColor &bottomRight);

// penWidth > 0 sets the shadow's width; otherwise the shadow keeps the current pen's.
// The shape itself is always drawn with the caller's pen.
void DrawShadowedLine(QPainter &painter, const QLine &line, int penWidth);
void DrawShadowedCircle(QPainter &painter, QPoint centre, int radius, int penWidth);
void DrawShadowedArc(QPainter &painter, QPoint centre, int radius, int startDegrees, int spanDegrees, int penWidth);
void DrawShadowedArc(QPainter &painter, const QRect &rect, int startDegrees, int spanDegrees, int penWidth);
void DrawShadowedXMarker(QPainter &painter, QPointF centre, float size, int penWidth);
void DrawShadowedCrossMarker(QPainter &painter, QPointF centre, float size, int penWidth);

} // namespace GUI
