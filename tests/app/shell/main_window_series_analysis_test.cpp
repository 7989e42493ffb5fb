// The exposure-series analysis and the significance test of the real main window, on
// series whose differences are made on purpose: a very dark, a very bright and a blurred
// exposure among sharp ones; exposures whose weights are far below the others.

#include "window_fixture.h"

#include "box_script.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "pipeline/pipeline_fakes.h"

#include "shell/series_analysis.h"

#include "model/exposure_series.h"
#include "options/options_model.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace main_window_series_analysis_test
{

constexpr int kSize = 64;

QString S(const char *text)
{
    return QCoreApplication::translate("CExposureSeries", text);
}

// A grey texture with values spread over [low, high] x 65535, the same for every seed.
std::vector<uint16_t> Texture(float low, float high)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(low, high);
    std::vector<uint16_t> image(size_t(kSize) * kSize * 3);
    for (size_t i = 0; i < image.size(); i += 3)
        image[i] = image[i + 1] = image[i + 2] = uint16_t(spread(random) * 65535.0f);
    return image;
}

// A 7 x 7 box blur of an image.
std::vector<uint16_t> Blurred(const std::vector<uint16_t> &image)
{
    std::vector<uint16_t> result(image.size());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, count = 0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        if (yy >= 0 && yy < kSize && xx >= 0 && xx < kSize) {
                            sum += image[(size_t(yy) * kSize + xx) * 3 + c];
                            ++count;
                        }
                    }
                result[(size_t(y) * kSize + x) * 3 + c] = uint16_t(sum / count);
            }
    return result;
}

std::vector<uint16_t> Flat(float level)
{
    return std::vector<uint16_t>(size_t(kSize) * kSize * 3, uint16_t(level * 65535.0f));
}

struct SExposureSpec {
    std::vector<uint16_t> image;
    uint16_t weight = 20000;
    bool active = true;
    bool synthetic = false;
};

// Full size and preview alike; the first exposure is the master.
CExposureSeries *MakeSeries(const std::vector<SExposureSpec> &specs)
{
    auto *series = new CExposureSeries;
    for (size_t n = 0; n < specs.size(); ++n) {
        auto *exposure = new CExposure;
        exposure->m_iWidth = exposure->m_iWidthPrev = kSize;
        exposure->m_iHeight = exposure->m_iHeightPrev = kSize;
        EXPECT_TRUE(exposure->Allocate());
        std::memcpy(exposure->m_pImage, specs[n].image.data(), specs[n].image.size() * 2);
        std::memcpy(exposure->m_pImagePrev, specs[n].image.data(), specs[n].image.size() * 2);
        for (size_t i = 0; i < size_t(kSize) * kSize; ++i)
            exposure->m_pDeGhost[i] = exposure->m_pDeGhostPrev[i] = -100;
        exposure->m_strFilePath = QStringLiteral("/photos/IMG_%1.tif").arg(n + 1);
        exposure->m_strFileName = QStringLiteral("IMG_%1.tif").arg(n + 1);
        exposure->m_bMaster = n == 0;
        exposure->m_bActive = specs[n].active;
        exposure->m_bSynthetic = specs[n].synthetic;
        series->m_Exposures.append(exposure);
    }
    series->m_pMaster = series->m_Exposures.first();
    series->m_iWidth = series->m_iWidthPrev = kSize;
    series->m_iHeight = series->m_iHeightPrev = kSize;
    return series;
}

class MainWindowSeriesTools : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = false;
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }

    // The series as the window's document. weightsByHand: the specs' weights replace the
    // maps the HDR method made, as if the method had made them.
    void OpenWith(const std::vector<SExposureSpec> &specs, bool weightsByHand = true)
    {
        m_Window = Open();
        m_pSeries = MakeSeries(specs);
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(m_pSeries);
        testing::internal::GetCapturedStdout();
        if (!weightsByHand)
            return;
        for (size_t n = 0; n < specs.size(); ++n) {
            CExposure *exposure = m_pSeries->m_Exposures[qsizetype(n)];
            std::fill_n(exposure->m_pWeight, size_t(kSize) * kSize, specs[n].weight);
            std::fill_n(exposure->m_pWeightPrev, size_t(kSize) * kSize, specs[n].weight);
        }
    }

    static std::vector<uint16_t> Plane(const uint16_t *plane)
    {
        return std::vector<uint16_t>(plane, plane + size_t(kSize) * kSize);
    }

    // Runs a command of the window with its boxes answered by the script.
    QStringList Run(void (HDRMainWindow::*command)(), const QStringList &answers)
    {
        return Run([&] { (m_Window.get()->*command)(); }, answers);
    }
    QStringList Run(const std::function<void()> &command, const QStringList &answers = {})
    {
        qm_test::BoxScript script(answers);
        testing::internal::CaptureStdout();
        command();
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        return script.Shown();
    }

    std::vector<bool> ActiveFlags() const
    {
        std::vector<bool> flags;
        for (const CExposure *exposure : std::as_const(m_Window->GetExposureSeries()->m_Exposures))
            flags.push_back(exposure->m_bActive);
        return flags;
    }

    // Outlives the window, which may hold it as its current post-processing.
    CPostProcessing m_Look;
    std::unique_ptr<HDRMainWindow> m_Window;
    CExposureSeries *m_pSeries = nullptr;
};

TEST(ExposureAnalysisJudgement, FlagsFollowTheThresholdsAndTheNeighbours)
{
    const SAnalysisThresholds limits; // s 0.25, d 0.02, b 0.9
    const auto record = [](double sharpness, double luminance, bool active = true) {
        SExposureAnalysis r;
        r.sharpness = sharpness;
        r.luminance = luminance;
        r.active = active;
        return r;
    };
    const struct {
        const char *name;
        std::vector<SExposureAnalysis> records;
        std::vector<int> luminanceFlags;
        std::vector<int> sharpnessFlags;
    } cases[] = {
        // d / 2 itself is dark, not very dark; b itself is no finding.
        {"brightness limits",
         {record(0, double(0.02f / 2.0f)), record(0, 0.0099), record(0, 0.02), record(0, double(0.9f)), record(0, 0.91),
          record(0, 0.96)},
         {-1, -2, 0, 0, 1, 2},
         {0, 0, 0, 0, 0, 0}},
        // Two exposures: each is held against its one neighbour only.
        {"two exposures", {record(1.0, 0.5), record(1.3, 0.5)}, {0, 0}, {2, 0}},
        {"slightly blurred", {record(1.2, 0.5), record(1.0, 0.5), record(1.1, 0.5)}, {0, 0, 0}, {0, 1, 0}},
        // A neighbour without a measure takes no part; an inactive one does, but gets no flag.
        {"neighbours", {record(0.0, 0.5), record(1.0, 0.5), record(2.0, 0.5, false)}, {0, 0, 0}, {0, 2, 0}},
        {"dark and blurred", {record(0.5, 0.001), record(1.0, 0.5)}, {-2, 0}, {2, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SExposureAnalysis> records = c.records;
        ClassifyExposureAnalysis(records, limits);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].luminanceFlag, c.luminanceFlags[i]) << i;
            EXPECT_EQ(records[i].sharpnessFlag, c.sharpnessFlags[i]) << i;
        }
    }
}

TEST(ExposureAnalysisJudgement, SharpnessMeasureFallsWithBlurAndNeedsMiddleTones)
{
    // The measure takes pixels whose channel sum lies between 0.05 and 0.95 of full scale.
    const std::vector<uint16_t> sharp = Texture(0.05f, 0.25f);
    const std::vector<uint16_t> detail(size_t(kSize) * kSize, 65535);
    const auto measure = [&](const std::vector<uint16_t> &image) {
        return HDRMainWindow::CalcDetailSharpness(image.data(), detail.data(), kSize, kSize, 0, kSize, 0, kSize);
    };
    const double sharpMeasure = measure(sharp);
    EXPECT_GT(sharpMeasure, 0.05);
    EXPECT_LT(measure(Blurred(sharp)), sharpMeasure / 2.0);
    EXPECT_EQ(measure(Flat(0.5f)), 0.0) << "no contrast";
    EXPECT_EQ(measure(Texture(0.96f, 0.99f)), 0.0) << "no middle tones";
    EXPECT_EQ(HDRMainWindow::CalcDetailSharpness(sharp.data(), detail.data(), kSize, kSize, 10, 10, 0, kSize), 0.0)
        << "an empty rectangle";
    EXPECT_DOUBLE_EQ(HDRMainWindow::CalcMeanWeight(detail.data(), kSize, kSize), 65535.0);
}

TEST_F(MainWindowSeriesTools, AnalysisReportsTheOddExposuresAndDeactivatesThem)
{
    const std::vector<uint16_t> sharp = Texture(0.05f, 0.25f);
    OpenWith({{sharp},
              {Texture(0.002f, 0.006f)},
              {Blurred(sharp)},
              {Texture(0.07f, 0.27f)},
              {Texture(0.97f, 0.99f)},
              {sharp, 20000, true, true}});
    QAction *command = nullptr;
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr("Belichtungsreihe analysieren..."))
            command = action;
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());

    qm_test::BoxScript script({S("Belichtungsreihenanalyse: Alle entfernen")});
    testing::internal::CaptureStdout();
    command->trigger();
    m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_EQ(script.Shown().size(), 1) << m_sOutput.toStdString();
    const QString report = script.Shown()[0];
    EXPECT_TRUE(report.startsWith(S("Belichtungsreihenanalyse: Window Caption")));
    const QString lines[] = {QStringLiteral("002: IMG_2.tif - sehr dunkel"),
                             QStringLiteral("003: IMG_3.tif - unscharf"), QStringLiteral("005: IMG_5.tif - sehr hell"),
                             QStringLiteral("luminance_count: 2 - sharpness_count: 1")};
    for (const QString &line : lines)
        EXPECT_TRUE(m_sOutput.contains(line)) << line.toStdString() << "\n" << m_sOutput.toStdString();
    EXPECT_FALSE(m_sOutput.contains(QStringLiteral("Nr: 006"))) << "the synthetic exposure is not measured";
    EXPECT_TRUE(report.contains(HDRMainWindow::tr("Belichtungsreihenanalyse: Lum -2")));
    EXPECT_TRUE(report.contains(HDRMainWindow::tr("Belichtungsreihenanalyse: Sharp 2")));
    EXPECT_FALSE(report.contains(QStringLiteral("IMG_1.tif")));
    EXPECT_FALSE(report.contains(QStringLiteral("IMG_4.tif")));

    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{true, false, false, true, false, true}));
    EXPECT_EQ(m_Window->GetExposureSeries(), m_pSeries);
}

TEST_F(MainWindowSeriesTools, BackInTheExposureStageTheSeriesIsRecalculatedAndSaved)
{
    const std::vector<uint16_t> sharp = Texture(0.05f, 0.25f);
    const std::vector<uint16_t> third = Texture(0.07f, 0.27f);
    OpenWith({{sharp}, {Texture(0.002f, 0.006f)}, {third}});
    m_Window->resize(1400, 900);
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    const auto *exposureDock = m_Window->findChild<QDockWidget *>(QStringLiteral("m_pExposureSeriesDock"));
    ASSERT_NE(exposureDock, nullptr);
    const auto seriesPixels = [&] {
        return std::vector<uint16_t>(m_pSeries->m_pImage, m_pSeries->m_pImage + sharp.size());
    };

    // Worked on in the post-processing stage, then back to the exposures through the
    // analysis, with real-time calculation off.
    m_Look.Operators().append(basicTools(0.8f, 0.7f, 0.3f));
    testing::internal::CaptureStdout();
    m_Window->updatePostProcessing(&m_Look, nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(m_Window->GetCurrentPostProcessing(), &m_Look);
    EXPECT_FALSE(exposureDock->isVisible());
    CProgramState::Instance()->m_bRealTime = false;
    Run(&HDRMainWindow::AnalyseExposureSeries, {S("Belichtungsreihenanalyse; Belichtungsprobleme deaktivieren")});
    ASSERT_EQ(ActiveFlags(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(exposureDock->isVisible());
    EXPECT_EQ(seriesPixels(), sharp) << "the master's picture";

    // The save writes the picture shown, the series', without offering the result's crop.
    bool cropOffered = false;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("stage.tiff"));
    {
        const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                dialog->selectFile(path);
                static_cast<QDialog *>(dialog)->accept();
                return;
            }
            cropOffered = true;
            static_cast<QDialog *>(modal)->reject();
        });
        testing::internal::CaptureStdout();
        m_Window->saveResultImage();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_FALSE(cropOffered);
    const qm_test::Bitmap saved = qm_test::loadByContent(path);
    ASSERT_TRUE(saved);
    std::vector<uint16_t> written;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int c = 0; c < 3; ++c)
                written.push_back(uint16_t(qm_test::bitmapChannel(saved.get(), x, y, c)));
    EXPECT_EQ(written, sharp);

    // An exposure switched off waits for the recalculate button, which makes the series'
    // picture anew from the next reference and stays in the exposure stage.
    Run([&] { m_Window->activateExposure(m_pSeries->m_Exposures[0], false); });
    EXPECT_EQ(seriesPixels(), sharp);
    auto *recalc = m_Window->findChild<QWidget *>(QStringLiteral("recalcButton"));
    ASSERT_NE(recalc, nullptr);
    ASSERT_TRUE(recalc->isVisible() && recalc->isEnabled());
    Run([&] {
        QTest::mouseClick(m_Window->windowHandle(), Qt::LeftButton, {},
                          recalc->mapTo(m_Window.get(), recalc->rect().center()));
    });
    EXPECT_EQ(seriesPixels(), third);
    EXPECT_TRUE(exposureDock->isVisible());
    EXPECT_FALSE(m_Window->IsPostProcessingStageActive());
}

TEST_F(MainWindowSeriesTools, AnalysisClosedChangesNothingAndTheLastActiveStaysActive)
{
    // Only exposure problems: closing keeps all; deactivating all keeps the one nearest
    // the master active.
    // Measured at full size, then back in the preview mode the user had.
    CProgramState::Instance()->m_bPreviewMode = true;
    OpenWith({{Texture(0.002f, 0.006f)}, {Texture(0.97f, 0.99f)}, {Texture(0.97f, 0.99f)}});
    QStringList shown = Run(&HDRMainWindow::AnalyseExposureSeries, {S("Belichtungsreihenanalyse: Schließen")});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);

    shown =
        Run(&HDRMainWindow::AnalyseExposureSeries, {S("Belichtungsreihenanalyse; Belichtungsprobleme deaktivieren")});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{true, false, false}));
}

TEST_F(MainWindowSeriesTools, SignificanceTestRemovesTheExposuresWithoutWeight)
{
    const std::vector<uint16_t> image = Texture(0.3f, 0.7f);
    // Four tested exposures: the threshold is 655.35 / 2.
    OpenWith({{image, 100}, {image, 30000}, {image, 327}, {image, 30000}, {image, 0, false}, {image, 0, true, true}});
    const QStringList shown =
        Run(&HDRMainWindow::RemoveUnusedExposures, {S("Gewichtsbasiert"), S("Entfernen"), S("Nicht neu laden")});
    ASSERT_EQ(shown.size(), 3) << m_sOutput.toStdString();
    EXPECT_TRUE(shown[1].startsWith(S("Ungenutzte Bilder entfernen?"))) << "two found: the plural texts";
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("Nr: 001 -   100.00 | 65535.00 -   100.00/  327.67")))
        << m_sOutput.toStdString();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("(*) IMG_3.tif")));
    EXPECT_FALSE(m_sOutput.contains(QStringLiteral("(*) IMG_2.tif")));

    // The master went too; inactive and synthetic exposures stay.
    const CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_EQ(series, m_pSeries);
    QStringList left;
    for (const CExposure *exposure : std::as_const(series->m_Exposures))
        left << exposure->GetFileName();
    EXPECT_EQ(left, (QStringList{QStringLiteral("IMG_2.tif"), QStringLiteral("IMG_4.tif"), QStringLiteral("IMG_5.tif"),
                                 QStringLiteral("IMG_6.tif")}));
    ASSERT_NE(series->m_pMaster, nullptr);
    EXPECT_TRUE(series->m_Exposures.contains(series->m_pMaster));
}

TEST_F(MainWindowSeriesTools, SignificanceTestCancelledOrWithNothingFoundChangesNothing)
{
    const std::vector<uint16_t> image = Texture(0.3f, 0.7f);
    OpenWith({{image, 100}, {image, 30000}, {Flat(0.5f), 30000}});
    // Cancelled in the method box, then in the removal box.
    EXPECT_EQ(Run(&HDRMainWindow::RemoveUnusedExposures, {S("Abbrechen")}).size(), 1);
    EXPECT_EQ(Run(&HDRMainWindow::RemoveUnusedExposures, {S("Gewichtsbasiert"), S("Abbrechen")}).size(), 2);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.size(), 3);

    // By content, the flat exposure adds nothing although it has weight.
    const QStringList shown = Run(&HDRMainWindow::RemoveUnusedExposures, {S("Inhaltsbasiert"), S("Abbrechen")});
    ASSERT_EQ(shown.size(), 2) << m_sOutput.toStdString();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("(*) IMG_3.tif"))) << m_sOutput.toStdString();
    EXPECT_FALSE(m_sOutput.contains(QStringLiteral("(*) IMG_2.tif")));

    // Every exposure significant: the information box, nothing removed.
    OpenWith({{image, 30000}, {image, 30000}});
    const QStringList nothing = Run(&HDRMainWindow::RemoveUnusedExposures, {S("Gewichtsbasiert")});
    ASSERT_EQ(nothing.size(), 2);
    EXPECT_TRUE(nothing[1].startsWith(HDRMainWindow::tr("Es konnten keine ungenutzten Bilder gefunden werden.")));
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.size(), 2);
}

TEST_F(MainWindowSeriesTools, SignificanceTestNeverRemovesEveryExposure)
{
    const std::vector<uint16_t> image = Texture(0.3f, 0.7f);
    OpenWith({{image, 10}, {image, 200}, {image, 50}});
    const QStringList shown =
        Run(&HDRMainWindow::RemoveUnusedExposures, {S("Gewichtsbasiert"), S("Entfernen"), S("Nicht neu laden")});
    ASSERT_EQ(shown.size(), 3) << m_sOutput.toStdString();
    const CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_EQ(series->m_Exposures.size(), 1);
    EXPECT_EQ(series->m_Exposures[0]->GetFileName(), QStringLiteral("IMG_2.tif")) << "the strongest stays";
}

TEST_F(MainWindowSeriesTools, TheSignificanceTestMeasuresTheWeightMapsOfTheChosenMethod)
{
    // Two textured exposures, one that is nearly white all over, and an inactive one.
    OpenWith({{Texture(0.3f, 0.7f)}, {Texture(0.05f, 0.4f)}, {Flat(0.97f)}, {Texture(0.3f, 0.7f), 0, false}}, false);
    // Until a calculation makes them the weights are 0, never what the memory held.
    EXPECT_EQ(Plane(m_pSeries->m_Exposures[3]->m_pWeightPrev), std::vector<uint16_t>(size_t(kSize) * kSize, 0));

    // The method chosen in the HDR operator dock, "Durchschnitt" at 20 %, weighs every
    // pixel of every active exposure 0.2 (stored 0.2 x 65534 + 1).
    const auto *operatorDock = m_Window->findChild<QDockWidget *>(QStringLiteral("m_pHDROperatorDock"));
    ASSERT_NE(operatorDock, nullptr);
    auto *presets = operatorDock->findChild<QComboBox *>(QStringLiteral("m_pPresetComboBox"));
    ASSERT_NE(presets, nullptr);
    // Picked from another preset, since the dock may show the first one already.
    testing::internal::CaptureStdout();
    presets->setCurrentIndex(1);
    presets->setCurrentIndex(0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(m_pSeries->m_sOperatorName, QStringLiteral("MP_calcPixelHDRaverage"));
    const std::vector<uint16_t> fifth(size_t(kSize) * kSize, uint16_t(int(0.2f * 65534.0f + 1.0f)));
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Plane(m_pSeries->m_Exposures[n]->m_pWeight), fifth) << n;
        EXPECT_EQ(Plane(m_pSeries->m_Exposures[n]->m_pWeightPrev), fifth) << n;
    }

    // By content the white exposure adds nothing where it has weight: it alone is unused,
    // and it alone goes.
    const QStringList shown =
        Run(&HDRMainWindow::RemoveUnusedExposures, {S("Inhaltsbasiert"), S("Entfernen"), S("Nicht neu laden")});
    ASSERT_EQ(shown.size(), 3) << m_sOutput.toStdString();
    EXPECT_TRUE(shown[1].startsWith(S("Ungenutztes Bild entfernen?"))) << shown[1].toStdString();
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("(*) IMG_3.tif"))) << m_sOutput.toStdString();
    EXPECT_EQ(m_sOutput.count(QStringLiteral("(*)")), 1) << m_sOutput.toStdString();
    QStringList left;
    for (const CExposure *exposure : std::as_const(m_Window->GetExposureSeries()->m_Exposures))
        left << exposure->GetFileName();
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("IMG_1.tif"), QStringLiteral("IMG_2.tif"), QStringLiteral("IMG_4.tif")}));
}

TEST_F(MainWindowSeriesTools, TheReloadOfTheReducedSequenceAsksToSaveTheWorkFirst)
{
    const std::vector<uint16_t> image = Texture(0.3f, 0.7f);
    OpenWith({{image, 100}, {image, 30000}, {image, 30000}});
    // The sequence on disk, so that the reload can read it.
    for (CExposure *exposure : std::as_const(m_pSeries->m_Exposures)) {
        exposure->m_strFilePath = QDir::current().absoluteFilePath(exposure->m_strFileName + QStringLiteral(".png"));
        qm_test::writePng16(exposure->m_strFilePath, image, kSize, kSize);
    }
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = true;
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr("Projekt speichern"))
            action->setEnabled(true);
    ASSERT_TRUE(m_Window->HasUnsavedChanges());
    const QString question = HDRMainWindow::tr("Warnung") + QStringLiteral(" | ") +
                             HDRMainWindow::tr("Projekt nicht gespeichert. Speichern?");

    const QStringList shown =
        Run(&HDRMainWindow::RemoveUnusedExposures,
            {S("Gewichtsbasiert"), S("Entfernen"), S("Neu Laden"), HDRMainWindow::tr("Abbrechen")});
    ASSERT_EQ(shown.size(), 4) << shown.join('\n').toStdString();
    EXPECT_EQ(shown[3], question);
    EXPECT_EQ(m_Window->GetExposureSeries(), m_pSeries) << "the work stays";
    EXPECT_TRUE(m_Window->HasUnsavedChanges());
    EXPECT_EQ(m_pSeries->m_Exposures.size(), 2);
}

TEST_F(MainWindowSeriesTools, TheSharpnessCheckKeepsTheSharperHalfOfNearlyEqualFrames)
{
    m_Window = Open();
    // Five light frames of one scene, each a little softer than the one before: the
    // texture mixed with its blur by 0 to 0.4 per cent.
    const std::vector<uint16_t> sharp = Texture(0.2f, 0.6f);
    const std::vector<uint16_t> soft = Blurred(sharp);
    QStringList frames;
    for (int k = 0; k < 5; ++k) {
        std::vector<uint16_t> frame(sharp.size());
        const float mix = 0.001f * float(k);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint16_t(float(sharp[i]) * (1.0f - mix) + float(soft[i]) * mix + 0.5f);
        frames << QDir::current().absoluteFilePath(QStringLiteral("light_%1.png").arg(k));
        qm_test::writePng16(frames.last(), frame, kSize, kSize);
    }
    QStringList kept = frames;
    bool goOn = false;
    {
        qm_test::BoxScript script({S("Schärfe prüfen"), S("50%")});
        testing::internal::CaptureStdout();
        goOn = m_Window->CheckLightFrameSharpness(kept, -1, -1, false);
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        ASSERT_EQ(script.Shown().size(), 2) << m_sOutput.toStdString();
    }
    EXPECT_TRUE(goOn);
    // At most half of the frames go, the least sharp ones; the sharpest always stays.
    EXPECT_GE(kept.size(), 3) << m_sOutput.toStdString();
    EXPECT_LT(kept.size(), 5) << "frames of different sharpness: the softest goes";
    EXPECT_EQ(kept, frames.mid(0, kept.size())) << m_sOutput.toStdString();
    // The answers are remembered for the next stacking.
    const QSettings options(Helper::UserFilePath(QStringLiteral("laststackingoptions.ini")), QSettings::IniFormat);
    EXPECT_EQ(options.value(QStringLiteral("percentilsharpenMode")).toInt(), 2);
}

} // namespace main_window_series_analysis_test
