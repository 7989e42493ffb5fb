// The selective painter's centre pages offscreen: a perspective pick started by the mask
// panel (stop painting, back to the fitted view, Escape live), the position the canvas
// reports mapped into the texture's perspective, and the way back to the canvas.

#include "selectivepainter/central_controls.h"

#include "painter_window_fixture.h"

#include "app/foundation/modal_helpers.h"
#include "selectivepainter/colour_wheel.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/texture_selector.h"
#include "selectivepainter/thumbnails.h"

#include "../foundation/fake_main_window.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>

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

// The window's side of a pick: the selected mask's type-page settings and the recalculation.
struct PerspectiveTarget : ISePa_PerspectiveHost {
    SSePa_TypeParam param{CSePa_MaskDescription::eTexture, 0};
    int recalculations = 0;
    SSePa_TypeParam *SelectedTypeParam() override { return &param; }
    void RecalculateResult() override { ++recalculations; }
};

// A horizontal pick writes the picked direction and puts the other back to neutral (0.5),
// a vertical one the other way round; each recalculates the result once. Without a pick a
// reported position changes nothing.
TEST_F(CentralControls, APickWritesThePerspectiveIntoTheSelectedMaskAndRecalculates)
{
    PerspectiveTarget target;
    m_Central->SetPerspectiveHost(&target);
    const struct {
        int mode;
        float pos, h, v;
    } cases[] = {
        {1, 0.0f, 0.25f, 0.5f}, {1, 0.49f, 0.1275f, 0.5f}, {1, 0.5f, 0.875f, 0.5f},
        {1, 1.0f, 0.75f, 0.5f}, {2, 0.0f, 0.5f, 0.25f},    {2, 0.75f, 0.5f, 0.8125f},
    };
    for (const auto &c : cases) {
        target.param.fTXT_PerspectiveHRel = target.param.fTXT_PerspectiveVRel = 0.1f;
        target.recalculations = 0;
        m_Central->OnPickPerspective(c.mode);
        m_Central->OnSetPerspective(c.pos);
        EXPECT_NEAR(target.param.fTXT_PerspectiveHRel, c.h, 1e-6f) << c.mode << " " << c.pos;
        EXPECT_NEAR(target.param.fTXT_PerspectiveVRel, c.v, 1e-6f) << c.mode << " " << c.pos;
        EXPECT_EQ(target.recalculations, 1);
        EXPECT_EQ(m_Central->GetPerspectivePickMode(), 0);
    }
    target.recalculations = 0;
    m_Central->OnSetPerspective(0.3f);
    EXPECT_FLOAT_EQ(target.param.fTXT_PerspectiveVRel, 0.8125f);
    EXPECT_EQ(target.recalculations, 0);
    m_Central->SetPerspectiveHost(nullptr);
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

// ---- In the painter window opened from the main window's post-processing dock.

class CentralControlsInTheWindow : public qm_test::PainterWindowFixture
{
protected:
    // Opens the painter, runs act in it and reports whether it ran.
    void RunInPainter(const std::function<void(QDialog *, CSePa_CentralControls *, CSePa_MaskControls *)> &act)
    {
        OpenImage(320, 240);
        bool ran = false;
        const auto modal = qm_test::WhenModalShows([&](QWidget *window) {
            auto *dialog = qobject_cast<QDialog *>(window);
            auto *central = window->findChild<CSePa_CentralControls *>();
            auto *masks = window->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(central, nullptr);
            ASSERT_NE(masks, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            act(dialog, central, masks);
            ran = true;
            if (dialog->isVisible())
                dialog->accept();
        });
        QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                          Qt::LeftButton);
        EXPECT_TRUE(ran);
    }
    static void ClickChild(QWidget *parent, const char *name)
    {
        auto *button = parent->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// The colour wheel and the texture selector take the centre and Escape brings the canvas
// back without closing the window; on the canvas a second Escape closes it.
TEST_F(CentralControlsInTheWindow, PagesOpenFromTheMaskPanelAndEscapeReturnsToTheCanvas)
{
    RunInPainter([](QDialog *window, CSePa_CentralControls *central, CSePa_MaskControls *masks) {
        ASSERT_EQ(central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
        const struct {
            const char *type, *opener;
            int page;
        } pages[] = {
            {"SP_ModeColorize", "SP_3D_ColorPick", CSePa_CentralControls::ePageColorWheel},
            {"SP_ModeTexture", "SePaTextureSelector", CSePa_CentralControls::ePageSelector},
        };
        for (const auto &page : pages) {
            SCOPED_TRACE(page.opener);
            ClickChild(masks, page.type);
            // A type's page shows, and acts, while its mask is switched on.
            ClickChild(masks, "SP_MaskActivate");
            ClickChild(masks, page.opener);
            EXPECT_EQ(central->GetCurrentPage(), page.page);
            // The texture set shows a picture in each slot at the slot's size: the
            // placeholder, as the set is empty.
            if (page.page == CSePa_CentralControls::ePageSelector) {
                auto *selector = central->findChild<CSePa_Selector *>();
                ASSERT_NE(selector, nullptr);
                const QImage shown = selector->grab().toImage();
                const auto thumbnails = selector->findChildren<CSePa_TextureThumbnail *>();
                ASSERT_FALSE(thumbnails.isEmpty());
                for (CSePa_TextureThumbnail *slot : thumbnails) {
                    ASSERT_TRUE(slot->isVisible()) << slot->objectName().toStdString();
                    EXPECT_EQ(slot->iconSize(), slot->size() - QSize(10, 10));
                    const QRgb centre = shown.pixel(slot->mapTo(selector, slot->rect().center())) & 0xFFFFFF;
                    EXPECT_TRUE(centre == 0x585858 || centre == 0xA8A8A8)
                        << slot->objectName().toStdString() << " shows " << std::hex << centre;
                }
            }
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_EQ(central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
            EXPECT_TRUE(window->isVisible());
        }
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
    });
}

// A colour clicked on the wheel becomes the selected colorize mask's destination colour
// and colours the result; the centre returns to the canvas.
TEST_F(CentralControlsInTheWindow, AColourChosenOnTheWheelReachesTheMaskAndTheResult)
{
    RunInPainter([this](QDialog *, CSePa_CentralControls *central, CSePa_MaskControls *masks) {
        ClickChild(masks, "SP_ModeColorize");
        // A full, active mask, so that the colorize layer covers the whole picture (invert
        // works on an active mask only).
        CSePa_MaskContainer &container = g_pSelectivePainter->GetMaskContainer();
        const CSePa_MaskDescription selected = container.GetSelectedMask();
        ASSERT_EQ(selected.iType, CSePa_MaskDescription::eColorize);
        if (!container.GetMask(selected).GetParam()->bActive)
            ClickChild(masks, "SP_MaskActivate");
        ASSERT_TRUE(container.GetMask(selected).GetParam()->bActive);
        ClickChild(masks, "SP_MaskInvert");
        const QImage before = central->GetCanvas()->GetImage().copy();

        ClickChild(masks, "SP_3D_ColorPick");
        ASSERT_EQ(central->GetCurrentPage(), CSePa_CentralControls::ePageColorWheel);
        CSePa_ColorWheelLabel *label = central->GetColorWheel()->GetLabel();
        ASSERT_GT(label->GetRadius(), 20);
        // Halfway out to the left of the centre: a half-saturated hue between red and blue.
        const QPoint at = label->GetCentre() - QPoint(label->GetRadius() / 2, 0);
        const QColor chosen = label->GetColorAt(at);
        ASSERT_GT(chosen.alpha(), 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), label->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QTest::mouseClick(label, Qt::LeftButton, {}, at);

        EXPECT_EQ(central->GetCurrentPage(), CSePa_CentralControls::ePageCanvas);
        const QColor stored = container.GetTypeParam(selected).ColCOLORIZE_DstColor;
        EXPECT_EQ(stored.rgb(), chosen.rgb());
        const QImage after = central->GetCanvas()->GetImage();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_NE(after, before) << "the result shows the new colour";
    });
}

} // namespace central_controls_test
