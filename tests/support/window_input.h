#pragma once
// Input as the window system sends it: mouse clicks and keys go to the top-level
// QWindow at window coordinates, and Qt finds the widget under the pointer or with the
// focus, as it does for a real user.

#include <QApplication>
#include <QCursor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace qm_test
{

// Counts the input sent through the helpers below, so that a watcher of the test's
// windows can tell a step still typing or clicking from one that has stopped.
inline int g_iInputSent = 0;

// The window comes to the front, as the window system brings it when a window above it
// closes or the user clicks into it.
inline void ActivateWindow(QWidget *widget)
{
    QWidget *top = widget->window();
    if (QApplication::activeWindow() == top)
        return;
    top->activateWindow();
    // A window manager that never activates it leaves the input to go where it goes.
    (void)QTest::qWaitForWindowActive(top, 1000);
}

// The pointer moved onto the widget at `at` (its centre when null): set where the window
// system moves it and the move sent to the window, so that the widgets under it get the
// enter, move and leave events a real pointer causes.
inline void PointAt(QWidget *widget, QPoint at = QPoint())
{
    QWidget *top = widget->window();
    const QPoint position = widget->mapTo(top, at.isNull() ? widget->rect().center() : at);
    QCursor::setPos(top->mapToGlobal(position));
    ++g_iInputSent;
    QTest::mouseMove(top->windowHandle(), position);
}

// A left click on the widget at `at` (its centre when null), in its window's coordinates.
inline void ClickInWindow(QWidget *widget, QPoint at = QPoint())
{
    ActivateWindow(widget);
    QWidget *top = widget->window();
    const QPoint local = at.isNull() ? widget->rect().center() : at;
    ++g_iInputSent;
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, local));
}

// Types the (Latin-1) text into whatever has the focus in the widget's window.
inline void TypeInWindow(QWidget *widget, const QString &text)
{
    ActivateWindow(widget);
    QWindow *window = widget->window()->windowHandle();
    for (const QChar c : text) {
        ++g_iInputSent;
        QTest::keyClick(window, c.toLatin1());
    }
}

inline void KeyInWindow(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    ActivateWindow(widget);
    ++g_iInputSent;
    QTest::keyClick(widget->window()->windowHandle(), key, modifiers);
}

// Wheel notches (120 per notch, positive away from the user) over the widget at `at` (its
// centre when null), sent to its window as the window system sends them: spontaneous, so
// that a widget that ignores the wheel passes it on to its parents.
inline void WheelInWindow(QWidget *widget, int delta, QPoint at = QPoint())
{
    QWidget *top = widget->window();
    const QPoint position = widget->mapTo(top, at.isNull() ? widget->rect().center() : at);
    QWheelEvent wheel(position, top->mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As Qt's own test functions do for keys: sendEvent() would clear the mark.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    ++g_iInputSent;
    QApplication::instance()->notify(top->windowHandle(), &wheel);
}

// The classes of the top-level windows on show: what a user would still see.
inline QStringList VisibleWindows()
{
    QStringList visible;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            visible << QString::fromLatin1(widget->metaObject()->className());
    return visible;
}

} // namespace qm_test
