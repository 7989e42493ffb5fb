/*
 * The plain circles, arcs, polygons and markers draw with the pen the caller has set, while the
 * two frame functions set their own and restore the painter afterwards. Each shadowed function
 * passes a lambda to DrawShadowed, which runs it with offset 1 and then 0, so the lambda only has
 * to shift its geometry. Integer circles and arcs share CircleRect, and both markers share
 * RoundedCentre.
 */
#include "foundation/GUI/drawing_helpers.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace GUI
{

namespace
{

// The inclusive square of an integer circle; QRect's right edge is left + width - 1.
QRect CircleRect(QPoint centre, int radius)
{
    // Both corners belong to the square: centre 10 and radius 3 give 7 to 13, seven pixels with
    // the centre in the middle.
    return QRect(QPoint(centre.x() - radius, centre.y() - radius), QPoint(centre.x() + radius, centre.y() + radius));
}

// Halves away from zero, as std::lround does.
QPointF RoundedCentre(QPointF centre)
{
    return QPointF(double(std::lround(centre.x())), double(std::lround(centre.y())));
}

// Draws the shape once offset in the shadow pen, then in place with the caller's pen;
// the painter's state is as before afterwards.
template <typename Shape>
void DrawShadowed(QPainter &painter, int penWidth, Shape &&shape)
{
    painter.save();
    // Kept as a copy, because the shadow pen replaces the painter's pen before the second pass
    // needs it.
    const QPen ownPen = painter.pen();
    QPen shadowPen = ownPen;
    // A QColor built from a QRgb is opaque, so a translucent pen still gets a solid shadow; the
    // line style stays the caller's.
    shadowPen.setColor(QColor(kShadowColor));
    if (penWidth > 0)
        shadowPen.setWidth(penWidth);
    painter.setPen(shadowPen);
    // The shadow comes first so that the caller's pen covers it where the two overlap.
    shape(1);
    painter.setPen(ownPen);
    shape(0);
    painter.restore();
}

} // namespace

void DrawCircle(QPainter &painter, QPoint centre, int radius)
{
    if (radius <= 0)
        return;
    painter.drawEllipse(CircleRect(centre, radius));
}

void DrawCircle(QPainter &painter, QPointF centre, float radius)
{
    // The negated test also refuses a NaN radius. The diameter is 2r here, without the extra pixel
    // of the integer version.
    if (!(radius > 0.0f))
        return;
    painter.drawEllipse(QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius));
}

void DrawArc(QPainter &painter, QPoint centre, int radius, int startDegrees, int spanDegrees)
{
    if (radius < 1)
        return;
    // Qt counts arc angles in sixteenths of a degree: 90 becomes 1440.
    painter.drawArc(CircleRect(centre, radius), startDegrees * 16, spanDegrees * 16);
}

void DrawArc(QPainter &painter, QPointF centre, float radius, float startDegrees, float spanDegrees)
{
    if (!(radius > 0.0f))
        return;
    // Rounding after the scaling keeps fractions of a degree: 22.5 becomes 360.
    painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius),
                    int(std::lround(startDegrees * 16.0f)), int(std::lround(spanDegrees * 16.0f)));
}

void DrawPolygon(QPainter &painter, const QPoint *points, unsigned count)
{
    painter.save();
    if (points && count > 0) {
        const QPolygon polygon(QList<QPoint>(points, points + count));
        // With the odd-even rule, an area the outline encloses twice stays unfilled.
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    painter.restore();
}

void DrawXMarker(QPainter &painter, QPointF centre, float size)
{
    // Only the centre is rounded: size 5 at (10.4, 7.5) gives the centre (10, 8) and strokes from
    // x 7.5 to 12.5.
    const QPointF c = RoundedCentre(centre);
    const double h = size / 2.0f;
    painter.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
    painter.drawLine(QPointF(c.x() + h, c.y() - h), QPointF(c.x() - h, c.y() + h));
}

void DrawCrossMarker(QPainter &painter, QPointF centre, float size)
{
    const QPointF c = RoundedCentre(centre);
    const double h = size / 2.0f;
    painter.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
}

void DrawRectOutline(QPainter &painter, const QRect &rect, const QColor &colour)
{
    if (!rect.isValid())
        return;
    painter.save();
    QPen pen(colour);
    pen.setWidth(1);
    // Keeps the line one pixel wide even when the painter is scaled.
    pen.setCosmetic(true);
    painter.setPen(pen);
    // Otherwise the caller's brush would fill the rectangle.
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen strokes one pixel beyond the right and bottom edges of drawRect.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void DrawBevelFrame(QPainter &painter, const QRect &rect, const QColor &topLeft, const QColor &bottomRight)
{
    if (!rect.isValid())
        return;
    painter.save();
    painter.setPen(QPen(bottomRight));
    painter.drawLine(rect.bottomRight(), rect.topRight());
    painter.drawLine(rect.bottomRight(), rect.bottomLeft());
    // Drawn second, these lines also cover the top-right and bottom-left corners, which therefore
    // take the topLeft colour.
    painter.setPen(QPen(topLeft));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.restore();
}

void DrawShadowedLine(QPainter &painter, const QLine &line, int penWidth)
{
    DrawShadowed(painter, penWidth, [&](int offset) { painter.drawLine(line.translated(offset, offset)); });
}

void DrawShadowedCircle(QPainter &painter, QPoint centre, int radius, int penWidth)
{
    if (radius <= 0)
        return;
    // The brush stays as set, so an active one fills the disk in both passes.
    DrawShadowed(painter, penWidth,
                 [&](int offset) { DrawCircle(painter, centre + QPoint(offset, offset), radius); });
}

void DrawShadowedArc(QPainter &painter, QPoint centre, int radius, int startDegrees, int spanDegrees, int penWidth)
{
    if (radius <= 0)
        return;
    DrawShadowed(painter, penWidth, [&](int offset) {
        DrawArc(painter, centre + QPoint(offset, offset), radius, startDegrees, spanDegrees);
    });
}

void DrawShadowedArc(QPainter &painter, const QRect &rect, int startDegrees, int spanDegrees, int penWidth)
{
    DrawShadowed(painter, penWidth, [&](int offset) {
        painter.drawArc(rect.translated(offset, offset), startDegrees * 16, spanDegrees * 16);
    });
}

void DrawShadowedXMarker(QPainter &painter, QPointF centre, float size, int penWidth)
{
    // The offset is added before DrawXMarker rounds: a centre at 4.5 is drawn at 5, and its
    // shadow, from 5.5, at 6.
    DrawShadowed(painter, penWidth,
                 [&](int offset) { DrawXMarker(painter, centre + QPointF(offset, offset), size); });
}

void DrawShadowedCrossMarker(QPainter &painter, QPointF centre, float size, int penWidth)
{
    DrawShadowed(painter, penWidth,
                 [&](int offset) { DrawCrossMarker(painter, centre + QPointF(offset, offset), size); });
}

} // namespace GUI
