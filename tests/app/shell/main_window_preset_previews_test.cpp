// The presets dock's pictures in the real main window while the document changes under
// them: a recalculated image gives new pictures, a picture shows what applying its
// preset gives, and a picture rendered in the background changes nothing for the
// window's own calculations and saves.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "pipeline/pipeline_fakes.h"

#include "hdr/exposure_label.h"
#include "model/exposure_series.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "pipeline/post_processing.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace main_window_preset_previews_test {

std::atomic<bool> g_PreviewGateOpen{true};
std::atomic<int> g_PreviewWorkerRuns{0};

// Holds every kernel run of the preview worker until the gate opens.
int PreviewGatedRunner(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                       int sourceBytes, int destinationBytes, MP_Params *params, int step, float offset, float scale,
                       bool upload, bool readBack)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        ++g_PreviewWorkerRuns;
        while (!g_PreviewGateOpen)
            QThread::msleep(1);
    }
    return PP_DefaultKernelRunner(kernelName, width, height, source, destination, sourceBytes, destinationBytes, params,
                                  step, offset, scale, upload, readBack);
}

// Local contrast reaches across the picture's left and right edges in panorama mode.
SPPOperator LocalContrast()
{
    return withFlatMaskLayerAndGeometry(makeOperator("MP_calcPixelLocalContrast", {0.6f, 0.9f}, false));
}

// Lets the window's events run until the condition holds or the time is up; what the
// condition says at the end is the test's answer.
template <typename Condition> bool PreviewTestWaitFor(Condition condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(5);
    return condition();
}

// The 16-bit pixels of a written file, rows from the top.
std::vector<uint16_t> SavedPixels(const QString &path)
{
    const qm_test::Bitmap bitmap = qm_test::loadByContent(path);
    if (!bitmap)
        return {};
    std::vector<uint16_t> pixels;
    for (int y = 0; y < int(FreeImage_GetHeight(bitmap.get())); ++y)
        for (int x = 0; x < int(FreeImage_GetWidth(bitmap.get())); ++x)
            for (int c = 0; c < 3; ++c)
                pixels.push_back(uint16_t(qm_test::bitmapChannel(bitmap.get(), x, y, c)));
    return pixels;
}

class MainWindowPresetPreviews : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        MP_UI_SetPanoramaMode(0);
        m_Window = Open();
        m_Window->show();
    }
    void TearDown() override
    {
        g_PreviewGateOpen = true;
        if (m_Opener.joinable())
            m_Opener.join();
        if (Dock())
            Dock()->stopPreviews();
        PP_SetKernelRunner(nullptr);
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetPanoramaMode(0);
    }

    HDRPresetsDockWidget *Dock() const
    {
        return m_Window ? m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget")) : nullptr;
    }
    HDRPostProcessingDockWidget *PostDock() const
    {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    }
    QImage Picture(int box) const { return Dock()->boxAt(box)->previewLabel->pixmap().toImage(); }

    // Runs a slot with its log lines captured; a progress display that reports an error
    // waits for its continue button, which is pressed for it.
    template <typename F> void Run(F &&f)
    {
        QTimer carryOn;
        QObject::connect(&carryOn, &QTimer::timeout, [] {
            if (g_ProgressThread)
                g_ProgressThread.load()->continueClicked();
        });
        carryOn.start(20);
        testing::internal::CaptureStdout();
        f();
        testing::internal::GetCapturedStdout();
    }

    void OpenImage(int width, int height)
    {
        const std::vector<uint16_t> source = qm_test::gradientImage(width, height);
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0303.png"));
        qm_test::writePng16(path, source, width, height);
        Run([&] { ASSERT_TRUE(m_Window->loadImage(path, true)); });
        ASSERT_TRUE(Dock()->isVisible());
    }

    // Grey ramps of the given brightness, the one at `master` the master.
    void OpenSeries(std::initializer_list<float> luminances, int master)
    {
        constexpr int kWidth = 64, kHeight = 48;
        auto *series = new CExposureSeries;
        series->m_iWidth = series->m_iWidthPrev = kWidth;
        series->m_iHeight = series->m_iHeightPrev = kHeight;
        for (float luminance : luminances) {
            auto *e = new CExposure;
            e->m_iWidth = e->m_iWidthPrev = kWidth;
            e->m_iHeight = e->m_iHeightPrev = kHeight;
            ASSERT_TRUE(e->Allocate());
            for (size_t i = 0; i < size_t(kWidth) * kHeight * 3; ++i)
                e->m_pImage[i] = e->m_pImagePrev[i] =
                    uint16_t(std::min(65535.0f, luminance * 65535.0f + float(i % 97) * 200.0f));
            e->m_fAvgLuminance = luminance;
            series->m_Exposures.append(e);
        }
        series->m_pMaster = series->m_Exposures[master];
        series->m_pMaster->m_bMaster = true;
        Run([&] { m_Window->SetExposureSeries(series); });
    }

    void ShowPostProcessingStage()
    {
        if (Dock()->isVisible())
            return;
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == HDRMainWindow::tr("Tonemapping/Post-Processing"))
                Run([action] { action->trigger(); });
        ASSERT_TRUE(Dock()->isVisible());
    }

    // Holds the next kernel run of the preview worker; the pictures are queued anew so
    // that there is one to hold.
    void HoldNextPreview()
    {
        g_PreviewGateOpen = true;
        Dock()->invalidatePreviews();
        g_PreviewWorkerRuns = 0;
        g_PreviewGateOpen = false;
        PP_SetKernelRunner(&PreviewGatedRunner);
        Dock()->resumePreviews();
        ASSERT_TRUE(PreviewTestWaitFor([] { return g_PreviewWorkerRuns > 0; }, 10000));
    }

    // Opens the gate from another thread once `ready` holds (at the latest after 10 s),
    // as the GUI thread may be waiting for the held picture.
    template <typename Ready> void OpenGateWhen(Ready ready)
    {
        if (m_Opener.joinable())
            m_Opener.join();
        m_Opener = std::thread([ready] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!ready() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            g_PreviewGateOpen = true;
        });
    }

    // Declared before the window, which keeps a pointer to it as its current settings.
    CPostProcessing m_Look;
    std::unique_ptr<HDRMainWindow> m_Window;
    std::thread m_Opener;
};

TEST_F(MainWindowPresetPreviews, AnImageCalculatedAgainInPlaceGetsNewPictures)
{
    // Without the brightest exposure the master moves to the darkest: the series image is
    // calculated again into the same buffer at the same size.
    OpenSeries({0.3f, 0.6f, 0.85f}, 1);
    ShowPostProcessingStage();
    ASSERT_TRUE(PreviewTestWaitFor([this] { return !Picture(0).isNull() && Dock()->pendingPreviews() == 0; }, 20000));
    const QImage before = Picture(0);
    CExposureSeries *series = m_Window->GetExposureSeries();
    const uint16_t *image = series->m_pImagePrev;
    const std::vector<uint16_t> pixelsBefore(image, image + size_t(64) * 48 * 3);

    Run([&] { m_Window->deleteExposure(series->m_Exposures[2]); });
    ASSERT_EQ(series->m_Exposures.size(), 2);
    ASSERT_EQ(series->m_pImagePrev, image);
    ASSERT_NE(std::vector<uint16_t>(image, image + pixelsBefore.size()), pixelsBefore);
    ShowPostProcessingStage();

    EXPECT_TRUE(PreviewTestWaitFor([&] { return Picture(0) != before; }, 5000));
    Dock()->stopPreviews();
    const QImage background = Picture(0);
    Run([&] { Dock()->boxAt(0)->createPreview(); });
    EXPECT_EQ(background, Picture(0)) << "the picture shows the new image";
}

TEST_F(MainWindowPresetPreviews, APictureHasTheProtectionOfItsToning)
{
    OpenImage(96, 64);
    HDRPostProcessingDockWidget *postDock = PostDock();
    auto *toning = postDock->findChild<QAbstractButton *>(QStringLiteral("ColorTonesTyp2"));
    auto *protect = postDock->findChild<QComboBox *>(QStringLiteral("m_pColorTonesProtectComboBox"));
    ASSERT_TRUE(toning && protect);
    Run([&] { QTest::mouseClick(toning, Qt::LeftButton); });
    ASSERT_EQ(postDock->getColorTonesType(), 2);

    // The picture applying the preset gives, first unprotected, then with the first
    // protection that changes it.
    HDRPresetGroupBox *box = Dock()->boxAt(0);
    Dock()->stopPreviews();
    Run([&] { box->createPreview(); });
    const QImage unprotected = Picture(0);
    QImage protectedPicture;
    for (int i = 0; i < protect->count() && protectedPicture.isNull(); ++i) {
        if (protect->itemData(i).toInt() < 1)
            continue;
        Run([&] { protect->setCurrentIndex(i); });
        Dock()->stopPreviews();
        Run([&] { box->createPreview(); });
        if (Picture(0) != unprotected)
            protectedPicture = Picture(0);
    }
    ASSERT_FALSE(protectedPicture.isNull()) << "no protection changes the toned picture";

    Dock()->clearPreviews();
    Dock()->resumePreviews();
    ASSERT_TRUE(PreviewTestWaitFor([box] { return !box->previewLabel->pixmap().isNull(); }, 20000));
    Dock()->stopPreviews();
    EXPECT_EQ(Picture(0), protectedPicture);
}

TEST_F(MainWindowPresetPreviews, APanoramaSwitchAndASaveDuringAPreviewKeepTheirEffect)
{
    constexpr int kWidth = 640, kHeight = 520;
    OpenImage(kWidth, kHeight);
    m_Look.Operators().append(LocalContrast());
    Run([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });

    // A picture held on the worker while the user switches the panorama mode on: the
    // recalculation waits for the picture and then runs with the mode switched on.
    HoldNextPreview();
    auto *panorama = PostDock()->findChild<QAbstractButton *>(QStringLiteral("m_pPanoramaModeCheckBox"));
    ASSERT_NE(panorama, nullptr);
    OpenGateWhen([] { return MP_UI_GetPanoramaMode() == 1; });
    Run([&] { QTest::mouseClick(panorama, Qt::LeftButton); });
    m_Opener.join();
    EXPECT_TRUE(panorama->isChecked());
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 1);

    // Saving while another picture is held waits for it.
    HoldNextPreview();
    const auto start = std::chrono::steady_clock::now();
    OpenGateWhen([start] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500); });
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("result.tiff"));
    bool gateOpenAfterSave = false;
    Run([&] {
        m_Window->saveResultImage(path);
        gateOpenAfterSave = g_PreviewGateOpen;
    });
    EXPECT_TRUE(gateOpenAfterSave) << "the save did not wait for the picture being rendered";
    m_Opener.join();
    Dock()->stopPreviews();
    EXPECT_EQ(MP_UI_GetPanoramaMode(), 1);

    // The saved pixels are the look with wrap-around.
    int width = 0, height = 0;
    const uint16_t *series = m_Window->GetSeriesImage(&width, &height);
    ASSERT_EQ(QSize(width, height), QSize(kWidth, kHeight));
    const auto lookWithPanorama = [&](int mode) {
        MP_UI_SetPanoramaMode(mode);
        CPostProcessing::PrepareResultBuffer(series, QSize(width, height), QSize(width, height), false);
        m_Look.Process(width, height, false);
        const uint16_t *result = CPostProcessing::GetResultBuffer();
        return std::vector<uint16_t>(result, result + size_t(width) * height * 3);
    };
    std::vector<uint16_t> plain, wrapped;
    Run([&] {
        plain = lookWithPanorama(0);
        wrapped = lookWithPanorama(1);
    });
    ASSERT_NE(wrapped, plain);
    EXPECT_TRUE(SavedPixels(path) == wrapped);
}

// Every hold on the previews goes through one count: a calculation started behind an open
// panorama viewer, or inside another calculation, ends its own pause only, and a restart
// asked for meanwhile waits for the end of the last one.
TEST_F(MainWindowPresetPreviews, PreviewsNeverRunBehindAViewerOrBesideANestedCalculation)
{
    OpenImage(96, 64);
    m_Look.Operators().append(LocalContrast());
    Run([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    Dock()->stopPreviews();
    g_PreviewGateOpen = true;
    PP_SetKernelRunner(&PreviewGatedRunner);
    const auto idle = [this] {
        return !Dock()->previewTimer().isActive() && Dock()->pendingPreviews() == 0 && g_PreviewWorkerRuns == 0;
    };

    // Inside a calculation: a nested one, and a restart asked for by it.
    g_PreviewWorkerRuns = 0;
    m_Window->PausePresetPreviews();
    Run([&] {
        m_Look.settingsChanged = true;
        m_Window->updatePostProcessing(&m_Look, nullptr);
    });
    Dock()->restartPreviews(true);
    QTest::qWait(100);
    EXPECT_TRUE(idle()) << "previews ran beside the calculation";
    m_Window->ResumePresetPreviews();
    EXPECT_TRUE(PreviewTestWaitFor([] { return g_PreviewWorkerRuns > 0; }, 10000)) << "the restart was lost";

    // Behind the panorama viewer, which the user makes calculate again.
    bool idleBehindViewer = false;
    bool viewerSeen = false;
    QTimer::singleShot(0, [&] {
        QWidget *viewer = QApplication::activeModalWidget();
        viewerSeen = viewer != nullptr;
        g_PreviewWorkerRuns = 0;
        m_Look.settingsChanged = true;
        m_Window->updatePostProcessing(&m_Look, nullptr);
        QTest::qWait(100);
        idleBehindViewer = idle();
        if (viewer)
            viewer->close();
    });
    Run([&] { m_Window->panoramaView(); });
    EXPECT_TRUE(viewerSeen);
    EXPECT_TRUE(idleBehindViewer) << "previews ran behind the viewer";
    EXPECT_FALSE(Dock()->previewsPaused());
    EXPECT_TRUE(PreviewTestWaitFor([] { return g_PreviewWorkerRuns > 0; }, 10000)) << "no restart after the viewer";
    Dock()->stopPreviews();
}

} // namespace main_window_preset_previews_test
