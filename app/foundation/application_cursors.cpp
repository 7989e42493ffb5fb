#include "foundation/application_cursors.h"

#include <QPixmap>

QCursor g_CursorArrow;
QCursor g_CursorPipette;
QCursor g_CursorClosedHand;
QCursor g_CursorOpenHand;
QCursor g_CursorCross;
QCursor g_CursorPaint;
QCursor g_CursorPaintStamp;
QCursor g_CursorSmooth;
QCursor g_CursorSmoothStamp;
QCursor g_CursorDeGhost;
QCursor g_CursorClear;
QCursor g_CursorClearStamp;
QCursor g_CursorDragDirection;
QCursor g_CursorFill;

// The pictures live in the app library; a static library's resources must be registered
// explicitly or the linker drops them.
static void RegisterCursorResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(cursor);
        return true;
    }();
    (void)registered;
}

void LoadApplicationCursors()
{
    RegisterCursorResources();
    static const struct {
        QCursor *cursor;
        const char *path;
        int hotX, hotY; // the pixel of the picture that is the pointer position
    } kCursors[] = {
        {&g_CursorArrow, ":/cursor/Cursor_Arrow.png", 1, 0},
        {&g_CursorPipette, ":/cursor/Cursor_Pipette.png", 0, 29},
        {&g_CursorClosedHand, ":/cursor/Cursor_ClosedHand.png", 9, 9},
        {&g_CursorOpenHand, ":/cursor/Cursor_OpenHand.png", 9, 9},
        {&g_CursorCross, ":/cursor/Cursor_Cross.png", 16, 15},
        {&g_CursorPaint, ":/cursor/Cursor_Paint.png", 2, 2},
        {&g_CursorPaintStamp, ":/cursor/Cursor_PaintStamp.png", 2, 2},
        {&g_CursorSmooth, ":/cursor/Cursor_Smooth.png", 6, 3},
        {&g_CursorSmoothStamp, ":/cursor/Cursor_SmoothStamp.png", 6, 3},
        {&g_CursorDeGhost, ":/cursor/Cursor_DeGhost.png", 3, 3},
        {&g_CursorClear, ":/cursor/Cursor_Clear.png", 6, 5},
        {&g_CursorClearStamp, ":/cursor/Cursor_ClearStamp.png", 6, 5},
        {&g_CursorDragDirection, ":/cursor/Cursor_DragDirection.png", 12, 12},
        {&g_CursorFill, ":/cursor/Cursor_Fill.png", 10, 21},
    };
    for (const auto &entry : kCursors)
        *entry.cursor = QCursor(QPixmap(QString::fromLatin1(entry.path)), entry.hotX, entry.hotY);
}
