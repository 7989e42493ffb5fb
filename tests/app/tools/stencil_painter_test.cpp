// The stencil painter offscreen over a small picture with a dark speck: placing,
// dragging, searching and deleting corrections with the mouse and the window's buttons,
// the pictures the window renders, the correction files, and what the rest of the program
// takes from the painter afterwards.

#include "tools/stencil_painter.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "app/shell/window_fixture.h"
#include "crop_test_support.h"
#include "support/quietly.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/main_window_hooks.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "foundation/shortcut_manager.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "tools/stencil_file.h"
#include "tools/stencil_label.h"
#include "tools/stencil_radar_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace stencil_painter_test
{

constexpr int kPictureWidth = 200;
constexpr int kPictureHeight = 150;
constexpr int kSpeckX = 100;
constexpr int kSpeckY = 75;
const QPointF kSpeck(0.5, 0.5); // in the part a freshly shown view shows

// A horizontal grey ramp with a dark speck of radius 2 around kSpeck.
std::vector<uint16_t> stencilPainterPicture()
{
    std::vector<uint16_t> pixels(size_t(kPictureWidth) * kPictureHeight * 3);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const int dx = x - kSpeckX, dy = y - kSpeckY;
            const uint16_t value = dx * dx + dy * dy <= 4 ? 0 : uint16_t(20000 + 150 * x);
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * kPictureWidth + x) * 3 + c] = value;
        }
    return pixels;
}

class StencilPainterWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::Quietly([] { MP_UI_Init("", 2, 1440, 900); });
        m_Painter = qm_test::Quietly([] { return std::make_unique<CStencilPainter>(nullptr); });
    }

    // Shows the painter on the picture and runs act inside it; then the user finishes.
    bool Run(const std::function<void()> &act)
    {
        const auto inside = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal, m_Painter.get());
            act();
            if (modal->isVisible())
                QTest::mouseClick(Find<QPushButton>("m_pFinishButton"), Qt::LeftButton);
        });
        // Not quietly: a failure inside the window is reported on the same output.
        return m_Painter->Show(m_Picture.data(), kPictureWidth, kPictureHeight);
    }

    template <typename Widget> Widget *Find(const char *name) const
    {
        Widget *widget = m_Painter->findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    CStencilLabel *Label() const { return m_Painter->Label(); }
    QPoint At(const QPointF &rel) const
    {
        const QPointF p = Label()->ToLabelPos(rel);
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) const
    {
        qm_test::CropMouse(Label(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        qm_test::CropMouse(Label(), QEvent::MouseButtonPress, at, button, button);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) const
    {
        qm_test::CropMouse(Label(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    void Click(QPoint at) const
    {
        Press(at);
        Release(at);
    }
    void Drag(QPoint from, QPoint to) const
    {
        Press(from);
        qm_test::CropMouse(Label(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Release(to);
    }
    void ClickButton(const char *name) const { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    // The grey of the picture a view shows at image pixel (x, y).
    int Grey(unsigned picture, int x, int y) const
    {
        QPixmap *pixmap = m_Painter->GetPixmap(picture);
        return pixmap ? qGray(pixmap->toImage().pixel(x, y)) : -1;
    }
    QString StencilsTitle() const { return Find<QGroupBox>("m_pStencilsGroup")->title(); }

    std::vector<uint16_t> m_Picture = stencilPainterPicture();
    std::unique_ptr<CStencilPainter> m_Painter;
};

TEST_F(StencilPainterWindow, AUserPlacesDragsSearchesAndDeletesCorrections)
{
    EXPECT_EQ(StencilsTitle(), QStringLiteral("Korrektureinheiten  ( 0/500 )")) << "refreshed by the reset";
    EXPECT_TRUE(Find<QPushButton>("m_pStencilActiveButton")->isChecked());
    EXPECT_FALSE(Find<QPushButton>("m_pShowSourcesButton")->isChecked());
    EXPECT_FALSE(Find<QPushButton>("m_pShowVariationButton")->isChecked());

    const bool shown = Run([&] {
        ASSERT_TRUE(Label()->IsEditable()) << "shown just past the zoom at which disks can be placed";
        EXPECT_TRUE(Find<QPushButton>("m_pNewStencilButton")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("m_pExportButton")->isEnabled());

        // A correction over the speck: one click places it and ends the mode.
        ClickButton("m_pNewStencilButton");
        ASSERT_TRUE(m_Painter->IsNewStencilMode());
        Click(At(kSpeck));
        EXPECT_FALSE(m_Painter->IsNewStencilMode());
        EXPECT_FALSE(Find<QPushButton>("m_pNewStencilButton")->isChecked());
        ASSERT_EQ(m_Painter->GetStencilCount(), 1u);
        const SStencil speck = m_Painter->GetStencil(0);
        EXPECT_NEAR(speck.fPntDstPosRel.x(), 0.5, 1.0 / kPictureWidth);
        EXPECT_NEAR(speck.fPntDstPosRel.y(), 0.5, 1.0 / kPictureHeight);
        EXPECT_TRUE(speck.bFindBestMatch) << "the search found a source";
        const double apart = std::hypot((speck.fPntSrcPosRel.x() - speck.fPntDstPosRel.x()) * kPictureWidth,
                                        (speck.fPntSrcPosRel.y() - speck.fPntDstPosRel.y()) * kPictureHeight);
        EXPECT_GE(apart, 2.0 * 0.025 * kPictureHeight) << "the source disk lies off the destination disk";
        EXPECT_EQ(StencilsTitle(), QStringLiteral("Korrektureinheiten  ( 1/500 )"));

        // The working view shows the speck covered, the overview the unchanged picture.
        EXPECT_EQ(Grey(1, kSpeckX, kSpeckY), 0);
        EXPECT_GT(Grey(0, kSpeckX, kSpeckY), 80);

        // The new correction is selected: its controls are on, the search button only
        // for a correction whose search is off.
        EXPECT_EQ(Label()->GetSelectedIndex(), 0u);
        EXPECT_TRUE(Find<QPushButton>("m_pDeleteButton")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("m_pBestMatchButton")->isEnabled());

        // A second, larger correction elsewhere sorts before the first.
        Find<GUI::CSlider>("m_pNewSizeSlider")->SetValue(100);
        EXPECT_FLOAT_EQ(m_Painter->GetNewStencil().fRadiusRel, 0.05f);
        ClickButton("m_pNewStencilButton");
        Click(At(QPointF(0.6, 0.4)));
        ASSERT_EQ(m_Painter->GetStencilCount(), 2u);
        EXPECT_FLOAT_EQ(m_Painter->GetStencil(0).fRadiusRel, 0.05f);
        EXPECT_FLOAT_EQ(m_Painter->GetStencil(1).fRadiusRel, 0.025f);
        EXPECT_EQ(Label()->GetSelectedIndex(), 0u) << "the new correction stays in hand after the sort";

        // Its destination follows a drag.
        const QPointF before = m_Painter->GetStencil(0).fPntDstPosRel;
        Drag(At(before), At(before) + QPoint(12, 0));
        const QPointF after = m_Painter->GetStencil(0).fPntDstPosRel;
        EXPECT_NEAR((after.x() - before.x()) * Label()->TargetRect().width(), 12.0, 1.0);
        EXPECT_NEAR(after.y(), before.y(), 1e-3);

        // A source dragged by hand is no longer searched; the search button brings it back.
        const QPointF source = m_Painter->GetStencil(0).fPntSrcPosRel;
        Drag(At(source), At(source) + QPoint(0, 6));
        EXPECT_FALSE(m_Painter->GetStencil(0).bFindBestMatch);
        EXPECT_GT(m_Painter->GetStencil(0).fPntSrcPosRel.y(), source.y());
        EXPECT_TRUE(Find<QPushButton>("m_pBestMatchButton")->isEnabled());
        ClickButton("m_pBestMatchButton");
        EXPECT_TRUE(m_Painter->GetStencil(0).bFindBestMatch);
        EXPECT_FALSE(Find<QPushButton>("m_pBestMatchButton")->isEnabled());

        // Deleting asks first: "Nein" keeps it, "Ja" removes it and selects the other.
        {
            const auto no = qm_test::ClickMessageBoxButton(QStringLiteral("Nein"));
            ClickButton("m_pDeleteButton");
        }
        EXPECT_EQ(m_Painter->GetStencilCount(), 2u);
        {
            const auto yes = qm_test::ClickMessageBoxButton(QStringLiteral("Ja"));
            ClickButton("m_pDeleteButton");
        }
        ASSERT_EQ(m_Painter->GetStencilCount(), 1u);
        EXPECT_FLOAT_EQ(m_Painter->GetStencil(0).fRadiusRel, 0.025f) << "the speck's correction moved up";
        EXPECT_EQ(Label()->GetSelectedIndex(), 0u);

        // A press off every disk selects nothing and pans the view.
        Click(At(QPointF(0.42, 0.62)));
        EXPECT_FALSE(Label()->HasSelection());
        EXPECT_FALSE(Find<QPushButton>("m_pDeleteButton")->isEnabled());
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_Painter->GetPixmap(0), nullptr) << "no picture between two showings";

    // What the pipeline does with the result: the speck is gone.
    ASSERT_EQ(m_Painter->GetStencilCount(), 1u);
    std::vector<uint16_t> result = m_Picture;
    m_Painter->ApplyStencils(result.data(), kPictureWidth, kPictureHeight);
    const size_t speck = (size_t(kSpeckY) * kPictureWidth + kSpeckX) * 3;
    EXPECT_EQ(m_Picture[speck], 0);
    EXPECT_NEAR(result[speck], 20000 + 150 * kSpeckX, 1500);
    const size_t far = (size_t(10) * kPictureWidth + 190) * 3;
    EXPECT_EQ(result[far], m_Picture[far]) << "pixels off every disk stay";
}

TEST_F(StencilPainterWindow, ViewSwitchesZoomAndTheOverviewStayInStep)
{
    SStencil stored;
    stored.fPntDstPosRel = kSpeck;
    stored.fPntSrcPosRel = QPointF(0.5, 0.2);
    stored.bFindBestMatch = false;
    m_Painter->SetStencil(0, stored);
    const bool shown = Run([&] {
        // Stencils off: both pictures show the speck; the right button does the same
        // only while it is held.
        EXPECT_GT(Grey(0, kSpeckX, kSpeckY), 80);
        ClickButton("m_pStencilActiveButton");
        EXPECT_EQ(Grey(0, kSpeckX, kSpeckY), 0);
        ClickButton("m_pStencilActiveButton");
        EXPECT_GT(Grey(0, kSpeckX, kSpeckY), 80);
        Press(At(QPointF(0.55, 0.6)), Qt::RightButton);
        EXPECT_EQ(Grey(0, kSpeckX, kSpeckY), 0);
        Release(At(QPointF(0.55, 0.6)), Qt::RightButton);
        EXPECT_GT(Grey(0, kSpeckX, kSpeckY), 80);

        // The relief view changes the working picture only.
        const int plain = Grey(0, 150, 20), overview = Grey(1, 150, 20);
        ClickButton("m_pShowVariationButton");
        EXPECT_NE(Grey(0, 150, 20), plain);
        EXPECT_EQ(Grey(1, 150, 20), overview);
        ClickButton("m_pShowVariationButton");

        // Zoom 1 shows all of the picture and cannot be edited here; the overview outlines
        // the whole picture less a pixel.
        Find<GUI::CSlider>("m_pZoomSlider")->SetValue(0);
        EXPECT_FLOAT_EQ(Label()->GetZoom(), 1.0f);
        EXPECT_EQ(Label()->GetVisibleRectRel(), QRectF(0, 0, 1, 1));
        EXPECT_FALSE(Label()->IsEditable());
        EXPECT_FALSE(Find<QPushButton>("m_pNewStencilButton")->isEnabled());
        // The overview's press moves the working view once zoomed in.
        Find<GUI::CSlider>("m_pZoomSlider")->SetValue(100);
        EXPECT_FLOAT_EQ(Label()->GetZoom(), Label()->GetMaxZoom());
        CStencilPainterRadarLabel *radar = m_Painter->RadarLabel();
        const QRectF target = radar->TargetRect();
        QTest::mouseClick(radar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(target.left() + 0.2 * target.width()), int(target.center().y())));
        const QRectF visible = Label()->GetVisibleRectRel();
        EXPECT_NEAR(visible.center().x(), 0.2, 0.02);
        EXPECT_NEAR(visible.center().y(), 0.5, 0.02);
        // A press in the margin pulls the view to the nearest edge it may show.
        QTest::mouseClick(radar, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        EXPECT_NEAR(Label()->GetVisibleRectRel().left(), 0.0, 1e-6);
        EXPECT_NEAR(Label()->GetVisibleRectRel().top(), 0.0, 1e-6);
        // A double click on the picture off every disk returns to the whole picture.
        QTest::mouseDClick(Label(), Qt::LeftButton, Qt::NoModifier, Label()->rect().center());
        EXPECT_FLOAT_EQ(Label()->GetZoom(), 1.0f);
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(m_Painter->GetStencil(0).bFindBestMatch) << "a source placed by hand is never searched";
}

TEST_F(StencilPainterWindow, KeysRecalculationAndQualityActOnTheSelection)
{
    QDir().mkpath(QStringLiteral("settings"));
    QFile file(QStringLiteral("settings/shortcuts.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[StencilPainter]\nzoomIn=Qt::Key_Plus\nenableStencils=E\nmoveLeft=Qt::Key_Left\n"
               "moveDown=Qt::Key_Down\nsizePlus=PgUp\nselectNext=N\n");
    file.close();
    CShortcutManager manager(QStringLiteral("settings/shortcuts.ini"));
    m_Painter->CreateShortcuts(&manager);
    // Keys without a configured sequence are skipped: 4 single actions, 2 moves x 3.
    const QList<QShortcut *> shortcuts = m_Painter->findChildren<QShortcut *>();
    ASSERT_EQ(shortcuts.size(), 10);
    const auto shortcut = [&](const QKeySequence &key) -> QShortcut * {
        for (QShortcut *candidate : shortcuts)
            if (candidate->key() == key)
                return candidate;
        ADD_FAILURE() << key.toString().toStdString();
        return nullptr;
    };
    // Only the zoom works while the mouse is elsewhere.
    EXPECT_FALSE(shortcut(QKeySequence(Qt::Key_Plus))->signalsBlocked());
    EXPECT_TRUE(shortcut(QKeySequence(Qt::Key_E))->signalsBlocked());
    EXPECT_TRUE(shortcut(QKeySequence(Qt::Key_Left))->signalsBlocked());

    SStencil stored;
    stored.fPntDstPosRel = kSpeck;
    m_Painter->SetStencil(0, stored); // its source lies on its destination until searched
    const bool shown = Run([&] {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(m_Painter.get(), &enter);
        ASSERT_TRUE(m_Painter->IsMouseInside());
        EXPECT_FALSE(shortcut(QKeySequence(Qt::Key_E))->signalsBlocked());
        EXPECT_FALSE(shortcut(QKeySequence(Qt::Key_Left))->signalsBlocked());

        emit shortcut(QKeySequence(Qt::Key_N))->activated();
        ASSERT_EQ(Label()->GetSelectedIndex(), 0u);
        emit shortcut(QKeySequence(Qt::Key_Left))->activated();
        emit shortcut(QKeySequence(Qt::SHIFT | Qt::Key_Down))->activated();
        const SStencil moved = m_Painter->GetStencil(0);
        EXPECT_NEAR(moved.fPntDstPosRel.x(), 0.5 - 1.0 / kPictureWidth, 1e-9);
        EXPECT_NEAR(moved.fPntDstPosRel.y(), 0.5 + 5.0 / kPictureHeight, 1e-9);
        EXPECT_NE(moved.fPntSrcPosRel, QPointF(0.5, 0.5)) << "searched after the move";

        // One size step, 5 of 100, on the size control that is on: the selection's.
        emit shortcut(QKeySequence(Qt::Key_PageUp))->activated();
        EXPECT_NEAR(m_Painter->GetStencil(0).fRadiusRel, 0.025f + 0.00205f, 2e-4);
        EXPECT_FLOAT_EQ(m_Painter->GetNewStencil().fRadiusRel, 0.025f) << "off outside the new-correction mode";

        // The quality of the search; a level no entry offers is ignored.
        Find<QComboBox>("m_pQualityComboBox")->setCurrentIndex(3);
        EXPECT_EQ(m_Painter->Quality(), CStencilPainter::eQUALITY_WIDERANGE);
        QMetaObject::invokeMethod(m_Painter.get(), "OnQualitySelected", Q_ARG(int, 9));
        EXPECT_EQ(m_Painter->Quality(), CStencilPainter::eQUALITY_WIDERANGE);

        // Searching all again moves a source placed on its own destination off it.
        SStencil onItself = m_Painter->GetStencil(0);
        onItself.fPntSrcPosRel = onItself.fPntDstPosRel;
        m_Painter->SetStencil(0, onItself);
        ClickButton("m_pRecalcAllButton");
        EXPECT_NE(m_Painter->GetStencil(0).fPntSrcPosRel, onItself.fPntDstPosRel);

        emit shortcut(QKeySequence(Qt::Key_E))->activated();
        EXPECT_FALSE(Find<QPushButton>("m_pStencilActiveButton")->isChecked());
    });
    EXPECT_TRUE(shown);
}

// A search that goes on until it is stopped (at most a minute, so that a broken stop
// fails the test rather than hanging it), then runs the engine's, which sees the stop.
int endlessSearch(MP_StencilSearchControl *control, float scale, int count, int index, const float *dstX,
                  const float *dstY, const float *radius, int width, int height, const uint16_t *image, float *outX,
                  float *outY)
{
    QElapsedTimer clock;
    clock.start();
    while (!control->cancel.load() && clock.elapsed() < 60000)
        QThread::msleep(5);
    return MP_StencilFindBestMatchControlled(control, scale, count, index, dstX, dstY, radius, width, height, image,
                                             outX, outY);
}

// Searches that take long run off the window's thread: the progress window comes up,
// modal over the painter, with a stop button. Stopping ends the search and whatever would
// have searched next; the correction keeps its source with its search off, ready to be
// tried again.
TEST_F(StencilPainterWindow, ALongSearchShowsItsProgressAndStopsOnTheUsersWord)
{
    // Two corrections placed without a search, far apart.
    SStencil first;
    first.fPntDstPosRel = QPointF(0.3, 0.4);
    first.fPntSrcPosRel = QPointF(0.3, 0.6);
    SStencil second = first;
    second.fPntDstPosRel = QPointF(0.8, 0.7);
    second.fPntSrcPosRel = QPointF(0.6, 0.2);
    m_Painter->SetStencil(0, first);
    m_Painter->SetStencil(1, second);

    // Clicks the stop button of each progress window once it shows; counts the clicks.
    int stops = 0;
    QPointer<HDRProgressWindow> stopped;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<HDRProgressWindow *>(widget);
            if (!window || window == stopped || !window->isVisible() || !window->StopButton()->isVisible())
                continue;
            stopped = window;
            EXPECT_EQ(window->windowModality(), Qt::ApplicationModal) << "the painter's modality would block it";
            ++stops;
            QTest::mouseClick(window->StopButton(), Qt::LeftButton);
            return;
        }
    });
    watcher.start(20);

    const CStencilLabel::SearchFunction engine = CStencilLabel::SetSearchFunction(endlessSearch);
    const bool shown = Run([&] {
        // Searching all again stops with the first correction; the second is not reached.
        ClickButton("m_pRecalcAllButton");
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(m_Painter->GetStencil(0).bFindBestMatch);
        EXPECT_EQ(m_Painter->GetStencil(0).fPntSrcPosRel, first.fPntSrcPosRel);
        EXPECT_TRUE(m_Painter->GetStencil(1).bFindBestMatch);
        EXPECT_EQ(m_Painter->GetStencil(1).fPntSrcPosRel, second.fPntSrcPosRel);

        // A new correction's own search, stopped: it stays at the template's source.
        ClickButton("m_pNewStencilButton");
        Click(At(kSpeck));
        EXPECT_EQ(stops, 2);
        ASSERT_EQ(m_Painter->GetStencilCount(), 3u);
        const unsigned placed = Label()->GetSelectedIndex();
        ASSERT_LT(placed, 3u);
        EXPECT_FALSE(m_Painter->GetStencil(int(placed)).bFindBestMatch);
        EXPECT_EQ(m_Painter->GetStencil(int(placed)).fPntSrcPosRel, QPointF(0.5, 0.5));
        EXPECT_TRUE(Find<QPushButton>("m_pBestMatchButton")->isEnabled()) << "the search can be tried again";
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(widget->inherits("HDRProgressWindow") && widget->isVisible()) << "the window went";

        // With the engine's search back, the button finds a source off the destination.
        CStencilLabel::SetSearchFunction(engine);
        ClickButton("m_pBestMatchButton");
        EXPECT_TRUE(m_Painter->GetStencil(int(placed)).bFindBestMatch);
        EXPECT_NE(m_Painter->GetStencil(int(placed)).fPntSrcPosRel, QPointF(0.5, 0.5));
        EXPECT_EQ(stops, 2) << "a short search shows no window";
    });
    CStencilLabel::SetSearchFunction(engine);
    EXPECT_TRUE(shown);
}

TEST_F(StencilPainterWindow, ClosedByTheProgramOrWithoutAPictureItGivesNothingBack)
{
    const auto close = qm_test::WhenModalShows([&](QWidget *) { m_Painter->CloseControlled(); });
    EXPECT_FALSE(qm_test::Quietly([&] { return m_Painter->Show(m_Picture.data(), kPictureWidth, kPictureHeight); }));
    EXPECT_FALSE(qm_test::Quietly([&] { return m_Painter->Show(nullptr, kPictureWidth, kPictureHeight); }));
    EXPECT_FALSE(qm_test::Quietly([&] { return m_Painter->Show(m_Picture.data(), 0, kPictureHeight); }));
}

// ---- correction files through the window's buttons

class StencilPainterFiles : public StencilPainterWindow
{
protected:
    // Answers the next file dialog with the name (or cancels it for an empty name) and
    // every message box with the caption; records the message boxes' texts.
    void Answer(const char *button, const QString &fileName, const QString &caption = QStringLiteral("Ja"))
    {
        const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (modal != m_Painter.get())
                qm_test::AnswerFileDialogOrMessageBox(modal, m_Folder.path(), fileName, caption, &m_Messages);
        });
        ClickButton(button);
    }
    QString Path(const QString &name) const { return QDir(m_Folder.path()).filePath(name); }
    void WriteFile(const QString &name, const QByteArray &text) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_Folder;
    QStringList m_Messages;
};

TEST_F(StencilPainterFiles, ExportAndImportRoundTripAndADamagedFileChangesNothing)
{
    SStencil a;
    a.fPntDstPosRel = QPointF(0.3, 0.5);
    a.fPntSrcPosRel = QPointF(0.31, 0.25);
    a.fRadiusRel = 0.04f;
    a.fOpacity = 0.75f;
    a.bFindBestMatch = false;
    SStencil b;
    b.fPntDstPosRel = QPointF(0.8, 0.125);
    b.fPntSrcPosRel = QPointF(0.5, 0.75);
    m_Painter->SetStencil(0, a);
    m_Painter->SetStencil(1, b);
    WriteFile(QStringLiteral("broken.sec"),
              "[General]\nVersionMajor=1\n[Stencils]\neMAX_STENCILS=500\nStencil0\\m_bInUse=true\n"
              "Stencil0\\fPntDstPosRel=@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xf0)\n");
    // A radius that is no number, as a hand edit or another program leaves it.
    WriteFile(QStringLiteral("unbounded.sec"),
              "[General]\nVersionMajor=1\n[Stencils]\neMAX_STENCILS=500\nStencil0\\m_bInUse=true\n"
              "Stencil0\\fRadiusRel=nan\n");
    WriteFile(QStringLiteral("wide.sec"), "[General]\nVersionMajor=1\n[Stencils]\neMAX_STENCILS=200\n"
                                          "Stencil7\\m_bInUse=true\nStencil7\\fRadiusRel=0.2\n"
                                          "Stencil9\\m_bInUse=true\nStencil9\\fRadiusRel=0.01\n");

    const bool shown = Run([&] {
        Answer("m_pExportButton", QStringLiteral("mine.sec"));
        ASSERT_TRUE(QFile::exists(Path(QStringLiteral("mine.sec"))));
        EXPECT_TRUE(m_Messages.isEmpty()) << m_Messages.join(QLatin1Char('|')).toStdString();

        // Everything deleted, then read back as it was written.
        Answer("m_pDeleteAllButton", QString());
        EXPECT_EQ(m_Painter->GetStencilCount(), 0u);
        m_Messages.clear();
        Answer("m_pImportButton", QStringLiteral("mine.sec"));
        ASSERT_EQ(m_Painter->GetStencilCount(), 2u);
        EXPECT_TRUE(m_Messages.isEmpty()) << "no question while no correction is in use";
        for (const auto &[slot, expected] : {std::pair{0, a}, std::pair{1, b}}) {
            const SStencil read = m_Painter->GetStencil(slot);
            EXPECT_EQ(read.fPntDstPosRel, expected.fPntDstPosRel) << slot;
            EXPECT_EQ(read.fPntSrcPosRel, expected.fPntSrcPosRel) << slot;
            EXPECT_EQ(read.fRadiusRel, expected.fRadiusRel) << slot;
            EXPECT_EQ(read.fOpacity, expected.fOpacity) << slot;
            EXPECT_EQ(read.bFindBestMatch, expected.bFindBestMatch) << slot;
        }

        // "Nein" to the question, or a cancelled dialog, keep the set.
        m_Messages.clear();
        Answer("m_pImportButton", QStringLiteral("wide.sec"), QStringLiteral("Nein"));
        EXPECT_EQ(m_Messages.size(), 1);
        Answer("m_pImportButton", QString());
        EXPECT_EQ(m_Painter->GetStencilCount(), 2u);

        // A damaged file says so and leaves the set as it was.
        m_Messages.clear();
        Answer("m_pImportButton", QStringLiteral("broken.sec"));
        ASSERT_EQ(m_Messages.size(), 2) << "the question and the message";
        EXPECT_TRUE(m_Messages[1].contains(QStringLiteral("beschädigt"))) << m_Messages[1].toStdString();
        EXPECT_EQ(m_Painter->GetStencilCount(), 2u);
        EXPECT_EQ(m_Painter->GetStencil(0).fPntDstPosRel, a.fPntDstPosRel);
        m_Messages.clear();
        Answer("m_pImportButton", QStringLiteral("unbounded.sec"));
        ASSERT_EQ(m_Messages.size(), 2) << "the question and the message";
        EXPECT_TRUE(m_Messages[1].contains(QStringLiteral("beschädigt")) &&
                    m_Messages[1].contains(QStringLiteral("unbounded.sec")))
            << m_Messages[1].toStdString();
        EXPECT_EQ(m_Painter->GetStencil(0).fRadiusRel, a.fRadiusRel);

        // Slots the file leaves empty close up; radii are held at the refresh.
        Answer("m_pImportButton", QStringLiteral("wide.sec"));
        ASSERT_EQ(m_Painter->GetStencilCount(), 2u);
        EXPECT_FLOAT_EQ(m_Painter->GetStencil(0).fRadiusRel, 0.05f);
        EXPECT_FLOAT_EQ(m_Painter->GetStencil(1).fRadiusRel, 0.01f);
    });
    EXPECT_TRUE(shown);

    // The written file has exactly the keys of the two corrections.
    QSettings written(Path(QStringLiteral("mine.sec")), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("VersionMajor")).toInt(), 1);
    EXPECT_EQ(written.value(QStringLiteral("VersionMinor")).toInt(), 0);
    written.beginGroup(QStringLiteral("Stencils"));
    EXPECT_EQ(written.childGroups(), QStringList({QStringLiteral("Stencil0"), QStringLiteral("Stencil1")}));
    EXPECT_EQ(written.value(QStringLiteral("eMAX_STENCILS")).toInt(), 500);
}

// ---- the painter inside the program

class StencilPainterInTheProgram : public qm_test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        MP_UI_SetStencilActive(0);
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }
    // The grey of the result at image pixel (x, y), the result's size taken into account.
    static int ResultAt(int x, int y)
    {
        int width = 0, height = 0;
        const uint16_t *result = g_MainWindowHooks->GetPostProcessingResult(&width, &height);
        if (!result || width <= 0 || height <= 0)
            return -1;
        const int rx = x * width / kPictureWidth, ry = y * height / kPictureHeight;
        return result[(size_t(ry) * width + rx) * 3 + 1];
    }

    QTemporaryDir m_Folder;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(StencilPainterInTheProgram, ACorrectionPlacedWithTheMouseReachesTheResultAfterFinishing)
{
    MP_UI_SetPreviewScalingFactor(1.0f);
    CProgramState::Instance()->m_bPreviewMode = true;
    CProgramState::Instance()->m_bRealTime = true;
    m_Window = Open();
    m_Window->show();
    const QString path = m_Folder.filePath(QStringLiteral("IMG_0404.png"));
    qm_test::writePng16(path, stencilPainterPicture(), kPictureWidth, kPictureHeight);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(path, true); }));
    auto *options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
    ASSERT_NE(options, nullptr);
    options->Values().autoSafeBox = false;
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton); });
    const int speckBefore = ResultAt(kSpeckX, kSpeckY), besideBefore = ResultAt(kSpeckX, kSpeckY + 10);
    ASSERT_LT(speckBefore + 2000, besideBefore) << "the speck shows in the result";

    CStencilPainter *painter = g_MainWindowHooks->StencilPainter();
    const auto place = qm_test::WhenModalShows([&](QWidget *modal) {
        ASSERT_EQ(modal, painter);
        CStencilLabel *label = painter->Label();
        ASSERT_TRUE(label->IsEditable());
        QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("m_pNewStencilButton")), Qt::LeftButton);
        const QPointF at = label->ToLabelPos(kSpeck);
        const QPoint pixel(int(std::lround(at.x())), int(std::lround(at.y())));
        qm_test::CropMouse(label, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
        qm_test::CropMouse(label, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
        qm_test::CropMouse(label, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(painter->GetStencilCount(), 1u);
        QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("m_pFinishButton")), Qt::LeftButton);
    });
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    qm_test::Quietly([&] {
        QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pStencilOpenButton")), Qt::LeftButton);
    });
    ASSERT_EQ(painter->GetStencilCount(), 1u);
    const int speckAfter = ResultAt(kSpeckX, kSpeckY), besideAfter = ResultAt(kSpeckX, kSpeckY + 10);
    EXPECT_NEAR(speckAfter, besideAfter, 0.1 * besideAfter) << "before: " << speckBefore << " beside " << besideBefore;
}

TEST_F(StencilPainterInTheProgram, CorrectionFilesGetTheirEndingAndAFileThatIsNotReadChangesNothing)
{
    m_Window = Open();
    m_Window->show();
    const QString picture = m_Folder.filePath(QStringLiteral("IMG_0404.png"));
    qm_test::writePng16(picture, stencilPainterPicture(), kPictureWidth, kPictureHeight);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(picture, true); }));
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
    const QString folder = m_Folder.path();
    const QString saved = m_Folder.filePath(QStringLiteral("mystencils.sec"));
    const auto savedCorrections = [&] {
        QSettings file(saved, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Stencils"));
        return file.childGroups().size();
    };

    CStencilPainter *painter = g_MainWindowHooks->StencilPainter();
    // Clicks the painter's button; its file dialog gets the name (and is cancelled when it
    // shows again), message boxes "Ja"; their texts go to messages. The options of the test
    // leave out the question before corrections in use are replaced.
    QStringList messages;
    const auto click = [&](const char *button, const QString &name, bool replace = true) {
        const qm_test::OverwriteQuestionAnswer overwrite(replace);
        int dialogs = 0;
        {
            const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                if (qobject_cast<QFileDialog *>(modal) && dialogs++ > 0)
                    static_cast<QDialog *>(modal)->reject();
                else
                    qm_test::AnswerFileDialogOrMessageBox(modal, folder, name, QStringLiteral("Ja"), &messages);
            });
            QTest::mouseClick(painter->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        }
        return overwrite.Questions();
    };
    const auto inside = qm_test::WhenModalShows([&](QWidget *modal) {
        ASSERT_EQ(modal, painter);
        // A correction placed with the mouse.
        CStencilLabel *label = painter->Label();
        QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("m_pNewStencilButton")), Qt::LeftButton);
        const QPointF at = label->ToLabelPos(QPointF(0.3, 0.5));
        const QPoint pixel(int(std::lround(at.x())), int(std::lround(at.y())));
        qm_test::CropMouse(label, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
        qm_test::CropMouse(label, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
        qm_test::CropMouse(label, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(painter->GetStencilCount(), 1u);
        const SStencil first = painter->GetStencil(0);

        // A name typed without the ending gets it, so that the import dialog lists the file.
        EXPECT_TRUE(click("m_pExportButton", QStringLiteral("mystencils")).isEmpty());
        EXPECT_EQ(qm_test::folderEntries(folder),
                  (QStringList{QStringLiteral("IMG_0404.png"), QStringLiteral("mystencils.sec")}));
        EXPECT_EQ(savedCorrections(), 1);
        // The same name again asks before the file is replaced.
        SStencil second = first;
        second.fPntDstPosRel = QPointF(0.7, 0.25);
        painter->SetStencil(1, second);
        EXPECT_EQ(click("m_pExportButton", QStringLiteral("mystencils"), false).size(), 1);
        EXPECT_EQ(savedCorrections(), 1);
        EXPECT_EQ(click("m_pExportButton", QStringLiteral("mystencils"), true).size(), 1);
        EXPECT_EQ(savedCorrections(), 2);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

        // Files that are not a whole correction set say so and leave the corrections in use.
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        qm_test::writeBytes(m_Folder.filePath(QStringLiteral("noise.sec")), noise);
        QByteArray cut = qm_test::FileBytes(saved).trimmed();
        cut.truncate(cut.lastIndexOf('\n') + 1);
        qm_test::writeBytes(m_Folder.filePath(QStringLiteral("cut.sec")), cut);
        qm_test::writeBytes(m_Folder.filePath(QStringLiteral("newer.sec")),
                            "[General]\nVersionMajor=2\n[Stencils]\neMAX_STENCILS=500\nStencil0\\m_bInUse=true\n");
        const char *const notOurs = "Die Datei ist keine Korrekturdatei oder stammt aus einer neueren "
                                    "Programmversion, die Korrekturen wurden nicht geladen: %1";
        const struct {
            const char *file;
            const char *message;
        } refused[] = {
            {"noise.sec", notOurs},
            {"cut.sec", "Die Datei ist unvollständig, die Korrekturen wurden nicht geladen: %1"},
            {"newer.sec", notOurs},
        };
        for (const auto &r : refused) {
            SCOPED_TRACE(r.file);
            const QString path = QDir::toNativeSeparators(m_Folder.filePath(QLatin1String(r.file)));
            messages.clear();
            click("m_pImportButton", QLatin1String(r.file));
            ASSERT_EQ(messages.size(), 1) << "the refusal";
            EXPECT_EQ(messages[0], CStencilPainter::tr(r.message).arg(path));
            ASSERT_EQ(painter->GetStencilCount(), 2u);
            EXPECT_EQ(painter->GetStencil(1).fPntDstPosRel, second.fPntDstPosRel);
        }
        // The whole file reads back.
        painter->SetStencil(1, first);
        messages.clear();
        click("m_pImportButton", QStringLiteral("mystencils.sec"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(painter->GetStencil(1).fPntDstPosRel, second.fPntDstPosRel);
        QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("m_pFinishButton")), Qt::LeftButton);
    });
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    // Not quietly: a failure inside the window is reported on the same output.
    QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pStencilOpenButton")), Qt::LeftButton);
    EXPECT_EQ(painter->GetStencilCount(), 2u);
}

} // namespace stencil_painter_test
