// The compare window offscreen on images whose pixels name themselves (red the column,
// green the row, blue the image): the split and side-by-side pictures, panning and
// recentring, the zoom window, the settings across openings and the results of the
// buttons.

#include "views/compare_window.h"

#include "../foundation/fake_main_window.h"
#include "../foundation/modal_helpers.h"

#include <gtest/gtest.h>

#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/shortcut_manager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace compare_window_test {

constexpr uint32_t kOriginal = 1, kProcessed = 2;

std::vector<uint16_t> NamedImage(int width, int height, uint32_t id)
{
    std::vector<uint16_t> image;
    image.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.insert(image.end(), {uint16_t((x & 0xFF) << 8), uint16_t((y & 0xFF) << 8), uint16_t(id << 8)});
    return image;
}

constexpr QRgb Named(int x, int y, uint32_t id)
{
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | id;
}

class CompareWindow : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    // A processed image of pw x ph and an original of half its size.
    void SetImages(int pw, int ph)
    {
        m_Original = NamedImage(pw / 2, ph / 2, kOriginal);
        m_Processed = NamedImage(pw, ph, kProcessed);
        m_Record = SSRCompareData();
        m_Record.m_pOriginal = m_Original.data();
        m_Record.m_iOriginalWidth = pw / 2;
        m_Record.m_iOriginalHeight = ph / 2;
        m_Record.m_pProcessed = m_Processed.data();
        m_Record.m_iProcessedWidth = pw;
        m_Record.m_iProcessedHeight = ph;
    }

    // Shows the window with the record; action runs while it is open.
    GUI::CDialog::EResult ShowWith(const std::function<void()> &action)
    {
        const auto act = qm_test::WhenModalShows([&](QWidget *) {
            action();
            if (m_Window.isVisible())
                m_Window.OnAccept();
        });
        testing::internal::CaptureStdout();
        const auto result = m_Window.Show(m_Record);
        testing::internal::GetCapturedStdout();
        return result;
    }

    CSuRe_Image *Picture() const { return m_Window.Picture(); }
    QAbstractButton *Button(const char *name) const
    {
        return m_Window.findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // The view picture's pixel under a widget point.
    QRgb ViewPixelAt(QPoint widgetPoint) const
    {
        const QPoint p = widgetPoint - Picture()->VisibleOnWidget().topLeft();
        return Picture()->ViewImage().pixel(p);
    }

    std::vector<uint16_t> m_Original, m_Processed;
    SSRCompareData m_Record;
    CSRCompareWindow m_Window;
};

// An image at most half as wide as the view: split, the two images meet at the middle;
// side by side, each half is exactly one whole image, and no radar is offered.
TEST_F(CompareWindow, SplitAndSideBySidePicturesOfASmallImage)
{
    SetImages(200, 120);
    QImage split, sideBySide;
    bool radarOffered = true, radarEnabled = true;
    QPointF centre;
    ShowWith([&] {
        split = Picture()->ViewImage().copy();
        centre = Picture()->RelativeCentre();
        radarOffered = Picture()->IsRadarOffered();
        radarEnabled = Button("radar_button")->isEnabled();
        QTest::mouseClick(Button("display_mode_2"), Qt::LeftButton);
        sideBySide = Picture()->ViewImage().copy();
    });
    EXPECT_EQ(centre, QPointF(0.5, 0.5));
    EXPECT_FALSE(radarOffered);
    EXPECT_FALSE(radarEnabled);

    // Mode 1 (the default), centred: the processed image's middle column at the view's
    // middle, the original left of it read at the same relative positions.
    ASSERT_EQ(split.size(), QSize(200, 120));
    const int middle = (2 * 200 - 1) / 2 - 100; // view 400 wide, canvas placed at 100
    for (int x = middle; x < 200; ++x)
        ASSERT_EQ(split.pixel(x, 7), Named(x, 7, kProcessed)) << x;
    for (int x = 0; x < middle; ++x)
        ASSERT_EQ(split.pixel(x, 7), Named(x / 2, 3, kOriginal)) << x;

    // Mode 2: processed on the left, original on the right, both whole.
    ASSERT_EQ(sideBySide.size(), QSize(400, 120));
    for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(sideBySide.pixel(x, 50), Named(x, 50, kProcessed)) << x;
        ASSERT_EQ(sideBySide.pixel(200 + x, 50), Named(x / 2, 25, kOriginal)) << x;
    }
    // Between openings the window holds no pictures.
    EXPECT_TRUE(Picture()->ViewImage().isNull());
}

// A large image: dragging moves the picture with the mouse, one view pixel per image
// pixel, and a double click recentres it; the radar marks the visible part.
TEST_F(CompareWindow, PanningAndRecentringALargeImage)
{
    SetImages(3000, 2000);
    QRgb before = 0, afterDrag = 0, afterDoubleClick = 0, expectedAfterDrag = 0;
    bool radarOffered = false;
    QRect marker, radar;
    ShowWith([&] {
        CSuRe_Image *picture = Picture();
        radarOffered = picture->IsRadarOffered();
        marker = picture->RadarMarker();
        radar = picture->RadarRect();
        const QRect visible = picture->VisibleOnWidget();
        const QPoint start = visible.center() + QPoint(40, 0); // on the processed side
        before = ViewPixelAt(start);
        const int x = qRed(before), y = qGreen(before);
        QTest::mousePress(picture, Qt::RightButton, {}, start);
        QTest::mouseMove(picture, start + QPoint(-30, -20));
        QTest::mouseRelease(picture, Qt::RightButton, {}, start + QPoint(-30, -20));
        // The pixel under the mouse went along with it.
        afterDrag = ViewPixelAt(start + QPoint(-30, -20));
        expectedAfterDrag = Named(x, y, kProcessed);
        QTest::mouseDClick(picture, Qt::LeftButton, {}, start);
        afterDoubleClick = ViewPixelAt(start);
    });
    EXPECT_TRUE(radarOffered);
    EXPECT_TRUE(radar.contains(marker));
    EXPECT_LT(marker.width(), radar.width());
    EXPECT_EQ(qBlue(before), int(kProcessed));
    EXPECT_EQ(afterDrag, expectedAfterDrag);
    EXPECT_EQ(afterDoubleClick, before);
}

// The zoom window magnifies by whole pixels: every image pixel spans exactly the zoom
// strength in columns; leaving the picture hides it.
TEST_F(CompareWindow, ZoomWindowRepeatsEachPixelByTheStrength)
{
    SetImages(3000, 2000);
    QImage zoom;
    bool shownOverPicture = false, shownAfterLeave = true;
    QSignalSpy updates(m_Window.TopControls(), &CSuRe_TopControls::SigUpdate);
    ShowWith([&] {
        CSuRe_Image *picture = Picture();
        QTest::mouseClick(Button("zoom_button"), Qt::LeftButton);
        const QPoint over = picture->VisibleOnWidget().center() + QPoint(60, 0);
        QTest::mouseMove(picture, over);
        shownOverPicture = picture->IsZoomShown();
        zoom = picture->ZoomImage().copy();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(picture, &leave);
        shownAfterLeave = picture->IsZoomShown();
    });
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.first().first().toUInt(), quint32(eUPDATE_ZOOM_RESET | eUPDATE_ZOOM));
    EXPECT_TRUE(shownOverPicture);
    EXPECT_FALSE(shownAfterLeave);
    ASSERT_FALSE(zoom.isNull());
    // Runs of equal columns on the processed (right) side of row 0; inner runs are 4 long.
    std::vector<int> runs;
    for (int x = zoom.width() / 2 + 1; x < zoom.width(); ++x) {
        if (runs.empty() || zoom.pixel(x, 0) != zoom.pixel(x - 1, 0))
            runs.push_back(0);
        ++runs.back();
    }
    ASSERT_GT(runs.size(), 3u);
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i], 4) << i;
}

// Beside the mouse the zoom window sits 20 pixels right of and below it, and turns to the
// left near the right edge. A press in the radar moves the view there; a double click on
// the radar does not recentre.
TEST_F(CompareWindow, ZoomBesideTheMouseAndTheRadar)
{
    SetImages(3000, 2000);
    QPoint m, nearRight;
    QRect beside, turned, radar;
    QPointF fromRadar, afterDoubleClick;
    int zw = 0;
    ShowWith([&] {
        CSuRe_Image *picture = Picture();
        QTest::mouseClick(Button("zoom_button"), Qt::LeftButton);
        QTest::mouseClick(Button("zoom_mode_1"), Qt::LeftButton);
        zw = Helper::Round(0.34f * float(picture->ImageArea().width()));
        m = picture->VisibleOnWidget().center();
        QTest::mouseMove(picture, m);
        beside = picture->ZoomWindowRect();
        nearRight = QPoint(picture->width() - 1 - (zw + 61), m.y());
        QTest::mouseMove(picture, nearRight);
        turned = picture->ZoomWindowRect();

        radar = picture->RadarRect();
        const QPoint inRadar = radar.topLeft() + QPoint(radar.width() / 4, radar.height() / 2);
        QTest::mousePress(picture, Qt::LeftButton, {}, inRadar);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, inRadar);
        fromRadar = picture->RelativeCentre();
        QTest::mouseDClick(picture, Qt::LeftButton, {}, inRadar);
        afterDoubleClick = picture->RelativeCentre();
    });
    EXPECT_EQ(beside.topLeft(), m + QPoint(20, 20));
    EXPECT_EQ(beside.width(), zw + 12);
    EXPECT_EQ(turned.topLeft(), nearRight + QPoint(-(zw + 12) - 20, 20));
    EXPECT_NEAR(fromRadar.x(), 0.25, 0.02);
    EXPECT_NEAR(fromRadar.y(), 0.5, 0.02);
    EXPECT_EQ(afterDoubleClick, fromRadar);
}

// A zoom region that would end one pixel past the image's right edge is cut at the edge:
// the last image pixel spans the strength, not twice it.
TEST_F(CompareWindow, ZoomAtTheImageEdgeDrawsTheLastPixelOnce)
{
    SetImages(200, 120);
    QImage zoom;
    QRgb lastPixel = 0;
    ShowWith([&] {
        CSuRe_Image *picture = Picture();
        QTest::mouseClick(Button("zoom_button"), Qt::LeftButton);
        const QRect visible = picture->VisibleOnWidget();
        lastPixel = ViewPixelAt(QPoint(visible.right(), visible.center().y()));
        const int zw = Helper::Round(0.34f * float(picture->ImageArea().width()));
        const int sw = int(std::floor(double(zw) / 4.0 + 0.5));
        // The mouse where the region [ix - sw/2, ix - sw/2 + sw - 1] ends at column 200.
        const int ix = 200 - sw + 1 + Helper::Round(float(sw) * 0.5f);
        QTest::mouseMove(picture, QPoint(visible.left() + ix, visible.center().y()));
        zoom = picture->ZoomImage().copy();
    });
    ASSERT_FALSE(zoom.isNull());
    EXPECT_EQ(qRed(lastPixel), 199);
    int run = 0;
    for (int x = zoom.width() - 1; x >= 0 && zoom.pixel(x, 0) == zoom.pixel(zoom.width() - 1, 0); --x)
        ++run;
    EXPECT_EQ(qRed(zoom.pixel(zoom.width() - 1, 0)), 199);
    EXPECT_EQ(run, 4);
}

TEST_F(CompareWindow, ControlsEmitTheirUpdatesAndSetTheStrength)
{
    CSuRe_TopControls &controls = *m_Window.TopControls();
    QSignalSpy updates(&controls, &CSuRe_TopControls::SigUpdate);
    const struct {
        const char *name;
        std::function<void()> change;
        std::vector<quint32> emitted;
    } steps[] = {
        {"split to split", [&] { controls.OnDisplayModeChanged(0); }, {eUPDATE_VIEW}},
        {"split to side by side", [&] { controls.OnDisplayModeChanged(2); }, {eUPDATE_LAYOUT | eUPDATE_VIEW}},
        {"zoom on", [&] { controls.OnZoomEnabled(true); }, {eUPDATE_ZOOM_RESET | eUPDATE_ZOOM}},
        {"zoom off", [&] { controls.OnZoomEnabled(false); }, {eUPDATE_REPAINT}},
        {"strength with the zoom hidden", [&] { controls.OnZoomStrength(0); }, {}},
        {"zoom mode out of range", [&] { controls.OnZoomModeChanged(5); }, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        updates.clear();
        step.change();
        std::vector<quint32> emitted;
        for (const auto &args : updates)
            emitted.push_back(args.first().toUInt());
        EXPECT_EQ(emitted, step.emitted);
    }
    EXPECT_EQ(controls.m_iZoomMode, 0);

    auto *box = m_Window.findChild<QComboBox *>(QStringLiteral("zoom_strength"));
    ASSERT_EQ(box->count(), 9);
    box->addItem(QStringLiteral("no number"), QStringLiteral("x"));
    const int strengths[][2] = {{0, 2}, {8, 10}, {3, 5}, {9, 2}};
    for (const auto &s : strengths) {
        testing::internal::CaptureStdout();
        controls.OnZoomStrength(s[0]);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(controls.m_iZoomStrength, s[1]) << s[0];
    }
}

// The display mode chosen at one opening holds at the next, zoom starts off each time,
// and only the reset brings the defaults back. Accept and close give their results.
TEST_F(CompareWindow, SettingsAcrossOpeningsAndResults)
{
    SetImages(400, 300);
    m_Window.TopControls()->m_iZoomStrength = 7;
    EXPECT_EQ(ShowWith([&] {
                  QTest::mouseClick(Button("display_mode_3"), Qt::LeftButton);
                  QTest::mouseClick(Button("zoom_button"), Qt::LeftButton);
                  QTest::mouseClick(Button("accept_button"), Qt::LeftButton);
              }),
              GUI::CDialog::eACCEPTED);
    EXPECT_FALSE(Button("discard_button")->isVisible());
    int mode = -1;
    bool zoomOn = true, zoomChecked = true;
    EXPECT_EQ(ShowWith([&] {
                  mode = m_Window.TopControls()->m_iDisplayMode;
                  zoomOn = m_Window.TopControls()->m_bZoomOn;
                  zoomChecked = Button("zoom_button")->isChecked();
                  m_Window.close();
              }),
              GUI::CDialog::eREJECTED);
    EXPECT_EQ(mode, 3);
    EXPECT_FALSE(zoomOn);
    EXPECT_FALSE(zoomChecked);
    EXPECT_EQ(ShowWith([&] { m_Window.OnDiscard(); }), GUI::CDialog::eREJECTED);

    m_Window.ResetSettings();
    const CSuRe_TopControls &c = *m_Window.TopControls();
    EXPECT_EQ(c.m_iDisplayMode, 1);
    EXPECT_EQ(c.m_iZoomStrength, 4);
    EXPECT_TRUE(c.m_bRadarOn);
    EXPECT_EQ(c.m_iZoomMode, 0);
}

// Without images the window opens empty and its controls still work.
TEST_F(CompareWindow, MissingImagesLeaveThePictureEmpty)
{
    m_Record = SSRCompareData();
    bool empty = false;
    QString title;
    ShowWith([&] {
        empty = Picture()->ViewImage().isNull();
        title = m_Window.windowTitle();
        QTest::mouseClick(Button("display_mode_0"), Qt::LeftButton);
    });
    EXPECT_TRUE(empty);
    EXPECT_EQ(title, CSRCompareWindow::tr("Compare view"));
    EXPECT_EQ(m_Window.TopControls()->m_iDisplayMode, 0);
}

// The key of "toggleZoom" in the window's category clicks the zoom button.
TEST_F(CompareWindow, ToggleZoomKeyClicksTheZoomButton)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shortcuts.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SRCompareWindow]\ntoggleZoom=Z\n");
    }
    CShortcutManager manager(path);
    m_Window.CreateShortcuts(&manager);
    const auto shortcuts = m_Window.TopControls()->findChildren<QShortcut *>();
    ASSERT_EQ(shortcuts.size(), 1);
    EXPECT_EQ(shortcuts.first()->key(), QKeySequence(Qt::Key_Z));
    testing::internal::CaptureStdout();
    emit shortcuts.first()->activated();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(m_Window.TopControls()->m_bZoomOn);
}

} // namespace compare_window_test
