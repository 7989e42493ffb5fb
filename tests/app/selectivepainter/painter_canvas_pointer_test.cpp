// The selective painter's canvas under the pointer, offscreen: the update flags a pointer
// move sends in each mode, the canvas cursor inside, outside and on the border of the
// picture, the drag threshold of the brush cursor, the cursor shapes of the pick and fill
// modes, the brush cursor's repaint area, and the line and help lines of a perspective
// pick with the position it reports.

#include "selectivepainter/painter_canvas.h"

#include "../foundation/fake_main_window.h"

#include "foundation/application_cursors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace painter_canvas_pointer_test
{

struct PointerHost : ISePa_ImageHost {
    std::vector<uint16_t> picture;
    int width = 0, height = 0;
    int mode = 0;
    int pick = 0;
    int block = 0;
    bool helpers = true;
    mutable int overlayClears = 0;
    SSePa_BrushDab brush;
    int PainterMode() const override { return mode; }
    int PerspectivePickMode() const override { return pick; }
    int OpenBlock() const override { return block; }
    const SSePa_BrushDab *BrushCursor() const override { return &brush; }
    void ClearOverlayMask() const override { ++overlayClears; }
    bool PerspectiveHelperShown(int) const override { return helpers; }
    const uint16_t *CompositeResult(int *w, int *h) const override
    {
        *w = width;
        *h = height;
        return picture.empty() ? nullptr : picture.data();
    }
    const uint16_t *CurrentImage(int *w, int *h) const override { return CompositeResult(w, h); }
};

class PainterCanvasPointer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qm_test::StartEngineWithScreenWidth(1920);
        LoadApplicationCursors();
    }
    static void TearDownTestSuite() { ReleaseApplicationCursors(); }

    void TearDown() override
    {
        m_Canvas.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // A shown canvas of viewWidth x viewHeight on a mid-grey picture of width x height,
    // in the fitted view.
    void Open(int width, int height, int viewWidth, int viewHeight)
    {
        m_Host.width = width;
        m_Host.height = height;
        m_Host.picture.assign(size_t(width) * size_t(height) * 3, 0x4000);
        m_Canvas = std::make_unique<CSePa_Image>(nullptr, &m_Host);
        m_Canvas->resize(viewWidth, viewHeight);
        m_Canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Canvas.get()));
        m_Canvas->UpdateImage();
        m_Canvas->OnZoomMin();
    }

    // What the canvas paints, with the pointer last moved to `at`.
    QImage PaintedAt(QPoint at)
    {
        QTest::mouseMove(m_Canvas.get(), at);
        return m_Canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static int Differing(const QImage &a, const QImage &b, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }

    PointerHost m_Host;
    std::unique_ptr<CSePa_Image> m_Canvas;
};

TEST_F(PainterCanvasPointer, PointerMovesSendTheFlagsOfThePaintersMode)
{
    // A 4:3 picture fills a 4:3 view: every point of it lies on the picture.
    Open(400, 300, 800, 600);
    const struct {
        int mode;
        int pick;
        std::vector<quint32> flags; // one per move
    } cases[] = {
        {1, 0, {0x24}}, {3, 0, {0x24}}, {5, 0, {0x24}}, // brush cursor rebuilt, its region repainted
        {6, 0, {8}},                                    // the pick preview follows the pointer
        {8, 0, {0}},    {0, 1, {0}},                    // fill cursor; pick line
        {0, 0, {}},                                     // nothing to follow
    };
    QPoint at(300, 200);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " pick " << c.pick);
        m_Host.mode = c.mode;
        m_Host.pick = c.pick;
        QSignalSpy updates(m_Canvas.get(), &CSePa_Image::SigUpdate);
        at += QPoint(10, 0); // a move to where the pointer already is does not count
        QTest::mouseMove(m_Canvas.get(), at);
        std::vector<quint32> sent;
        for (const QList<QVariant> &update : updates)
            sent.push_back(update.at(0).toUInt());
        EXPECT_EQ(sent, c.flags);
        EXPECT_EQ(m_Canvas->GetPointerPos(), at);
        EXPECT_EQ(m_Canvas->GetCursorPos(), at);
    }
}

TEST_F(PainterCanvasPointer, TheCanvasCursorSticksToTheBorderOnlyWhileDrawing)
{
    // A 2:1 picture in a square view leaves bands above and below it.
    Open(400, 200, 600, 600);
    const QRect visible = m_Canvas->GetVisibleImageRect();
    ASSERT_EQ(visible, QRect(0, 150, 600, 300));
    m_Host.mode = 1;
    const QPoint above(250, 40);

    m_Host.block = 1; // a stroke is being drawn
    QTest::mouseMove(m_Canvas.get(), above);
    EXPECT_EQ(m_Canvas->GetPointerPos(), QPoint(-1, -1));
    EXPECT_EQ(m_Canvas->GetCursorPos(), QPoint(250, 150));
    QSignalSpy updates(m_Canvas.get(), &CSePa_Image::SigUpdate);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_Canvas.get(), &leave);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.takeFirst().at(0).toUInt(), 0u);
    EXPECT_EQ(m_Canvas->GetCursorPos(), QPoint(250, 150)) << "the stroke keeps its end on the border";

    m_Host.block = 0;
    QTest::mouseMove(m_Canvas.get(), QPoint(599, 560));
    EXPECT_EQ(m_Canvas->GetCursorPos(), QPoint(-1, -1));
    QTest::mouseMove(m_Canvas.get(), QPoint(599, 449));
    EXPECT_EQ(m_Canvas->GetCursorPos(), QPoint(599, 449)) << "the last pixel of the picture";
    updates.clear();
    QApplication::sendEvent(m_Canvas.get(), &leave);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.takeFirst().at(0).toUInt(), 4u) << "the brush cursor is rebuilt away";
    EXPECT_EQ(m_Canvas->GetCursorPos(), QPoint(-1, -1));
    EXPECT_EQ(m_Host.overlayClears, 0);

    // Leaving in the position pick ends its preview.
    m_Host.mode = 6;
    QApplication::sendEvent(m_Canvas.get(), &leave);
    EXPECT_EQ(m_Host.overlayClears, 1);
}

TEST_F(PainterCanvasPointer, AnyMoveClearsTheLastPressPoint)
{
    Open(400, 300, 800, 600);
    m_Host.mode = 8;
    QTest::mousePress(m_Canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(m_Canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(m_Canvas->GetLastPressPos(), QPoint(100, 100));
    QTest::mouseMove(m_Canvas.get(), QPoint(101, 100));
    EXPECT_EQ(m_Canvas->GetLastPressPos(), QPoint(-1, -1));
}

TEST_F(PainterCanvasPointer, ADragOfThreePixelsOrMoreHidesTheBrushCursorUntilTheRelease)
{
    Open(400, 300, 800, 600);
    m_Canvas->SetZoom(QPointF(0.5, 0.5), 2.0f);
    const struct {
        QPoint step;
        bool hidden;
    } cases[] = {{{2, 2}, false}, {{3, 0}, true}, {{2, 3}, true}, {{0, -3}, true}};
    m_Host.mode = 2;
    const QPoint press(400, 300);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.step.x() << "," << c.step.y());
        QTest::mousePress(m_Canvas.get(), Qt::RightButton, Qt::NoModifier, press);
        QTest::mouseMove(m_Canvas.get(), press + c.step);
        EXPECT_EQ(m_Canvas->IsMovedBeyondThreshold(), c.hidden);
        // Coming back does not bring the cursor back before the release.
        QTest::mouseMove(m_Canvas.get(), press);
        EXPECT_EQ(m_Canvas->IsMovedBeyondThreshold(), c.hidden);
        QTest::mouseRelease(m_Canvas.get(), Qt::RightButton, Qt::NoModifier, press);
        EXPECT_FALSE(m_Canvas->IsMovedBeyondThreshold());
    }
}

TEST_F(PainterCanvasPointer, PickAndFillShowTheirCursorsOverThePictureOnly)
{
    Open(400, 200, 600, 600);
    const struct {
        int mode;
        QPoint at;
        const CApplicationCursor *cursor; // null: no override cursor
    } cases[] = {
        {6, {300, 300}, &g_CursorPipette}, {8, {300, 300}, &g_CursorFill}, {6, {300, 40}, nullptr},
        {8, {300, 590}, nullptr},          {1, {300, 300}, nullptr},       {0, {300, 300}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.at.y());
        m_Host.mode = c.mode;
        QCursor::setPos(m_Canvas->mapToGlobal(c.at));
        m_Canvas->UpdateCursorShape();
        const QCursor *shown = QApplication::overrideCursor();
        if (!c.cursor) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(*shown == c.cursor->Get());
        // One override at a time, however often the shape is asked for.
        m_Canvas->UpdateCursorShape();
        QApplication::restoreOverrideCursor();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        m_Canvas->UpdateCursorShape();
    }
    // Switching from the pick to the fill changes the cursor in place; hiding drops it.
    m_Host.mode = 6;
    QCursor::setPos(m_Canvas->mapToGlobal(QPoint(300, 300)));
    m_Canvas->UpdateCursorShape();
    m_Host.mode = 8;
    m_Canvas->UpdateCursorShape();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(*QApplication::overrideCursor() == g_CursorFill.Get());
    m_Canvas->hide();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PainterCanvasPointer, TheBrushRegionCoversTheLastAndTheCurrentCursor)
{
    // 800 x 600 shown in 400 x 300: half a screen pixel per image pixel.
    Open(800, 600, 400, 300);
    ASSERT_FLOAT_EQ(m_Canvas->GetDisplayScale(), 0.5f);
    const QImage stamp(16, 16, QImage::Format_ARGB32);
    m_Host.mode = 1;
    // (61 + 40) x 0.5 = 50.5: side 51, half round(25.25) = 25.
    m_Host.brush.Set(QPoint(100, 100), QPoint(200, 200), 61, 61.0f / 1414.0f, stamp);
    m_Canvas->UpdateBrushRect();
    EXPECT_EQ(m_Canvas->GetBrushRect(), QRect(75, 75, 51, 51));
    EXPECT_EQ(m_Canvas->GetBrushRegion(), QRegion(QRect(73, 73, 55, 55)));
    m_Host.brush.Set(QPoint(300, 100), QPoint(600, 200), 61, 61.0f / 1414.0f, stamp);
    m_Canvas->UpdateBrushRect();
    EXPECT_EQ(m_Canvas->GetPreviousBrushRect(), QRect(75, 75, 51, 51));
    EXPECT_EQ(m_Canvas->GetBrushRegion(), QRegion(QRect(73, 73, 55, 55)) + QRegion(QRect(273, 73, 55, 55)));

    // Outside the brush modes, or without a cursor record, nothing is repainted for it.
    for (const int mode : {0, 6, 8}) {
        m_Host.mode = mode;
        m_Canvas->UpdateBrushRect();
        EXPECT_TRUE(m_Canvas->GetBrushRect().isNull());
        EXPECT_TRUE(m_Canvas->GetPreviousBrushRect().isNull());
        EXPECT_TRUE(m_Canvas->GetBrushRegion().isEmpty());
    }
    m_Host.mode = 1;
    m_Host.brush.Reset();
    m_Canvas->UpdateBrushRect();
    EXPECT_TRUE(m_Canvas->GetBrushRegion().isEmpty());
}

TEST_F(PainterCanvasPointer, APerspectivePickDrawsItsLineAndReportsThePickedPosition)
{
    Open(400, 300, 800, 600);
    m_Host.helpers = false;
    const QRgb white = qRgb(255, 255, 255), outline = qRgb(0x2E, 0x2E, 0x2E);
    const QPoint at(200, 450);

    m_Host.pick = 1; // horizontal perspective: a vertical line at the pointer's x
    QImage painted = PaintedAt(at);
    for (const int y : {0, 300, 599}) {
        EXPECT_EQ(painted.pixel(200, y), white) << y;
        EXPECT_EQ(painted.pixel(199, y), outline) << y;
        EXPECT_EQ(painted.pixel(201, y), outline) << y;
    }
    EXPECT_NE(painted.pixel(300, 450), white);

    m_Host.pick = 2; // vertical perspective: a horizontal line at the pointer's y
    painted = PaintedAt(at);
    EXPECT_EQ(painted.pixel(700, 450), white);
    EXPECT_EQ(painted.pixel(700, 449), outline);
    EXPECT_NE(painted.pixel(200, 300), white);

    // A release on the picture reports its image-relative x (mode 1) or y (mode 2).
    for (const int pick : {1, 2}) {
        SCOPED_TRACE(pick);
        m_Host.pick = pick;
        QSignalSpy reported(m_Canvas.get(), &CSePa_Image::SigSetPerspective);
        testing::internal::CaptureStdout();
        QTest::mouseMove(m_Canvas.get(), at);
        QTest::mousePress(m_Canvas.get(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_FALSE(m_Canvas->IsPanning()) << "a pick does not drag the picture";
        QTest::mouseRelease(m_Canvas.get(), Qt::LeftButton, Qt::NoModifier, at);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("CSePa_Image::mousePressEvent() -> Begin pick perspective."), std::string::npos);
        EXPECT_NE(log.find("CSePa_Image::mouseReleaseEvent() -> End pick perspective."), std::string::npos);
        ASSERT_EQ(reported.count(), 1);
        EXPECT_NEAR(reported.first().at(0).toFloat(), pick == 1 ? 0.25f : 0.75f, 0.002f);
    }
    // No line and no report without a pick.
    m_Host.pick = 0;
    painted = PaintedAt(at);
    EXPECT_NE(painted.pixel(200, 0), white);
    QSignalSpy reported(m_Canvas.get(), &CSePa_Image::SigSetPerspective);
    QTest::mouseClick(m_Canvas.get(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(reported.count(), 0);
}

TEST_F(PainterCanvasPointer, HelpLinesFanOutBesideThePickLineAndFadeAtTheEdge)
{
    Open(400, 300, 800, 600);
    m_Host.pick = 1;
    const QRect left(0, 0, 395, 600), right(405, 0, 395, 600);
    auto paintedWith = [&](bool helpers, QPoint at) {
        m_Host.helpers = helpers;
        return PaintedAt(at);
    };

    // In the middle both fans show, on either side of the line.
    const QPoint middle(400, 300);
    const QImage plain = paintedWith(false, middle);
    const QImage fans = paintedWith(true, middle);
    EXPECT_GT(Differing(plain, fans, left), 500);
    EXPECT_GT(Differing(plain, fans, right), 500);
    // At most half opacity: a help line never reaches white on the grey picture.
    for (int x = 0; x < 800; ++x)
        if (x < 395 || x > 405) {
            EXPECT_NE(fans.pixel(x, 300), qRgb(255, 255, 255)) << x;
        }

    // Within 50 pixels of the right edge the right fan is gone, the left one stays.
    const QPoint nearEdge(760, 300);
    const QImage plainEdge = paintedWith(false, nearEdge);
    const QImage fansEdge = paintedWith(true, nearEdge);
    EXPECT_EQ(Differing(plainEdge, fansEdge, QRect(763, 0, 37, 600)), 0);
    EXPECT_GT(Differing(plainEdge, fansEdge, QRect(0, 0, 755, 600)), 500);

    // A picture shown 300 pixels high or less gets the line only.
    m_Canvas->resize(400, 300);
    m_Canvas->OnZoomMin();
    ASSERT_EQ(m_Canvas->GetDisplayRect().height(), 300);
    const QPoint small(200, 150);
    EXPECT_EQ(Differing(paintedWith(false, small), paintedWith(true, small), QRect(0, 0, 400, 300)), 0);
}

} // namespace painter_canvas_pointer_test
