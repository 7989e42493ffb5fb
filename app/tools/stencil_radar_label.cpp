/*
 * Fits the painter's image into the label, converts between mouse positions and image fractions,
 * and draws the outline of the visible part. UpdateLayout derives the rectangles that painting and
 * both conversions read, so it has to run again once the image or the label's size has changed.
 * Mouse input changes no view here: it leaves as signals, and paintEvent asks the working view's
 * label for its visible rectangle on every repaint.
 */
#include "tools/stencil_radar_label.h"

#include "foundation/GUI/drawing_helpers.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "tools/stencil_label.h"
#include "tools/stencil_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include <algorithm>

CStencilPainterRadarLabel::CStencilPainterRadarLabel(CStencilPainter *painter)
    : GUI::CBaseLabel(painter), m_pPainter(painter)
{
    setObjectName(QStringLiteral("StencilRadarLabel"));
    SetBorderWidth(0.0f);
    setMouseTracking(true);
}

void CStencilPainterRadarLabel::UpdateLayout()
{
    // Cleared first, so that each early return leaves an empty target: the conversions then give
    // their fallback values and paintEvent draws nothing.
    m_RectContents = m_RectSource = m_RectTarget = QRectF();
    const QRectF contents = GetContentsRectF();
    const CStencilPainter::SImage &image = m_pPainter->Image();
    if (contents.right() < contents.left() || contents.bottom() < contents.top() || !image.IsValid())
        return;
    m_RectContents = contents;
    m_RectSource = QRectF(0.0, 0.0, double(float(image.iWidth)), double(float(image.iHeight)));
    // The margin counts once per side: contents of 200 x 100 leave 194 x 94. A 3:2 image fitted to
    // 141 x 94 then starts at left 29.5, top 3.
    const QSizeF room(contents.width() - 2.0 * kStencilRadarMargin, contents.height() - 2.0 * kStencilRadarMargin);
    const QSizeF fitted = Helper::FitToAspectRatio(room, m_RectSource.size(), 0);
    if (fitted.width() <= 0.0 || fitted.height() <= 0.0)
        return;
    // Centred, at least the margin away from every edge.
    const double left = std::max(0.0, (contents.width() - fitted.width()) / 2.0);
    const double top = std::max(0.0, (contents.height() - fitted.height()) / 2.0);
    m_RectTarget = QRectF(left, top, fitted.width(), fitted.height());
}

QPointF CStencilPainterRadarLabel::ToImageRelPos(const QPoint &pos) const
{
    if (m_RectTarget.isEmpty())
        return QPointF(-1.0, -1.0);
    // Held to the contents, not to the picture, so a drag past the label stops at its edge. With a
    // target 141 wide starting at 29.5, x = 0 gives about -0.21.
    const double x = std::clamp(double(pos.x()), 0.0, m_RectContents.width());
    const double y = std::clamp(double(pos.y()), 0.0, m_RectContents.height());
    return QPointF((x - m_RectTarget.left()) / m_RectTarget.width(), (y - m_RectTarget.top()) / m_RectTarget.height());
}

QRectF CStencilPainterRadarLabel::ToWidgetRect(const QRectF &rectRel) const
{
    if (m_RectTarget.isEmpty())
        return QRectF();
    const double left = m_RectTarget.left() + rectRel.x() * m_RectTarget.width();
    const double top = m_RectTarget.top() + rectRel.y() * m_RectTarget.height();
    const double right = m_RectTarget.left() + (rectRel.x() + rectRel.width()) * m_RectTarget.width();
    const double bottom = m_RectTarget.top() + (rectRel.y() + rectRel.height()) * m_RectTarget.height();
    return QRectF(left, top, right - left, bottom - top);
}

void CStencilPainterRadarLabel::mousePressEvent(QMouseEvent *event)
{
    m_bDragging = true;
    emit SigSetZoomCenter(ToImageRelPos(event->position().toPoint()));
    GUI::CBaseLabel::mousePressEvent(event);
}

void CStencilPainterRadarLabel::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a pressed button too; the flag keeps mere hovering
    // from shifting the view.
    if (m_bDragging)
        emit SigSetZoomCenter(ToImageRelPos(event->position().toPoint()));
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CStencilPainterRadarLabel::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CStencilPainterRadarLabel::wheelEvent(QWheelEvent *event)
{
    emit SigWheel(event->angleDelta().y(), event->position().toPoint());
    event->accept();
}

void CStencilPainterRadarLabel::paintEvent(QPaintEvent *)
{
    QPixmap *picture = m_pPainter->GetPixmap(1);
    if (!picture || picture->isNull() || m_RectSource.isEmpty() || m_RectTarget.isEmpty())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(m_RectContents, GUI::GetStyleBackgroundColor());
    painter.drawPixmap(m_RectTarget, *picture, m_RectSource);
    QPen pen(QColor(255, 255, 255));
    pen.setWidth(1);
    painter.setPen(pen);
    const QRectF visible = ToWidgetRect(m_pPainter->Label()->GetVisibleRectRel());
    // A one-pixel pen makes drawRect cover one pixel more than its size, hence the subtraction. At
    // 4 percent of a 141 wide target, 5.64 - 1 = 4.64 falls below 5 and the marker is drawn.
    const double w = visible.width() - 1.0, h = visible.height() - 1.0;
    if (w >= 5.0 && h >= 5.0)
        painter.drawRect(QRectF(visible.left(), visible.top(), w, h));
    else // too small to outline: its centre is marked
        GUI::DrawXMarker(painter, QPointF(visible.left() + w / 2.0, visible.top() + h / 2.0), 6.0f);
}
