#pragma once
// Where a window stands on the screen, counted by its frame: the frame the window system
// draws around it (title bar, borders), which Qt knows only once the window has been on
// the screen. Until then a window is placed as if it had the main window's frame, so that
// its first showing and every later one put it at the same place; a place counted by the
// frame but applied to the inside (or the reverse) would move it by the title bar's
// height each time.

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace GUI
{

// What the window system's frame adds around the window: its own frame once the window
// has been on the screen with one, else that of the main window (without the grip at its
// lower edge, for a window of fixed size); nothing without a window system frame.
QMargins FrameMargins(const QWidget *window);
// The window's frame rectangle on the screen, with the frame of FrameMargins.
QRect FrameRect(const QWidget *window);
// Moves the window so that its frame's top-left corner lands at the point.
void MoveFrameTo(QWidget *window, const QPoint &frameTopLeft);
// Moves the window so that its frame's centre lies on the point.
void CentreFrameOn(QWidget *window, const QPoint &centre);

// The place of a window that comes back where it stood: taken as it is hidden, given
// back as it is shown again, for the rest of the run.
class CKeptPlace
{
public:
    void Take(const QWidget *window);
    // Puts the window back at the kept place; false (the window left where it is) when
    // nothing was kept, when the window is maximised or on the full screen, or when no
    // screen shows that place any more.
    bool GiveBack(QWidget *window) const;

private:
    QRect m_Frame;
};

} // namespace GUI
