/*
 * Shows the whole picture fitted into the label, outlines the part the canvas displays, and turns
 * mouse input into zoom requests. Each paint recomputes the display rectangle first; the marked
 * area and the mouse mapping are both worked out from the rectangle stored then. The visible part
 * comes in through a slot as image-relative numbers and becomes pixels only when it is needed.
 * Presses, drags and wheel turns leave as signals, and nothing here changes the marked area in
 * answer to them.
 */
#include "selectivepainter/navigator.h"

#include "foundation/GUI/drawing_helpers.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>

namespace
{

// A marked area narrower or lower than this (in navigator pixels) shows as a cross.
constexpr int kSePaRadarMinMarked = 5;
constexpr float kSePaRadarCrossSize = 6.0f;

// v x extent, formed in double, narrowed to single precision and rounded halves away from
// zero.
int sePaRadarScaled(int extent, double v)
{
    return Helper::Round(float(double(extent) * v));
}

} // namespace

CSePa_Radar::CSePa_Radar(QWidget *parent) : GUI::iCBaseLabel(parent)
{
    setObjectName(QStringLiteral("SePa_Radar"));
    setMouseTracking(true);
    SetBorderWidth(3);
}

void CSePa_Radar::Reset()
{
    setPixmap(QPixmap());
    m_DisplayRect = QRect();
    m_ZoomArea = Helper::CRectF(0, 0, 1, 1);
}

void CSePa_Radar::OnSetZoomAera(Helper::CRectF fRectZoomAeraRel)
{
    m_ZoomArea = fRectZoomAeraRel;
}

void CSePa_Radar::UpdateDisplayRect()
{
    // Cleared first, so that the early return leaves no rectangle of an earlier pixmap behind.
    m_DisplayRect = QRect();
    const QRect imageRect = GetImageRect();
    const QRect pixmapRect = GetPixmapRect();
    if (imageRect.isEmpty() || pixmapRect.isEmpty())
        return;
    const QSize size = Helper::FitToAspectRatio(imageRect.size(), pixmapRect.size(), 0);
    // Shifts by half the space left over: a 200 x 100 picture in a 200 x 150 area moves down by
    // 25.
    m_DisplayRect = QRect(imageRect.topLeft(), size)
                        .translated(Helper::Round(float(std::max(0, imageRect.width() - size.width())) * 0.5f),
                                    Helper::Round(float(std::max(0, imageRect.height() - size.height())) * 0.5f));
}

QRect CSePa_Radar::GetZoomAreaRect() const
{
    const int w = m_DisplayRect.width();
    const int h = m_DisplayRect.height();
    // Both corners at (0, 0) still make a rectangle of one pixel, so paintEvent draws the cross
    // for it.
    if (w <= 1 || h <= 1)
        return QRect(QPoint(0, 0), QPoint(0, 0));
    // Each edge is scaled and rounded by itself. With 200 pixels starting at 10, x 0.25 and width
    // 0.5 give left 60 and right 160.
    const int left = sePaRadarScaled(w, m_ZoomArea.x()) + m_DisplayRect.left();
    const int top = sePaRadarScaled(h, m_ZoomArea.y()) + m_DisplayRect.top();
    const int right = sePaRadarScaled(w, m_ZoomArea.x() + m_ZoomArea.width()) + m_DisplayRect.left();
    const int bottom = sePaRadarScaled(h, m_ZoomArea.y() + m_ZoomArea.height()) + m_DisplayRect.top();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QPointF CSePa_Radar::ToImageRelPos(const QPoint &point) const
{
    const QRect contents = GetContentsRect();
    if (m_DisplayRect.isEmpty() || contents.isEmpty())
        return QPointF(-1, -1);
    // The pointer is counted from the display rectangle's corner. Contents 201 wide, picture 100
    // wide at 50: a relative 0.5 gives x 50, hence 0.5.
    const QPointF t = ToRelativePos(point);
    const int x = Helper::Interpolate(-m_DisplayRect.left(), contents.width() - 1 - m_DisplayRect.left(), float(t.x()));
    const int y = Helper::Interpolate(-m_DisplayRect.top(), contents.height() - 1 - m_DisplayRect.top(), float(t.y()));
    return QPointF(double(x) / m_DisplayRect.width(), double(y) / m_DisplayRect.height());
}

void CSePa_Radar::paintEvent(QPaintEvent * /*event*/)
{
    UpdateDisplayRect();
    const QRect contents = GetContentsRect();
    if (m_DisplayRect.isEmpty() || contents.isEmpty())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(contents, GUI::GetStyleBackgroundColor());
    const QPixmap shown = pixmap();
    if (!shown.isNull())
        painter.drawPixmap(m_DisplayRect, shown);
    painter.setPen(QPen(QColor(255, 255, 255, 255), 1, Qt::SolidLine));
    const QRect marked = GetZoomAreaRect();
    const int left = marked.left(), top = marked.top(), right = marked.right(), bottom = marked.bottom();
    if (right >= left && bottom >= top && right - left + 1 >= kSePaRadarMinMarked &&
        bottom - top + 1 >= kSePaRadarMinMarked)
        painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    else
        GUI::DrawXMarker(painter, QPointF((left + right) / 2, (top + bottom) / 2), kSePaRadarCrossSize);
}

void CSePa_Radar::mousePressEvent(QMouseEvent *event)
{
    m_bDragging = true;
    emit SigSetZoomCenter(ToImageRelPos(event->position().toPoint()));
    GUI::iCBaseLabel::mousePressEvent(event);
}

void CSePa_Radar::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves arrive without a button held; the flag keeps those from
    // moving the zoom centre.
    if (m_bDragging)
        emit SigSetZoomCenter(ToImageRelPos(event->position().toPoint()));
    GUI::iCBaseLabel::mouseMoveEvent(event);
}

void CSePa_Radar::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    GUI::iCBaseLabel::mouseReleaseEvent(event);
}

void CSePa_Radar::wheelEvent(QWheelEvent *event)
{
    emit SigWheel(event->angleDelta().y());
    // Goes past iCBaseLabel to QWidget, which ignores the event, so the parent receives the wheel
    // turn too.
    QWidget::wheelEvent(event);
}
