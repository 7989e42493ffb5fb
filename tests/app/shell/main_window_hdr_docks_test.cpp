// The exposure dock and the HDR operator dock in the real main window: a loaded series
// shows in the exposure dock, and its exposure controls, the HDR method and the
// compression recalculate the series' image; the de-ghosting controls find the ghosts of
// a series anew, while the series' image stays the copy of its master.

#include "support/window_input.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"
#include "app/model/series_test_support.h"
#include "engine/hdr/hdr_fixtures.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/spin_boxes.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/progress_service.h"
#include "hdr/exposure_dock.h"
#include "hdr/exposure_group_box.h"
#include "hdr/exposure_label.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "hdr/operator_dock.h"
#include "model/exposure_series.h"

#include "core/engine_state.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <vector>

namespace main_window_hdr_docks_test
{

class MainWindowHDRDocks : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Full size: the series' image is then its reference exposure's, unsharpened.
        CProgramState::Instance()->m_bPreviewMode = false;
        CProgramState::Instance()->m_bRealTime = true;
        m_Window = Open();
        m_pExposureDock = m_Window->findChild<HDRExposureDockWidget *>(QStringLiteral("m_pExposureSeriesDock"));
        m_pOperatorDock = m_Window->findChild<HDROperatorDockWidget *>(QStringLiteral("m_pHDROperatorDock"));
        ASSERT_NE(m_pExposureDock, nullptr);
        ASSERT_NE(m_pOperatorDock, nullptr);
    }
    void TearDown() override
    {
        Run([&] { m_Window.reset(); });
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    // Runs a step with its log lines captured; a progress display that reports an error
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

    template <typename T> T *Find(QObject *in, const char *name) const
    {
        T *found = in->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    CExposureSeries *Series() const { return m_Window->GetExposureSeries(); }
    CExposure *At(int n) const { return Series()->m_Exposures[n]; }
    std::vector<uint16_t> Pixels(const uint16_t *image) const
    {
        const size_t samples = size_t(Series()->m_iWidth) * Series()->m_iHeight * 3;
        return {image, image + samples};
    }
    std::vector<uint16_t> SeriesPixels() const { return Pixels(Series()->m_pImage); }
    // A picture loaded into the shown window, whose exposure stage is then on show.
    void ShowExposureStage()
    {
        constexpr int W = 320, H = 260;
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("scene.png"));
        qm_test::writePng16(path, hdr_test::Scene(W, H, 40).render(W, H), W, H);
        Run([&] { ASSERT_TRUE(m_Window->loadImage(path, true)); });
        m_Window->resize(1600, 1000);
        m_Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
        Run([&] {
            m_Window->SetViewMode(2);
            m_Window->updateExposureDisplay(false, true, false);
        });
        QTest::qWait(50);
    }
    // Spoils the series' image, so that a recalculation shows in it.
    void Spoil() const { std::fill_n(Series()->m_pImage, size_t(Series()->m_iWidth) * Series()->m_iHeight * 3, 1); }

    qm_test::NeutralRawSettings m_Settings;
    std::unique_ptr<HDRMainWindow> m_Window;
    HDRExposureDockWidget *m_pExposureDock = nullptr;
    HDROperatorDockWidget *m_pOperatorDock = nullptr;
};

TEST_F(MainWindowHDRDocks, ExposureAndHDRControlsRecalculateTheSeriesImage)
{
    // One loaded file and two synthetic exposures computed from it, darker and brighter.
    constexpr int W = 640, H = 520;
    const hdr_test::Scene scene(W, H, 200);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("scene.png"));
    qm_test::writePng16(path, scene.render(W, H), W, H);
    Run([&] { ASSERT_TRUE(m_Window->loadImage(path, true)); });
    // A series filled by loading takes no further exposure by itself: the synthetic ones
    // are computed from its master directly.
    Run([&] {
        for (const float value : {0.25f, 0.75f}) {
            auto *synthetic = new CExposure;
            ASSERT_TRUE(synthetic->MakeSynthetic(Series()->m_pMaster, value));
            Series()->m_Exposures.append(synthetic);
        }
        m_Window->RecalcHDR(true, false);
    });
    ASSERT_EQ(Series()->m_Exposures.size(), 3);
    ASSERT_TRUE(At(0)->m_bMaster);
    ASSERT_TRUE(At(1)->m_bSynthetic && At(2)->m_bSynthetic);
    ASSERT_LT(At(1)->m_fAvgLuminance, 0.5f);

    // The dock shows the series with its first exposure, the loaded master.
    HDRExposureGroupBox *box = m_pExposureDock->GroupBox();
    EXPECT_EQ(m_pExposureDock->PlainTitle(), QStringLiteral("Belichtungsreihe mit 3 Bild(ern)"));
    EXPECT_EQ(box->title(), QStringLiteral("scene.png"));
    EXPECT_EQ(box->Exposure(), At(0));
    EXPECT_EQ(SeriesPixels(), Pixels(At(0)->m_pImage));
    EXPECT_FLOAT_EQ(At(2)->m_fGlobalWeight, 0.5f) << "equal weights by the dock's preset";

    // The exposure value re-exposes the master, and the image follows it.
    const std::vector<uint16_t> before = SeriesPixels();
    Run([&] { Find<HDRSlider>(box, "m_pExposureValueSlider")->SpinBox()->setValue(40); });
    EXPECT_FLOAT_EQ(At(0)->m_fExposureValue, 0.7f);
    EXPECT_NE(SeriesPixels(), before);
    EXPECT_EQ(SeriesPixels(), Pixels(At(0)->m_pImage));

    // The user's own weight: the dock leaves its preset, so the calculation keeps it.
    Run([&] { Find<HDRSlider>(box, "m_pGlobalWeightSlider")->SpinBox()->setValue(30); });
    EXPECT_FLOAT_EQ(At(0)->m_fGlobalWeight, 0.3f);
    EXPECT_EQ(m_pExposureDock->GetWeightPresetIndex(), 0);
    EXPECT_FLOAT_EQ(At(2)->m_fGlobalWeight, 0.5f);

    // A weight preset chosen again applies to every exposure.
    Run([&] { Find<GUI::CComboBox>(m_pExposureDock, "m_pWeightPresetComboBox")->setCurrentIndex(1); });
    EXPECT_FLOAT_EQ(At(0)->m_fGlobalWeight, 0.5f);
    EXPECT_EQ(Find<HDRSlider>(box, "m_pGlobalWeightSlider")->GetValue(), 50);
    EXPECT_EQ(m_pExposureDock->GetWeightPresetIndex(), 1);

    // The master switched off: the darker synthetic exposure becomes the reference.
    Run([&] { QTest::keyClick(box, Qt::Key_Space); });
    EXPECT_FALSE(At(0)->m_bActive);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(SeriesPixels(), Pixels(At(1)->m_pImage));
    Run([&] { QTest::keyClick(box, Qt::Key_Space); });
    EXPECT_EQ(SeriesPixels(), Pixels(At(0)->m_pImage));

    // Another HDR method: the series takes the kernel and parameters and is calculated.
    Spoil();
    Run([&] { Find<GUI::CComboBox>(m_pOperatorDock, "m_pPresetComboBox")->setCurrentIndex(3); });
    EXPECT_EQ(Series()->m_sOperatorName, QStringLiteral("MP_calcPixelFastHDRentropy"));
    EXPECT_FLOAT_EQ(Series()->m_fOperatorParams[4][0], 0.2f);
    EXPECT_EQ(SeriesPixels(), Pixels(At(0)->m_pImage));

    // The compression forces a calculation.
    Spoil();
    Run([&] { Find<HDRSlider>(m_pOperatorDock, "m_pSigmoidSlider")->SpinBox()->setValue(50); });
    EXPECT_FLOAT_EQ(m_pOperatorDock->GetCompression(), 0.75f);
    EXPECT_EQ(SeriesPixels(), Pixels(At(0)->m_pImage));

    // The docks belong to the exposure stage.
    Run([&] { m_Window->SetViewMode(2); });
    EXPECT_FALSE(m_pExposureDock->isHidden());
    EXPECT_FALSE(m_pOperatorDock->isHidden());
    Run([&] { m_Window->SetViewMode(3); });
    EXPECT_TRUE(m_pExposureDock->isHidden());
    EXPECT_TRUE(m_pOperatorDock->isHidden());
}

TEST_F(MainWindowHDRDocks, DeGhostingControlsFindTheGhostsAnew)
{
    // Three shots written through the series' interface: the object stands at (60, 150)
    // in the darker shot and in the master, at (140, 150) in the third.
    constexpr int W = 400, H = 300;
    const auto scene = [](float cx, float cy, float gain) {
        std::vector<uint16_t> image(size_t(W) * H * 3);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float dx = float(x) - cx, dy = float(y) - cy;
                const float v = dx * dx + dy * dy < 14.0f * 14.0f ? 0.95f : 0.15f + 0.5f * float(x) / float(W);
                std::fill_n(&image[(size_t(y) * W + x) * 3], 3, uint16_t(std::min(1.0f, v * gain) * 65535.0f));
            }
        return image;
    };
    auto *series = new CExposureSeries;
    qm_test::sizeSeries(*series, W, H, W, H);
    series->m_Exposures.append(qm_test::exposureOf(scene(60, 150, 0.8f), W, H, W, H, "dark.tif"));
    series->m_Exposures.append(qm_test::exposureOf(scene(60, 150, 1.0f), W, H, W, H, "master.tif"));
    series->m_Exposures.append(qm_test::exposureOf(scene(140, 150, 1.0f), W, H, W, H, "moved.tif"));
    series->m_pMaster = series->m_Exposures[1];
    series->m_pMaster->m_bMaster = true;
    Run([&] { m_Window->SetExposureSeries(series); });
    EXPECT_EQ(m_pExposureDock->PlainTitle(), QStringLiteral("Belichtungsreihe mit 3 Bild(ern)"));
    EXPECT_EQ(m_pExposureDock->GroupBox()->title(), QStringLiteral("dark.tif"));
    const std::vector<uint16_t> master = Pixels(At(1)->m_pImage);
    ASSERT_EQ(SeriesPixels(), master);
    const auto corrections = [&](int n) {
        const int16_t *plane = At(n)->m_pDeGhost;
        long long total = 0;
        for (size_t i = 0; i < size_t(W) * H; ++i)
            total += std::abs(int(plane[i]));
        return total;
    };
    ASSERT_EQ(corrections(2), 0);

    // A sharper de-ghosting: the corrections are found anew, where the object moved.
    Run([&] { Find<HDRSlider>(m_pOperatorDock, "m_pDeGhostSlider")->SpinBox()->setValue(60); });
    EXPECT_FLOAT_EQ(m_Settings.GetDeGhostSharpness(), 59.0f / 99.0f);
    const long long plain = corrections(2);
    EXPECT_GT(plain, 0);
    EXPECT_LT(At(2)->m_pDeGhost[150 * W + 140], 0);
    EXPECT_EQ(At(2)->m_pDeGhost[5 * W + W - 5], 0);
    EXPECT_EQ(corrections(0), 0) << "the same content at another brightness is no ghost";
    EXPECT_EQ(SeriesPixels(), master) << "the series' image is the master's";

    // A gradient from the top weakens the corrections in the middle of the frame.
    Run([&] { Find<GUI::CPushButton>(m_pOperatorDock, "m_pDeGhostGradientButton1")->click(); });
    EXPECT_LT(corrections(2), plain);
    EXPECT_GT(corrections(2), 0);
    Run([&] { Find<GUI::CPushButton>(m_pOperatorDock, "m_pDeGhostGradientResetButton")->click(); });
    EXPECT_FALSE(Find<GUI::CPushButton>(m_pOperatorDock, "m_pDeGhostGradientButton1")->isChecked());
    EXPECT_EQ(corrections(2), plain);

    // The blend only weighs the corrections in the fusion: nothing is searched again.
    std::fill_n(At(2)->m_pDeGhost, size_t(W) * H, int16_t(-5));
    Run([&] { Find<HDRSlider>(m_pOperatorDock, "m_pDeGhostBlendSlider")->SpinBox()->setValue(150); });
    EXPECT_FLOAT_EQ(m_Settings.GetDeGhostIntensity(), 0.75f);
    EXPECT_EQ(corrections(2), 5LL * W * H);
    EXPECT_EQ(SeriesPixels(), master);

    // The local reference bitmaps switched on for the next search.
    Run([&] { Find<QCheckBox>(m_pOperatorDock, "m_pDeGhostLocalCheckBox")->click(); });
    EXPECT_TRUE(m_Settings.IsChecked(ERawCheck::DeGhostLocal));
    EXPECT_EQ(MP_UI_GetDeGhostOption(), 1);
    EXPECT_NE(corrections(2), 5LL * W * H) << "searched anew";
}

// The HDR operator dock shows one control, the preset box: it stands whole in the dock,
// also under the export buttons of a plug-in hand-over, and opens where the user clicks.
TEST_F(MainWindowHDRDocks, ThePresetBoxStandsWholeInItsDock)
{
    ASSERT_NO_FATAL_FAILURE(ShowExposureStage());

    QScrollArea *area = m_pOperatorDock->ScrollArea();
    auto *presets = Find<GUI::CComboBox>(m_pOperatorDock, "m_pPresetComboBox");
    const auto wholeInView = [&](QWidget *widget) {
        const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        return widget->isVisible() && area->viewport()->rect().contains(shown);
    };
    EXPECT_TRUE(wholeInView(presets));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_GE(m_pOperatorDock->height(), 90);
    const int usualHeight = m_pOperatorDock->height();

    // A click on the box's lower edge opens its list; the third entry below is chosen.
    Run([&] { qm_test::ClickInWindow(presets, QPoint(presets->width() / 2, presets->height() - 3)); });
    QWidget *list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr) << "the click did not reach the preset box";
    Run([&] {
        for (int step = 0; step < 3; ++step)
            QTest::keyClick(list->windowHandle(), Qt::Key_Down);
        QTest::keyClick(list->windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(presets->currentIndex(), 3);
    EXPECT_EQ(Series()->m_sOperatorName, QStringLiteral("MP_calcPixelFastHDRentropy"));

    // A hand-over from a filter plug-in adds its export and cancel buttons above the box.
    Run([&] { m_pOperatorDock->SetImportApplication(QStringLiteral("Photoshop"), QStringLiteral("FILTER")); });
    QTest::qWait(50);
    EXPECT_TRUE(wholeInView(Find<QWidget>(m_pOperatorDock, "m_pExportPSButton")));
    EXPECT_TRUE(wholeInView(Find<QWidget>(m_pOperatorDock, "m_pExportCancelButton")));
    EXPECT_TRUE(wholeInView(presets));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    Run([&] { m_pOperatorDock->SetImportApplication(QStringLiteral("none"), QString()); });
    QTest::qWait(50);
    EXPECT_EQ(m_pOperatorDock->height(), usualHeight);
    EXPECT_TRUE(wholeInView(presets));

    // The largest font of the View menu makes title bar and box taller.
    const auto fontSize = [&](const char *text) {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == QLatin1String(text))
                return action;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_NE(fontSize("Fontsize 5"), nullptr);
    Run([&] { fontSize("Fontsize 5")->trigger(); });
    QTest::qWait(50);
    EXPECT_TRUE(wholeInView(presets));
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    Run([&] { fontSize("Fontsize 3")->trigger(); });
}

// A double click on a thumbnail is its press and nothing more: the double click must not
// run the press a second time and take the picture away again.
TEST_F(MainWindowHDRDocks, ADoubleClickOnAThumbnailShowsItsPicture)
{
    ASSERT_NO_FATAL_FAILURE(ShowExposureStage());
    ASSERT_NE(g_pPreviewLabel, nullptr);
    // The weight map of the average method is one grey; the scene is not.
    const auto shownIsOneGrey = [] {
        const QImage shown = g_pPreviewLabel->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb first = shown.pixel(0, 0);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != first)
                    return false;
        return !shown.isNull();
    };
    ASSERT_FALSE(shownIsOneGrey());

    auto *weightMap = Find<HDRExposureLabel>(m_pExposureDock->GroupBox(), "m_pWeightMapLabel");
    auto *colour = Find<HDRExposureLabel>(m_pExposureDock->GroupBox(), "m_pColourLabel");
    const QPoint at = weightMap->mapTo(m_Window.get(), weightMap->rect().center());
    Run([&] { QTest::mouseDClick(m_Window->windowHandle(), Qt::LeftButton, {}, at); });
    EXPECT_TRUE(weightMap->m_bHighlighted);
    EXPECT_FALSE(colour->m_bHighlighted);
    EXPECT_TRUE(shownIsOneGrey()) << "the weight map is not on show after a double click";

    // One click more returns to the series' picture.
    Run([&] { QTest::mouseClick(m_Window->windowHandle(), Qt::LeftButton, {}, at); });
    EXPECT_FALSE(weightMap->m_bHighlighted);
    EXPECT_FALSE(shownIsOneGrey());
}

} // namespace main_window_hdr_docks_test
