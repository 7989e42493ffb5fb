/*
 * Follows the global cursors through their life: plain arrows before loading, pictures with their
 * own hot spots afterwards, and an arrow again after the release. The table holds the addresses of
 * the globals, so the same entries are read before and after the load.
 */
#include "foundation/application_cursors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace application_cursors_test {

TEST(ApplicationCursors, ArrowsUntilLoadedThenPicturesWithTheirHotSpots)
{
    const struct {
        const CApplicationCursor *cursor;
        const char *name;
        QPoint hotSpot;
        bool solidAtHotSpot; // the cross marks its point with an open centre
    } cursors[] = {
        {&g_CursorArrow, "arrow", {1, 0}, true},
        {&g_CursorPipette, "pipette", {0, 29}, true},
        {&g_CursorClosedHand, "closed hand", {9, 9}, true},
        {&g_CursorOpenHand, "open hand", {9, 9}, true},
        {&g_CursorCross, "cross", {16, 15}, false},
        {&g_CursorPaint, "paint", {2, 2}, true},
        {&g_CursorPaintStamp, "paint stamp", {2, 2}, true},
        {&g_CursorSmooth, "smooth", {6, 3}, true},
        {&g_CursorSmoothStamp, "smooth stamp", {6, 3}, true},
        {&g_CursorDeGhost, "deghost", {3, 3}, true},
        {&g_CursorClear, "clear", {6, 5}, true},
        {&g_CursorClearStamp, "clear stamp", {6, 5}, true},
        {&g_CursorDragDirection, "drag direction", {12, 12}, true},
        {&g_CursorFill, "fill", {10, 21}, true},
    };
    // These checks need the cursors unloaded, so they must come before the load.
    for (const auto &c : cursors)
        EXPECT_EQ(c.cursor->Get().shape(), Qt::ArrowCursor) << c.name;

    LoadApplicationCursors();
    for (const auto &c : cursors) {
        EXPECT_EQ(c.cursor->Get().shape(), Qt::BitmapCursor) << c.name;
        EXPECT_EQ(c.cursor->Get().hotSpot(), c.hotSpot) << c.name;
        const QImage picture = c.cursor->Get().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(32, 32)) << c.name;
        int clear = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                clear += qAlpha(picture.pixel(x, y)) == 0;
        // 512 is half of the 32 x 32 = 1024 pixels.
        EXPECT_GT(clear, 512) << c.name << ": drawn on a transparent background";
        // The drawn tip or centre must be where the pointer acts.
        int opaque = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = c.hotSpot + QPoint(dx, dy);
                // A hot spot may lie on the border: the arrow's is at y = 0, so its neighbours at
                // y = -1 are outside the picture and must not be read.
                if (picture.rect().contains(p) && qAlpha(picture.pixel(p)) > 0)
                    ++opaque;
            }
        // One visible pixel among the nine is enough, so a tip may be one pixel off; for the cross
        // all nine must be fully transparent.
        EXPECT_EQ(opaque > 0, c.solidAtHotSpot) << c.name;
    }

    QWidget view;
    // The global is passed as it is, so it has to serve as a QCursor without a call to Get.
    view.setCursor(g_CursorOpenHand);
    EXPECT_EQ(view.cursor().hotSpot(), QPoint(9, 9));

    ReleaseApplicationCursors();
    EXPECT_EQ(g_CursorPipette->shape(), Qt::ArrowCursor);
}

} // namespace application_cursors_test
