/*
 * Owns the program's cursors as global objects that start without a QCursor. Loading registers the
 * picture resources, then gives each global its own cursor from a table of path and hot spot;
 * releasing empties them again. In both states Get returns something usable, so windows need not
 * know whether loading has happened.
 */
#include "foundation/application_cursors.h"

#include <QPixmap>

CApplicationCursor g_CursorArrow;
CApplicationCursor g_CursorPipette;
CApplicationCursor g_CursorClosedHand;
CApplicationCursor g_CursorOpenHand;
CApplicationCursor g_CursorCross;
CApplicationCursor g_CursorPaint;
CApplicationCursor g_CursorPaintStamp;
CApplicationCursor g_CursorSmooth;
CApplicationCursor g_CursorSmoothStamp;
CApplicationCursor g_CursorDeGhost;
CApplicationCursor g_CursorClear;
CApplicationCursor g_CursorClearStamp;
CApplicationCursor g_CursorDragDirection;
CApplicationCursor g_CursorFill;

const QCursor &CApplicationCursor::Get() const
{
    // The reference points into the object owned here. Loading again or releasing destroys that
    // object, so do not keep the reference across either call.
    if (m_pCursor)
        return *m_pCursor;
    // Being local, the arrow is made on the first call that needs it and not during static
    // initialisation.
    static const QCursor arrow(Qt::ArrowCursor);
    return arrow;
}

// The pictures live in the app library; a static library's resources must be registered
// explicitly or the linker drops them.
static void RegisterCursorResources()
{
    static const bool registered = [] {
        // Q_INIT_RESOURCE must not be used inside a namespace, so this function has to stay at
        // global scope.
        Q_INIT_RESOURCE(cursor);
        return true;
    }();
    (void)registered;
}

void LoadApplicationCursors()
{
    // Must come before the table is walked, as the pixmaps below are read from these resources.
    RegisterCursorResources();
    static const struct {
        CApplicationCursor *cursor;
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
        entry.cursor->m_pCursor =
            std::make_unique<QCursor>(QPixmap(QString::fromLatin1(entry.path)), entry.hotX, entry.hotY);
}

void ReleaseApplicationCursors()
{
    // A cursor added to the loading table must be listed here too, otherwise its QCursor lives on
    // until static destruction, after the application object has gone.
    for (CApplicationCursor *cursor :
         {&g_CursorArrow, &g_CursorPipette, &g_CursorClosedHand, &g_CursorOpenHand, &g_CursorCross, &g_CursorPaint,
          &g_CursorPaintStamp, &g_CursorSmooth, &g_CursorSmoothStamp, &g_CursorDeGhost, &g_CursorClear,
          &g_CursorClearStamp, &g_CursorDragDirection, &g_CursorFill})
        cursor->m_pCursor.reset();
}
