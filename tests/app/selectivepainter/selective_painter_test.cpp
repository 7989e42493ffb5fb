// The selective painter opened from the real main window's post-processing dock: its canvas
// shows the full-size result and its navigator moves the canvas's visible area.

#include "painter_window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/navigator.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/side_panels.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace selective_painter_test
{

using MainWindowSelectivePainterCanvas = qm_test::PainterWindowFixture;

TEST_F(MainWindowSelectivePainterCanvas, ShowsTheFullSizeResultAndTheNavigatorMovesIt)
{
    OpenImage(640, 480);
    bool checked = false;
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *canvas = modal->findChild<CSePa_Image *>(QStringLiteral("SePa_Image"));
        auto *radar = modal->findChild<CSePa_Radar *>(QStringLiteral("SePa_Radar"));
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(radar, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
        EXPECT_EQ(radar->width(), 300 + 60 - 30) << "the navigator's width on a screen below 2560";
        EXPECT_FALSE(radar->pixmap().isNull()) << "the navigator shows the overview";

        // The canvas's picture is the result the dock recalculated at full size...
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetCurrentImage(&width, &height);
        ASSERT_NE(result, nullptr);
        const QImage &picture = canvas->GetImage();
        ASSERT_EQ(picture.size(), QSize(width, height));
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint16_t *p = result + (size_t(y) * size_t(width) + size_t(x)) * 3;
                differing += picture.pixel(x, y) != qRgb(p[0] >> 8, p[1] >> 8, p[2] >> 8);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_FLOAT_EQ(canvas->GetZoom(), 1.0f);

        // ...and at the 1:1 zoom the screen shows, under a point, the pixel the canvas maps
        // it to (or a neighbour, as the two round differently).
        canvas->OnZoom1To1();
        ASSERT_NEAR(canvas->GetDisplayScale(), 1.0f, 0.01f);
        const QImage shown = canvas->grab().toImage();
        const QRect visible = canvas->GetVisibleImageRect();
        for (const QPoint point : {visible.center(), visible.topLeft() + QPoint(5, 5), visible.bottomRight()}) {
            SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
            const QPoint pixel = canvas->ToImagePixel(point);
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint neighbour = pixel + QPoint(dx, dy);
                    found |= picture.rect().contains(neighbour) && picture.pixel(neighbour) == shown.pixel(point);
                }
            EXPECT_TRUE(found);
        }

        // A click on the navigator's right edge brings the picture's right edge into view.
        ASSERT_GT(canvas->GetZoom(), 1.0f);
        radar->repaint();
        const QRect overview = radar->GetDisplayRect();
        ASSERT_FALSE(overview.isEmpty());
        QTest::mouseClick(radar, Qt::LeftButton, Qt::NoModifier, QPoint(overview.right(), overview.center().y()));
        EXPECT_EQ(canvas->GetDisplayRect().right(), canvas->GetVisibleImageRect().right());
        EXPECT_NEAR(radar->GetZoomArea().right(), 1.0, 1e-9);

        // The mask panel works on masks of the shown image's size: switching the standard
        // mask on enables its remove button, and inverting the empty mask fills it.
        auto *masks = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
        ASSERT_NE(masks, nullptr);
        EXPECT_EQ(masks->CurrentType(), 0);
        auto *remove = masks->findChild<QPushButton *>(QStringLiteral("SP_RemoveMask"));
        ASSERT_NE(remove, nullptr);
        EXPECT_FALSE(remove->isEnabled());
        QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskActivate")), Qt::LeftButton);
        EXPECT_TRUE(remove->isEnabled());
        QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskInvert")), Qt::LeftButton);
        EXPECT_TRUE(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskClear"))->isEnabled());
        checked = true;
        static_cast<QDialog *>(modal)->accept();
    });
    QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(checked);
}

TEST_F(MainWindowSelectivePainterCanvas, TheCloseButtonClosesThePainterAsAccepted)
{
    OpenImage(320, 240);
    QPointer<QDialog> painter;
    bool closed = false;
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        painter = qobject_cast<QDialog *>(modal);
        ASSERT_NE(painter, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
        // The panels beside the canvas, the navigator in its own panel.
        auto *navigator = modal->findChild<CSePa_MainControls *>(QStringLiteral("SePa_MainControls"));
        ASSERT_NE(navigator, nullptr);
        EXPECT_NE(navigator->findChild<CSePa_Radar *>(QStringLiteral("SePa_Radar")), nullptr);
        EXPECT_NE(modal->findChild<CSePa_MaskDisplayControls *>(QStringLiteral("SePa_MaskDisplayControls")), nullptr);
        auto *close = modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(modal->isVisible());
        EXPECT_EQ(painter->result(), QDialog::Accepted);
        closed = true;
    });
    testing::internal::CaptureStdout();
    QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                      Qt::LeftButton);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(closed);
    EXPECT_EQ(painter, nullptr) << "the window is gone after it closed";
    EXPECT_NE(log.find("CSelectivePainter::Show() -> Return value: 1"), std::string::npos) << log;
}

TEST_F(MainWindowSelectivePainterCanvas, PaintBarFitsTheBrushesToTheResultAndSwitchesModes)
{
    OpenImage(640, 480);
    bool checked = false;
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *paint = modal->findChild<CSePa_PaintControls *>();
        ASSERT_NE(paint, nullptr);
        // At most 1414 x sqrt(pixels / 24e6) pixels on the full-size result.
        int width = 0, height = 0;
        ASSERT_NE(m_Window->GetCurrentImage(&width, &height), nullptr);
        const CSePa_PaintParam *brush = paint->GetPaintParam(CSePa_MaskDescription::eStandard, 0);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->GetBrushSizeMax(), int(std::lround(1414.0 * std::sqrt(width * height / 24e6))));
        EXPECT_EQ(paint->GetPainterMode(), 0);
        auto *opacity = paint->findChild<QStackedWidget *>(QStringLiteral("SliderCapsule2"));
        ASSERT_NE(opacity, nullptr);
        EXPECT_EQ(opacity->currentIndex(), 0) << "no mode, no controls";
        QTest::mouseClick(paint->findChild<QPushButton *>(QStringLiteral("PaintMode6")), Qt::LeftButton);
        EXPECT_EQ(paint->GetPainterMode(), 8);
        EXPECT_EQ(opacity->currentWidget()->objectName(), QStringLiteral("Opacity"));
        checked = true;
        static_cast<QDialog *>(modal)->accept();
    });
    QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(checked);
}

} // namespace selective_painter_test
