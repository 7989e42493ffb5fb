#pragma once
// The program's own mouse cursors (32 x 32 pictures in the "cursor" resources). Each is an
// arrow until LoadApplicationCursors() runs in the main window's constructor; windows set
// them on widgets or as the application's override cursor:
//   widget->setCursor(g_CursorOpenHand);
// The globals hold no QCursor of their own before loading: a QCursor made during static
// initialisation, before the application object exists, is unusable or aborts.

#include <QCursor>

#include <memory>

class CApplicationCursor
{
public:
    operator const QCursor &() const { return Get(); }
    const QCursor *operator->() const { return &Get(); }
    // The loaded cursor, or the arrow before loading.
    const QCursor &Get() const;

private:
    friend void LoadApplicationCursors();
    friend void ReleaseApplicationCursors();
    std::unique_ptr<QCursor> m_pCursor;
};

extern CApplicationCursor g_CursorArrow;
extern CApplicationCursor g_CursorPipette;       // colour and position pickers; hot spot at the tip
extern CApplicationCursor g_CursorClosedHand;    // image view while dragging
extern CApplicationCursor g_CursorOpenHand;      // image view at rest
extern CApplicationCursor g_CursorCross;         // position picking
extern CApplicationCursor g_CursorPaint;
extern CApplicationCursor g_CursorPaintStamp;
extern CApplicationCursor g_CursorSmooth;
extern CApplicationCursor g_CursorSmoothStamp;
extern CApplicationCursor g_CursorDeGhost;
extern CApplicationCursor g_CursorClear;
extern CApplicationCursor g_CursorClearStamp;
extern CApplicationCursor g_CursorDragDirection; // panorama viewer
extern CApplicationCursor g_CursorFill;          // selective painter's fill mode

// Needs a GUI application; a missing picture leaves a cursor with an empty pixmap.
void LoadApplicationCursors();
// After the event loop, while the application object still exists; the globals are
// arrows again afterwards.
void ReleaseApplicationCursors();
