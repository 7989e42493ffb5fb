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
    QAction *Command(const char *text) const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == HDRMainWindow::tr(text))
                return action;
        return nullptr;
    }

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

// Once the result is shown the picture goes on moving until the user leaves, at a few
// frames a second rather than as fast as the machine can.
TEST_F(MainWindowInfoWindows, TheBenchmarksFramesGoOnSlowlyAfterTheResult)
{
    m_Window = Open();
    QAction *benchmark = Command("Benchmark");
    ASSERT_TRUE(benchmark && benchmark->isEnabled());
    bool finished = false;
    int framesAfterResult = 0;
    int framesInASecond = -1;
    bool pictureMoved = false;
    QString resultReport;
    // Not the usual modal action: it rejects its window two seconds after acting, and this
    // test watches the window for longer than that on a loaded machine.
    qm_test::CWhen run([] { return qobject_cast<HDRBenchmarkWindow *>(QApplication::activeModalWidget()); }, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        QTimer::singleShot(0, modal, [&, modal] {
            auto *window = qobject_cast<HDRBenchmarkWindow *>(modal);
            ASSERT_NE(window, nullptr);
            auto *report = window->findChild<QTextBrowser *>(QStringLiteral("benchmarkReport"));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return report->toPlainText().contains(QStringLiteral("Megapixel/Sekunde")); }, 20000));
            // The rest of the 25 seconds is skipped: the next frame brings the result.
            window->SkipAhead(HDRBenchmarkWindow::kResultMs);
            finished = QTest::qWaitFor([&] { return window->IsFinished(); }, 20000);
            resultReport = report->toPlainText();

            const auto frame = [window] { return window->Speedometer()->pixmap(); };
            const QImage atResult = frame().toImage();
            qint64 shown = frame().cacheKey();
            const auto countFrames = [&](int milliseconds, int enough) {
                int frames = 0;
                QElapsedTimer clock;
                clock.start();
                while (frames < enough && clock.elapsed() < milliseconds) {
                    QTest::qWait(5);
                    if (frame().cacheKey() != shown) {
                        shown = frame().cacheKey();
                        ++frames;
                    }
                }
                return frames;
            };
            framesAfterResult = countFrames(30000, 2);
            pictureMoved = frame().toImage() != atResult;
            framesInASecond = countFrames(1000, 1000);
            qm_test::ClickInWindow(window->findChild<QPushButton *>(QStringLiteral("benchmarkExit")));
        });
    });
    benchmark->trigger();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(resultReport.contains(QStringLiteral("Ihr Ergebnis"))) << resultReport.toStdString();
    EXPECT_EQ(framesAfterResult, 2);
    EXPECT_TRUE(pictureMoved);
    EXPECT_LE(framesInASecond, HDRBenchmarkWindow::kFreeRunFramesPerSecond + 1);
    auto *window = m_Window->findChild<HDRBenchmarkWindow *>();
    EXPECT_FALSE(window->isVisible());
    // Left, the window draws nothing more.
    const qint64 left = window->Speedometer()->pixmap().cacheKey();
    QTest::qWait(300);
    EXPECT_EQ(window->Speedometer()->pixmap().cacheKey(), left);
}

} // namespace main_window_info_windows_test

#include "main_window_info_windows_test.moc"
