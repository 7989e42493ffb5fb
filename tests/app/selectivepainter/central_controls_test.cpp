// The selective painter's centre pages offscreen: a perspective pick started by the mask
// panel (stop painting, back to the fitted view, Escape live), the position the canvas
// reports mapped into the texture's perspective, and the way back to the canvas.

#include "selectivepainter/central_controls.h"

#include "selectivepainter/colour_wheel.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/texture_selector.h"

#include "../foundation/fake_main_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace central_controls_test
{

// The host of the window: the canvas learns the pick mode from the central controls.
struct CentralHost : ISePa_ImageHost {
    std::vector<uint16_t> picture = std::vector<uint16_t>(size_t(400) * 300 * 3, 0x8000);
    const CSePa_CentralControls *central = nullptr;
    int PerspectivePickMode() const override { return central ? central->GetPerspectivePickMode() : 0; }
    const uint16_t *CompositeResult(int *w, int *h) const override
    {
        *w = 400;
        *h = 300;
        return picture.data();
    }
    const uint16_t *CurrentImage(int *w, int *h) const override { return CompositeResult(w, h); }
};

class CentralControls : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    void SetUp() override
    {
        m_Central = std::make_unique<CSePa_CentralControls>(nullptr, &m_Host);
        m_Host.central = m_Central.get();
        CSePa_Image *canvas = m_Central->GetCanvas();
        // As the window connects them.
        QObject::connect(m_Central.get(), &CSePa_CentralControls::SigZoomMin, canvas, &CSePa_Image::OnZoomMin);
        QObject::connect(canvas, &CSePa_Image::SigSetPerspective, m_Central.get(),
                         &CSePa_CentralControls::OnSetPerspective, Qt::DirectConnection);
        m_Central->resize(800, 600);
        m_Central->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Central.get()));
        canvas->UpdateImage();
        canvas->OnZoomMin();
    }

    CentralHost m_Host;
    std::unique_ptr<CSePa_CentralControls> m_Central;
};

TEST(CentralControlsMapping, PicksOnTheTwoHalvesMapIntoTheirPerspectiveRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float v, mapped;
    } cases[] = {
        {0.0f, 0.25f}, {0.25f, 0.1875f}, {0.4999f, 0.125025f}, {0.5f, 0.875f}, {0.75f, 0.8125f},
        {1.0f, 0.75f}, {-1.0f, 0.25f},   {2.0f, 0.75f},        {nan, 0.25f},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(CSePa_CentralControls::PerspectiveFromPosition(c.v), c.mapped, 1e-6f) << c.v;
}

TEST_F(CentralControls, APickStopsPaintingFitsTheViewAndEndsWithTheReleasedPosition)
{
    CSePa_Image *canvas = m_Central->GetCanvas();
    canvas->SetZoom(QPointF(0.3, 0.3), 3.0f);
    QSignalSpy stops(m_Central.get(), &CSePa_CentralControls::SigStopPainting);
    QSignalSpy chosen(m_Central.get(), &CSePa_CentralControls::SigPerspectiveChosen);

    m_Central->OnPickPerspective(1);
    EXPECT_EQ(stops.count(), 1);
    EXPECT_FLOAT_EQ(canvas->GetZoom(), 1.0f);
    EXPECT_TRUE(m_Central->IsCloseShortcutEnabled());
    // The same mode again does nothing: no second stop, the zoom stays where the user put it.
    canvas->SetZoom(QPointF(0.5, 0.5), 2.0f);
    m_Central->OnPickPerspective(1);
    EXPECT_EQ(stops.count(), 1);
    EXPECT_FLOAT_EQ(canvas->GetZoom(), 2.0f);
    canvas->OnZoomMin();

    // While picking, the wheel does not zoom.
    canvas->OnWheel(120);
    EXPECT_FLOAT_EQ(canvas->GetZoom(), 1.0f);

    // A click at three quarters across: 0.75 maps to 0.8125 on the far half.
    testing::internal::CaptureStdout();
    QTest::mouseMove(canvas, QPoint(600, 300));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().at(0).toInt(), 1);
    EXPECT_NEAR(chosen.first().at(1).toFloat(), 0.8125f, 0.002f);
    EXPECT_EQ(m_Central->GetPerspectivePickMode(), 0);
    EXPECT_FALSE(m_Central->IsCloseShortcutEnabled());

    // The vertical pick reports the y: a quarter down maps to 0.1875 on the near half.
    m_Central->OnPickPerspective(2);
    chosen.clear();
    testing::internal::CaptureStdout();
    QTest::mouseMove(canvas, QPoint(100, 150));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().at(0).toInt(), 2);
    EXPECT_NEAR(chosen.first().at(1).toFloat(), 0.1875f, 0.002f);
}

TEST_F(CentralControls, EscapeEndsAPickAndReturnsToTheCanvas)
{
    QSignalSpy updates(m_Central.get(), &CSePa_CentralControls::SigUpdate);
    m_Central->ShowPage(CSePa_CentralControls::ePageColorWheel);
    m_Central->OnPickPerspective(2);
    ASSERT_TRUE(m_Central->IsCloseShortcutEnabled());
    m_Central->activateWindow();
    QTest::keyClick(m_Central.get(), Qt::Key_Escape);
    EXPECT_EQ(m_Central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
    EXPECT_EQ(m_Central->GetPerspectivePickMode(), 0);
    EXPECT_FALSE(m_Central->IsCloseShortcutEnabled());
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.first().at(0).toUInt(), 0u);

    // With the shortcut off, Escape changes nothing.
    m_Central->ShowPage(CSePa_CentralControls::ePageSelector);
    QTest::keyClick(m_Central.get(), Qt::Key_Escape);
    EXPECT_EQ(m_Central->GetCurrentPage(), CSePa_CentralControls::ePageSelector);
}

TEST_F(CentralControls, AModeOtherThanOneOrTwoEndsThePick)
{
    QSignalSpy stops(m_Central.get(), &CSePa_CentralControls::SigStopPainting);
    m_Central->OnPickPerspective(1);
    for (const int mode : {3, -1, 0}) {
        m_Central->OnPickPerspective(1);
        m_Central->OnPickPerspective(mode);
        EXPECT_EQ(m_Central->GetPerspectivePickMode(), 0) << mode;
        EXPECT_FALSE(m_Central->IsCloseShortcutEnabled()) << mode;
    }
    EXPECT_EQ(stops.count(), 3);
    // The canvas zooms again.
    m_Central->GetCanvas()->OnWheel(120);
    EXPECT_GT(m_Central->GetCanvas()->GetZoom(), 1.0f);
}

TEST_F(CentralControls, InitShowsTheCanvasWithoutPictureOrPick)
{
    m_Central->ShowPage(CSePa_CentralControls::ePageSelector);
    m_Central->OnPickPerspective(1);
    testing::internal::CaptureStdout();
    m_Central->Init();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_Central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
    EXPECT_EQ(m_Central->GetPerspectivePickMode(), 0);
    EXPECT_FALSE(m_Central->IsCloseShortcutEnabled());
    EXPECT_TRUE(m_Central->GetCanvas()->GetImage().isNull());
    EXPECT_TRUE(m_Central->GetCanvas()->GetDisplayRect().isEmpty());
}

// The mask panel opens the texture selector and the colour wheel: painting stops, the page
// shows with the texture or colour of the mask marked, and its own close or Escape leads
// back to the canvas.
TEST_F(CentralControls, SelectorAndColourWheelOpenAsPagesAndCloseBackToTheCanvas)
{
    auto *selector = new CSePa_Selector(m_Central.get());
    auto *wheel = new CSePa_ColorWheel(m_Central.get());
    m_Central->SetSelector(selector);
    m_Central->SetColorWheel(wheel);
    QSignalSpy stops(m_Central.get(), &CSePa_CentralControls::SigStopPainting);

    m_Central->OnOpenSelector(805);
    EXPECT_EQ(m_Central->GetCurrentPage(), CSePa_CentralControls::ePageSelector);
    EXPECT_EQ(selector->SelectedSlot(), 805);
    EXPECT_TRUE(m_Central->IsCloseShortcutEnabled());
    emit selector->SigClose();
    EXPECT_EQ(m_Central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
    EXPECT_FALSE(m_Central->IsCloseShortcutEnabled());

    QSignalSpy picked(wheel, &CSePa_ColorWheel::SigColorSelect);
    m_Central->OnOpenColorWheel(3, QColor(200, 40, 10));
    EXPECT_EQ(m_Central->GetCurrentPage(), CSePa_CentralControls::ePageColorWheel);
    m_Central->activateWindow();
    QTest::keyClick(m_Central.get(), Qt::Key_Escape);
    EXPECT_EQ(m_Central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(stops.count(), 2);
}

} // namespace central_controls_test
