#include "foundation/progress_service.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/options_access.h"
#include "foundation/session_end.h"

#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"

#include "fake_main_window.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace progress_service_test {

// Options that carry the progress display choice.
struct ChoiceOptions : IOptionSwitches {
    int choice = 3;
    bool AlwaysShowSecurityQueries() const override { return true; }
    bool AlwaysShowInformation() const override { return true; }
    QString GetProjectFolder() const override { return QString(); }
    int ProgressDisplayChoice() const override { return choice; }
};

// Options of an older kind without the choice.
struct PlainOptions : IOptionSwitches {
    bool AlwaysShowSecurityQueries() const override { return true; }
    bool AlwaysShowInformation() const override { return true; }
    QString GetProjectFolder() const override { return QString(); }
};

class ProgressService : public testing::Test
{
protected:
    void SetUp() override
    {
        g_OptionSwitches = nullptr;
        g_ProgressWindowRect = QRect(-1, -1, -1, -1);
        ASSERT_EQ(g_ProgressThread.load(), nullptr);
        m_iLogOutput = MP_UI_GetLogOutput();
        MP_UI_SetLogOutput(0); // no timing line per closed window
    }
    void TearDown() override
    {
        g_OptionSwitches = nullptr;
        MP_SetProgressReporter(nullptr);
        MP_UI_SetLogOutput(m_iLogOutput);
    }
    int m_iLogOutput = 0;
    // Expands the windows' style tags and gives them a window to centre on.
    qm_test::FakeMainWindow mainWindow;
    // A delay long enough that the window never shows by itself.
    static constexpr int kNeverShows = 60000;
};

TEST_F(ProgressService, OverallFractionWeighsStepsAndCountsExpectedOnes)
{
    struct Case {
        std::vector<std::pair<uint32_t, float>> steps;
        int expected;
        float overall;
    } cases[] = {
        {{{5, 1.0f}, {12, 0.5f}, {13, 0.0f}}, 3, 0.5f}, // (1 + 0.25 + 0) / 2.5
        {{}, 1, 0.0f},
        {{{5, 0.5f}, {6, 0.5f}, {7, 0.5f}}, 1, 0.5f}, // more registered than expected adds nothing
        {{{34, 0.5f}, {5, 1.0f}}, 3, 0.5f},           // (4 x 0.5 + 1) / (4 + 1 + 1)
        {{{42, 1.0f}}, 1, 1.0f},
    };
    for (const Case &c : cases) {
        HDRProgressThread service(c.expected, kNeverShows);
        for (const auto &[id, fraction] : c.steps) {
            HDRProgressThread::RegisterStep(id);
            HDRProgressThread::SetProgress(id, fraction);
        }
        EXPECT_FLOAT_EQ(service.OverallProgress(), c.overall) << c.steps.size() << " steps";
    }
}

TEST_F(ProgressService, StepFractionsOnlyGrowAndUnknownStepsSayOnlyWarningsAndErrors)
{
    HDRProgressThread service(2, kNeverShows);
    HDRProgressThread::RegisterStep(5);
    HDRProgressThread::RegisterStep(5);
    HDRProgressThread::SetProgress(5, 0.8f);
    HDRProgressThread::SetProgress(5, 0.3f);
    HDRProgressThread::AddMessage(5, QStringLiteral("ohne Fortschritt"), 0);
    ASSERT_EQ(service.Steps().size(), 1);
    EXPECT_FLOAT_EQ(service.Steps()[0].fProgress, 0.8f);

    // A lock ends registration for this service: nested operations add no steps.
    HDRProgressThread::RegisterStep(11, true);
    HDRProgressThread::RegisterStep(3);
    ASSERT_EQ(service.Steps().size(), 2);
    EXPECT_EQ(service.Steps()[1].uiStepId, 11u);

    // A step that is not registered moves no bar and keeps its chatter to itself, but
    // its warnings and errors reach the log.
    QSignalSpy sent(&service, &HDRProgressThread::sendMessage);
    HDRProgressThread::AddMessage(3, QStringLiteral("verloren"), 0, 0.5f);
    HDRProgressThread::SetProgress(3, 0.5f);
    EXPECT_EQ(sent.count(), 0);
    HDRProgressThread::AddMessage(3, QStringLiteral("Farbprofil fehlt"), 1, 0.5f);
    ASSERT_EQ(sent.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.m_pWindow->HighestSeverity(), 1u);
    EXPECT_TRUE(service.m_pWindow->Log()->toPlainText().contains(QStringLiteral("Farbprofil fehlt")));
    EXPECT_FALSE(service.m_pWindow->Log()->toPlainText().contains(QStringLiteral("verloren")));
    ASSERT_EQ(service.Steps().size(), 2);
    EXPECT_FLOAT_EQ(service.OverallProgress(), 0.8f / 2.0f);
}

TEST_F(ProgressService, EngineOperatorReportsThroughTheCallbackIntoTheRunningService)
{
    qm_test::StartEngineWithScreenWidth(1920);
    MP_SetProgressReporter(&HDRProgressThread::ReportEngineProgress);
    MP_UI_ResetProgress();

    constexpr int kWidth = 64, kHeight = 64;
    std::vector<uint16_t> source(kWidth * kHeight * 3, 1000), destination(source.size());
    auto params = std::make_unique<MP_Params>();

    HDRProgressThread service(2, 0);
    ASSERT_TRUE(service.IsStarted());
    EXPECT_TRUE(service.m_pWindow->isVisible()); // a delay of 0 shows the window at once
    HDRProgressThread::RegisterStep(5);
    HDRProgressThread::RegisterStep(12);
    QSignalSpy sent(&service, &HDRProgressThread::sendMessage);

    // The operator fills the second half of step 5's range.
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelMandelbrot", kWidth, kHeight, source.data(), destination.data(), 6, 6,
                                 params.get(), 5, 0.5f, 0.5f),
              0);
    EXPECT_GE(sent.count(), 2);
    float previous = 0.0f;
    for (const QList<QVariant> &arguments : sent) {
        const auto message = arguments.at(0).value<SMessage>();
        EXPECT_EQ(message.uiStepId, 5u);
        EXPECT_TRUE(message.sText.isEmpty());
        EXPECT_GE(message.fProgress, previous);
        previous = message.fProgress;
    }
    EXPECT_FLOAT_EQ(service.Steps()[0].fProgress, 1.0f);
    EXPECT_FLOAT_EQ(service.OverallProgress(), 1.0f / 1.5f); // step 12 (weight 0.5) still at 0
    EXPECT_FLOAT_EQ(MP_UI_GetProgress(), 1.0f);
    // Each report processed the window's pending events: the bar already shows it.
    EXPECT_EQ(service.m_pWindow->ProgressBar()->value(), 66);

    // No step: only the engine's own value rises.
    MP_UI_ResetProgress();
    const int before = sent.count();
    HDRProgressThread::ReportEngineProgress(-1, 0.4f);
    EXPECT_EQ(sent.count(), before);
    EXPECT_FLOAT_EQ(MP_UI_GetProgress(), 0.4f);
}

TEST_F(ProgressService, WindowShowsAfterTheDelayWhileTheGuiThreadComputes)
{
    {
        HDRProgressThread quick(1, 200);
        HDRProgressThread::RegisterStep(5);
        HDRProgressThread::SetProgress(5, 1.0f);
        EXPECT_FALSE(quick.m_pWindow->isVisible()); // ended before the delay ran out
    }

    HDRProgressThread service(1, 50);
    HDRProgressThread::RegisterStep(5);
    QElapsedTimer clock;
    clock.start();
    // Busy on the GUI thread, reporting now and then: no event loop runs but the reports.
    int step = 0;
    while (!service.m_pWindow->isVisible() && clock.elapsed() < 3000) {
        QElapsedTimer work;
        work.start();
        while (work.elapsed() < 20) {
        }
        HDRProgressThread::SetProgress(5, float(++step) / 1000.0f);
    }
    EXPECT_TRUE(service.m_pWindow->isVisible());
    EXPECT_GE(clock.elapsed(), 40);
    HDRProgressThread::AddMessage(5, QStringLiteral("Schritt"), 0, 0.75f);
    EXPECT_EQ(service.m_pWindow->ProgressBar()->value(), 75);
    EXPECT_EQ(service.m_pWindow->Log()->toPlainText(), QStringLiteral("Schritt"));
}

TEST_F(ProgressService, DisplayChoiceOverridesTheDelayOrSwitchesTheServiceOff)
{
    ChoiceOptions withChoice;
    PlainOptions withoutChoice;
    const struct {
        IOptionSwitches *options;
        int choice;
        int delay;
    } cases[] = {{nullptr, 0, 3000},
                 {&withChoice, 1, 500},
                 {&withChoice, 2, 1000},
                 {&withChoice, 3, 3000},
                 {&withoutChoice, 0, 500}};
    for (const auto &c : cases) {
        g_OptionSwitches = c.options;
        withChoice.choice = c.choice;
        HDRProgressThread service(1, 3000);
        ASSERT_TRUE(service.IsStarted());
        EXPECT_EQ(service.ShowDelay(), c.delay) << c.choice;
    }

    g_OptionSwitches = &withChoice;
    withChoice.choice = 0;
    MP_UI_ResetProgress();
    {
        HDRProgressThread service(1, 0);
        EXPECT_FALSE(service.IsStarted());
        EXPECT_EQ(g_ProgressThread.load(), nullptr);
        EXPECT_EQ(service.m_pWindow, nullptr);
        EXPECT_FALSE(service.isRunning());
        HDRProgressThread::ReportEngineProgress(5, 0.3f);
        EXPECT_FLOAT_EQ(MP_UI_GetProgress(), 0.3f);
    }

    // A started service is finished by its destructor even when the choice changes.
    withChoice.choice = 3;
    auto service = std::make_unique<HDRProgressThread>(1, 0);
    withChoice.choice = 0;
    service.reset();
    EXPECT_EQ(g_ProgressThread.load(), nullptr);
}

TEST_F(ProgressService, OnlyOneServiceRunsAtATime)
{
    HDRProgressThread outer(1, kNeverShows);
    HDRProgressThread::RegisterStep(9);
    {
        HDRProgressThread inner(1, 0);
        EXPECT_FALSE(inner.IsStarted());
        EXPECT_EQ(inner.m_pWindow, nullptr);
        HDRProgressThread::RegisterStep(10); // reaches the running service
    }
    EXPECT_EQ(g_ProgressThread.load(), &outer);
    EXPECT_EQ(outer.Steps().size(), 2);
}

TEST_F(ProgressService, ServiceCreatedOffTheGuiThreadStaysInactive)
{
    // Its window would be a widget built on a worker.
    bool started = true;
    // A plain thread, whose join the test build's thread checker sees (Qt's is hidden in Qt).
    std::thread worker([&started] {
        HDRProgressThread service(1, 0);
        started = service.IsStarted();
    });
    worker.join();
    EXPECT_FALSE(started);
    EXPECT_EQ(g_ProgressThread.load(), nullptr);
}

TEST_F(ProgressService, ErrorMessageMakesTheEndWaitForContinue)
{
    // Step 0 is never registered, nor is step 3 here, yet their error texts must reach
    // the user too.
    for (const uint32_t step : {4u, 0u, 3u}) {
        bool clicked = false;
        bool forced = false;
        QString logAtPrompt;
        int barAtPrompt = -1;
        {
            // Two steps expected, the one registered a third done: the error ends the work.
            HDRProgressThread service(2, kNeverShows);
            HDRProgressThread::RegisterStep(4);
            HDRProgressThread::SetProgress(4, 0.3f);
            HDRProgressThread::AddMessage(step, QStringLiteral("Datei fehlt"), 2);
            HDRProgressWindow *window = service.m_pWindow;
            QTimer::singleShot(150, window, [&] {
                clicked = true;
                logAtPrompt = window->Log()->toPlainText();
                barAtPrompt = window->ProgressBar()->value();
                window->ContinueButton()->click();
            });
            QTimer::singleShot(3000, &service, [&] {
                forced = true;
                service.continueClicked();
            });
        }
        EXPECT_TRUE(clicked) << step;
        EXPECT_FALSE(forced) << step;
        EXPECT_TRUE(logAtPrompt.startsWith(QStringLiteral("Datei fehlt\n"))) << step;
        EXPECT_TRUE(logAtPrompt.contains(QStringLiteral("Es ist ein Fehler aufgetreten, Protokoll oder fortfahren")));
        // The bar does not stay where the work stopped, as if it were still going on.
        EXPECT_EQ(barAtPrompt, 100) << step;
    }

    // The session ends while the error waits (a logout, Ctrl+C): nobody will press the
    // button, so the wait ends, and what the window showed goes into the log.
    {
        bool forced = false;
        testing::internal::CaptureStdout();
        {
            HDRProgressThread service(1, kNeverShows);
            HDRProgressThread::AddMessage(0, QStringLiteral("Datei fehlt"), 2);
            QTimer::singleShot(150, &service, [] { CSessionEnd::Begin(); });
            QTimer::singleShot(3000, &service, [&] {
                forced = true;
                service.continueClicked();
            });
        }
        const std::string output = testing::internal::GetCapturedStdout();
        CSessionEnd::Clear();
        EXPECT_FALSE(forced);
        EXPECT_NE(output.find("waiting for the continue button\n"), std::string::npos) << output;
        EXPECT_NE(output.find("The session ends; not waiting for the continue button:\nDatei fehlt\n"
                              "Es ist ein Fehler aufgetreten, Protokoll oder fortfahren\n"),
                  std::string::npos)
            << output;
    }

    // Warnings never wait.
    QElapsedTimer clock;
    clock.start();
    {
        HDRProgressThread service(1, kNeverShows);
        HDRProgressThread::RegisterStep(4);
        HDRProgressThread::AddMessage(4, QStringLiteral("Warnung"), 1);
        EXPECT_EQ(service.m_pWindow->HighestSeverity(), 1u);
    }
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(ProgressService, WindowLogsInSeverityColoursAndMovesTheBar)
{
    HDRProgressWindow window;
    const struct {
        uint32_t severity;
        QColor colour;
    } cases[] = {
        {0, QColor(128, 255, 128)}, {1, QColor(255, 255, 128)}, {2, QColor(255, 128, 128)}, {7, QColor(128, 255, 128)}};
    for (const auto &c : cases)
        window.receiveMessage(SMessage{1, QStringLiteral("Zeile %1").arg(c.severity), c.severity, -1.0f}, 0.4f);
    QTextBlock block = window.Log()->document()->firstBlock();
    for (const auto &c : cases) {
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), c.colour) << c.severity;
        block = block.next();
    }
    EXPECT_EQ(window.HighestSeverity(), 7u);
    EXPECT_EQ(window.ProgressBar()->value(), 40);

    // No text: no log line; an overall fraction of 0 leaves the bar where it was.
    window.receiveMessage(SMessage{1, QString(), 0, 0.9f}, 0.0f);
    EXPECT_EQ(window.Log()->document()->blockCount(), 4);
    EXPECT_EQ(window.ProgressBar()->value(), 40);
    window.receiveMessage(SMessage{1, QString(), 0, 0.9f}, 0.999f);
    EXPECT_EQ(window.ProgressBar()->value(), 99);

    window.SetBaseTitle(QStringLiteral("Fortschritt"));
    window.updateWindowTitle(QStringLiteral("Tonemapping"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fortschritt Tonemapping"));

    QCloseEvent close;
    QCoreApplication::sendEvent(&window, &close);
    EXPECT_FALSE(close.isAccepted());

    QPushButton *stop = window.EnableCancel(true);
    EXPECT_EQ(stop, window.StopButton());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(stop->isHidden());
    EXPECT_TRUE(window.ContinueButton()->isHidden());
    EXPECT_FALSE(window.Log()->isHidden());
    EXPECT_GE(window.height(), window.Log()->height()); // the window made room for the log
}

TEST_F(ProgressService, TitleGoesThroughTheQueueAndWindowReappearsWhereTheUserLeftIt)
{
    QPoint userPlace;
    {
        HDRProgressThread service(1, 0);
        HDRProgressThread::RegisterStep(5);
        HDRProgressThread::SetTitle(QStringLiteral("Tonemapping"));
        HDRProgressThread::SetProgress(5, 0.1f); // the report processes the queue
        EXPECT_EQ(service.m_pWindow->windowTitle(), QStringLiteral("Fortschritt Tonemapping"));

        // Nothing remembered yet: centred on the main window.
        const QPoint offCentre = service.m_pWindow->frameGeometry().center() - mainWindow.geometry().center();
        EXPECT_LE(offCentre.manhattanLength(), 4);

        userPlace = service.m_pWindow->frameGeometry().topLeft() + QPoint(37, 21);
        service.m_pWindow->move(userPlace);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(g_ProgressWindowRect.isValid());
    EXPECT_EQ(g_ProgressWindowRect.topLeft(), userPlace);
    // Later windows reappear there, and do not creep away from it.
    for (int round = 0; round < 3; ++round) {
        HDRProgressThread next(1, 0);
        EXPECT_EQ(next.m_pWindow->frameGeometry().topLeft(), userPlace) << round;
    }
    EXPECT_EQ(g_ProgressWindowRect.topLeft(), userPlace);
}

} // namespace progress_service_test
