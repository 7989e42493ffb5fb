// The selective painter's navigator offscreen: where the overview is drawn, the marked area
// (a rectangle, or a cross when it is tiny), the centres a click or drag sends, the wheel,
// and the navigator moving the visible area of a canvas connected as the window connects
// them.

#include "selectivepainter/navigator.h"
#include "selectivepainter/painter_canvas.h"

#include "../foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace navigator_test
{

constexpr QRgb kNavigatorGrey = 0xFF808080;
constexpr QRgb kNavigatorWhite = 0xFFFFFFFF;

class Navigator : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    // A shown 206 x 156 navigator (200 x 150 inside its border), with a grey overview of
    // width x height when width > 0.
    void Open(int width, int height)
    {
        m_Radar = std::make_unique<CSePa_Radar>(nullptr);
        m_Radar->setFixedSize(206, 156);
        if (width > 0) {
            QPixmap overview(width, height);
            overview.fill(QColor(kNavigatorGrey));
            m_Radar->setPixmap(overview);
        }
        m_Radar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Radar.get()));
        m_Radar->UpdateDisplayRect();
    }

    std::unique_ptr<CSePa_Radar> m_Radar;
};

TEST_F(Navigator, CentresTheOverviewAndMarksTheVisibleArea)
{
    const struct {
        int width, height;
        QRectF area;
        QRect displayRect;
        QRect marked;
    } cases[] = {
        {400, 300, {0, 0, 1, 1}, {3, 3, 200, 150}, {QPoint(3, 3), QPoint(203, 153)}},
        {400, 300, {0.25, 0.25, 0.5, 0.5}, {3, 3, 200, 150}, {QPoint(53, 41), QPoint(153, 116)}},
        // A wide overview is centred vertically.
        {400, 100, {0.5, 0, 0.5, 1}, {3, 53, 200, 50}, {QPoint(103, 53), QPoint(203, 103)}},
        // A tall one horizontally.
        {100, 300, {0, 0, 1, 1}, {78, 3, 50, 150}, {QPoint(78, 3), QPoint(128, 153)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Open(c.width, c.height);
        m_Radar->OnSetZoomAera(c.area);
        EXPECT_EQ(m_Radar->GetDisplayRect(), c.displayRect);
        EXPECT_EQ(m_Radar->GetZoomAreaRect(), c.marked);
    }
}

TEST_F(Navigator, ATinyVisibleAreaShowsAsACross)
{
    const struct {
        QRectF area;
        QPoint white; // on the frame or the cross
        QPoint grey;  // inside the overview, off both
    } cases[] = {
        // The frame runs along the marked area's left and top edges.
        {{0.25, 0.25, 0.5, 0.5}, {53, 60}, {104, 79}},
        // 2 x 2 navigator pixels: a cross on the area's centre instead.
        {{0.5, 0.5, 0.01, 0.01}, {104, 79}, {53, 60}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width());
        Open(400, 300);
        m_Radar->OnSetZoomAera(c.area);
        const QImage shown = m_Radar->grab().toImage();
        EXPECT_EQ(shown.pixel(c.white), kNavigatorWhite);
        EXPECT_EQ(shown.pixel(c.grey), kNavigatorGrey);
    }
}

TEST_F(Navigator, ClicksAndDragsSendTheCentreUnderThePointer)
{
    Open(400, 300);
    QSignalSpy centres(m_Radar.get(), &CSePa_Radar::SigSetZoomCenter);
    QTest::mousePress(m_Radar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(103, 78));
    EXPECT_TRUE(m_Radar->IsDragging());
    QTest::mouseMove(m_Radar.get(), QPoint(1, 1)); // (0, 0) would be the widget's centre to QTest
    // Beyond the navigator's edge the position is held to its contents.
    QTest::mouseMove(m_Radar.get(), QPoint(300, 200));
    QTest::mouseRelease(m_Radar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_FALSE(m_Radar->IsDragging());
    QTest::mouseMove(m_Radar.get(), QPoint(50, 50)); // no button: nothing
    const std::vector<QPointF> expected = {{0.5, 0.5}, {-0.01, -2.0 / 150}, {1.01, 152.0 / 150}};
    ASSERT_EQ(centres.count(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const QPointF sent = centres.at(int(i)).at(0).toPointF();
        EXPECT_NEAR(sent.x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(sent.y(), expected[i].y(), 1e-9) << i;
    }
}

TEST_F(Navigator, BeforeTheFirstOverviewAPressSendsNoPosition)
{
    Open(0, 0);
    EXPECT_TRUE(m_Radar->GetDisplayRect().isNull());
    EXPECT_EQ(m_Radar->GetZoomAreaRect(), QRect(QPoint(0, 0), QPoint(0, 0)));
    QSignalSpy centres(m_Radar.get(), &CSePa_Radar::SigSetZoomCenter);
    QTest::mousePress(m_Radar.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 70));
    ASSERT_EQ(centres.count(), 1);
    EXPECT_EQ(centres.at(0).at(0).toPointF(), QPointF(-1, -1));
}

TEST_F(Navigator, MovesAndZoomsAConnectedCanvas)
{
    struct Host : ISePa_ImageHost {
        std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(800) * 600 * 3, 0x8000);
        const uint16_t *CompositeResult(int *w, int *h) const override { return CurrentImage(w, h); }
        const uint16_t *CurrentImage(int *w, int *h) const override
        {
            *w = 800;
            *h = 600;
            return pixels.data();
        }
    } host;
    CSePa_Image canvas(nullptr, &host);
    canvas.resize(400, 300);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.UpdateImage();
    Open(400, 300);
    QObject::connect(&canvas, &CSePa_Image::SigSetZoomAera, m_Radar.get(), &CSePa_Radar::OnSetZoomAera);
    QObject::connect(m_Radar.get(), &CSePa_Radar::SigSetZoomCenter, &canvas, &CSePa_Image::OnSetZoomCenter);
    QObject::connect(m_Radar.get(), &CSePa_Radar::SigWheel, &canvas, &CSePa_Image::OnWheel);

    QSignalSpy wheels(m_Radar.get(), &CSePa_Radar::SigWheel);
    for (int i = 0; i < 8; ++i) { // 1.1 ^ 8 = 2.14
        QWheelEvent event(QPointF(100, 70), QPointF(m_Radar->mapToGlobal(QPoint(100, 70))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_Radar.get(), &event);
    }
    ASSERT_EQ(wheels.count(), 8);
    EXPECT_EQ(wheels.at(0).at(0).toInt(), 120);
    EXPECT_NEAR(canvas.GetZoom(), 2.1435888f, 1e-4f);

    // A click on the overview's left third puts the visible area there; the navigator
    // marks what the canvas shows.
    QTest::mouseClick(m_Radar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 78));
    EXPECT_NEAR(canvas.GetZoomCenter().x(), 0.335, 1e-9);
    EXPECT_EQ(canvas.GetZoomCenter().y(), 0.5);
    EXPECT_EQ(m_Radar->GetZoomArea(), canvas.GetZoomArea());
    EXPECT_NEAR(canvas.GetZoomArea().center().x(), 0.335, 2e-3);

    // A click in the corner moves the area only as far as the picture reaches.
    QTest::mouseClick(m_Radar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(canvas.GetDisplayRect().topLeft(), QPoint(0, 0));
    EXPECT_EQ(m_Radar->GetZoomAreaRect().topLeft(), QPoint(3, 3));
}

} // namespace navigator_test
