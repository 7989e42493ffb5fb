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
#include "selectivepainter/central_controls.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/navigator.h"
#include "selectivepainter/paint_controls.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/side_panels.h"

#include "foundation/collapsible.h"
#include "foundation/collapsible_state.h"
#include "foundation/desktop_queries.h"

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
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

// The dock button starts the window modally, so its click returns only once the window has closed.
// The checks on the open window therefore sit in a callback armed before the click, and the
// callback must close the window itself.
TEST_F(MainWindowSelectivePainterCanvas, ShowsTheFullSizeResultAndTheNavigatorMovesIt)
{
    OpenImage(640, 480);
    // An ASSERT inside the callback leaves only the callback, not the test. The flag is set at the
    // callback's end, so a window that never opened or a callback that stopped early is reported
    // after the click.
    bool checked = false;
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *canvas = modal->findChild<CSePa_Image *>(QStringLiteral("SePa_Image"));
        auto *radar = modal->findChild<CSePa_Radar *>(QStringLiteral("SePa_Radar"));
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(radar, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
        // The sum is 330, which is 30 less than the 360 pixels the side panels take on screens
        // narrower than 2560.
        EXPECT_EQ(radar->width(), 300 + 60 - 30) << "the navigator's width on a screen below 2560";
        EXPECT_FALSE(radar->pixmap().isNull()) << "the navigator shows the overview";

        // The canvas's picture is the result the dock recalculated at full size...
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetCurrentImage(&width, &height);
        ASSERT_NE(result, nullptr);
        const QImage &picture = canvas->GetImage();
        ASSERT_EQ(picture.size(), QSize(width, height));
        // Mismatches are counted and checked once, so a wrong picture gives one failure with a
        // number instead of a message for each pixel.
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The result holds three 16-bit values per pixel, row after row. In a row 640
                // wide, pixel (2, 1) starts at (1 * 640 + 2) * 3 = 1926. Shifting by 8 keeps the
                // high byte, so 0x8000 is expected as 128 in the 8-bit picture.
                const uint16_t *p = result + (size_t(y) * size_t(width) + size_t(x)) * 3;
                differing += picture.pixel(x, y) != qRgb(p[0] >> 8, p[1] >> 8, p[2] >> 8);
            }
        EXPECT_EQ(differing, 0);
        // Zoom 1.0 is the fitted view, not one image pixel per screen pixel. The latter is what
        // GetDisplayScale() tells, so the two values are checked separately.
        EXPECT_FLOAT_EQ(canvas->GetZoom(), 1.0f);

        // ...and at the 1:1 zoom the screen shows, under a point, the pixel the canvas maps
        // it to (or a neighbour, as the two round differently).
        canvas->OnZoom1To1();
        ASSERT_NEAR(canvas->GetDisplayScale(), 1.0f, 0.01f);
        // The grab is taken after the zoom has changed and is indexed with widget coordinates
        // below, which fits as long as one widget unit is one pixel of the grab.
        const QImage shown = canvas->grab().toImage();
        const QRect visible = canvas->GetVisibleImageRect();
        // QRect::bottomRight() is the last pixel inside the rectangle, so it needs no inset to
        // stay within the grabbed image.
        for (const QPoint point : {visible.center(), visible.topLeft() + QPoint(5, 5), visible.bottomRight()}) {
            SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
            const QPoint pixel = canvas->ToImagePixel(point);
            bool found = false;
            // The 3 x 3 block around the mapped pixel is searched because the drawing and
            // ToImagePixel() may round to different sides. One match is enough.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Near the picture's border a neighbour can fall outside, so contains() has to
                    // come before pixel() reads it.
                    const QPoint neighbour = pixel + QPoint(dx, dy);
                    found |= picture.rect().contains(neighbour) && picture.pixel(neighbour) == shown.pixel(point);
                }
            EXPECT_TRUE(found);
        }

        // A click on the navigator's right edge brings the picture's right edge into view.
        ASSERT_GT(canvas->GetZoom(), 1.0f);
        // repaint() paints at once instead of queueing a paint event, so the rectangle read next
        // belongs to the navigator as it stands after the 1:1 zoom.
        radar->repaint();
        const QRect overview = radar->GetDisplayRect();
        ASSERT_FALSE(overview.isEmpty());
        // QRect::right() is left + width - 1, the last column still on the overview. The click
        // therefore lands on the picture's edge and not beside it.
        QTest::mouseClick(radar, Qt::LeftButton, Qt::NoModifier, QPoint(overview.right(), overview.center().y()));
        // Equal right edges mean that the picture ends exactly where the visible area ends, with
        // no gap and nothing left to scroll to. The navigator gives the same position as a
        // fraction of the picture, where 1.0 is the right edge.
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
        // The mask must be switched on before it is inverted. The remove button, disabled until
        // then, shows that the first click took effect.
        QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskActivate")), Qt::LeftButton);
        EXPECT_TRUE(remove->isEnabled());
        QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskInvert")), Qt::LeftButton);
        EXPECT_TRUE(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskClear"))->isEnabled());
        checked = true;
        // Closing the window here lets the click on the dock button return; otherwise the test
        // would wait in the modal loop.
        static_cast<QDialog *>(modal)->accept();
    });
    QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(checked);
}

// The dock opens the one window the main window made: the same object every time, at 90 %
// of the screen, with the overview section as the user left it.
TEST_F(MainWindowSelectivePainterCanvas, OpensTheSameWindowEveryTimeAndKeepsThePanelState)
{
    OpenImage(320, 240);
    // The pointer is taken before the first showing, so comparing it later proves that the dock's
    // click uses the existing window and does not make one.
    CSelectivePainter *window = m_Window->SelectivePainter();
    ASSERT_NE(window, nullptr);
    const QRect screen = Helper::GetScreenGeometry();
    std::vector<QWidget *> shown;
    std::vector<bool> expanded;
    for (int showing = 0; showing < 2; ++showing) {
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            shown.push_back(modal);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
            EXPECT_EQ(modal->objectName(), QStringLiteral("selective_painter_window"));
            EXPECT_EQ(modal->windowTitle(),
                      QCoreApplication::translate("CSelectivePainter", "Selective Painter Window"));
            EXPECT_EQ(modal->windowModality(), Qt::WindowModal);
            // The expected size repeats the float product and the cut to int, because rounding
            // instead could differ by a pixel: a screen 1366 wide gives 1229.4 and so 1229.
            EXPECT_EQ(modal->size(), QSize(int(float(screen.width()) * 0.9f), int(float(screen.height()) * 0.9f)));
            // Equal minimum and maximum sizes mean that the user cannot resize the window.
            EXPECT_EQ(modal->minimumSize(), modal->maximumSize());
            HDRCollapsible *section = window->GetMainControls()->GetRadarSection();
            // The state is read before the section is collapsed. The first showing thus records
            // how the section starts, the second what the first one left behind, which gives
            // {true, false}.
            expanded.push_back(section->IsExpanded());
            section->SetExpanded(false); // left collapsed after the first showing
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton")), Qt::LeftButton);
        });
        // The capture only keeps the window's log out of the test's output; the text is dropped.
        testing::internal::CaptureStdout();
        QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                          Qt::LeftButton);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(window->isVisible());
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], window);
    EXPECT_EQ(shown[1], window);
    EXPECT_EQ(expanded, std::vector<bool>({true, false}));
    // The collapsed state must also have reached the stored settings, not just the section object
    // that both showings share.
    EXPECT_FALSE(LoadCollapsibleState(QStringLiteral("SelectivePainter/Radar")));
}

// The close button and Escape both end a showing the user chose to end: the painted mask
// stays and the dock recalculates the result with it. The masks outlive the showing, as
// does the window.
TEST_F(MainWindowSelectivePainterCanvas, CloseButtonAndEscapeBothKeepThePaintedMaskForTheResult)
{
    const struct {
        const char *name;
        bool escape;
        // The two ways out end the dialog with different codes. All checks after the click are the
        // same for both, apart from the code itself.
        QDialog::DialogCode code;
    } cases[] = {{"close button", false, QDialog::Accepted}, {"Escape", true, QDialog::Rejected}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenImage(320, 240);
        int width = 0, height = 0;
        const uint16_t *image = m_Window->GetCurrentImage(&width, &height);
        ASSERT_NE(image, nullptr);
        // The values are copied because the pointer refers to the main window's own buffer, which
        // the recalculation may overwrite or replace. A 320 x 240 result has 320 * 240 * 3 =
        // 230400 values.
        const std::vector<uint16_t> before(image, image + size_t(width) * size_t(height) * 3);
        CSePa_MaskDescription chosen;
        // QPointer becomes null when the dialog is destroyed, so it can be tested after the
        // showing, where a plain pointer could dangle.
        QPointer<QDialog> painter;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            painter = qobject_cast<QDialog *>(modal);
            auto *masks = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
            ASSERT_NE(masks, nullptr);
            // The sub type is changed first, so that the description copied on the next line names
            // the mask that the following clicks work on. The copy is needed after the window has
            // closed.
            masks->findChild<QComboBox *>(QStringLiteral("SePaSubTypeSelector"))->setCurrentIndex(2);
            chosen = g_pSelectivePainter->GetMaskContainer().GetSelectedMask();
            // Invert works on an active mask only.
            auto *activate = masks->findChild<QPushButton *>(QStringLiteral("SP_MaskActivate"));
            // The button is a toggle: clicking it while it is checked would switch the mask off
            // again and leave Invert without an active mask.
            if (!activate->isChecked())
                QTest::mouseClick(activate, Qt::LeftButton);
            QTest::mouseClick(masks->findChild<QPushButton *>(QStringLiteral("SP_MaskInvert")), Qt::LeftButton);
            if (c.escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("SePa_CloseButton")), Qt::LeftButton);
        });
        testing::internal::CaptureStdout();
        QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                          Qt::LeftButton);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(painter, nullptr) << "the window is kept for the next showing";
        EXPECT_EQ(painter.data(), g_pSelectivePainter);
        EXPECT_EQ(painter->result(), c.code);
        // The logged value is 1 for Accepted and for Rejected alike, so it tells that the showing
        // worked and not how the user ended it. The dialog code is read from result() instead.
        EXPECT_NE(log.find("CSelectivePainter::Show() -> Return value: 1"), std::string::npos) << log;
        // This stops the test if the callback never chose a mask. A default description is logged
        // with type and sub type -1, and -1 must not be used as an index below.
        ASSERT_EQ(chosen.iType, CSePa_MaskDescription::eStandard);
        const SPEffectParams &block = *g_pSelectivePainter->GetCalcParameters();
        ASSERT_NE(block.effect_mask[chosen.iSubType], nullptr);
        // An empty mask is 0 and inverting it gives 65535, the largest 16-bit value, so a mask
        // that was cleared on closing would show here.
        EXPECT_EQ(block.effect_mask[chosen.iSubType][0], 65535) << "the inverted mask stays";
        EXPECT_EQ(block.effect_active[chosen.iSubType], 1);
        image = m_Window->GetCurrentImage(&width, &height);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(std::vector<uint16_t>(image, image + size_t(width) * size_t(height) * 3), before)
            << "the result was recalculated with the mask";
        // Each case needs a fresh start: the main window goes first, then the result buffers, then
        // the painter is switched off. The next case would otherwise take its "before" values from
        // a state still touched by this mask.
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetSelectivePainterActive(0);
    }
}

// Each update flag redraws what it names and nothing else; the side panels can be used only
// while the canvas page is shown without a perspective pick.
TEST_F(MainWindowSelectivePainterCanvas, UpdateFlagsRedrawWhatTheyName)
{
    OpenImage(320, 240);
    bool checked = false;
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *window = qobject_cast<CSelectivePainter *>(modal);
        ASSERT_NE(window, nullptr);
        CSePa_Image *canvas = window->GetCentralControls()->GetCanvas();
        CSePa_Radar *radar = window->GetMainControls()->GetRadar();
        EXPECT_FALSE(canvas->GetImage().isNull()) << "showing refreshes with flags 3";
        EXPECT_FALSE(radar->pixmap().isNull());

        // Bit 0x01 stands for the canvas picture and bit 0x02 for the overview, so 0x03 redraws
        // both. The bits 0x04 and 0x10 must leave both alone.
        const struct {
            quint32 flags;
            bool picture;
            bool overview;
        } cases[] = {{0x00, false, false}, {0x04, false, false}, {0x10, false, false},
                     {0x01, true, false},  {0x02, false, true},  {0x03, true, true}};
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "flags " << c.flags);
            // Both pictures are emptied before each update, so one that is present afterwards can
            // only come from this call and not from an earlier case.
            canvas->ReleaseImage();
            radar->setPixmap(QPixmap());
            window->OnUpdate(c.flags);
            EXPECT_EQ(!canvas->GetImage().isNull(), c.picture);
            EXPECT_EQ(!radar->pixmap().isNull(), c.overview);
        }

        CSePa_CentralControls *central = window->GetCentralControls();
        const std::vector<QWidget *> panels = {window->GetMainControls(), window->GetMaskControls(),
                                               window->GetPageControls()};
        // Gives one flag per panel, in the order of the list, so a single comparison covers all
        // three.
        const auto usable = [&panels] {
            std::vector<bool> enabled;
            for (QWidget *panel : panels)
                enabled.push_back(panel->isEnabled());
            return enabled;
        };
        EXPECT_EQ(usable(), std::vector<bool>(3, true));
        central->OnPickPerspective(1);
        // Flags 0 redraw no picture, yet the panels are checked only after this call, so that
        // their enabled state has been refreshed for the changed pick.
        window->OnUpdate(0);
        EXPECT_EQ(usable(), std::vector<bool>(3, false)) << "during a perspective pick";
        central->OnPickPerspective(0);
        window->OnUpdate(0);
        EXPECT_EQ(usable(), std::vector<bool>(3, true));
        checked = true;
        window->OnClose();
    });
    testing::internal::CaptureStdout();
    QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                      Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(checked);
}

// What a showing offers and when it does not show at all.
TEST_F(MainWindowSelectivePainterCanvas, ShowingOffersTheAllowedTypesOrReportsWhyItCannotOpen)
{
    OpenImage(64, 48);
    CSelectivePainter *window = m_Window->SelectivePainter();
    ASSERT_NE(window, nullptr);

    // Composite masks alone: that type is selected and no type button row is shown.
    testing::internal::CaptureStdout();
    // Init() prepares the window without showing it, which lets the offered types be checked
    // without a modal loop. DeInit() below ends this preparation before Show() is tried.
    ASSERT_TRUE(window->Init(CSelectivePainter::eAllowComposite));
    EXPECT_EQ(window->GetMaskControls()->CurrentType(), int(CSePa_MaskDescription::eComposite));
    QWidget *typeRow = window->GetMaskControls()->findChild<QWidget *>(QStringLiteral("SePaMaskTypeRow"));
    ASSERT_NE(typeRow, nullptr);
    // isHidden() is used because the window itself is not shown: isVisible() would be false for
    // each child, whereas isHidden() tells that this row was hidden on its own.
    EXPECT_TRUE(typeRow->isHidden());
    window->DeInit();

    // A mask that is not valid: initialised and released, not shown.
    bool shown = false;
    {
        // If the window did open, the callback notes it and closes it, so the test fails instead
        // of hanging.
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            shown = true;
            static_cast<QDialog *>(modal)->reject();
        });
        EXPECT_TRUE(window->Show(-1, CSePa_MaskDescription()));
        // The event loop runs a little longer while the callback is still armed, so a window that
        // opens late is noticed too.
        QTest::qWait(50);
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(window->InitOnly());
    // gtest allows one stdout capture at a time, so this one must be ended before the loop below
    // starts its own.
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CSelectivePainter::Show() -> Type: -1   SubType: -1   Return value: 1"), std::string::npos);
    EXPECT_NE(log.find("CSelectivePainter::InitOnly() -> Return value: 1"), std::string::npos);

    // No type allowed, or no image: the error box, false, the masks gone, no window.
    const struct {
        const char *name;
        bool closeImage;
        int allowed;
    } failures[] = {{"no type", false, 0}, {"no image", true, -1}};
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        if (c.closeImage) {
            // The new main window has no image open. The painter has to be fetched again, since
            // the old pointer refers to the painter of the window just destroyed.
            m_Window.reset();
            m_Window = Open();
            window = m_Window->SelectivePainter();
        }
        testing::internal::CaptureStdout();
        if (!c.closeImage) {
            // Init() creates the masks and DeInit() keeps them, as the assertion confirms. Only
            // because they exist now does their absence after the failed Show() mean that it
            // cleared them.
            ASSERT_TRUE(window->Init(-1));
            window->DeInit();
            ASSERT_TRUE(window->GetMaskContainer().IsCreated());
        }
        QString boxText;
        QString boxTitle;
        // Show() returns only after the error box is closed, so the callback reads the box and
        // then rejects it. Any other kind of dialog would leave the text empty and fail the
        // comparison below.
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            boxTitle = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                boxText = box->text();
            static_cast<QDialog *>(modal)->reject();
        });
        EXPECT_FALSE(window->Show(c.allowed));
        log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(boxTitle, QStringLiteral("Critical Error"));
        EXPECT_EQ(boxText, QStringLiteral("A system error has occurred: Invalid parameter detected"));
        EXPECT_FALSE(window->GetMaskContainer().IsCreated()) << "a failed start clears the masks";
        EXPECT_FALSE(window->isVisible());
        EXPECT_NE(log.find("CSelectivePainter::Show() -> Return value: 0"), std::string::npos) << log;
    }
}

// The brush limit depends on the size of the result, so it is checked with a real image open, and
// the mode button is clicked on the paint bar inside the running window.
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
        // For a 640 x 480 result this is 307200 / 24e6 = 0.0128, whose root is 0.1131. Times 1414
        // that makes 159.98, rounded to 160.
        EXPECT_EQ(brush->GetBrushSizeMax(), int(std::lround(1414.0 * std::sqrt(width * height / 24e6))));
        EXPECT_EQ(paint->GetPainterMode(), 0);
        auto *opacity = paint->findChild<QStackedWidget *>(QStringLiteral("SliderCapsule2"));
        ASSERT_NE(opacity, nullptr);
        EXPECT_EQ(opacity->currentIndex(), 0) << "no mode, no controls";
        // The number in the button's name is not the mode's value: this button selects mode 8. The
        // page is then compared by name, which does not depend on its place in the stack.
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
