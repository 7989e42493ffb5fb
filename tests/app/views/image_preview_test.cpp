// The central image view offscreen: what the label shows at several zoom levels, the zoom
// steps, fitting and window resizes, dragging to the pan limits, the right-button swap,
// the navigator, the frame colour and what reaches the main window.

#include "views/image_preview.h"
#include "views/preview_label.h"

#include "../foundation/fake_main_window.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/dock_style_interfaces.h"

#include "core/engine_state.h"
#include "views/display_conversion.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

namespace image_preview_test {

// Records what the view asks of the main window.
class PreviewMainWindow : public qm_test::FakeMainWindow
{
public:
    struct PostDock : IPostProcessingDockStyle {
        void RefreshButtonStyles() override {}
        bool IsDockVisible() const override { return true; }
        void RepaintDock() override {}
    } postDock;
    // The pictures handed out by GetSourcePixmap() and GetCurrentPixmap(). They are null until a
    // test sets them; the right-button tests need both, since a press shows source and the release
    // brings current back.
    QPixmap source;
    QPixmap current;
    // An unset QSize is invalid (-1 x -1), which stands for having no series; the pointer test
    // relies on no radar update arriving in that state.
    QSize series;
    bool grey = false;
    // Counts MarkWorkChanged() calls apart from the calls list, so the exact comparisons of that
    // list are not disturbed by them.
    int changes = 0;
    std::vector<QPointF> radar;

    void previewModeToggled(bool on) override { calls.push_back(on ? "main preview on" : "main preview off"); }
    void realTimeModeToggled(bool on) override { calls.push_back(on ? "main real time on" : "main real time off"); }
    void refreshClicked() override { calls.push_back("refresh"); }
    void Mirror() override { calls.push_back("mirror"); }
    void saveResultImage(const QString &path, bool flag) override
    {
        calls.push_back("save '" + path.toStdString() + "' " + (flag ? "true" : "false"));
    }
    QPixmap GetSourcePixmap() override { return source; }
    QPixmap GetCurrentPixmap() override { return current; }
    void MarkWorkChanged() override { ++changes; }
    bool IsGreyPreview() const override { return grey; }
    QSize CurrentSeriesSize(bool /*previewSize*/) const override { return series; }
    void UpdateRadar(float x, float y) override { radar.emplace_back(x, y); }
    IPostProcessingDockStyle *PostProcessingDockStyle() override { return &postDock; }
};

// Pixel (x, y) tells its own place: red x mod 256, green y mod 256, blue the high bits.
QImage coordinatePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Pixel (399, 299) becomes red 143, green 43 and blue (1 << 4) | 1 = 17. Colours stay distinct
    // up to 4096 pixels each way, as long as each high part fits into four bits.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

class ImagePreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        // The program state is a singleton that outlives a test, and the button test clicks both
        // modes. They are set before the view is built because that test expects matching button
        // states straight after this set-up.
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        g_AmbientColor = MP_AmbientColorRecord{};
        window = std::make_unique<PreviewMainWindow>();
        // The tool bar is a child of the window, which deletes it; the plain pointer is valid only
        // until window.reset().
        toolBar = new QToolBar(window.get());
        preview = std::make_unique<HDRImagePreview>(nullptr, toolBar);
        area = preview->scrollArea();
        label = preview->previewLabel();
        // With the 2-pixel frame this leaves a viewport of 296 x 196, the size on which the scroll
        // limits and pixel positions in the tests are based.
        area->setFixedSize(300, 200);
        preview->updateFrameColor(false);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    }
    void TearDown() override
    {
        // The view goes before the window, so the tool bar it was given, a child of the window,
        // still exists while the view is destroyed.
        preview.reset();
        window.reset();
        // These settings live in the engine and not in the view, so they would otherwise carry
        // over into the next test.
        MP_UI_SetDisplayQuality(1);
        MP_UI_SetShowLimits(0);
    }

    void setZoom(int percent)
    {
        // The label is resized by an explicit call after the slider has its new value. Its size is
        // the picture's times the percentage: 8 x 6 at 300 gives 24 x 18.
        preview->zoomSlider()->SetValueQuiet(percent);
        preview->resizeLabel(false);
    }
    GUI::CPushButton *button(const char *objectName) const
    {
        // The lookup goes by object name and gives null when no button of the tool bar bears it,
        // so the strings in the tests must match the names the view sets.
        return toolBar->findChild<GUI::CPushButton *>(QString::fromLatin1(objectName));
    }
    void setSmooth(bool smooth)
    {
        // A click toggles the button, so it is clicked only when its state differs; asking twice
        // for the same mode changes nothing.
        if (button("displayQualityButton")->isChecked() != smooth)
            button("displayQualityButton")->click();
    }
    // Takes what is visible in the viewport, including the frame around the picture and the
    // navigator, in viewport coordinates. Grabbing the label instead gives the whole scaled
    // picture, wherever it is scrolled.
    QImage shown() const { return area->viewport()->grab().toImage(); }
    int zoom() const { return preview->zoomSlider()->GetValue(); }
    QPoint scroll() const { return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()}; }
    QAction *actionOf(const char *objectName) const
    {
        // A tool bar wraps each added widget in an action, and it is that action which shows or
        // hides the widget there. Tests on unfolding buttons therefore ask the action for its
        // visibility.
        for (QAction *action : toolBar->actions())
            if (toolBar->widgetForAction(action) == button(objectName))
                return action;
        return nullptr;
    }

    std::unique_ptr<PreviewMainWindow> window;
    QToolBar *toolBar = nullptr;
    std::unique_ptr<HDRImagePreview> preview;
    // The scroll area and the label are obtained from the view and must not be used after
    // preview.reset().
    _QScrollArea *area = nullptr;
    _QPreviewLabel *label = nullptr;
};

TEST_F(ImagePreview, LabelShowsThePictureAtEachZoomLevel)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    // Steps of 30 in red and 40 in green stay below 256 (at most 210 and 200), so each of the 48
    // pixels has its own colour and a wrong source position shows up.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(x * 30, y * 40, 200));
    preview->setPixmap(QPixmap::fromImage(picture));
    const auto at = [&](int x, int y) { return picture.pixel(x, y); };
    struct Case {
        int zoom;
        bool smooth;
        QSize labelSize;
        QPoint labelPoint;
        QRgb expected;
    };
    // Without smoothing, a label pixel takes the source pixel under its centre: at 300 %, (14, 9)
    // lies at 14.5 / 3 = 4.83 and 9.5 / 3 = 3.17, so (4, 3). With smoothing at 200 %, label column
    // 1 lies at 1.5 / 2 - 0.5 = 0.25 between two source centres, while column 0 falls before the
    // first centre and keeps the edge colour.
    const Case cases[] = {
        {100, false, {8, 6}, {5, 4}, at(5, 4)},
        {100, true, {8, 6}, {5, 4}, at(5, 4)},
        {300, false, {24, 18}, {23, 17}, at(7, 5)},
        {300, false, {24, 18}, {14, 9}, at(4, 3)},
        {50, false, {4, 3}, {3, 2}, at(7, 5)}, // pixel centres: every second pixel from 1
        {50, false, {4, 3}, {0, 0}, at(1, 1)},
        {200, true, {16, 12}, {0, 0}, at(0, 0)},
        // A quarter of the way from (0, 0) to (1, 0): red 30 x 64 / 256 = 7.
        {200, true, {16, 12}, {1, 0}, qRgb(7, 0, 200)},
        {200, false, {16, 12}, {1, 0}, at(0, 0)},
    };
    for (const Case &c : cases) {
        setSmooth(c.smooth);
        setZoom(c.zoom);
        const QImage rendering = label->grab().toImage();
        // The size must hold before a pixel is read, because the label points in the table are
        // valid only for that size.
        ASSERT_EQ(rendering.size(), c.labelSize) << c.zoom;
        EXPECT_EQ(rendering.pixel(c.labelPoint), c.expected)
            << c.zoom << "% smooth " << c.smooth << " at " << c.labelPoint.x() << "," << c.labelPoint.y();
    }
}

TEST_F(ImagePreview, SmoothReductionAveragesWhereNearestPicksPixels)
{
    // A one-pixel checkerboard shown at 25 %.
    QImage checker(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    preview->setPixmap(QPixmap::fromImage(checker));
    setZoom(25);
    setSmooth(true);
    QImage rendering = label->grab().toImage();
    ASSERT_EQ(rendering.size(), QSize(4, 4));
    // Each label pixel covers 4 x 4 source pixels, eight white and eight black: 8 x 255 / 16 =
    // 127.5, rounded up to 128.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rendering.pixel(x, y), qRgb(128, 128, 128)) << x << "," << y;
    setSmooth(false);
    rendering = label->grab().toImage();
    // The centre of label pixel (1, 2) falls at 1.5 x 4 = 6 and 2.5 x 4 = 10; the even sum of the
    // two makes that source pixel black.
    EXPECT_EQ(rendering.pixel(1, 2), qRgb(0, 0, 0)); // source (6, 10)
}

TEST_F(ImagePreview, GreyPictureDuringAReset)
{
    QImage picture(4, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(2, 0, qRgb(0, 0, 255));
    picture.setPixel(3, 0, qRgb(255, 255, 255));
    preview->setPixmap(QPixmap::fromImage(picture));
    // The flag changes after the picture was set and no new picture follows, so the label has to
    // ask for it when it paints.
    window->grey = true;
    for (bool smooth : {false, true}) {
        setSmooth(smooth);
        const QImage rendering = label->grab().toImage();
        // The greys agree with qGray, which weighs red, green and blue by 11, 16 and 5 out of 32
        // and cuts the fraction: 255 x 11 / 32 = 87.66 gives 87. White keeps 255 because the
        // weights add up to 32.
        EXPECT_EQ(rendering.pixel(0, 0), qRgb(87, 87, 87)) << smooth;
        EXPECT_EQ(rendering.pixel(1, 0), qRgb(127, 127, 127));
        EXPECT_EQ(rendering.pixel(2, 0), qRgb(39, 39, 39));
        EXPECT_EQ(rendering.pixel(3, 0), qRgb(255, 255, 255));
    }
    window->grey = false;
    // The colour is back without a new setPixmap, so the grey affected the painting and not the
    // stored picture.
    EXPECT_EQ(label->grab().toImage().pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(ImagePreview, ZoomStepsAndWheelSteps)
{
    preview->setPixmap(QPixmap::fromImage(coordinatePicture(40, 20)));
    // Sends the event straight to the label. An angle delta of 120 is one notch of an ordinary
    // wheel; its sign gives the direction.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(1, 1), label->mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(label, &event);
    };
    struct Case {
        int from;
        char step; // + and - the zoom buttons' slots, > and < a wheel notch in and out
        int to;
    };
    // The buttons go to the next multiple of 25 beyond the current zoom (110 to 125 or 100) and
    // down to 5 from 25 or less. A notch multiplies by 1.1 or 0.9 and rounds: 121 x 1.1 = 133.1
    // gives 133. The zoom stays within 5 and 1000.
    const Case cases[] = {
        {5, '+', 25},   {100, '+', 125}, {110, '+', 125}, {100, '-', 75},  {110, '-', 100}, {20, '-', 5},
        {25, '-', 5},   {100, '>', 110}, {110, '>', 121}, {121, '>', 133}, {100, '<', 90},  {5, '>', 6},
        {5, '<', 5},    {1000, '+', 1000},
    };
    for (const Case &c : cases) {
        setZoom(c.from);
        switch (c.step) {
        case '+': preview->zoomInClicked(); break;
        case '-': preview->zoomOutClicked(); break;
        case '>': wheel(120); break;
        default: wheel(-120); break;
        }
        EXPECT_EQ(zoom(), c.to) << c.from << " " << c.step;
        // The label size is cut to whole pixels: at 133 % the picture of 40 x 20 gives 53.2 x
        // 26.6, so 53 x 26.
        EXPECT_EQ(label->size(), QSize(40 * c.to / 100, 20 * c.to / 100)) << c.from << " " << c.step;
    }
    preview->actualSizeClicked();
    EXPECT_EQ(zoom(), 100);
}

TEST_F(ImagePreview, FitFollowsTheWindowAndDoubleClickTogglesFitAndActualSize)
{
    // Before the first picture fitting gives the smallest zoom.
    preview->fitToScreenClicked();
    EXPECT_EQ(zoom(), 5);

    // The right button shows the source picture while held: of the same size here.
    window->source = window->current = QPixmap::fromImage(QImage(4000, 3000, QImage::Format_RGB32));
    preview->setPixmap(window->current);
    auto *fit = preview->fitButton();
    area->setFixedSize(1000, 500);
    fit->click();
    EXPECT_TRUE(fit->isChecked());
    // The smaller of the two ratios decides, here the height: 500 / 3000 is below 1000 / 4000. The
    // product 16.5 is cut to 16, and 4000 x 3000 at 16 % gives the label of 640 x 480.
    EXPECT_EQ(zoom(), 16); // trunc(500 / 3000 x 99)
    EXPECT_EQ(label->size(), QSize(640, 480));

    // A resize of the window fits again while fit is on.
    area->setFixedSize(1000, 1000);
    // Lets pending layout and resize events arrive before the zoom is read. In the square area the
    // width is now the tighter side.
    QCoreApplication::processEvents();
    EXPECT_EQ(zoom(), 24); // trunc(1000 / 4000 x 99)

    QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(zoom(), 100);
    EXPECT_FALSE(fit->isChecked());
    // Only the left button toggles; a right double click leaves the actual size as it is.
    QTest::mouseDClick(area->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(zoom(), 100);
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(fit->isChecked());
    EXPECT_EQ(zoom(), 24);

    // Without fit, a resize keeps the zoom.
    preview->actualSizeClicked();
    area->setFixedSize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(zoom(), 100);
}

TEST_F(ImagePreview, PointerPositionsInPicturePixelsMoveTheMagnifierOfTheDock)
{
    preview->setPixmap(QPixmap::fromImage(QImage(4000, 3000, QImage::Format_RGB32)));
    setZoom(25);
    ASSERT_EQ(label->size(), QSize(1000, 750));
    QSignalSpy moves(label, &_QPreviewLabel::moveSignal);
    // Half the picture's size each way. The magnifier's position is the picture pixel's centre
    // divided by the series size, not by the picture's: (3996 + 0.5) / 2000.
    window->series = QSize(2000, 1500);
    QMouseEvent move(QEvent::MouseMove, QPointF(999, 749), label->mapToGlobal(QPointF(999, 749)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    ASSERT_EQ(moves.count(), 1);
    // At 25 % one label pixel spans four picture pixels, so 999 x 4 = 3996 and 749 x 4 = 2996.
    EXPECT_EQ(moves.at(0).at(0).toPoint(), QPoint(3996, 2996));
    ASSERT_EQ(window->radar.size(), 1u);
    EXPECT_FLOAT_EQ(window->radar[0].x(), 3996.5f / 2000.0f);
    EXPECT_FLOAT_EQ(window->radar[0].y(), 2996.5f / 1500.0f);

    // Without a series the magnifier stays where it is.
    window->series = QSize();
    // The same event is sent again with only the series changed, so an unchanged count is due to
    // the missing series.
    QApplication::sendEvent(label, &move);
    EXPECT_EQ(window->radar.size(), 1u);
}

TEST_F(ImagePreview, DraggingScrollsToThePanLimits)
{
    const QImage picture = coordinatePicture(400, 300);
    preview->setPixmap(QPixmap::fromImage(picture));
    setSmooth(false);
    setZoom(200); // label 800 x 600 in a viewport of 296 x 196 (2-pixel frame)
    QWidget *viewport = area->viewport();
    ASSERT_EQ(viewport->size(), QSize(296, 196));
    // The scroll range is the label less the viewport, 800 - 296 = 504 and 600 - 196 = 404.
    // Zooming leaves the picture centred, at half of each.
    const QPoint centred(504 / 2, 404 / 2);
    EXPECT_EQ(scroll(), centred);

    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    drag({100, 100}, {40, 60}); // the picture follows the pointer
    // The pointer went 60 left and 40 up, so the scroll values grow by as much, to (312, 242). At
    // 200 % the viewport's corner then shows picture pixel (156, 121).
    EXPECT_EQ(scroll(), centred + QPoint(60, 40));
    EXPECT_EQ(shown().pixel(0, 0), picture.pixel((centred.x() + 60) / 2, (centred.y() + 40) / 2));

    // This asks for 312 + 288 = 600 and 242 + 188 = 430; the scroll bars stop at 504 and 404. The
    // last viewport pixel then shows label pixel (799, 599), the picture's last one.
    drag({290, 190}, {2, 2}); // beyond the end
    EXPECT_EQ(scroll(), QPoint(504, 404));
    EXPECT_EQ(shown().pixel(295, 195), picture.pixel(399, 299));
    // One drag takes back 288 columns and 188 rows. Two leave 404 - 376 = 28 rows, so the third is
    // needed to reach the top.
    for (int i = 0; i < 3; ++i)
        drag({2, 2}, {290, 190});
    EXPECT_EQ(scroll(), QPoint(0, 0));
    EXPECT_EQ(shown().pixel(0, 0), picture.pixel(0, 0));
    EXPECT_EQ(shown().pixel(295, 195), picture.pixel(147, 97));

    // A drag that began outside the view has no press to scroll from.
    area->horizontalScrollBar()->setValue(100);
    // The move reports the left button as held, yet no press came to the viewport before it, and
    // the scroll position must not change.
    QMouseEvent strayMove(QEvent::MouseMove, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &strayMove);
    EXPECT_EQ(scroll(), QPoint(100, 0));
}

TEST_F(ImagePreview, RightButtonShowsTheSourceWhileHeldWithoutScrolling)
{
    window->source = QPixmap::fromImage(coordinatePicture(400, 300));
    // The mirrored copy has the same size but is a different pixmap, so the swap shows in the
    // cache key while the scroll position has no reason to move.
    window->current = QPixmap::fromImage(coordinatePicture(400, 300).mirrored(true, false));
    preview->setPixmap(window->current);
    setZoom(200);
    // Well away from the centred value of 252, so a view that recentred itself during the swap
    // would be noticed.
    area->horizontalScrollBar()->setValue(17);
    QWidget *viewport = area->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(label->pixmap().cacheKey(), window->source.cacheKey());
    EXPECT_EQ(scroll().x(), 17); // same size: the view keeps its place
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(label->pixmap().cacheKey(), window->current.cacheKey());
    EXPECT_EQ(scroll().x(), 17);
}

TEST_F(ImagePreview, NavigatorWhileDraggingAPictureLargerThanTheView)
{
    window->source = window->current = QPixmap::fromImage(coordinatePicture(400, 300));
    // 80 x 60 thumbnail whose grey outer frame starts 6 pixels before view point (25, 115).
    const QPoint frameCorner(19, 109);
    // Qt::gray has a blue part of 164, while this picture's blue never exceeds 17. A match at the
    // corner can therefore come only from the navigator's frame, not from the picture.
    const QRgb gray = QColor(Qt::gray).rgb();
    struct Case {
        int zoom;
        Qt::MouseButton button;
        int move; // pixels to the right while held
        bool shown;
    };
    // At 200 % the label of 800 x 600 exceeds the viewport, at 50 % its 200 x 150 fits inside.
    // With the right button a move of 4 pixels gives a squared distance of 16, still below the
    // limit of 25.
    const Case cases[] = {
        {200, Qt::LeftButton, 0, true},  // at once for the left button
        {200, Qt::RightButton, 0, false}, {200, Qt::RightButton, 4, false},
        {200, Qt::RightButton, 5, true},  // squared distance 25
        {50, Qt::LeftButton, 0, false},   // the picture fits: never
    };
    for (const Case &c : cases) {
        preview->setPixmap(window->source);
        setZoom(c.zoom);
        QWidget *viewport = area->viewport();
        QTest::mousePress(viewport, c.button, {}, QPoint(150, 150));
        if (c.move)
            QTest::mouseMove(viewport, QPoint(150 + c.move, 150));
        // Must be grabbed before the release, because the navigator is gone once the button is up.
        const QImage view = shown();
        QTest::mouseRelease(viewport, c.button, {}, QPoint(150 + c.move, 150));
        EXPECT_EQ(view.pixel(frameCorner) == gray, c.shown) << c.zoom << " " << c.button << " " << c.move;
        // After the release the picture alone is shown again.
        EXPECT_NE(shown().pixel(frameCorner), gray);
    }
}

TEST_F(ImagePreview, NewPictureKeepsTheScrollPositionOnlyAtTheSameSize)
{
    preview->setPixmap(QPixmap::fromImage(coordinatePicture(400, 300)));
    setZoom(200);
    area->horizontalScrollBar()->setValue(30);
    area->verticalScrollBar()->setValue(40);
    preview->setPixmap(QPixmap::fromImage(coordinatePicture(400, 300)));
    EXPECT_EQ(scroll(), QPoint(30, 40));
    // The width changes from 400 to 500, so the old position is dropped and the label of 1000 x
    // 600 is centred. The zoom of 200 % stays.
    preview->setPixmap(QPixmap::fromImage(coordinatePicture(500, 300)));
    EXPECT_EQ(scroll(), QPoint((1000 - 296) / 2, (600 - 196) / 2));

    // Fit, then a picture from the view state that a tool saved.
    preview->saveViewState();
    preview->enableFitToScreen();
    EXPECT_TRUE(preview->fitButton()->isChecked());
    // Restoring brings back zoom and scroll position together and switches fit off again; with fit
    // still on, the next resize would replace the restored zoom.
    preview->restoreViewState();
    EXPECT_EQ(zoom(), 200);
    EXPECT_EQ(scroll(), QPoint((1000 - 296) / 2, (600 - 196) / 2));
    EXPECT_FALSE(preview->fitButton()->isChecked());

    preview->clearPicture();
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(zoom(), 100);
}

TEST_F(ImagePreview, AmbientFrameTakesTheColourOfEachNewPicture)
{
    // Much smaller than the viewport, so that viewport point (2, 2) lies beside the picture and
    // shows the frame's colour.
    const QPixmap small = QPixmap::fromImage(coordinatePicture(20, 10));
    g_AmbientColor = {200, 100, 50};
    preview->updateFrameColor(true);
    preview->setPixmap(small);
    EXPECT_TRUE(preview->isAmbientFrame());
    EXPECT_EQ(shown().pixel(2, 2), qRgb(200, 100, 50));
    // Changing the global colour is followed by setting the same pixmap once more; the frame takes
    // up the new colour with that call.
    g_AmbientColor = {10, 20, 30};
    preview->setPixmap(small);
    EXPECT_EQ(shown().pixel(2, 2), qRgb(10, 20, 30));

    preview->updateFrameColor(false);
    EXPECT_EQ(QColor(shown().pixel(2, 2)), QColor(window->ReplaceStyleTags(QStringLiteral("#STYLE_BACKGROUND"))));
}

TEST_F(ImagePreview, PipetteMagnifierShowsTheBlockAtThePicturesCorner)
{
    const QImage picture = coordinatePicture(40, 30);
    preview->setPixmap(QPixmap::fromImage(picture));
    // The pipette state is set up before the enter event, which makes the magnifier appear. Both
    // parts are application-wide and are put back at the end of the test.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    g_PickerPickMode = 4;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), label->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(label, &enter);
    QLabel *magnifier = label->magnifierWindow();
    EXPECT_TRUE(magnifier->isVisible());
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 2), label->mapToGlobal(QPointF(1, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    const QImage cells = magnifier->pixmap().toImage();
    // Seven cells of 15 pixels each way. Cell n has its middle at 15 n + 7, which gives the sample
    // points 7, 52 and 97 for cells 0, 3 and 6.
    ASSERT_EQ(cells.size(), QSize(105, 105));
    // Centred on pointer pixel (1, 2) the block would start at (-2, -1). It is moved inside the
    // picture instead, so it starts at (0, 0) and its centre cell shows (3, 3), not the pixel
    // under the pointer.
    EXPECT_EQ(cells.pixel(7, 7), picture.pixel(0, 0));
    EXPECT_EQ(cells.pixel(52, 52), picture.pixel(3, 3));
    EXPECT_EQ(cells.pixel(45, 52), qRgb(255, 255, 255)); // the centre cell's frame
    EXPECT_EQ(magnifier->pos(), label->mapToGlobal(QPoint(1, 2)) + QPoint(10, 10));

    // A picture narrower than the block repeats its edge pixels.
    const QImage narrow = coordinatePicture(3, 2);
    preview->setPixmap(QPixmap::fromImage(narrow));
    QApplication::sendEvent(label, &move);
    const QImage edgeCells = magnifier->pixmap().toImage();
    EXPECT_EQ(edgeCells.pixel(7, 7), narrow.pixel(0, 0));
    // Cell 6 lies beyond the picture of 3 x 2 both ways and takes the nearest pixel, the last
    // column and row (2, 1).
    EXPECT_EQ(edgeCells.pixel(97, 97), narrow.pixel(2, 1));

    QApplication::restoreOverrideCursor();
    g_PickerPickMode = -1;
    // The magnifier disappears on the next mouse move after the pipette state has ended; no leave
    // event is needed.
    QApplication::sendEvent(label, &move);
    EXPECT_FALSE(magnifier->isVisible());
}

TEST_F(ImagePreview, ButtonsReachTheMainWindowFirstAndFollowTheModes)
{
    auto *previewMode = preview->previewModeButton();
    auto *realTime = preview->realTimeButton();
    auto *recalc = button("recalcButton");
    EXPECT_TRUE(previewMode->isChecked());
    EXPECT_FALSE(recalc->isEnabled()); // real time is on

    realTime->click();
    previewMode->click();
    // Comparing the whole list checks the order and also that no call is missing, repeated or
    // added.
    EXPECT_EQ(window->calls, (std::vector<std::string>{"main real time off", "main preview off"}));
    window->calls.clear();
    // Real time is off by now, so the button can be enabled and its click reaches the main window
    // as "refresh".
    preview->setRecalcEnabled(true);
    recalc->click();
    // Preview mode switches real time on as well, through the real-time button.
    previewMode->click();
    EXPECT_EQ(window->calls, (std::vector<std::string>{"refresh", "main preview on", "main real time on"}));
    EXPECT_TRUE(realTime->isChecked());
    EXPECT_FALSE(recalc->isEnabled());

    // The one-shot skip leaves the button as it was but still counts the change.
    window->changes = 0;
    preview->setSkipNextEnable(true);
    preview->setRecalcEnabled(true);
    EXPECT_FALSE(preview->isRecalcEnabled());
    preview->setRecalcEnabled(true);
    EXPECT_TRUE(preview->isRecalcEnabled());
    preview->setRecalcEnabled(false);
    EXPECT_FALSE(preview->isRecalcEnabled());
    // Of the three calls the two that ask to enable count as changes, the skipped one included;
    // disabling does not count.
    EXPECT_EQ(window->changes, 2);

    // Tools unfold in place of the placeholder.
    EXPECT_FALSE(actionOf("mirrorButton")->isVisible());
    preview->toolsButton()->click();
    EXPECT_TRUE(actionOf("mirrorButton")->isVisible());
    EXPECT_TRUE(actionOf("cropButton")->isVisible());
    window->calls.clear();
    button("mirrorButton")->click();
    // This button is looked up below the view itself, not in the tool bar like the others.
    preview->findChild<GUI::CPushButton *>(QStringLiteral("saveButton"))->click();
    EXPECT_EQ(window->calls, (std::vector<std::string>{"mirror", "save '' false"}));

    // Limits display: shown for post-processing only, engine flag and signal follow.
    QSignalSpy limits(preview.get(), &HDRImagePreview::showLimitsClicked);
    EXPECT_FALSE(actionOf("borderPixelButton")->isVisible());
    preview->enableShowLimits();
    EXPECT_TRUE(actionOf("borderPixelButton")->isVisible());
    button("borderPixelButton")->click();
    EXPECT_EQ(MP_UI_GetShowLimits(), 1);
    EXPECT_EQ(limits.count(), 1);
    // Switching the display off clears the engine flag as well as hiding the button, though the
    // button was left pressed in.
    preview->disableShowLimits();
    EXPECT_EQ(MP_UI_GetShowLimits(), 0);
    EXPECT_FALSE(actionOf("borderPixelButton")->isVisible());
}

// Needs no fixture, since the lines come from a static function that works on its arguments alone.
TEST(PreviewLabelTexts, BrowseProgressLines)
{
    struct Case {
        int mode;
        float progress, stepTime;
        const char *title, *hint, *remaining;
    };
    // The hint has one dot on each side per full tenth: 0.37 gives three, 1.0 gives ten. The
    // remaining times fit time x (1 - progress) / progress in milliseconds, raised by about a
    // ninth: 60000 at 0.5 gives 60 seconds, then 67. At progress 0 or with a time of 0 that line
    // is empty. The percentage is padded to three places.
    const Case cases[] = {
        {1, 0.37f, 8000, "Vorschaubilder werden erzeugt ...  37%", ". . . Bitte einen Moment Geduld . . .",
         "verbleibende Berechnungszeit: 15 Sekunden"},
        {2, 0.5f, 120000, "Galerie wird erstellt ...  50%", ". . . . . ESC zum abbrechen . . . . .",
         "verbleibende Berechnungszeit: 2 Minuten 13 Sekunden"},
        {2, 0.5f, 60000, "Galerie wird erstellt ...  50%", ". . . . . ESC zum abbrechen . . . . .",
         "verbleibende Berechnungszeit: 1 Minute 7 Sekunden"},
        {1, 0.0f, 8000, "Vorschaubilder werden erzeugt ...   0%", "Bitte einen Moment Geduld", ""},
        {1, 1.0f, 0, "Vorschaubilder werden erzeugt ... 100%",
         ". . . . . . . . . . Bitte einen Moment Geduld . . . . . . . . . .", ""},
        {3, 0.1f, 0, "", ".  .", ""},
    };
    for (const Case &c : cases) {
        const auto lines = _QPreviewLabel::browseProgressLines(c.mode, c.progress, c.stepTime);
        EXPECT_EQ(lines.title.toStdString(), c.title);
        EXPECT_EQ(lines.hint.toStdString(), c.hint);
        EXPECT_EQ(lines.remaining.toStdString(), c.remaining);
    }
}

} // namespace image_preview_test
