// The canvas under the pointer: the canvas cursor and the update flags it sends, the
// cursor shapes of the pick and fill modes, the repaint area of the brush cursor, and the
// lines of the perspective pick.

#include "selectivepainter/painter_canvas.h"

#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/application_cursors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace
{

// A help line: u along the pick line (from the display centre, in half widths or heights),
// v the fraction of the distance from the pointer to the image's edge across it.
struct SSePaPointerHelperLine {
    float u1, v1, u2, v2;
};

constexpr SSePaPointerHelperLine kSePaPointerHelperLines[] = {
    {-1.0f, 0.15f, 1.0f, 0.15f}, {-1.0f, 0.5f, 1.0f, 0.5f}, {-0.6f, 0.0f, -1.0f, 0.35f},
    {-0.2f, 0.0f, -0.6f, 1.0f},  {0.2f, 0.0f, 0.6f, 1.0f},  {0.6f, 0.0f, 1.0f, 0.35f},
};

// The pointer-based end of a help line on one axis: `along` is the pointer's coordinate,
// low and high the image's edges on that axis.
int sePaPointerTowardsEdge(float v, int along, int low, int high, int side, float &fade)
{
    const int distance = std::max(side == 1 ? high - along : along - low, 0);
    // Within 100 pixels of the edge the lines fade out, within 50 they are gone.
    fade = distance >= 100 ? std::min(fade, 1.0f) : std::min(fade, float(std::max(distance - 50, 0)) / 50.0f);
    return Helper::Round(float(distance) * v + float(along));
}

// The centre-based end of a help line on one axis.
int sePaPointerFromCentre(float v, int low, int high, int length)
{
    return Helper::Round(float(length) * 0.5f * v + float((low + high) / 2));
}

} // namespace

void CSePa_Image::UpdateCursorPos(const QPoint &point)
{
    m_LastPressPos = QPoint(-1, -1);
    m_CursorPos = QPoint(-1, -1);
    const QRect visible = GetVisibleImageRect();
    // Without a visible image there is no border to stick to.
    if (visible.isEmpty())
        return;
    const bool drawing = m_pHost && (m_pHost->OpenBlock() & 1) != 0;
    if (drawing || visible.contains(point))
        m_CursorPos = QPoint(std::clamp(point.x(), visible.left(), visible.right()),
                             std::clamp(point.y(), visible.top(), visible.bottom()));
}

void CSePa_Image::SetOverrideCursor(const QCursor &cursor)
{
    const QCursor *current = QApplication::overrideCursor();
    if (!current)
        QApplication::setOverrideCursor(cursor);
    else if (!(*current == cursor))
        QApplication::changeOverrideCursor(cursor);
}

void CSePa_Image::UpdateCursorShape()
{
    const int mode = PainterMode();
    if ((mode == 6 || mode == 8) && GetVisibleImageRect().contains(mapFromGlobal(QCursor::pos()))) {
        SetOverrideCursor(mode == 6 ? g_CursorPipette.Get() : g_CursorFill.Get());
        return;
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void CSePa_Image::UpdateBrushRect()
{
    m_PreviousBrushRect = m_BrushRect;
    const SSePa_BrushDab *brush = m_pHost ? m_pHost->BrushCursor() : nullptr;
    if (!IsBrushMode() || !brush || !brush->IsValid()) {
        m_PreviousBrushRect = m_BrushRect = QRect();
        return;
    }
    // 20 pixels of margin on each side of the stamp, in screen pixels.
    const float side = float(brush->iSize + 40) * m_fDisplayScale;
    const int full = Helper::Round(side);
    const int half = Helper::Round(side * 0.5f);
    m_BrushRect = QRect(brush->WidgetPos.x() - half, brush->WidgetPos.y() - half, full, full);
}

QRegion CSePa_Image::GetBrushRegion() const
{
    QRegion region;
    for (const QRect &rect : {m_PreviousBrushRect, m_BrushRect})
        if (!rect.isEmpty())
            region += rect.adjusted(-2, -2, 2, 2);
    return region;
}

void CSePa_Image::DrawBrushCursor(QPainter &painter) const
{
    const SSePa_BrushDab *brush = m_pHost ? m_pHost->BrushCursor() : nullptr;
    const QRect visible = GetVisibleImageRect();
    if (!brush || !brush->IsValid() || m_DisplayRect.isEmpty() || visible.isEmpty() || m_Image.isNull())
        return;
    const float zoom = m_fDisplayScale;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRect(visible);
    // A faint disc of the brush's diameter, centred on the middle of the image pixel.
    painter.setPen(QColor(210, 210, 210, 255));
    painter.setBrush(QColor(0x2E2E2E));
    painter.setOpacity(0.25);
    const int radius = Helper::Round(float(brush->iSize) * 0.5f * zoom);
    painter.drawEllipse(QPointF(brush->WidgetPos) + QPointF(zoom * 0.5f, zoom * 0.5f), radius, radius);
    // The 1414-pixel stamp holds the brush shape at its scale: drawn at the image's zoom it
    // shows the brush at its true size, in the mask colour.
    painter.setOpacity(1.0);
    const int side = Helper::Round(1414.0f * zoom);
    const int half = Helper::Round(1414.0f * zoom * 0.5f);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(brush->WidgetPos.x() - half, brush->WidgetPos.y() - half, side, side), brush->Stamp);
    painter.setClipping(false);
    painter.restore();
}

void CSePa_Image::DrawPickLine(QPainter &painter) const
{
    QPoint from, to;
    switch (PerspectivePickMode()) {
    case 1:
        from = QPoint(m_PointerPos.x(), m_DisplayRect.top());
        to = QPoint(m_PointerPos.x(), m_DisplayRect.bottom());
        break;
    case 2:
        from = QPoint(m_DisplayRect.left(), m_PointerPos.y());
        to = QPoint(m_DisplayRect.right(), m_PointerPos.y());
        break;
    default:
        return;
    }
    if (from == QPoint(0, 0) || to == QPoint(0, 0))
        return;
    // A dark outline under a white line shows on light and dark pictures alike.
    painter.save();
    painter.setPen(QPen(QColor(0x2E2E2E), 3, Qt::SolidLine));
    painter.drawLine(from, to);
    painter.setPen(QPen(QColor(255, 255, 255, 255), 1, Qt::SolidLine));
    painter.drawLine(from, to);
    painter.restore();
}

void CSePa_Image::DrawPerspectiveHelpers(QPainter &painter) const
{
    painter.save();
    const int mode = PerspectivePickMode();
    if (m_DisplayRect.isValid() && (mode == 1 || mode == 2) && m_pHost && m_pHost->PerspectiveHelperShown(mode)) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.setRenderHint(QPainter::Antialiasing, true);
        DrawHelperLineSet(painter, 0, mode == 1);
        DrawHelperLineSet(painter, 1, mode == 1);
    }
    painter.restore();
}

void CSePa_Image::DrawHelperLineSet(QPainter &painter, int side, bool dir) const
{
    const float sign = side == 1 ? 1.0f : -1.0f;
    painter.setPen(QPen(QColor(255, 255, 255, 255), 1, Qt::SolidLine));
    for (const SSePaPointerHelperLine &line : kSePaPointerHelperLines) {
        float fade = 1.0f;
        QPoint from, to;
        if (dir) {
            from = QPoint(HelperLineX(sign * line.v1, side, dir, fade), HelperLineY(line.u1, side, dir, fade));
            to = QPoint(HelperLineX(sign * line.v2, side, dir, fade), HelperLineY(line.u2, side, dir, fade));
        } else {
            from = QPoint(HelperLineX(line.u1, side, dir, fade), HelperLineY(sign * line.v1, side, dir, fade));
            to = QPoint(HelperLineX(line.u2, side, dir, fade), HelperLineY(sign * line.v2, side, dir, fade));
        }
        painter.setOpacity(std::clamp(0.5f * fade, 0.0f, 0.5f));
        painter.drawLine(from, to);
    }
}

int CSePa_Image::HelperLineX(float v, int side, bool dir, float &fade) const
{
    if (!m_DisplayRect.isValid())
        return 0;
    // The signed v already points to the side; the distance is taken on that side.
    if (dir)
        return sePaPointerTowardsEdge(v, m_PointerPos.x(), m_DisplayRect.left(), m_DisplayRect.right(), side, fade);
    return sePaPointerFromCentre(v, m_DisplayRect.left(), m_DisplayRect.right(), m_DisplayRect.width());
}

int CSePa_Image::HelperLineY(float v, int side, bool dir, float &fade) const
{
    if (!m_DisplayRect.isValid())
        return 0;
    if (!dir)
        return sePaPointerTowardsEdge(v, m_PointerPos.y(), m_DisplayRect.top(), m_DisplayRect.bottom(), side, fade);
    return sePaPointerFromCentre(v, m_DisplayRect.top(), m_DisplayRect.bottom(), m_DisplayRect.height());
}

void CSePa_Image::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    m_PointerPos = GetVisibleImageRect().contains(position) ? position : QPoint(-1, -1);
    UpdateCursorPos(position);
    const int mode = PainterMode();
    if (!m_bPanning) {
        if (IsBrushMode())
            emit SigUpdate(0x24);
        else if (mode == 6)
            emit SigUpdate(8);
        else if (mode == 8 || IsPickingPerspective())
            emit SigUpdate(0);
    } else if (m_fZoom > 0.0f) {
        if (IsBrushMode() && !m_bMovedBeyondThreshold) {
            const QPoint d = position - m_PressPos;
            m_bMovedBeyondThreshold = d.x() * d.x() + d.y() * d.y() >= 9;
        }
        PanStep(position);
    }
    GUI::iCBaseLabel::mouseMoveEvent(event);
}

void CSePa_Image::wheelEvent(QWheelEvent *event)
{
    UpdateCursorPos(event->position().toPoint());
    OnWheel(event->angleDelta().y());
    QWidget::wheelEvent(event);
}

void CSePa_Image::mouseDoubleClickEvent(QMouseEvent *event)
{
    // In the painting and pick modes the left button belongs to the brush.
    const int mode = PainterMode();
    const bool counts =
        event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && (mode == 0 || mode == 8));
    if (counts)
        OnDoubleClick(ToImageRelPos(event->position().toPoint()));
    QWidget::mouseDoubleClickEvent(event);
}

void CSePa_Image::enterEvent(QEnterEvent *event)
{
    emit SigImageEntered();
    GUI::iCBaseLabel::enterEvent(event);
}

void CSePa_Image::leaveEvent(QEvent *event)
{
    m_PointerPos = QPoint(-1, -1);
    if (PainterMode() == 6 && m_pHost)
        m_pHost->ClearOverlayMask();
    if (m_pHost && (m_pHost->OpenBlock() & 1) != 0) {
        emit SigUpdate(0);
    } else {
        UpdateCursorPos(QPoint(-1, -1));
        emit SigUpdate(4);
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    GUI::iCBaseLabel::leaveEvent(event);
}

void CSePa_Image::hideEvent(QHideEvent *event)
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    GUI::iCBaseLabel::hideEvent(event);
}
