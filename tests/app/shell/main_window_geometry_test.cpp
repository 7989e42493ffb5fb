// Crop of the source images through the real main window and its crop window: the
// selection becomes a pixel rectangle of at least 500 x 500 pixels (as far as the image
// reaches), and the series keeps exactly those pixels.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"

#include "model/exposure_series.h"
#include "app/tools/crop_test_support.h"
#include "support/quietly.h"
#include "support/window_input.h"
#include "pipeline/post_processing.h"
#include "tools/crop_window.h"
#include "views/image_preview.h"
#include "views/preview_label.h"
#include "core/engine_state.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/program_state.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include <vector>

namespace main_window_geometry_test {

// Exact in single precision for sides of 2048 and 1024, so the writer's crop rule reads
// back the very pixel.
float Fraction(int pixel, int size)
{
    return float(pixel) / float(size);
}

class MainWindowGeometry : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = false;
        m_Window = Open();
    }
    void TearDown() override
    {
        m_Window.reset();
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    // A series of the given size without exposures: enough for the rectangle rule.
    void SizedSeries(int width, int height)
    {
        auto *series = new CExposureSeries;
        series->m_iWidth = uint32_t(width);
        series->m_iHeight = uint32_t(height);
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(series);
        testing::internal::GetCapturedStdout();
    }

    // Loaded pictures keep their pixels: no import adjustment.
    qm_test::NeutralRawSettings m_Settings;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowGeometry, TheCropRectangleKeepsAtLeast500By500Pixels)
{
    qint32 x1 = -1, x2 = -1, y1 = -1, y2 = -1;
    SCropData none;
    EXPECT_EQ(m_Window->CalcCropRectCoordsFromCropData(&none, &x1, &x2, &y1, &y2), -2) << "no series";
    EXPECT_EQ(std::vector<int>({x1, x2, y1, y2}), std::vector<int>({0, 500, 0, 500}));

    SizedSeries(2048, 1024);
    EXPECT_EQ(m_Window->CalcCropRectCoordsFromCropData(nullptr, &x1, &x2, &y1, &y2), -2);
    EXPECT_EQ(std::vector<int>({x1, x2, y1, y2}), std::vector<int>({0, 500, 0, 500}));
    const struct {
        int left, right, top, bottom; // the selection in pixels
        int result;
        int x1, x2, y1, y2; // the rectangle
        const char *what;
    } cases[] = {
        {874, 1174, 112, 912, -9, 774, 1274, 112, 912, "300 wide grows about its centre"},
        {0, 200, 0, 1024, -9, 0, 500, 0, 1024, "at the left edge it grows to the right only"},
        {1948, 2048, 0, 1024, -9, 1548, 2048, 0, 1024, "at the right edge it grows to the left only"},
        {100, 1900, 500, 600, -9, 100, 1900, 300, 800, "too low grows up and down"},
        {100, 1900, 0, 1024, 0, 100, 1900, 0, 1024, "large enough stays"},
        {1000, 1001, 512, 513, -9, 750, 1251, 262, 763, "a one-pixel selection grows from its point"},
        {1000, 1000, 512, 512, 0, 0, 2048, 0, 1024, "an empty selection stands for the whole image"},
        {1200, 1000, 0, 1024, 0, 0, 2048, 0, 1024, "a crossed one too"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SCropData crop;
        crop.SetCrop(Fraction(c.left, 2048), Fraction(c.top, 1024), Fraction(c.right, 2048), Fraction(c.bottom, 1024));
        EXPECT_EQ(m_Window->CalcCropRectCoordsFromCropData(&crop, &x1, &x2, &y1, &y2), c.result);
        EXPECT_EQ(std::vector<int>({x1, x2, y1, y2}), std::vector<int>({c.x1, c.x2, c.y1, c.y2}));
        // Outputs may be left out.
        EXPECT_EQ(m_Window->CalcCropRectCoordsFromCropData(&crop, nullptr, nullptr, nullptr, nullptr), c.result);
    }

    // An image smaller than the minimum ends at its own size instead of growing for ever.
    SizedSeries(400, 300);
    SCropData small;
    small.SetCrop(0.25f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(m_Window->CalcCropRectCoordsFromCropData(&small, &x1, &x2, &y1, &y2), -9);
    EXPECT_EQ(std::vector<int>({x1, x2, y1, y2}), std::vector<int>({0, 400, 0, 300}));
}

TEST_F(MainWindowGeometry, TheCropWindowsSelectionCropsTheSourceImages)
{
    constexpr int kWidth = 640, kHeight = 560;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0303.png"));
    const std::vector<uint16_t> image = qm_test::gradientImage(kWidth, kHeight);
    qm_test::writePng16(path, image, kWidth, kHeight);
    auto *bar = m_Window->findChild<QToolBar *>(QStringLiteral("toolBarImage"));
    const auto cropThroughWindow = [&](int left, int top, int right, int bottom, bool accept, QString *warning) {
        testing::internal::CaptureStdout();
        // The previous picture is dropped unsaved; the warning, should one come, is
        // answered and read.
        const QString saveQuestion = HDRMainWindow::tr("Projekt nicht gespeichert. Speichern?");
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                    if (box->informativeText() == saveQuestion) {
                        for (QAbstractButton *button : box->buttons())
                            if (button->text() == HDRMainWindow::tr("Nein"))
                                button->click();
                        continue;
                    }
                    if (warning)
                        *warning = box->text();
                    box->accept();
                }
        });
        answer.start(10);
        ASSERT_TRUE(m_Window->loadImage(path, true));
        const auto select = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal->objectName(), QStringLiteral("crop_window"));
            // The selection as the label holds it: in its own pixels, so the image pixels
            // come out within the label's scale of the ones asked for.
            auto *window = static_cast<CCropWindow *>(modal);
            // A free selection, away from the image's own ratio the window opens on.
            modal->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"))->setCurrentIndex(0);
            Helper::CBoundedRectF wanted;
            wanted.SetValues(float(left) / kWidth, float(top) / kHeight, float(right) / kWidth,
                             float(bottom) / kHeight);
            window->Label()->Selection()->SetRelativeSelection(wanted);
            window->OnUpdate(CCropWindow::eUPDATE_CONTROLS);
            auto *button = modal->findChild<QAbstractButton *>(
                QLatin1String(accept ? "CropApplyButton" : "CropSeriesCancelButton"));
            ASSERT_TRUE(button->isVisible() && button->isEnabled());
            button->click();
        });
        auto *tools = bar->findChild<QAbstractButton *>(QStringLiteral("toolsButton"));
        if (!tools->isChecked())
            tools->click(); // unfolds the tools
        bar->findChild<QAbstractButton *>(QStringLiteral("cropButton"))->click();
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
    };
    const auto kept = [&](int left, int top, int right, int bottom) {
        std::vector<uint16_t> pixels;
        for (int y = top; y < bottom; ++y)
            pixels.insert(pixels.end(), image.begin() + (size_t(y) * kWidth + left) * 3,
                          image.begin() + (size_t(y) * kWidth + right) * 3);
        return pixels;
    };
    // The rectangle the main window cut for the last selection, as it reports it.
    const auto chosen = [&] {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Crop to \\((\\d+),(\\d+)\\) - \\((\\d+),(\\d+)\\)")).match(m_sOutput);
        EXPECT_TRUE(match.hasMatch());
        std::vector<int> edges;
        for (int i = 1; i <= 4; ++i)
            edges.push_back(match.captured(i).toInt());
        return edges;
    };
    const auto master = [&] {
        const CExposure *m = m_Window->GetExposureSeries()->m_pMaster;
        return std::vector<uint16_t>(m->m_pImage, m->m_pImage + size_t(m->m_iWidth) * m->m_iHeight * 3);
    };

    // Large enough: exactly the selection, and no warning.
    QString warning;
    cropThroughWindow(70, 20, 620, 540, true, &warning);
    EXPECT_TRUE(warning.isEmpty());
    const std::vector<int> r = chosen();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r[size_t(i)], std::vector<int>({70, 20, 620, 540})[size_t(i)], 3) << i;
    CExposureSeries *series = m_Window->GetExposureSeries();
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(r[2] - r[0], r[3] - r[1]));
    EXPECT_EQ(master(), kept(r[0], r[1], r[2], r[3]));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iOriginalImageCropOpened")), 1);

    // Too narrow: widened to 500 pixels, pushed off the left edge, after a warning.
    cropThroughWindow(100, 50, 400, 560, true, &warning);
    EXPECT_EQ(warning,
              HDRMainWindow::tr("Gewählter Ausschnitt unterschreitet die Mindestgröße. Ausschnitt wird anpasst"));
    series = m_Window->GetExposureSeries();
    const std::vector<int> narrow = chosen();
    EXPECT_EQ(std::vector<int>({narrow[0], narrow[2]}), std::vector<int>({0, 500}))
        << "grown to 500 pixels, pushed off the left edge";
    EXPECT_NEAR(narrow[1], 50, 3);
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(500, narrow[3] - narrow[1]));
    EXPECT_EQ(master(), kept(0, narrow[1], 500, narrow[3]));
    EXPECT_EQ(series->m_pMaster->m_iWidth, 500u) << "the exposure itself was cropped";

    // Cancelled: the source images stay whole.
    cropThroughWindow(100, 50, 400, 560, false, nullptr);
    series = m_Window->GetExposureSeries();
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(kWidth, kHeight));
    EXPECT_EQ(master(), image);
}

TEST_F(MainWindowGeometry, TheViewsSwitchesRecalculateTheSeriesAndForgetTheSelection)
{
    constexpr int kWidth = 640, kHeight = 560;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0404.png"));
    qm_test::writePng16(path, qm_test::gradientImage(kWidth, kHeight), kWidth, kHeight);
    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    auto *crop = m_Window->findChild<CCropWindow *>(QStringLiteral("crop_window"));
    ASSERT_TRUE(view && crop);
    // Without a document the switches do nothing.
    emit view->showLimitsClicked();
    emit view->showHeatmapClicked();
    emit view->geometryClicked();

    testing::internal::CaptureStdout();
    ASSERT_TRUE(m_Window->loadImage(path, true));
    // A loaded picture opens in the post-processing stage; the view shows the series in
    // the exposure stage.
    m_Window->editExposureLatitude();
    CExposureSeries *series = m_Window->GetExposureSeries();
    CExposure *master = series->m_pMaster;
    const size_t samples = size_t(kWidth) * kHeight * 3;
    const auto seriesImage = [&] { return std::vector<uint16_t>(series->m_pImage, series->m_pImage + samples); };
    const auto masterImage = [&] { return std::vector<uint16_t>(master->m_pImage, master->m_pImage + samples); };

    // A change the calculation state does not see: the heat map and the geometry switch
    // calculate anew all the same.
    std::fill_n(master->m_pImage, samples, uint16_t(1234));
    emit view->showHeatmapClicked();
    EXPECT_EQ(seriesImage(), masterImage());
    std::fill_n(master->m_pImage, samples, uint16_t(4321));
    testing::internal::GetCapturedStdout();

    // A selection in the crop window does not outlive a change of the geometry.
    {
        const auto select = qm_test::WhenModalShows([](QWidget *modal) {
            auto *window = static_cast<CCropWindow *>(modal);
            // The left edge dragged a quarter of the way in.
            const int width = window->Label()->Selection()->m_rectBounds.Right() -
                              window->Label()->Selection()->m_rectBounds.Left();
            qm_test::CropDragHandle(window, 6, QPoint(width / 4, 0));
            // The picture (of the uniform series image) shows the dropped columns shaded.
            const QImage shown = window->Label()->pixmap().toImage();
            ASSERT_FALSE(shown.isNull());
            const int middle = shown.height() / 2;
            const QRgb background = 0xFF000000u | QRgb(MP_UI_GetBackgroundColor());
            int first = 0;
            while (first < shown.width() && shown.pixel(first, middle) == background)
                ++first;
            ASSERT_LT(first + 1, shown.width() / 2);
            const QRgb dropped = shown.pixel(first + 1, middle), kept = shown.pixel(shown.width() / 2, middle);
            EXPECT_TRUE(qRed(dropped) == qGreen(dropped) && qGreen(dropped) == qBlue(dropped));
            EXPECT_NE(dropped, kept);
            modal->findChild<QAbstractButton *>(QStringLiteral("CropSaveButton"))->click();
        });
        const SCropWindowResult chosen = crop->Show(CCropWindow::eModeSave);
        EXPECT_FALSE(chosen.bCancelled);
        EXPECT_TRUE(chosen.cropData.bCropUsed);
        EXPECT_NEAR(chosen.cropData.rectCrop.Left(), 0.25f, 0.01f);
    }
    qm_test::Quietly([&] { emit view->geometryClicked(); });
    EXPECT_EQ(seriesImage(), masterImage());
    EXPECT_FALSE(crop->CropData().bCropUsed);
    EXPECT_EQ(crop->CropData().rectCrop.Left(), 0.0f);

    // The limits switch shows the series again.
    emit view->showLimitsClicked();
    EXPECT_EQ(view->previewLabel()->pixmap().toImage(), series->GetPixmap(-1, -1).toImage());
}

// With real-time mode off a turn of the source images still brings the turned result:
// the old picture must not stay on show with nothing left for the recalculate button.
TEST_F(MainWindowGeometry, WithRealTimeOffATurnShowsTheTurnedResult)
{
    constexpr int kWidth = 640, kHeight = 560;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0405.png"));
    qm_test::writePng16(path, qm_test::gradientImage(kWidth, kHeight), kWidth, kHeight);
    ASSERT_TRUE(qm_test::Quietly([&] { return m_Window->loadImage(path, true); }));
    m_Window->resize(1600, 1000);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    ASSERT_NE(view, nullptr);
    const QImage before = view->previewLabel()->pixmap().toImage();
    ASSERT_EQ(before.size(), QSize(kWidth, kHeight)) << "the post-processing result on show";

    qm_test::Quietly([&] { qm_test::ClickInWindow(view->realTimeButton()); });
    ASSERT_FALSE(CProgramState::Instance()->m_bRealTime);
    if (!view->toolsButton()->isChecked())
        qm_test::ClickInWindow(view->toolsButton());
    auto *turn = m_Window->findChild<QAbstractButton *>(QStringLiteral("rotateRightButton"));
    ASSERT_TRUE(turn && turn->isVisible());
    qm_test::Quietly([&] { qm_test::ClickInWindow(turn); });

    EXPECT_EQ(view->previewLabel()->pixmap().size(), QSize(kHeight, kWidth)) << "the turned result on show";
    EXPECT_EQ(CPostProcessing::GetResultSize(), QSize(kHeight, kWidth)) << "what a save would write";
    // The left column of the source is now the top row of the result.
    const QImage after = view->previewLabel()->pixmap().toImage();
    for (int y = 0; y < kHeight; y += 37)
        EXPECT_EQ(after.pixel(kHeight - 1 - y, 0), before.pixel(0, y)) << y;
    EXPECT_FALSE(CProgramState::Instance()->m_bRealTime) << "the mode stays off";
    EXPECT_FALSE(view->isRecalcEnabled()) << "nothing is left to recalculate";
}

} // namespace main_window_geometry_test
