// The benchmark window: its phases, figures, star rating and score buckets, the report
// built from the counted frames with the usage events of a run, real frames on the test
// picture with the engine's settings kept, a short run shown and left with the exit
// button, and a new run at each showing.

#include "batch/benchmark_window.h"

#include "batch/benchmark_speedometer.h"

#include "app/foundation/fake_main_window.h"

#include "core/engine_state.h"
#include "core/params.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <array>
#include <cstring>
#include <memory>

namespace benchmark_window_test
{

// A main window that records the usage events it is sent.
class EventRecorder : public qm_test::FakeMainWindow
{
public:
    void ReportUsageEvent(const QString &key) override { events << key; }
    QStringList events;
};

class BenchmarkWindow : public testing::Test
{
protected:
    void SetUp() override { qm_test::StartEngineWithScreenWidth(1920); }

    // Five phases of 10 ms frames, the way the run counts them.
    static void CountTenMsFrames(HDRBenchmarkWindow &window)
    {
        for (int phase = 0; phase < 5; ++phase)
            window.CountFrame(1000.0 + 5000.0 * phase, 10.0);
    }

    EventRecorder m_Main;
};

TEST_F(BenchmarkWindow, PhasesFiguresStarsAndBuckets)
{
    const struct {
        double t;
        int phase;
    } phases[] = {{0.0, 0},     {0.5, 1},     {4999.9, 1},  {5000.0, 0},  {5000.1, 2}, {15000.0, 0},
                  {19999.0, 4}, {24999.9, 5}, {25000.0, 0}, {25000.1, 6}, {90000.0, 6}};
    for (const auto &[t, phase] : phases)
        EXPECT_EQ(HDRBenchmarkWindow::PhaseAt(t), phase) << t;

    // 10 ms frames: 2560 / 10.001 x 768 x 768 / 10^6 in every phase.
    const float megapixels = HDRBenchmarkWindow::MegapixelsPerSecond(30.0f, 3.0f);
    EXPECT_EQ(QString::asprintf("%6.2f ", double(megapixels)), QStringLiteral("150.98 "));
    EXPECT_EQ(HDRBenchmarkWindow::MegapixelsPerSecond(0.0f, 0.0f), 0.0f);
    const float score = HDRBenchmarkWindow::Score({megapixels, megapixels, megapixels, megapixels, megapixels});
    EXPECT_EQ(QString::asprintf("%6.0f ", double(score)), QStringLiteral(" 10468 "));

    const QString full = QStringLiteral("<img src=\":images/Star100.png\">");
    const QString empty = QStringLiteral("<img src=\":images/Star000.png\">");
    const QString quarter = QStringLiteral("<img src=\":images/Star025.png\">");
    const QString half = QStringLiteral("<img src=\":images/Star050.png\">");
    const QString threeQuarters = QStringLiteral("<img src=\":images/Star075.png\">");
    const struct {
        float score;
        QString stars;
        const char *event;
    } ratings[] = {
        {0.0f, full + empty + empty + empty + empty + " (1/5)", "0583_Benchmark_to00500pts"},
        {500.0f, full + empty + empty + empty + empty + " (1/5)", "0583_Benchmark_to00500pts"},
        {999.0f, full + empty + empty + empty + empty + " (1/5)", "0584_Benchmark_to01000pts"},
        {1000.0f, full + quarter + empty + empty + empty + " (1.25/5)", "0584_Benchmark_to01000pts"},
        {1700.0f, full + threeQuarters + empty + empty + empty + " (1.75/5)", "0586_Benchmark_to02000pts"},
        {3500.0f, full + full + half + empty + empty + " (2.5/5)", "0588_Benchmark_to04000pts"},
        {score, full + full + full + full + empty + " (4/5)", "0592_Benchmark_to12500pts"},
        {15999.0f, full + full + full + full + threeQuarters + " (4.75/5)", "0594_Benchmark_to20000pts"},
        {16000.0f, full + full + full + full + full + " (5/5)", "0594_Benchmark_to20000pts"},
        {25000.5f, full + full + full + full + full + " (5/5)", "0596_Benchmark_MOREpts"},
    };
    for (const auto &[value, stars, event] : ratings) {
        SCOPED_TRACE(value);
        EXPECT_EQ(HDRBenchmarkWindow::StarRow(value), stars);
        EXPECT_EQ(HDRBenchmarkWindow::ScoreEvent(value), QLatin1String(event));
    }
}

TEST_F(BenchmarkWindow, ReportShowsTheCountedPhasesAndTheResultOnce)
{
    HDRBenchmarkWindow window(&m_Main);
    window.CountFrame(1000.0, 10.0);
    window.CountFrame(2000.0, 10.0);
    // Only the phase with frames, in the running phase's colour, and no result yet.
    QString report = window.Report();
    EXPECT_TRUE(report.contains(QStringLiteral("<b>Strukturbeleuchtung</b><br/><font color=\"#4f0f0f\">150.98 "
                                               "Megapixel/Sekunde<br/></font>")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Geometrie")));
    EXPECT_FALSE(report.contains(QStringLiteral("Ihr Ergebnis")));
    EXPECT_TRUE(report.contains(QStringLiteral("logical cores")));
    EXPECT_TRUE(report.contains(QStringLiteral("Quillmere 7 - V7.23.03822")));
    // A frame on a boundary is counted nowhere.
    window.CountFrame(5000.0, 10.0);
    EXPECT_FALSE(window.Report().contains(QStringLiteral("Geometrie")));

    CountTenMsFrames(window);
    EXPECT_TRUE(m_Main.events.isEmpty());
    window.CountFrame(25100.0, 10.0);
    report = window.Report();
    EXPECT_TRUE(report.contains(QStringLiteral("<b>Ihr Ergebnis</b><br/> 10468  Quillmere 7-Marks<br/>")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral(" (4/5)")));
    // No phase is running any more.
    EXPECT_FALSE(report.contains(QStringLiteral("#4f0f0f")));
    EXPECT_TRUE(window.IsFinished());
    EXPECT_EQ(m_Main.events,
              (QStringList{QStringLiteral("0581_BenchmarkFinished"), QStringLiteral("0592_Benchmark_to12500pts")}));

    // After 25,250 ms the report stays; a new text size renders it again, with the result
    // but without sending it again.
    window.CountFrame(30000.0, 10.0);
    EXPECT_EQ(window.Report(), report);
    window.findChild<QComboBox *>(QStringLiteral("benchmarkTextSize"))->setCurrentIndex(3);
    EXPECT_TRUE(window.Report().contains(QStringLiteral("<font size=\"8\">Benchmark")));
    EXPECT_TRUE(window.Report().contains(QStringLiteral("Ihr Ergebnis")));
    EXPECT_EQ(m_Main.events.size(), 2);
    // Leaving after the result sends nothing more.
    window.exitClicked();
    EXPECT_EQ(m_Main.events.size(), 2);

    // Frames that outlast the 250 ms before the report freezes (a slow machine): the first
    // one after the 25 seconds brings the result all the same.
    HDRBenchmarkWindow slow(&m_Main);
    CountTenMsFrames(slow);
    slow.CountFrame(25600.0, 400.0);
    EXPECT_TRUE(slow.IsFinished());
    EXPECT_TRUE(slow.Report().contains(QStringLiteral("Ihr Ergebnis")));
}

TEST_F(BenchmarkWindow, FramesRunOnTheTestPictureAndKeepTheEngineSettings)
{
    HDRBenchmarkWindow window(&m_Main);
    const float multiplier = MP_UI_GetUnitKernelMultiplier();
    const float exponent = MP_UI_GetKernelExponent();
    const float sampleRate = MP_UI_GetSampleRate();
    const int optionBits = MP_UI_GetOptionBits();
    const int logOutput = MP_UI_GetLogOutput();
    MP_UI_SetLogOutput(0);
    // The picture is loaded by the first showing; a frame before it shows black.
    window.RunFrame(5000.0);
    ASSERT_NE(window.WorkImage(), nullptr);
    EXPECT_EQ(window.WorkImage()[0], 0);

    window.show();
    window.done(0);
    const QImage picture = QImage(QStringLiteral(":/images/Benchmark1.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(3840, 768));
    // On a boundary no operator runs: the grey copy of the window, the green byte as the
    // high byte of all three channels.
    window.RunFrame(10000.0);
    const unsigned short *image = window.WorkImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(383, 200), QPoint(767, 767)}) {
        const unsigned short grey = picture.pixel(int(window.Offset()) + at.x(), at.y()) & 0xFF00u;
        const size_t index = (size_t(at.y()) * 768 + size_t(at.x())) * 3;
        EXPECT_EQ(image[index], grey);
        EXPECT_EQ(image[index + 2], grey);
    }
    // A frame of the first phase changes the window and is shown and counted.
    std::vector<unsigned short> copied(image, image + size_t(768) * 768 * 3);
    window.RunFrame(100.0);
    EXPECT_FALSE(std::equal(copied.begin(), copied.end(), image));
    EXPECT_EQ(window.Speedometer()->pixmap().size(), QSize(768, 768));
    EXPECT_TRUE(window.Report().contains(QStringLiteral("Strukturbeleuchtung")));

    // The engine's settings are back as they were, the log output off included.
    EXPECT_EQ(MP_UI_GetUnitKernelMultiplier(), multiplier);
    EXPECT_EQ(MP_UI_GetKernelExponent(), exponent);
    EXPECT_EQ(MP_UI_GetSampleRate(), sampleRate);
    EXPECT_EQ(MP_UI_GetOptionBits(), optionBits);
    EXPECT_EQ(MP_UI_GetLogOutput(), 0);
    MP_UI_SetLogOutput(logOutput);
}

TEST_F(BenchmarkWindow, ShortRunShowsFramesUntilTheUserLeaves)
{
    HDRBenchmarkWindow window(&m_Main);
    const auto *report = window.findChild<QTextBrowser *>(QStringLiteral("benchmarkReport"));
    EXPECT_EQ(report->size(), QSize(450, 768));
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("benchmarkTextSize"))->count(), 4);
    window.show();
    // The first frame is drawn while the window opens; the timer brings the next ones.
    EXPECT_FALSE(window.Speedometer()->pixmap().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(report->toHtml().contains(QStringLiteral("Strukturbeleuchtung")), 20000);
    EXPECT_TRUE(report->toPlainText().contains(QStringLiteral("Megapixel/Sekunde")));

    auto *exit = window.findChild<QPushButton *>(QStringLiteral("benchmarkExit"));
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(m_Main.events, QStringList{QStringLiteral("0582_BenchmarkCancelled")});
    EXPECT_FLOAT_EQ(window.Speedometer()->m_fAngle, -120.0f);
    // No frame follows once the window is closed.
    const QString last = window.Report();
    QTest::qWait(30);
    EXPECT_EQ(window.Report(), last);
}

TEST_F(BenchmarkWindow, EachShowingStartsANewRun)
{
    HDRBenchmarkWindow window(&m_Main);
    window.show();
    CountTenMsFrames(window);
    window.CountFrame(25100.0, 10.0);
    ASSERT_TRUE(window.IsFinished());

    // Showing the window again starts a new run with running frames.
    window.done(0);
    window.show();
    EXPECT_FALSE(window.IsFinished());
    EXPECT_FALSE(window.Report().contains(QStringLiteral("Ihr Ergebnis")));
    const qint64 again = window.Speedometer()->pixmap().cacheKey();
    QTRY_VERIFY_WITH_TIMEOUT(window.Speedometer()->pixmap().cacheKey() != again, 20000);
    window.done(0);
}

TEST_F(BenchmarkWindow, GeometrySetGoesIntoItsRowOnly)
{
    HDRBenchmarkWindow window(&m_Main);
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    window.SetGeometryToParams(params.get(), 5, 1, 2, 3, 4, 5, 6, 7, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(params->p[5][i], float(i + 1));
    EXPECT_EQ(params->p[5][8], 0.0f);
    EXPECT_EQ(params->p[4][0], 0.0f);
    // A row outside the record is not written.
    const auto before = std::make_unique<MP_Params>(*params);
    window.SetGeometryToParams(params.get(), 11, 9, 9, 9, 9, 9, 9, 9, 9);
    window.SetGeometryToParams(params.get(), -1, 9, 9, 9, 9, 9, 9, 9, 9);
    window.SetGeometryToParams(nullptr, 0, 9, 9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(std::memcmp(params.get(), before.get(), sizeof(MP_Params)), 0);
}

} // namespace benchmark_window_test
