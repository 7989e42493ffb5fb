// The central view and its information docks in the real main window, used as a person
// uses them: keys, clicks, double clicks, the wheel and drags delivered to the window,
// and what the view, its tool bar and the docks then show.

#include "view_documents.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "app/views/exif_dock_rows.h"
#include "support/build_paths.h"
#include "support/window_input.h"

#include "core/engine_state.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "model/exposure_series.h"
#include "views/compare_dock.h"
#include "views/compare_split.h"
#include "views/compare_window.h"
#include "views/image_preview.h"
#include "views/info_docks.h"
#include "views/luminance_label.h"
#include "views/panorama_view.h"
#include "views/preview_label.h"
#include "views/sequence_labels.h"
#include "views/sequence_player.h"
#include "views/variant_browser.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

namespace main_window_view_input_test
{

class MainWindowViewInput : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        // The program's own key file, where the program finds it.
        QDir().mkpath(QStringLiteral("settings"));
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
        ASSERT_TRUE(QFile::copy(TestSourceDir() + QStringLiteral("/resources/settings/shortcuts.ini"),
                                QStringLiteral("settings/shortcuts.ini")));
        m_Window = Open();
        m_pView = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
        ASSERT_NE(m_pView, nullptr);
    }
    void TearDown() override
    {
        m_pView = nullptr;
        m_Window.reset();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }

    // Opens the file through the load command and shows the window, as the user sees it.
    void Load(const QString &path)
    {
        qm_test::LoadImageThroughDialog(*m_Window, path);
        testing::internal::CaptureStdout();
        m_Window->resize(1400, 900);
        m_Window->show();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        qm_test::ActivateWindow(m_Window.get());
        QApplication::processEvents();
    }

    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    int Zoom() const { return m_pView->zoomSlider()->GetValue(); }
    QImage Shown() const { return m_pView->previewLabel()->pixmap().toImage(); }
    QWindow *Window() const { return m_Window->windowHandle(); }
    QPoint InWindow(QWidget *widget, QPoint at) const { return widget->mapTo(m_Window.get(), at); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        testing::internal::CaptureStdout();
        qm_test::KeyInWindow(m_Window.get(), key, modifiers);
        QApplication::processEvents();
        testing::internal::GetCapturedStdout();
    }

    void Wheel(QWidget *widget, int delta)
    {
        qm_test::WheelInWindow(widget, delta);
        QApplication::processEvents();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    HDRImagePreview *m_pView = nullptr;
    qm_test::NeutralRawSettings m_Settings;
};

TEST_F(MainWindowViewInput, KeysWheelAndDoubleClickZoomThePicture)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0201.png"));
    qm_test::writePng16(path, qm_test::gradientImage(1600, 1200), 1600, 1200);
    Load(path);
    QWidget *label = m_pView->previewLabel();
    QScrollArea *area = m_pView->scrollArea();

    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 100);
    EXPECT_EQ(label->width(), Shown().width());
    Key(Qt::Key_Plus);
    EXPECT_EQ(Zoom(), 125);
    Key(Qt::Key_Minus);
    Key(Qt::Key_Minus);
    EXPECT_EQ(Zoom(), 75);
    Wheel(label, 120);
    EXPECT_EQ(Zoom(), 82);
    Key(Qt::Key_0, Qt::ControlModifier);
    const int fitted = Zoom();
    EXPECT_LT(fitted, 75);
    EXPECT_LE(label->width(), area->width());
    EXPECT_LE(label->height(), area->height());

    // The fit key holds the fit as the button does: the picture follows the window, and a
    // double click on it toggles between the fitted and the actual size.
    m_Window->resize(1200, 800);
    QApplication::processEvents();
    EXPECT_LT(Zoom(), fitted);
    EXPECT_LE(label->width(), area->width());
    EXPECT_LE(label->height(), area->height());
    const int refitted = Zoom();
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, InWindow(label, label->rect().center()));
    QApplication::processEvents();
    EXPECT_EQ(Zoom(), 100);
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, InWindow(label, label->rect().center()));
    QApplication::processEvents();
    EXPECT_EQ(Zoom(), refitted);

    // The space key switches real-time calculation off; nothing waits to be recalculated.
    Key(Qt::Key_Space);
    EXPECT_FALSE(CProgramState::Instance()->m_bRealTime);
    EXPECT_FALSE(m_Window->findChild<QAbstractButton *>(QStringLiteral("realTimeButton"))->isChecked());
    EXPECT_FALSE(m_Window->findChild<QAbstractButton *>(QStringLiteral("recalcButton"))->isEnabled());
}

TEST_F(MainWindowViewInput, DragScrollsAndTheRightButtonShowsTheSource)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0202.png"));
    qm_test::writePng16(path, qm_test::gradientImage(1600, 1200), 1600, 1200);
    Load(path);
    Key(Qt::Key_1, Qt::ControlModifier);
    QWidget *label = m_pView->previewLabel();
    QScrollArea *area = m_pView->scrollArea();
    const QPoint start(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    const QPoint centre = InWindow(area->viewport(), area->viewport()->rect().center());
    const QImage result = Shown();

    QTest::mousePress(Window(), Qt::LeftButton, {}, centre);
    QTest::mouseMove(Window(), centre - QPoint(30, 20));
    QTest::mouseMove(Window(), centre - QPoint(60, 40));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, centre - QPoint(60, 40));
    QApplication::processEvents();
    EXPECT_EQ(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()), start + QPoint(60, 40));

    // Held down, the right button shows the colour source in place of the grey result.
    const QPoint pixel(Shown().width() / 2, Shown().height() / 2);
    ASSERT_EQ(qRed(result.pixel(pixel)), qBlue(result.pixel(pixel)));
    QTest::mousePress(Window(), Qt::RightButton, {}, centre);
    QApplication::processEvents();
    const QImage source = Shown();
    EXPECT_EQ(source.size(), result.size());
    EXPECT_NE(qRed(source.pixel(pixel)), qBlue(source.pixel(pixel)));
    QTest::mouseRelease(Window(), Qt::RightButton, {}, centre);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), result);
    EXPECT_EQ(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()), start + QPoint(60, 40))
        << "the right button does not scroll";
    EXPECT_EQ(label->width(), Shown().width());
}

// The border-pixel button of the finishing stage colours the clipped tones of the result:
// highlights yellow to red, shadows blue to magenta, every other tone as it was.
TEST_F(MainWindowViewInput, TheBorderPixelButtonMarksClippedTonesOfTheResult)
{
    // Thirds of white, middle grey and black.
    constexpr int w = 300, h = 200;
    std::vector<uint16_t> thirds(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                thirds[(size_t(y) * w + x) * 3 + c] = x < w / 3 ? 65535 : x < 2 * w / 3 ? 30000 : 0;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0204.png"));
    qm_test::writePng16(path, thirds, w, h);
    Load(path);
    auto *border = m_Window->findChild<QAbstractButton *>(QStringLiteral("borderPixelButton"));
    ASSERT_TRUE(border->isVisible()) << "offered in the finishing stage";
    const QImage plain = Shown();

    const auto click = [&] {
        testing::internal::CaptureStdout();
        qm_test::ClickInWindow(border);
        QApplication::processEvents();
        testing::internal::GetCapturedStdout();
    };
    click();
    ASSERT_TRUE(border->isChecked());
    int width = 0, height = 0;
    const uint16_t *result = m_Window->GetCurrentImage(&width, &height);
    const QImage marked = Shown();
    ASSERT_EQ(marked.size(), QSize(width, height));
    int highlights = 0, shadows = 0;
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7) {
            const uint16_t *p = result + (size_t(y) * width + x) * 3;
            const int l = (p[0] + 2 * p[1] + p[2]) >> 2;
            const QRgb expected = l >= 57344 ? qRgb(255, 255 - ((l - 57344) >> 5), 0)
                                  : l < 8192 ? qRgb(l >> 5, 0, 255)
                                             : plain.pixel(x, y);
            highlights += l >= 57344;
            shadows += l < 8192;
            ASSERT_EQ(marked.pixel(x, y) | 0xFF000000u, expected | 0xFF000000u) << x << ", " << y << ": " << l;
        }
    EXPECT_GT(highlights, 0);
    EXPECT_GT(shadows, 0);

    click();
    EXPECT_FALSE(border->isChecked());
    EXPECT_EQ(Shown(), plain);
}

// The compare dock, used through its own window: a press on the picture moves the split
// line there and a drag carries it; the luminance bar's handle is dragged to its end.
TEST_F(MainWindowViewInput, TheCompareDocksLineAndThresholdsFollowThePointer)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0205.png"));
    qm_test::writePng16(path, qm_test::gradientImage(800, 600), 800, 600);
    Load(path);
    testing::internal::CaptureStdout();
    Command("Compare Window")->trigger();
    testing::internal::GetCapturedStdout();
    auto *dock = m_Window->findChild<CCompareDockWidget *>(QStringLiteral("compare_window"));
    ASSERT_TRUE(dock->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock->window()));
    QWindow *window = dock->window()->windowHandle();
    CCompareLabel *label = dock->CompareLabel();
    const QPoint press(label->width() / 4, label->height() / 2);
    const QPoint inWindow = label->mapTo(dock->window(), press);
    QTest::mouseMove(window, inWindow);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
    QTest::mouseMove(window, inWindow + QPoint(20, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow + QPoint(20, 0));
    QApplication::processEvents();
    const QLine line = label->Split()->GetLine();
    EXPECT_EQ(line.x1(), press.x() + 20);
    EXPECT_EQ(line.x2(), press.x() + 20);
    // The series image (in colour) left of the line, the black-and-white result right of it.
    const QImage picture = label->pixmap().toImage();
    const QRgb left = picture.pixel(line.x1() - 6, press.y());
    const QRgb right = picture.pixel(line.x1() + 6, press.y());
    EXPECT_NE(qRed(left), qBlue(left));
    EXPECT_EQ(qRed(right), qBlue(right));

    qm_test::ClickInWindow(dock->findChild<QAbstractButton *>(QStringLiteral("compareLuminance")));
    CLuminanceLabel *bar = dock->LuminanceLabel();
    ASSERT_TRUE(bar->isEnabled());
    const QPoint handle = bar->mapTo(dock->window(), QPoint(bar->HandleX(bar->Threshold(0)), bar->height() / 2));
    QTest::mouseMove(window, handle + QPoint(2, 0));
    QTest::mousePress(window, Qt::LeftButton, {}, handle + QPoint(2, 0));
    QTest::mouseMove(window, handle + QPoint(bar->width(), 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, handle + QPoint(bar->width(), 0));
    EXPECT_FLOAT_EQ(bar->Threshold(0), 0.95f);
    EXPECT_FLOAT_EQ(bar->Threshold(1), 1.0f);
}

// The compare window over the finishing result, used through its own window: a drag pans
// the picture with the pointer, a double click recentres it, the zoom button shows the
// zoom window around the pointer, and OK closes it.
TEST_F(MainWindowViewInput, TheCompareWindowPansRecentresAndZoomsUnderThePointer)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0206.png"));
    qm_test::writePng16(path, qm_test::gradientImage(2000, 1500), 2000, 1500);
    CProgramState::Instance()->m_bPreviewMode = false;
    Load(path);
    bool closedByAccept = false;
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *compare = qobject_cast<CSRCompareWindow *>(modal);
        ASSERT_NE(compare, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(compare));
        QWindow *window = compare->windowHandle();
        CSuRe_Image *picture = compare->Picture();
        ASSERT_TRUE(picture->IsRadarOffered()) << "the full-size result is larger than the window";
        const QPoint centre = picture->mapTo(compare, picture->rect().center());
        const QPoint offset = picture->ViewOffset();
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        QTest::mouseMove(window, centre + QPoint(-100, -50));
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre + QPoint(-100, -50));
        EXPECT_EQ(picture->ViewOffset(), offset + QPoint(-100, -50)) << "the picture follows the pointer";
        QTest::mouseDClick(window, Qt::LeftButton, {}, centre);
        EXPECT_EQ(picture->ViewOffset(), offset);
        EXPECT_EQ(picture->RelativeCentre(), QPointF(0.5, 0.5));

        qm_test::ClickInWindow(compare->findChild<QAbstractButton *>(QStringLiteral("zoom_button")));
        const QPoint over = centre + QPoint(5, 5);
        QTest::mouseMove(window, over);
        ASSERT_TRUE(picture->IsZoomShown());
        const QPoint pointer = picture->mapFrom(compare, over);
        EXPECT_LE((picture->ZoomWindowRect().center() - pointer).manhattanLength(), 2) << "centred on the pointer";
        // The zoom window repeats each pixel by the strength (4).
        const QImage zoom = picture->ZoomImage();
        ASSERT_FALSE(zoom.isNull());
        EXPECT_EQ(zoom.pixel(0, 0), zoom.pixel(3, 3));

        qm_test::ClickInWindow(compare->findChild<QAbstractButton *>(QStringLiteral("accept_button")));
        closedByAccept = !compare->isVisible() && compare->result() == QDialog::Accepted;
    });
    qm_test::ClickInWindow(m_Window->findChild<QPushButton *>(QStringLiteral("m_pRadarWindowButton")));
    EXPECT_TRUE(closedByAccept);
}

// The variant browser of the grey conversion, used through its own window: a click makes
// the variant under the pointer the reference, a double click picks it, and the finishing
// result takes it.
TEST_F(MainWindowViewInput, AVariantPickedInTheBrowserBecomesTheResult)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0207.png"));
    qm_test::writePng16(path, qm_test::gradientImage(800, 600), 800, 600);
    Load(path);
    const QImage before = Shown();
    QImage picked;
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *browser = qobject_cast<HDRAlgorithmBrowser *>(modal);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
        QWindow *window = browser->windowHandle();
        auto *area = browser->findChild<QScrollArea *>();
        // The second of four variants lies in the top right cell of the 2 x 2 grid.
        const QPoint cell = area->mapTo(browser, QPoint(area->width() * 3 / 4, area->height() / 4));
        QTest::mouseMove(window, cell);
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser->HoverIndex() == 1; }, 2000));
        QTest::mouseClick(window, Qt::LeftButton, {}, cell);
        EXPECT_EQ(browser->m_iReferenceVariant, 1);
        QTest::mouseDClick(window, Qt::LeftButton, {}, cell);
        EXPECT_FALSE(browser->isVisible());
        EXPECT_EQ(browser->m_iResultVariant, 1);
    });
    qm_test::ClickInWindow(m_Window->findChild<QAbstractButton *>(QStringLiteral("m_pGreyColorSpaceBrowserButton")));
    EXPECT_NE(Shown(), before) << "the grey conversion of the picked variant";
}

// The panorama viewer over the result, used through its own window: a drag to the left
// turns the view to the left and keeps it turning, the wheel zooms in.
TEST_F(MainWindowViewInput, ThePanoramaViewerTurnsAndZoomsUnderThePointer)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0208.png"));
    qm_test::writePng16(path, qm_test::gradientImage(800, 400), 800, 400);
    Load(path);
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *viewer = qobject_cast<HDRPanoramaView *>(modal);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
        QWindow *window = viewer->windowHandle();
        auto *area = viewer->findChild<QScrollArea *>();
        auto *label = area->widget();
        const QImage start = label->grab().toImage();
        const float yaw = viewer->Yaw();
        const QPoint centre = area->mapTo(viewer, area->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        QTest::mouseMove(window, centre - QPoint(150, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre - QPoint(150, 0));
        EXPECT_GT(viewer->YawSpeed(), 0.0f);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->Yaw() > yaw; }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return label->grab().toImage() != start; }, 2000)) << "the view turns";

        const float zoom = viewer->ZoomTarget();
        qm_test::WheelInWindow(area, 120);
        EXPECT_GT(viewer->ZoomTarget(), zoom);
        viewer->reject();
    });
    Command("Panorama Viewer")->trigger();
}

// The sequence player on a series of three exposures, used through its own window: a
// click on the timeline seeks there and the play button plays on from that place.
TEST_F(MainWindowViewInput, TheSequencePlayerSeeksOnTheTimelineAndPlays)
{
    CExposureSeries *series = qm_test::FlatExposureSeries(3, 320, 240, 0x3000, 0x8000);
    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(series);
    testing::internal::GetCapturedStdout();
    const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *player = qobject_cast<CSequencePlayer *>(modal);
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
        QWindow *window = player->windowHandle();
        const QImage first = player->ImageLabel()->pixmap().toImage();
        QWidget *timeline = player->TimelineLabel();
        QTest::mouseClick(window, Qt::LeftButton, {},
                          timeline->mapTo(player, QPoint(timeline->width() * 3 / 4, timeline->height() / 2)));
        EXPECT_NEAR(player->Settings().m_fPosition, 0.75f, 0.02f);
        // The next tick of the player takes the place.
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->FramePair().m_iFirst == 1; }, 1000));
        EXPECT_EQ(player->FramePair().m_iSecond, 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->ImageLabel()->pixmap().toImage() != first; }, 1000))
            << "the frame of the new place";

        qm_test::ClickInWindow(player->findChild<QAbstractButton *>(QStringLiteral("playButton")));
        EXPECT_TRUE(player->IsPlaying());
        const float position = player->Settings().m_fPosition;
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->Settings().m_fPosition != position; }, 1000));
        qm_test::ClickInWindow(player->findChild<QAbstractButton *>(QStringLiteral("closeButton")));
        EXPECT_FALSE(player->isVisible());
    });
    Command("Bildsequenz Player")->trigger();
}

TEST_F(MainWindowViewInput, TheExifAndHistogramDocksShowTheImage)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0203.jpg"));
    qm_test::writeCameraJpeg(path, 640, 480, "Testmaker", "Model X1");
    Load(path);
    Command("Exif")->trigger();
    auto *exif = m_Window->findChild<HDRExifDockwidget *>(QStringLiteral("m_pExifDock"));
    ASSERT_TRUE(exif->isVisible());
    EXPECT_EQ(exif->windowTitle(), HDRMainWindow::tr("Exif-Informationen") + QStringLiteral(": IMG_0203.jpg"));
    QString shown;
    for (QTextBrowser *browser : exif->findChildren<QTextBrowser *>())
        if (browser->isVisible())
            shown += browser->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Model X1"))) << shown.toStdString();
    EXPECT_TRUE(exif->findChild<QPushButton *>(QStringLiteral("gpsButton"))->isVisible()) << "the photo has a position";
    // Each open section shows its whole table, with no scroll bar of its own.
    for (int n = 1; n <= HDRExifDockwidget::kSectionCount; ++n) {
        auto *browser = exif->findChild<QTextBrowser *>(QStringLiteral("exifBrowser%1").arg(n));
        if (!browser->isVisible())
            continue;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !browser->verticalScrollBar()->isVisible(); }, 500))
            << "section " << n << ": table " << browser->document()->size().height() << ", shown "
            << browser->viewport()->height();
    }

    auto *histogram = m_Window->findChild<HDRHistogramDockWidget *>(QStringLiteral("m_pHistogramDock"));
    Command("Histogramm")->trigger();
    // The picture is whole, with no scroll bar beside it.
    const auto check = [&] {
        for (QScrollArea *scroll : histogram->findChildren<QScrollArea *>())
            EXPECT_TRUE(QTest::qWaitFor([&] { return !scroll->verticalScrollBar()->isVisible(); }, 500))
                << "content " << scroll->widget()->height() << ", shown " << scroll->viewport()->height();
    };
    ASSERT_TRUE(histogram->isVisible());
    QApplication::processEvents();
    check();
    // Docked, the dock draws its own title bar.
    histogram->setFloating(false);
    QApplication::processEvents();
    check();
    for (QScrollArea *scroll : exif->findChildren<QScrollArea *>())
        if (scroll->widget() && scroll->widget()->parent() == scroll->viewport())
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

// The offset of the directory the first directory's EXIF link names.
quint32 ExifDirectoryOffset(const QByteArray &file)
{
    const auto number = [&](int at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | quint8(file[at + i]);
        return value;
    };
    const quint32 first = number(4, 4);
    for (quint32 entry = 0; entry < number(int(first), 2); ++entry) {
        const int at = int(first + 2 + entry * 12);
        if (number(at, 2) == 0x8769)
            return number(at + 8, 4);
    }
    return 0;
}

// Camera files whose shooting data are damaged, each opened as the user opens a picture:
// the picture loads, and the EXIF dock (opened with its key) shows every value that
// holds, whole, and "---" for each that does not. Such values crashed the program with
// SIGFPE, or had it read beyond them, while the dock's texts were made.
TEST_F(MainWindowViewInput, DamagedShootingDataShowWhatHoldsAndDashesForTheRest)
{
    using qm_test::tiffBytes;
    using qm_test::tiffRational;
    using qm_test::tiffShort;
    using qm_test::tiffText;
    const int minInt = int(0x80000000u);
    const std::vector<qm_test::STiffEntry> hostile = {
        tiffRational(0x829A, {{1, 0}}),          tiffRational(0x829D, {{minInt, -1}}),
        tiffBytes(0x8822, QByteArray("\2", 1)),  tiffBytes(0x8827, QByteArray("\xC8", 1)),
        tiffText(0x9003, "2024:05:17 18:42:05"), tiffRational(0x9201, {{40, 1}}, 10),
        tiffRational(0x9202, {{5, 0}}),          tiffRational(0x9204, {{minInt, -1}}, 10),
        tiffBytes(0x9207, QByteArray("\5", 1)),  tiffBytes(0x9209, QByteArray("\x10", 1)),
        tiffRational(0x920A, {{50, 1}}),
    };
    const std::map<QString, QString> hostileRows = {
        {"Make", "Testmaker"},
        {"ExposureTime", "---"},
        {"FNumber", "---"},
        {"ExposureProgram", "Program normal"},
        {"ISOSpeedRatings", "200"},
        {"DateTimeOriginal", "2024:05:17 18:42:05"},
        {"ShutterSpeedValue", "---"},
        {"ApertureValue", "---"},
        {"ExposureBiasValue", "---"},
        {"MeteringMode", "Multi-segment"},
        {"Flash", "Flash did not fire, compulsory flash mode"},
        {"FocalLength", "50.0 mm"},
    };
    std::vector<qm_test::STiffEntry> sound = {tiffRational(0x829A, {{1, 125}}), tiffRational(0x829D, {{56, 10}}),
                                              tiffShort(0x8827, {200}), tiffText(0x9003, "2024:05:17 18:42:05")};
    const std::map<QString, QString> soundRows = {{"Make", "Testmaker"},
                                                  {"ExposureTime", "1/125 sec"},
                                                  {"FNumber", "F5.6"},
                                                  {"ISOSpeedRatings", "200"},
                                                  {"DateTimeOriginal", "2024:05:17 18:42:05"}};
    QByteArray overstated = qm_test::dngFile(48, 32, 40000, 30000, 20000, &sound);
    const quint32 exifDirectory = ExifDirectoryOffset(overstated);
    ASSERT_NE(exifDirectory, 0u);
    overstated[exifDirectory] = char(0xFF);
    overstated[exifDirectory + 1] = char(0xFF);
    std::vector<qm_test::STiffEntry> looping = sound;
    looping.push_back(qm_test::tiffLink(0x8769, 0));

    const struct {
        const char *name;
        QByteArray bytes;
        const std::map<QString, QString> &rows;
    } cases[] = {
        {"hostile values", qm_test::dngFile(48, 32, 40000, 30000, 20000, &hostile), hostileRows},
        {"an EXIF link typed IFD", qm_test::dngFile(48, 32, 40000, 30000, 20000, &sound, 13), soundRows},
        {"an EXIF directory stating 65535 entries", overstated, soundRows},
        {"an EXIF directory linking back to the first", qm_test::dngFile(48, 32, 40000, 30000, 20000, &looping),
         soundRows},
    };
    MP_UI_SetAskSaveProject(0);
    int index = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("camera%1.dng").arg(++index);
        qm_test::writeBytes(QDir::current().absoluteFilePath(name), c.bytes);
        // The system's TIFF library finds the directory of 65535 entries damaged: the
        // picture is loaded as the user accepts it.
        auto acceptDamaged = qm_test::WhenEachModalShows([](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == HDRMainWindow::tr("Ja"))
                        button->click();
        });
        Load(QDir::current().absoluteFilePath(name));
        ASSERT_NE(m_Window->GetExposureSeries(), nullptr) << c.name;
        auto *exif = m_Window->findChild<HDRExifDockwidget *>(QStringLiteral("m_pExifDock"));
        if (!exif->isVisible())
            Key(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(exif->isVisible()) << c.name;
        ASSERT_TRUE(exif->windowTitle().endsWith(name)) << c.name << ": " << exif->windowTitle().toStdString();
        QApplication::processEvents();
        const std::map<QString, qm_test::SExifDockRow> shown = qm_test::ExifDockRows(*exif);
        for (const auto &[key, value] : c.rows) {
            const auto row = shown.find(key);
            ASSERT_NE(row, shown.end()) << c.name << ": " << key.toStdString();
            EXPECT_EQ(row->second.value, value) << c.name << ": " << key.toStdString();
            EXPECT_TRUE(row->second.whole) << c.name << ": " << key.toStdString() << " is cut";
        }
    }
    MP_UI_SetAskSaveProject(1);
}

} // namespace main_window_view_input_test
