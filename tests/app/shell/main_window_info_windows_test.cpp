// The smaller windows of the real main window, as a user reaches them: the shortcut
// overview saved as "shortcuts.html", a custom interface style picked with the mouse,
// accepted and discarded, and the benchmark run and left.

#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"
#include "modal_script.h"
#include "support/window_input.h"

#include "batch/benchmark_speedometer.h"
#include "batch/benchmark_window.h"
#include "foundation/statistic.h"
#include "views/widget_graphics.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "opencl/opencl_manager.h"
#include "views/display_conversion.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace main_window_info_windows_test
{

// Takes the local files the program asks the desktop to open.
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

class MainWindowInfoWindows : public qm_test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        m_Window.reset();
        QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    }

    // The stored style colour and code, as the next start reads them.
    static std::pair<int, int> StoredStyle()
    {
        testing::internal::CaptureStdout();
        const std::pair<int, int> style(CInterfaceStyle::StyleCodeFromFolderSettings(),
                                        CInterfaceStyle::StyleColorFromFolderSettings());
        testing::internal::GetCapturedStdout();
        return style;
    }

    // Runs the custom style command; in the window, clicks the colour field at `at` and
    // then the named button.
    void PickStyle(const QPoint &at, const char *button)
    {
        QAction *custom = m_Window->StyleMenus().pCustomStyleAction;
        ASSERT_NE(custom, nullptr);
        auto pick = qm_test::WhenModalShows([&](QWidget *modal) {
            QTest::mouseClick(modal->findChild<QLabel *>(QStringLiteral("styleColorField")), Qt::LeftButton, {}, at);
            modal->findChild<QPushButton *>(QLatin1String(button))->click();
        });
        testing::internal::CaptureStdout();
        custom->trigger();
        testing::internal::GetCapturedStdout();
    }

    // A command of the window's menus by its text.
    QAction *Command(const char *text) const { return qm_test::MainWindowCommand(*m_Window, text); }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowInfoWindows, ShortcutsStyleAndBenchmarkFromTheirCommands)
{
    QDir().mkpath(QStringLiteral("settings"));
    {
        QSettings file(QStringLiteral("settings/shortcuts.ini"), QSettings::IniFormat);
        file.setValue(QStringLiteral("Menu/loadImageAct"), QStringLiteral("Ctrl+I"));
        file.setValue(QStringLiteral("Other/zoomIn"), QStringLiteral("Qt::Key_Plus"));
    }
    m_Window = Open();

    // The shortcut overview lists the keys in use and saves them for the browser.
    QAction *shortcuts = Command("Shortcut Window...");
    ASSERT_TRUE(shortcuts && shortcuts->isEnabled());
    OpenedFiles desktop;
    QString shown;
    auto save = qm_test::WhenModalShows([&](QWidget *modal) {
        shown = modal->findChild<QTextBrowser *>(QStringLiteral("shortcutBrowser"))->toPlainText();
        modal->findChild<QPushButton *>(QStringLiteral("shortcutBrowserButton"))->click();
        modal->findChild<QPushButton *>(QStringLiteral("shortcutCloseButton"))->click();
    });
    shortcuts->trigger();
    const QString html = m_sUserFolder + QStringLiteral("shortcuts.html");
    EXPECT_EQ(desktop.opened, QStringList{html});
    QFile file(html);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("[Menu]loadImageAct</font><br><font size=4><b>KEY_Ctrl I</b>"));
    EXPECT_TRUE(shown.contains(QStringLiteral("KEY_Ctrl I")));

    // A colour picked and accepted becomes the custom style and restyles the window.
    const QString sheetBefore = m_Window->styleSheet();
    PickStyle(QPoint(200, 20), "styleConfirmButton");
    const auto [code, colour] = StoredStyle();
    EXPECT_EQ(code, 99);
    std::vector<uint32_t> field(size_t(350) * 150);
    EXPECT_EQ(colour, MP_UI_RenderStylePreview(field.data(), 350, 150, 350, 200.0f / 350.0f, 20.0f / 150.0f, 0));
    const QString sheetAccepted = m_Window->styleSheet();
    EXPECT_NE(sheetAccepted, sheetBefore);
    // Another pick discarded changes nothing.
    PickStyle(QPoint(30, 120), "styleDiscardButton");
    EXPECT_EQ(StoredStyle(), std::make_pair(99, colour));
    EXPECT_EQ(m_Window->styleSheet(), sheetAccepted);

    // The benchmark runs until the user leaves it and is counted.
    QAction *benchmark = Command("Benchmark");
    ASSERT_TRUE(benchmark && benchmark->isEnabled());
    QString report;
    // The day of the run, as an English reader writes it.
    const auto dated = [](const QDate &day) {
        return QStringLiteral("%1 %2 %3").arg(day.day()).arg(QLocale::c().monthName(day.month())).arg(day.year());
    };
    const QDate before = QDate::currentDate();
    auto leave = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *browser = modal->findChild<QTextBrowser *>(QStringLiteral("benchmarkReport"));
        QTRY_VERIFY_WITH_TIMEOUT(browser->toPlainText().contains(QStringLiteral("Megapixel/Sekunde")), 20000);
        report = browser->toPlainText();
        modal->findChild<QPushButton *>(QStringLiteral("benchmarkExit"))->click();
    });
    benchmark->trigger();
    EXPECT_TRUE(report.contains(QStringLiteral("Strukturbeleuchtung"))) << report.toStdString();
    EXPECT_TRUE(report.contains(dated(before) + QStringLiteral(" - ")) ||
                report.contains(dated(QDate::currentDate()) + QStringLiteral(" - ")))
        << report.toStdString();
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iBenchmarkOpened")), 1);
    EXPECT_FALSE(m_Window->findChild<HDRBenchmarkWindow *>()->isVisible());
}

// The last frame of the benchmark's free run as the operators draw it at the view's full
// size: the grey window of the test picture at `offset`, turned and warped as the frame
// that starts t ms into the run asks, under the engine settings of a frame.
QImage SharpFreeRunFrame(float offset, double t)
{
    constexpr int side = HDRBenchmarkWindow::kSide;
    const QImage picture = QImage(QStringLiteral(":/images/Benchmark1.png")).convertToFormat(QImage::Format_RGB32);
    std::vector<uint16_t> work(size_t(side) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto grey = uint16_t(picture.pixel(int(offset) + x, y) & 0xFF00u);
            std::fill_n(&work[(size_t(y) * side + size_t(x)) * 3], 3, grey);
        }
    const float multiplier = MP_UI_GetUnitKernelMultiplier(), sampleRate = MP_UI_GetSampleRate();
    const float exponent = MP_UI_GetKernelExponent();
    const int options = MP_UI_GetOptionBits();
    MP_UI_SetUnitKernelMultiplier(0.25f);
    MP_UI_SetSampleRate(0.45f);
    MP_UI_SetKernelExponent(3.5f);
    MP_UI_SetOptionBits(0);
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->lummin = 0.1f;
    params->lummax = 0.9f;
    params->previewscalingfactor = 1.0f;
    params->kernel_exponent = 3.5f;
    params->loopstep = MP_UI_GetLoopstep();
    float(*p)[MP_MAX_PARAMETERSETS] = params->p;
    const auto angle = [t](double speed) { return float(t * speed); };
    const auto run = [&](const char *kernel) {
        p[4][0] = 0.0f; // normal blend at full opacity, no geometry
        p[4][1] = 100.0f;
        OpenCLManager::instance()->runKernel(kernel, side, side, work.data(), work.data(), 6, 6, params.get(), -1, 0.0f,
                                             0.0f, true, true);
    };
    p[0][0] = 0.5f;
    p[1][0] = 0.5f + 0.05f * std::sin(angle(0.00031));
    p[2][0] = 0.2f + 0.1f + 0.1f * std::sin(angle(0.00043));
    p[3][0] = p[3][1] = 0.5f;
    run("MP_calcPixelRotate");
    p[0][0] = 0.4f;
    p[1][0] = 0.9f;
    p[2][0] = 0.5f + 0.35f * std::sin(angle(0.00051));
    p[2][1] = 0.5f + 0.35f * std::cos(angle(0.00063));
    for (int k = 0; k < 6; ++k) {
        p[3][2 * k] = 0.2f * float(k);
        p[3][2 * k + 1] = 1.0f;
    }
    run("MP_calcPixelWarp");
    MP_UI_SetUnitKernelMultiplier(multiplier);
    MP_UI_SetSampleRate(sampleRate);
    MP_UI_SetKernelExponent(exponent);
    MP_UI_SetOptionBits(options);
    QImage frame(side, side, QImage::Format_RGB32);
    MP_UI_ConvertRGB48ToARGB32(side, side, work.data(), reinterpret_cast<uint32_t *>(frame.bits()));
    return frame;
}

// Once the result is shown the picture goes on moving until the user leaves, as sharp as
// the measured frames, which it follows at their pace.
TEST_F(MainWindowInfoWindows, TheBenchmarksPictureStaysSharpAfterTheResult)
{
    m_Window = Open();
    QAction *benchmark = Command("Benchmark");
    ASSERT_TRUE(benchmark && benchmark->isEnabled());
    bool finished = false;
    int intervalBefore = -1, intervalAfter = -1, framesAfterResult = 0;
    QImage shown, sharp;
    QString resultReport;
    // Not the usual modal action: it rejects its window two seconds after acting, and this
    // test watches the window for longer than that on a loaded machine.
    qm_test::CWhen run([] { return qobject_cast<HDRBenchmarkWindow *>(QApplication::activeModalWidget()); }, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        QTimer::singleShot(0, modal, [&, modal] {
            auto *window = qobject_cast<HDRBenchmarkWindow *>(modal);
            ASSERT_NE(window, nullptr);
            auto *report = window->findChild<QTextBrowser *>(QStringLiteral("benchmarkReport"));
            auto *timer = window->findChild<QTimer *>();
            ASSERT_NE(timer, nullptr);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return report->toPlainText().contains(QStringLiteral("Megapixel/Sekunde")); }, 20000));
            intervalBefore = timer->interval();
            // The rest of the 25 seconds is skipped: the next frame brings the result.
            window->SkipAhead(HDRBenchmarkWindow::kResultMs);
            finished = QTest::qWaitFor([&] { return window->IsFinished(); }, 20000);
            resultReport = report->toPlainText();
            intervalAfter = timer->interval();

            const auto frame = [window] { return window->Speedometer()->pixmap().cacheKey(); };
            qint64 last = frame();
            QElapsedTimer clock;
            clock.start();
            while (framesAfterResult < 2 && clock.elapsed() < 30000) {
                QTest::qWait(5);
                if (frame() != last) {
                    last = frame();
                    ++framesAfterResult;
                }
            }
            // Two ticks of the window's own timer, one after the other: the second frame
            // copies the test picture where the first left the window.
            timer->stop();
            window->calcView();
            const float offset = window->Offset();
            window->calcView();
            shown = window->Speedometer()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
            sharp = SharpFreeRunFrame(offset, window->LastFrameMs());
            timer->start();
            qm_test::ClickInWindow(window->findChild<QPushButton *>(QStringLiteral("benchmarkExit")));
        });
    });
    benchmark->trigger();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(resultReport.contains(QStringLiteral("Ihr Ergebnis"))) << resultReport.toStdString();
    EXPECT_EQ(framesAfterResult, 2) << "the picture goes on moving";
    EXPECT_EQ(intervalAfter, intervalBefore) << "no pause comes between the frames after the result";
    ASSERT_EQ(shown.size(), QSize(HDRBenchmarkWindow::kSide, HDRBenchmarkWindow::kSide));
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != sharp.pixel(x, y);
    EXPECT_EQ(differing, 0) << "the picture shown is the full-size frame, pixel for pixel";
    auto *window = m_Window->findChild<HDRBenchmarkWindow *>();
    EXPECT_FALSE(window->isVisible());
    // Left, the window draws nothing more.
    const qint64 left = window->Speedometer()->pixmap().cacheKey();
    QTest::qWait(300);
    EXPECT_EQ(window->Speedometer()->pixmap().cacheKey(), left);
}

} // namespace main_window_info_windows_test

#include "main_window_info_windows_test.moc"
