// The selective painter's canvas offscreen on pictures whose pixels name themselves (red the
// column, green the row): the placement of the scaled picture at several zooms and centres,
// the maps between widget, image-relative and pixel coordinates, the zoom limits and steps,
// double clicks, and panning with either button.

#include "selectivepainter/painter_canvas.h"

#include "../foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <vector>

namespace painter_canvas_test
{

std::vector<uint16_t> NamedPicture(int width, int height)
{
    std::vector<uint16_t> image;
    image.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.insert(image.end(), {uint16_t((x & 0xFF) << 8), uint16_t((y & 0xFF) << 8), uint16_t(0)});
    return image;
}

struct FakeHost : ISePa_ImageHost {
    std::vector<uint16_t> result, original;
    int width = 0, height = 0;
    int mode = 0;
    int pick = 0;
    int PainterMode() const override { return mode; }
    int PerspectivePickMode() const override { return pick; }
    const uint16_t *CompositeResult(int *w, int *h) const override
    {
        *w = width;
        *h = height;
        return result.empty() ? nullptr : result.data();
    }
    const uint16_t *CurrentImage(int *w, int *h) const override
    {
        *w = width;
        *h = height;
        return original.empty() ? nullptr : original.data();
    }
};

class PainterCanvas : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    // A shown canvas of viewWidth x viewHeight on a picture of width x height (none when 0).
    void Open(int width, int height, int viewWidth, int viewHeight)
    {
        m_Host.width = width;
        m_Host.height = height;
        m_Host.result = width > 0 ? NamedPicture(width, height) : std::vector<uint16_t>();
        // The unpainted picture is the result turned blue.
        m_Host.original = m_Host.result;
        for (size_t i = 2; i < m_Host.original.size(); i += 3)
            m_Host.original[i] = 0xFF00;
        m_Canvas = std::make_unique<CSePa_Image>(nullptr, &m_Host);
        m_Canvas->resize(viewWidth, viewHeight);
        m_Canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Canvas.get()));
        m_Canvas->UpdateImage();
        m_Canvas->OnZoomMin();
    }

    void Wheel(QWidget *widget, QPoint at, int delta)
    {
        QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    FakeHost m_Host;
    std::unique_ptr<CSePa_Image> m_Canvas;
};

void ExpectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST_F(PainterCanvas, PlacesTheScaledPictureAndClampsTheCentre)
{
    const struct {
        int width, height;
        float zoom;
        QPointF centre;
        QRect displayRect;
        QPointF centreAfter;
        QRectF zoomArea;
        float displayScale, fitScale;
    } cases[] = {
        // Fitted: the whole 4:3 picture fills the 4:3 view.
        {800, 600, 1.0f, {0.1, 0.9}, {0, 0, 1000, 750}, {0.5, 0.5}, {0, 0, 1, 1}, 1.25f, 1.25f},
        // Twice the view: a quarter on each side is cut off.
        {800, 600, 2.0f, {0.5, 0.5}, {-500, -375, 2000, 1500}, {0.5, 0.5}, {0.25, 0.25, 0.5, 0.5}, 2.5f, 1.25f},
        // A centre beyond the corner stops where the view meets the picture's edges.
        {800, 600, 2.0f, {0.0, 1.0}, {0, -750, 2000, 1500}, {0.25, 0.75}, {0, 0.5, 0.5, 0.5}, 2.5f, 1.25f},
        // A wide picture stays centred vertically whatever centre is asked for.
        {400, 100, 2.0f, {0.9, 0.1}, {-1000, 125, 2000, 500}, {0.75, 0.5}, {0.5, 0, 0.5, 1}, 5.0f, 2.5f},
        {400, 100, 1.0f, {0.9, 0.1}, {0, 250, 1000, 250}, {0.5, 0.5}, {0, 0, 1, 1}, 2.5f, 2.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " zoom " << c.zoom);
        Open(c.width, c.height, 1000, 750);
        QSignalSpy areas(m_Canvas.get(), &CSePa_Image::SigSetZoomAera);
        m_Canvas->SetZoom(c.centre, c.zoom);
        EXPECT_EQ(m_Canvas->GetDisplayRect(), c.displayRect);
        EXPECT_EQ(m_Canvas->GetZoomCenter(), c.centreAfter);
        ExpectRect(m_Canvas->GetZoomArea(), c.zoomArea);
        EXPECT_FLOAT_EQ(m_Canvas->GetDisplayScale(), c.displayScale);
        EXPECT_FLOAT_EQ(m_Canvas->GetFitScale(), c.fitScale);
        ASSERT_EQ(areas.count(), 1);
        ExpectRect(areas.at(0).at(0).value<Helper::CRectF>(), c.zoomArea);
    }
}

TEST_F(PainterCanvas, MapsWidgetPointsToRelativePositionsAndPixels)
{
    const QPointF middle(0.5, 0.5);
    const struct {
        int width, height;
        float zoom;
        QPointF centre;
        QPoint point;
        QPointF relative;
        QPoint pixel;
    } cases[] = {
        {800, 600, 1.0f, middle, {500, 375}, {0.5, 0.5}, {400, 300}},
        {800, 600, 1.0f, middle, {0, 0}, {0, 0}, {0, 0}},
        {800, 600, 1.0f, middle, {999, 749}, {0.998, 748.0 / 750}, {798, 598}},
        {800, 600, 2.0f, middle, {500, 375}, {0.5, 0.5}, {400, 300}},
        {800, 600, 2.0f, middle, {0, 0}, {0.25, 0.25}, {200, 150}},
        // Panned to the left and down as far as it goes.
        {800, 600, 2.0f, {0.25, 0.75}, {500, 375}, {0.25, 0.75}, {200, 450}},
        {800, 600, 2.0f, {0.25, 0.75}, {999, 0}, {0.499, 0.5}, {399, 300}},
        // Above the letterboxed picture: relative y below 0, the pixel clamped to row 0.
        {400, 100, 1.0f, middle, {500, 100}, {0.5, -0.6}, {200, 0}},
        // Below it: beyond 1, clamped to the last row.
        {400, 100, 1.0f, middle, {500, 700}, {0.5, 449.0 / 250}, {200, 99}},
        {400, 100, 2.0f, {0.75, 0.5}, {0, 0}, {0.5, -0.25}, {200, 0}},
        // Negative widget points lie nowhere.
        {800, 600, 1.0f, middle, {-1, 5}, {-1, -1}, {-1, -1}},
        {800, 600, 1.0f, middle, {5, -1}, {-1, -1}, {-1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " zoom " << c.zoom << " at " << c.point.x()
                                        << "," << c.point.y());
        Open(c.width, c.height, 1000, 750);
        m_Canvas->SetZoom(c.centre, c.zoom);
        const QPointF relative = m_Canvas->ToImageRelPos(c.point);
        EXPECT_NEAR(relative.x(), c.relative.x(), 1e-9);
        EXPECT_NEAR(relative.y(), c.relative.y(), 1e-9);
        EXPECT_EQ(m_Canvas->ToImagePixel(c.point), c.pixel);
    }
}

TEST_F(PainterCanvas, ShowsThePixelThatTheMapsName)
{
    // At the 1:1 zoom one screen pixel shows one image pixel.
    Open(800, 600, 400, 300);
    m_Canvas->OnZoom1To1();
    ASSERT_FLOAT_EQ(m_Canvas->GetDisplayScale(), 1.0f);
    const QImage shown = m_Canvas->grab().toImage();
    for (const QPoint point : {QPoint(200, 150), QPoint(10, 20), QPoint(390, 290)}) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        const QPoint pixel = m_Canvas->ToImagePixel(point);
        const QRgb colour = shown.pixel(point);
        EXPECT_LE(std::abs(qRed(colour) - (pixel.x() & 0xFF)), 1);
        EXPECT_LE(std::abs(qGreen(colour) - (pixel.y() & 0xFF)), 1);
    }
}

TEST_F(PainterCanvas, WithoutAPictureEveryMapIsEmpty)
{
    Open(0, 0, 400, 300);
    m_Canvas->SetZoom(QPointF(0.3, 0.3), 3.0f);
    EXPECT_EQ(m_Canvas->GetZoom(), 1.0f) << "the zoom cannot leave the fitted view";
    EXPECT_EQ(m_Canvas->ToImageRelPos(QPoint(10, 10)), QPointF(-1, -1));
    EXPECT_EQ(m_Canvas->ToImagePixel(QPoint(10, 10)), QPoint(-1, -1));
    EXPECT_TRUE(m_Canvas->GetVisibleImageRect().isNull());
    EXPECT_EQ(m_Canvas->GetZoomArea(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(m_Canvas->GetMaxZoom(), 0.0f);
    EXPECT_EQ(m_Canvas->GetRelativeZoom(), 0.0f);
}

TEST_F(PainterCanvas, APictureWithoutRoomToShowItHasNoPixelUnderAnyPoint)
{
    // Not the corner pixel: a brush would paint there.
    m_Host.width = 80;
    m_Host.height = 60;
    m_Host.result = NamedPicture(80, 60);
    CSePa_Image canvas(nullptr, &m_Host);
    canvas.resize(0, 0);
    canvas.UpdateImage();
    ASSERT_FALSE(canvas.GetImage().isNull());
    EXPECT_EQ(canvas.ToImagePixel(QPoint(5, 5)), QPoint(-1, -1));
    EXPECT_EQ(canvas.ToImageRelPos(QPoint(5, 5)), QPointF(-1, -1));
}

TEST_F(PainterCanvas, ACentreOrZoomThatIsNoNumberKeepsTheViewUsable)
{
    Open(800, 600, 400, 300);
    const float nan = std::nanf("");
    m_Canvas->SetZoom(QPointF(nan, 0.3), 3.0f);
    EXPECT_EQ(m_Canvas->GetZoomCenter(), QPointF(0.5, 0.3));
    m_Canvas->SetZoom(QPointF(0.5, 0.5), nan);
    EXPECT_EQ(m_Canvas->GetZoom(), 1.0f);
    EXPECT_EQ(m_Canvas->GetDisplayRect(), QRect(0, 0, 400, 300));
}

TEST_F(PainterCanvas, ZoomStopsAtTheFittedViewAndAtTheMaximum)
{
    // 2000 x 1500 in 500 x 375: four image pixels a screen pixel when fitted; at most ten
    // screen pixels an image pixel on a screen below 2560.
    Open(2000, 1500, 500, 375);
    EXPECT_FLOAT_EQ(m_Canvas->GetMaxZoom(), 40.0f);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoomForMagnification(1.0f), 4.0f);
    m_Canvas->OnZoom1To1();
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 4.0f);
    EXPECT_FLOAT_EQ(m_Canvas->GetDisplayScale(), 1.0f);

    for (int i = 0; i < 60; ++i)
        Wheel(m_Canvas.get(), QPoint(250, 180), 120);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 40.0f);
    EXPECT_FLOAT_EQ(m_Canvas->GetRelativeZoom(), 1.0f);
    for (int i = 0; i < 60; ++i)
        m_Canvas->OnZoomOut();
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(m_Canvas->GetRelativeZoom(), 0.0f);

    m_Canvas->OnZoomIn();
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 1.1f);
    Wheel(m_Canvas.get(), QPoint(250, 180), -120);
    EXPECT_NEAR(m_Canvas->GetZoom(), 1.0f, 1e-6f);

    // The slider's middle is the geometric middle of 1 and 40.
    m_Canvas->SetRelativeZoom(0.5f);
    EXPECT_NEAR(m_Canvas->GetZoom(), std::sqrt(40.0f), 1e-3f);
    EXPECT_NEAR(m_Canvas->GetRelativeZoom(), 0.5f, 1e-5f);
    m_Canvas->SetRelativeZoom(7.0f);
    EXPECT_NEAR(m_Canvas->GetZoom(), 40.0f, 1e-3f);

    // A picture smaller than the view cannot be magnified: the slider stays at 0.
    Open(30, 30, 500, 375);
    EXPECT_FLOAT_EQ(m_Canvas->GetMaxZoom(), 1.0f);
    m_Canvas->SetRelativeZoom(1.0f);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 1.0f);
    EXPECT_EQ(m_Canvas->GetRelativeZoom(), 0.0f);
}

TEST_F(PainterCanvas, ZoomStepsWaitForTheEndOfAPerspectivePickButTheFittedViewDoesNot)
{
    Open(800, 600, 400, 300);
    m_Canvas->SetZoom(QPointF(0.5, 0.5), 2.0f);
    m_Host.pick = 1;
    m_Canvas->OnZoomIn();
    m_Canvas->OnWheel(120);
    Wheel(m_Canvas.get(), QPoint(200, 150), -120);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 2.0f);
    m_Canvas->OnZoomMin();
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 1.0f);
}

TEST_F(PainterCanvas, ZoomChangesSendTheModesUpdateFlags)
{
    Open(800, 600, 400, 300);
    const struct {
        int mode;
        quint32 flags;
    } cases[] = {{0, 0}, {1, 4}, {5, 4}, {6, 8}, {8, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        m_Host.mode = c.mode;
        QSignalSpy updates(m_Canvas.get(), &CSePa_Image::SigUpdate);
        m_Canvas->OnZoomIn();
        ASSERT_EQ(updates.count(), 1);
        EXPECT_EQ(updates.at(0).at(0).toUInt(), c.flags);
    }
}

TEST_F(PainterCanvas, DoubleClickZoomsToOneToOneOnThePointAndBack)
{
    Open(4000, 1000, 1000, 750); // letterboxed: rows 0..249 and 500.. are beside the picture
    const float oneToOne = m_Canvas->GetZoomForMagnification(1.0f);
    ASSERT_FLOAT_EQ(oneToOne, 4.0f);
    const struct {
        Qt::MouseButton button;
        int mode;
        QPoint at;
        float zoomAfter;
    } cases[] = {
        {Qt::LeftButton, 0, {500, 100}, 1.0f}, // beside the picture: nothing
        {Qt::LeftButton, 1, {800, 375}, 1.0f}, // a brush mode takes only the right button
        {Qt::RightButton, 1, {800, 375}, oneToOne},
        {Qt::LeftButton, 0, {200, 300}, 1.0f}, // zoomed: back to the fitted view
        {Qt::LeftButton, 8, {800, 375}, oneToOne},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y() << " mode " << c.mode);
        m_Host.mode = c.mode;
        const QPointF target = m_Canvas->ToImageRelPos(c.at);
        QTest::mouseDClick(m_Canvas.get(), c.button, Qt::NoModifier, c.at);
        EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), c.zoomAfter);
        if (c.zoomAfter > 1.0f) { // the point becomes the centre, as far as the view allows
            EXPECT_NEAR(m_Canvas->GetZoomCenter().x(), target.x(), 1e-9);
        }
    }
}

TEST_F(PainterCanvas, DraggingMovesThePictureWithThePointer)
{
    Open(800, 600, 1000, 750);
    const struct {
        Qt::MouseButton button;
        int mode;
        bool pans;
    } cases[] = {
        {Qt::LeftButton, 0, true},
        {Qt::LeftButton, 1, false}, // the left button paints in a brush mode
        {Qt::RightButton, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " mode " << c.mode);
        m_Host.mode = c.mode;
        m_Canvas->SetZoom(QPointF(0.5, 0.5), 2.0f);
        const QRect before = m_Canvas->GetDisplayRect();
        QSignalSpy updates(m_Canvas.get(), &CSePa_Image::SigUpdate);
        QTest::mousePress(m_Canvas.get(), c.button, Qt::NoModifier, QPoint(500, 375));
        QTest::mouseMove(m_Canvas.get(), QPoint(400, 405));
        QTest::mouseMove(m_Canvas.get(), QPoint(300, 425));
        const bool showingOriginal = m_Canvas->IsShowingOriginal();
        QTest::mouseRelease(m_Canvas.get(), c.button, Qt::NoModifier, QPoint(300, 425));
        EXPECT_FALSE(m_Canvas->IsPanning());
        EXPECT_FALSE(m_Canvas->IsShowingOriginal());
        if (!c.pans) {
            EXPECT_EQ(m_Canvas->GetDisplayRect(), before);
            // Only the brush cursor follows the pointer: no pan, no end of a drag; press and
            // release (with no painter to start a block) ask for nothing.
            ASSERT_EQ(updates.count(), 4);
            const quint32 expected[] = {0, 0x24, 0x24, 0};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(updates.at(i).at(0).toUInt(), expected[i]) << i;
            continue;
        }
        // One to one: 200 pixels left and 50 down.
        EXPECT_EQ(m_Canvas->GetDisplayRect(), before.translated(-200, 50));
        EXPECT_NEAR(m_Canvas->GetZoomCenter().x(), 0.6, 1e-6);
        EXPECT_EQ(showingOriginal, c.button == Qt::RightButton);
        ASSERT_GE(updates.count(), 1);
        EXPECT_EQ(updates.last().at(0).toUInt(), c.button == Qt::RightButton ? 5u : 4u);
    }
    // Beyond the picture's edge the drag stops at the centre's limits.
    m_Host.mode = 0;
    QTest::mousePress(m_Canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(m_Canvas.get(), QPoint(999, 749));
    QTest::mouseRelease(m_Canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(999, 749));
    EXPECT_EQ(m_Canvas->GetZoomCenter(), QPointF(0.25, 0.25));
    EXPECT_EQ(m_Canvas->GetDisplayRect().topLeft(), QPoint(0, 0));
}

TEST_F(PainterCanvas, TheRightButtonShowsTheUnpaintedPictureWhileHeld)
{
    Open(800, 600, 400, 300);
    QObject::connect(m_Canvas.get(), &CSePa_Image::SigUpdate, m_Canvas.get(), [this](quint32 flags) {
        if (flags & 1)
            m_Canvas->UpdateImage();
    });
    EXPECT_EQ(qBlue(m_Canvas->GetImage().pixel(10, 10)), 0);
    QTest::mousePress(m_Canvas.get(), Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(qBlue(m_Canvas->GetImage().pixel(10, 10)), 0xFF);
    QTest::mouseRelease(m_Canvas.get(), Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_EQ(qBlue(m_Canvas->GetImage().pixel(10, 10)), 0);
}

} // namespace painter_canvas_test
