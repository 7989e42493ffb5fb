#pragma once
// Driving the crop window's selection label as a user does: hover a handle, press, drag
// and release with the left button.

#include "tools/crop_label.h"
#include "tools/crop_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>

namespace qm_test
{

inline void CropMouse(QWidget *label, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), label->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(label, &event);
}

// Drags handle index (0..3 corners, 4..7 edges top, bottom, left, right, 8 the whole
// selection) by delta label pixels in the given number of mouse moves; from grabs the
// handle that far from its centre.
inline void CropDragHandle(CCropWindow *window, int index, QPoint delta, QPoint from = QPoint(), int steps = 1)
{
    CCropLabel *label = window->Label();
    const QPoint start = label->Selection()->m_apHandles[size_t(index)]->m_ptPosition + from;
    CropMouse(label, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    CropMouse(label, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= steps; ++step)
        CropMouse(label, QEvent::MouseMove, start + delta * step / steps, Qt::NoButton, Qt::LeftButton);
    CropMouse(label, QEvent::MouseButtonRelease, start + delta, Qt::LeftButton, Qt::NoButton);
}

// The selection's edges in label pixels (left, top, right, bottom).
inline std::vector<int> CropSelectionEdges(const CCropWindow *window)
{
    const Helper::CBoundedRect &r = window->Label()->Selection()->m_rectSelection;
    return {r.Left(), r.Top(), r.Right(), r.Bottom()};
}

} // namespace qm_test
