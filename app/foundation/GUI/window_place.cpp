#include "foundation/GUI/window_place.h"

#include "foundation/main_window_hooks.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace GUI
{

namespace
{

QMargins windowPlaceOwnFrame(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

} // namespace

QMargins FrameMargins(const QWidget *window)
{
    // Qt reports no frame for a window that has never been on the screen, and for one the
    // window system draws none: the main window, on the screen, tells which of the two.
    const QMargins own = windowPlaceOwnFrame(window);
    if (!own.isNull())
        return own;
    const QWidget *main = g_MainWindowHooks ? g_MainWindowHooks->MainWindowWidget() : nullptr;
    if (!main || main == window || !main->isVisible())
        return QMargins();
    QMargins margins = windowPlaceOwnFrame(main);
    // A window of fixed size has no grip at its lower edge (the main window may): the
    // lower border is as wide as the side ones.
    if (window->minimumSize() == window->maximumSize())
        margins.setBottom(margins.left());
    return margins;
}

QRect FrameRect(const QWidget *window)
{
    return window->geometry().marginsAdded(FrameMargins(window));
}

void MoveFrameTo(QWidget *window, const QPoint &frameTopLeft)
{
    // Placed by its inside, which means the same before and after the window system has
    // framed it (move() takes the frame's corner, and a corner of a frame not yet known).
    const QMargins margins = FrameMargins(window);
    window->setGeometry(QRect(frameTopLeft + QPoint(margins.left(), margins.top()), window->size()));
}

void CentreFrameOn(QWidget *window, const QPoint &centre)
{
    QRect frame = FrameRect(window);
    frame.moveCenter(centre);
    MoveFrameTo(window, frame.topLeft());
}

void CKeptPlace::Take(const QWidget *window)
{
    if (window->isVisible() && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_Frame = FrameRect(window);
}

bool CKeptPlace::GiveBack(QWidget *window) const
{
    if (m_Frame.isEmpty() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return false;
    // A screen taken away since: the window comes up where Qt puts a new one.
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(m_Frame);
    if (!onScreen)
        return false;
    MoveFrameTo(window, m_Frame.topLeft());
    return true;
}

} // namespace GUI
