// The panorama viewer offscreen on a known 360-degree image: what it shows at the start
// view, the joystick drag and its decay, the pitch limits, the wheel, the tour, rest
// without rendering, reopening and reset, and the mouse inversion kept in
// "panorama.ini".

#include "views/panorama_view.h"

#include "../foundation/fake_main_window.h"

#include "foundation/Helper/user_folder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <vector>

namespace panorama_view_test {

constexpr int kSrcWidth = 720, kSrcHeight = 360;

// Every pixel carries its own column (red low byte, blue high bits) and row (green low
// byte, blue high bits).
const std::vector<uint16_t> &Panorama()
{
    static const std::vector<uint16_t> image = [] {
        std::vector<uint16_t> pixels(size_t(kSrcWidth) * kSrcHeight * 3);
        for (int y = 0; y < kSrcHeight; ++y)
            for (int x = 0; x < kSrcWidth; ++x) {
                uint16_t *p = &pixels[(size_t(y) * kSrcWidth + size_t(x)) * 3];
                p[0] = uint16_t((x & 0xFF) << 8 | 0x80);
                p[1] = uint16_t((y & 0xFF) << 8 | 0x80);
                p[2] = uint16_t(((x >> 8) | (y >> 8) << 4) << 8 | 0x80);
            }
        return pixels;
    }();
    return image;
}

class PanoramaView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        QFile::remove(Helper::UserFilePath(QStringLiteral("panorama.ini")));
        m_pViewer = Open();
    }
    void TearDown() override
    {
        m_pViewer.reset();
        QFile::remove(Helper::UserFilePath(QStringLiteral("panorama.ini")));
    }

    // A viewer on the test panorama, shown, with its timer stopped: the test makes the ticks.
    static std::unique_ptr<HDRPanoramaView> Open()
    {
        auto viewer = std::make_unique<HDRPanoramaView>(nullptr);
        viewer->SetImageSource([](int *width, int *height) {
            *width = kSrcWidth;
            *height = kSrcHeight;
            return Panorama().data();
        });
        viewer->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
        StopTimer(*viewer);
        return viewer;
    }
    static void StopTimer(HDRPanoramaView &viewer)
    {
        for (QTimer *timer : viewer.findChildren<QTimer *>())
            timer->stop();
    }
    QWidget *Viewport() const { return m_pViewer->findChild<QScrollArea *>()->viewport(); }
    QPixmap Shown() const { return m_pViewer->findChild<QLabel *>(QStringLiteral("panoviewLabel"))->pixmap(); }
    QAbstractButton *Button(const char *name) const
    {
        return m_pViewer->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            m_pViewer->calcView();
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Viewport(), to);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }
    void Wheel(int delta, Qt::MouseButtons buttons)
    {
        QWheelEvent wheel(QPointF(10, 10), QPointF(Viewport()->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta),
                          buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &wheel);
    }

    std::unique_ptr<HDRPanoramaView> m_pViewer;
};

TEST_F(PanoramaView, ShowsTheImageAsSeenFromTheStartView)
{
    // The view: multiples of 32, twice as wide as high, inside the screen.
    const QSize view = m_pViewer->ViewSize();
    EXPECT_EQ(view.width() % 32, 0);
    EXPECT_EQ(view.height() % 32, 0);
    // The timer interval came from the first render.
    EXPECT_GE(m_pViewer->TickLength(), 1.0f);

    // The start view looks along yaw -1.57: the middle of the panorama, at the horizon.
    const QImage shown = Shown().toImage();
    ASSERT_EQ(shown.size(), view);
    const QRgb p = shown.pixel(view.width() / 2, view.height() / 2);
    const int high = qBlue(p);
    const int column = qRed(p) | (high & 0xF) << 8, row = qGreen(p) | (high >> 4) << 8;
    EXPECT_NEAR(column, kSrcWidth / 2, 1);
    EXPECT_NEAR(row, kSrcHeight / 2, 1);
}

TEST_F(PanoramaView, ADragTurnsLikeAJoystickAndTheTurningDecays)
{
    m_pViewer->SetView(0.0f, 0.0f, 4.0f);
    // Dragging 60 pixels to the left turns the yaw up, by 60 / 15000 / sqrt(zoom) per 30 ms;
    // dragging upwards turns the pitch down.
    Drag(QPoint(300, 100), QPoint(240, 100));
    EXPECT_FLOAT_EQ(m_pViewer->YawSpeed(), 60.0f / 15000.0f / 2.0f);
    Drag(QPoint(300, 100), QPoint(300, 40));
    EXPECT_FLOAT_EQ(m_pViewer->PitchSpeed(), 60.0f / -7500.0f / 2.0f);

    // Inverted axes turn the other way.
    QTest::mouseClick(Button("horizontalInvertButton"), Qt::LeftButton);
    QTest::mouseClick(Button("verticalInvertButton"), Qt::LeftButton);
    Drag(QPoint(300, 100), QPoint(240, 40));
    EXPECT_FLOAT_EQ(m_pViewer->YawSpeed(), -60.0f / 15000.0f / 2.0f);
    EXPECT_FLOAT_EQ(m_pViewer->PitchSpeed(), 60.0f / 7500.0f / 2.0f);

    // Each tick moves by speed x tick / 30 and then slows by 5 % per 30 ms.
    const float e = m_pViewer->TickLength(), yaw = m_pViewer->Yaw(), speed = m_pViewer->YawSpeed();
    Ticks(1);
    EXPECT_FLOAT_EQ(m_pViewer->Yaw(), yaw + e * speed / 30.0f);
    EXPECT_FLOAT_EQ(m_pViewer->YawSpeed(), speed * (1.0f - e * 0.05f / 30.0f));
}

TEST_F(PanoramaView, PitchStopsAtThePolesAndYawIsNeverWrapped)
{
    for (const float direction : {1.0f, -1.0f}) {
        m_pViewer->SetView(100.0f, 1.4f * direction, 1.0f);
        m_pViewer->cursorDrag(0, int(-7500.0f * direction)); // one radian per 30 ms
        for (int n = 0; n < 1000 && m_pViewer->PitchSpeed() != 0.0f; ++n)
            Ticks(1);
        EXPECT_FLOAT_EQ(m_pViewer->Pitch(), 1.5707963f * direction);
        EXPECT_EQ(m_pViewer->PitchSpeed(), 0.0f);
        EXPECT_FLOAT_EQ(m_pViewer->Yaw(), 100.0f);
    }
}

TEST_F(PanoramaView, TheWheelZoomsWithinItsBoundsButNotWhileDragging)
{
    m_pViewer->SetView(0.0f, 0.0f, 1.0f);
    Wheel(120, Qt::LeftButton);
    EXPECT_EQ(m_pViewer->ZoomTarget(), 1.0f);
    Wheel(120, Qt::NoButton);
    EXPECT_FLOAT_EQ(m_pViewer->ZoomTarget(), 1.48f);
    m_pViewer->SetView(0.0f, 0.0f, 4.0f);
    Wheel(120, Qt::NoButton);
    EXPECT_EQ(m_pViewer->ZoomTarget(), 5.0f);
    m_pViewer->SetView(0.0f, 0.0f, 0.6f);
    Wheel(-120, Qt::NoButton);
    EXPECT_EQ(m_pViewer->ZoomTarget(), 0.5f);
}

TEST_F(PanoramaView, TheTourRunsUntilADragTheWheelOrAResetEndsIt)
{
    QAbstractButton *tour = Button("autoButton");
    const std::function<void()> stops[] = {[this] { Drag(QPoint(300, 100), QPoint(290, 100)); },
                                           [this] { Wheel(120, Qt::NoButton); },
                                           [this] { QTest::mouseClick(Button("resetButton"), Qt::LeftButton); }};
    int counter = m_pViewer->TourCounter();
    for (const auto &stop : stops) {
        m_pViewer->cursorDrag(100, 100);
        m_pViewer->wheelZoom(240);
        QTest::mouseClick(tour, Qt::LeftButton);
        ASSERT_TRUE(m_pViewer->IsAutomatic());
        // Checking the tour sets the zoom target to 1 and stops the turning.
        EXPECT_EQ(m_pViewer->ZoomTarget(), 1.0f);
        EXPECT_EQ(m_pViewer->YawSpeed(), 0.0f);
        EXPECT_EQ(m_pViewer->PitchSpeed(), 0.0f);
        // It renders on every tick, going on from where it stopped.
        const qint64 before = Shown().cacheKey();
        Ticks(3);
        counter += 6;
        EXPECT_EQ(m_pViewer->TourCounter(), counter);
        EXPECT_NE(Shown().cacheKey(), before);
        EXPECT_LE(std::fabs(m_pViewer->Pitch()), 0.24f);
        stop();
        EXPECT_FALSE(m_pViewer->IsAutomatic());
        EXPECT_FALSE(tour->isChecked());
    }
}

TEST_F(PanoramaView, AtRestNothingIsRendered)
{
    m_pViewer->SetView(0.5f, 0.1f, 1.0f);
    Ticks(1); // the asked-for redraw
    const qint64 resting = Shown().cacheKey();
    Ticks(5);
    EXPECT_EQ(Shown().cacheKey(), resting);
    // Input brings the rendering back.
    Wheel(120, Qt::NoButton);
    Ticks(1);
    EXPECT_NE(Shown().cacheKey(), resting);
}

TEST_F(PanoramaView, ReopeningKeepsTheViewAndResetBringsTheStartBack)
{
    m_pViewer->SetView(2.0f, 0.3f, 2.5f);
    m_pViewer->done(0);
    m_pViewer->show();
    StopTimer(*m_pViewer);
    EXPECT_FLOAT_EQ(m_pViewer->Yaw(), 2.0f);
    EXPECT_FLOAT_EQ(m_pViewer->Pitch(), 0.3f);
    EXPECT_FLOAT_EQ(m_pViewer->Zoom(), 2.5f);

    QTest::mouseClick(Button("resetButton"), Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_pViewer->Yaw(), -1.57f);
    EXPECT_EQ(m_pViewer->Pitch(), 0.0f);
    EXPECT_FLOAT_EQ(m_pViewer->YawSpeed(), 0.003f);
    EXPECT_FLOAT_EQ(m_pViewer->Zoom(), 1.3f);
    EXPECT_EQ(m_pViewer->ZoomTarget(), 1.0f);
}

TEST_F(PanoramaView, TheMouseInversionSurvivesARestartInPanoramaIni)
{
    const QString path = Helper::UserFilePath(QStringLiteral("panorama.ini"));
    QTest::mouseClick(Button("verticalInvertButton"), Qt::LeftButton);
    {
        const QSettings file(path, QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("mousevertikalinvert")).toString(), QStringLiteral("true"));
        EXPECT_EQ(file.value(QStringLiteral("mousehorizontalinvert")).toString(), QStringLiteral("false"));
    }
    m_pViewer.reset();
    m_pViewer = Open();
    EXPECT_TRUE(m_pViewer->IsVerticalInverted());
    EXPECT_FALSE(m_pViewer->IsHorizontalInverted());
    EXPECT_TRUE(Button("verticalInvertButton")->isChecked());

    // A missing key reads as false; a missing file leaves the flags as they are.
    {
        QSettings file(path, QSettings::IniFormat);
        file.remove(QStringLiteral("mousevertikalinvert"));
        file.setValue(QStringLiteral("mousehorizontalinvert"), true);
    }
    m_pViewer->loadSettings();
    EXPECT_FALSE(m_pViewer->IsVerticalInverted());
    EXPECT_TRUE(m_pViewer->IsHorizontalInverted());
    QFile::remove(path);
    m_pViewer->loadSettings();
    EXPECT_TRUE(m_pViewer->IsHorizontalInverted());
}

} // namespace panorama_view_test
