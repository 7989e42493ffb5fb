/*
 * Shows a luminance bar with a lower and an upper threshold, each a handle that the mouse can drag
 * within 0 to 1. UpdatePicture() renders the bar for the current thresholds and stores it as the
 * label's pixmap; paintEvent() draws that pixmap with the handles on top. Until a first picture
 * exists, nothing is painted and the mouse handlers only pass events to the base class. After that
 * they change the shared handle states and emit SigUpdate. They don't render the bar again
 * themselves, so the receiver of the signal has to call UpdatePicture().
 */
#include "views/luminance_label.h"

#include "core/engine_state.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/Helper/text_utilities.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/compare_rendering.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace
{

// The bar lies 4 pixels in from the sides and 8 from the top, leaving 7 below.
constexpr int kSide = 4;
constexpr int kTop = 8;
constexpr int kLuminanceHoverReach = 9; // pixels, exclusive
// The bar's hatch starts two rows further down.
constexpr int kHatchPhase = 2;

QColor luminanceFrameColor(int variant)
{
    return QColor(QRgb(MP_UI_GetFrameColor(variant)));
}

} // namespace

CLuminanceLabel::CLuminanceLabel(QWidget *parent) : GUI::CBaseLabel(parent)
{
    // The width is ignored so that the pixmap's own width doesn't dictate the label's;
    // UpdatePicture() follows whatever width the layout gives.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Without tracking, move events come only while a button is held, and hover, which a press
    // depends on, would never be set.
    setMouseTracking(true);
    ResetThresholds();
}

void CLuminanceLabel::ResetThresholds()
{
    for (SHandle &handle : m_Handles) {
        handle.hover = false;
        handle.dragging = false;
        handle.offset = 0;
        handle.value.SetValue(0.0f);
    }
    m_Handles[0].value.SetValue(kDefaultLower);
    m_Handles[1].value.SetValue(kDefaultUpper);
}

// Sets one threshold and pushes the other away where needed to keep them 0.05 apart: a lower value
// of 0.5 moves an upper one of 0.4 to 0.55. An index other than 0 or 1 changes nothing.
void CLuminanceLabel::SetThreshold(int index, float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    Helper::CBoundedFloat &lower = m_Handles[0].value;
    Helper::CBoundedFloat &upper = m_Handles[1].value;
    if (index == 0) {
        lower.SetValue(value);
        upper.SetValue(Helper::BoundedClamp(upper.Value(), value + 0.05f, 1.0f));
    } else if (index == 1) {
        upper.SetValue(value);
        lower.SetValue(Helper::BoundedClamp(lower.Value(), 0.0f, value - 0.05f));
    }
}

// Maps 0 to 1 onto the bar's pixels. At a width of 208 the bar is 200 wide, so 0.25 gives 4 + 50 =
// 54; 1.0 gives 204 and is limited to 203, the bar's last column.
int CLuminanceLabel::HandleX(float value) const
{
    return Helper::BoundedClamp(Helper::Round(float(kSide) + float(width() - 2 * kSide) * value), kSide,
                                width() - kSide - 1);
}

void CLuminanceLabel::UpdatePicture(int m)
{
    const int barWidth = width() - 2 * kSide;
    const int barHeight = height() - 15;
    if (barWidth <= 0 || barHeight <= 0)
        return;
    m_Buffer.tCreate(unsigned(barWidth) * unsigned(barHeight), Helper::eCP_NO_CLEAR);
    uint *pixels = m_Buffer.HandleClearPolicy();
    // If rendering fails, the former pixmap stays in place.
    if (!MP_UI_RenderLuminanceBar(barWidth, barHeight, pixels, Threshold(0), Threshold(1), m, kHatchPhase))
        return;
    // The image uses the buffer's memory without copying it, so m_Buffer must not be resized or
    // freed before the pixmap has been made.
    QImage image(reinterpret_cast<uchar *>(pixels), barWidth, barHeight, 4 * barWidth, QImage::Format_ARGB32);
    CThreadSafePixmap request(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&request);
    setPixmap(request.m_Pixmap);
}

bool CLuminanceLabel::HasPicture() const
{
    const QPixmap shown = pixmap();
    return Helper::IsValidPixmap(&shown);
}

void CLuminanceLabel::paintEvent(QPaintEvent *)
{
    if (!HasPicture())
        return;
    const int w = width(), h = height();
    const QRect bar(kSide, kTop, w - 2 * kSide, h - 15);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Drawing into the rectangle stretches the pixmap if the label was resized after the last
    // UpdatePicture().
    painter.drawPixmap(bar, pixmap());
    const bool enabled = isEnabled();
    if (enabled) {
        // These two lines mark the default thresholds, so they stay put while the handles move.
        painter.setPen(QColor(192, 0, 255));
        painter.drawLine(HandleX(kDefaultLower), bar.top(), HandleX(kDefaultLower), bar.bottom());
        painter.setPen(QColor(255, 192, 0));
        painter.drawLine(HandleX(kDefaultUpper), bar.top(), HandleX(kDefaultUpper), bar.bottom());
    }
    painter.setPen(enabled ? luminanceFrameColor(1) : luminanceFrameColor(1).darker(255));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel beyond the rectangle's width and height, hence the -1.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    if (!enabled)
        return;
    for (const SHandle &handle : m_Handles) {
        const int x = HandleX(handle.value.Value());
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(handle.hover ? QColor(255, 0, 0) : QColor(192, 0, 0));
        painter.drawLine(x, 9, x, h - 8);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor pen = luminanceFrameColor(handle.hover ? 1 : 0);
        const QColor brush = luminanceFrameColor(handle.hover ? 2 : 1);
        // The tips point at the bar from both sides: the upper one ends at row 7, just above the
        // bar, the lower one on the bar's last row, h - 8.
        for (const QPolygon &triangle : {QPolygon({QPoint(x, 7), QPoint(x - 4, 0), QPoint(x + 4, 0)}),
                                         QPolygon({QPoint(x, h - 8), QPoint(x - 4, h - 1), QPoint(x + 4, h - 1)})}) {
            painter.setPen(QPen(pen, 1, Qt::SolidLine));
            painter.setBrush(brush);
            painter.drawPolygon(triangle);
            for (int i = 0; i < 3; ++i)
                painter.drawLine(triangle.point(i), triangle.point((i + 1) % 3));
        }
    }
}

void CLuminanceLabel::UpdateHover(int mouseX, Qt::MouseButtons buttons)
{
    for (SHandle &handle : m_Handles)
        if (!handle.dragging && buttons == Qt::NoButton)
            handle.hover = std::abs(mouseX - HandleX(handle.value.Value())) < kLuminanceHoverReach;
}

void CLuminanceLabel::mousePressEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        const int x = event->position().toPoint().x();
        for (SHandle &handle : m_Handles) {
            if (handle.hover && Helper::IsLeftButton(event->button())) {
                handle.dragging = true;
                // Keeps the handle from jumping to the mouse. Pressed at 57 with the handle at 54,
                // the offset is -3; moving to 67 puts the handle at 64, a value of 60 / 200 = 0.3.
                handle.offset = HandleX(handle.value.Value()) - x;
            }
        }
        emit SigUpdate();
    }
    GUI::CBaseLabel::mousePressEvent(event);
}

void CLuminanceLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        const int mouseX = event->position().toPoint().x();
        // If both handles were caught by one press, the lower one is moved.
        const int index = m_Handles[0].dragging ? 0 : (m_Handles[1].dragging ? 1 : -1);
        if (index >= 0) {
            // std::clamp needs its lower limit not to exceed the upper one, which std::max ensures
            // for a very narrow label.
            const int x = std::clamp(m_Handles[index].offset + mouseX, kSide, std::max(kSide, width() - kSide - 1));
            const float v = float(x - kSide) / float(width() - 2 * kSide);
            // The limits 0.95 and 0.05 leave the other threshold room for the gap that
            // SetThreshold() keeps.
            SetThreshold(index, index == 0 ? std::clamp(v, 0.0f, 0.95f) : std::clamp(v, 0.05f, 1.0f));
        } else {
            UpdateHover(mouseX, event->buttons());
        }
        emit SigUpdate();
    }
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CLuminanceLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        if (Helper::IsLeftButton(event->button())) {
            for (SHandle &handle : m_Handles) {
                handle.dragging = false;
                handle.offset = 0;
            }
            // Has to follow the loop, because UpdateHover() skips handles still being dragged. The
            // released button is no longer in buttons(), so hover is renewed unless another one is
            // held.
            UpdateHover(event->position().toPoint().x(), event->buttons());
        }
        emit SigUpdate();
    }
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CLuminanceLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (HasPicture()) {
        const int index = m_Handles[0].hover ? 0 : (m_Handles[1].hover ? 1 : -1);
        if (index >= 0) {
            // Going through SetThreshold() keeps the gap, so resetting one handle can also move
            // the other.
            SetThreshold(index, index == 0 ? kDefaultLower : kDefaultUpper);
            emit SigUpdate();
        }
    }
    GUI::CBaseLabel::mouseDoubleClickEvent(event);
}

void CLuminanceLabel::leaveEvent(QEvent *event)
{
    if (HasPicture()) {
        // Leaving ends a drag as well as the hover; the thresholds keep their last values.
        for (SHandle &handle : m_Handles) {
            handle.hover = false;
            handle.dragging = false;
            handle.offset = 0;
        }
        emit SigUpdate();
    }
    GUI::CBaseLabel::leaveEvent(event);
}
