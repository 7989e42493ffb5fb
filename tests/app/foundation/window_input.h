#pragma once
// Input as the window system delivers it: the pointer set where the system moves it and
// the mouse events sent to the widget's window (its QWindow), in window coordinates, so
// that Qt finds the widget under the pointer and sends it the enter and leave events a
// real pointer causes.

#include <QCursor>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace qm_test
{

// A point of a widget in its window's coordinates.
inline QPoint WindowPoint(const QWidget *widget, const QPoint &at)
{
    return widget->mapTo(widget->window(), at);
}

inline void PointAt(QWidget *widget, const QPoint &at)
{
    QCursor::setPos(widget->window()->mapToGlobal(WindowPoint(widget, at)));
    QTest::mouseMove(widget->window()->windowHandle(), WindowPoint(widget, at));
}

// The pointer moved to the point, then a left click there.
inline void ClickAt(QWidget *widget, const QPoint &at)
{
    PointAt(widget, at);
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, WindowPoint(widget, at));
}

inline void ClickOn(QWidget *widget)
{
    ClickAt(widget, widget->rect().center());
}

} // namespace qm_test
