#pragma once
// The program's own mouse cursors (32 x 32 pictures in the "cursor" resources). They are
// arrow cursors until LoadApplicationCursors() runs in the main window's constructor;
// windows set them on widgets or as the application's override cursor.

#include <QCursor>

extern QCursor g_CursorArrow;
extern QCursor g_CursorPipette;      // colour and position pickers; hot spot at the tip
extern QCursor g_CursorClosedHand;   // image view while dragging
extern QCursor g_CursorOpenHand;     // image view at rest
extern QCursor g_CursorCross;        // position picking
extern QCursor g_CursorPaint;
extern QCursor g_CursorPaintStamp;
extern QCursor g_CursorSmooth;
extern QCursor g_CursorSmoothStamp;
extern QCursor g_CursorDeGhost;
extern QCursor g_CursorClear;
extern QCursor g_CursorClearStamp;
extern QCursor g_CursorDragDirection; // panorama viewer
extern QCursor g_CursorFill;          // selective painter's fill mode

// Needs a GUI application; a missing picture leaves a cursor with an empty pixmap.
void LoadApplicationCursors();
