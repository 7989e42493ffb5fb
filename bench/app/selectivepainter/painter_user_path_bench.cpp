#include "hdr/exposure_label.h"
#include "pipeline/pp_operator.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"
#include "selectivepainter/selective_painter.h"
#include "shell/main_window.h"
#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"
#include "support/peer_bench.h"
#include "tools/stencil_painter.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace painter_user_path_bench
{

// What the user waits for when the selective painter opens on a 24-MP photograph: the
// real main window with the fixture loaded (a 16-bit TIFF on disk), a click on the
// dock's painter button as the window system delivers it, until the painter window is
// shown and painted (a stroke is possible), and the close button back to the main window
// with its result recalculated. Each opening is timed in its steps:
//   ms_prepare  click until the painter window starts showing (the undo point, the
//               full-size result the painter works on, the painter's buffers)
//   ms_buffers  the painter's own part of that: its masks, composite images and result
//               image made for the picture (its "Init() -> Time" line)
//   ms_show     from there until the window has painted (a stroke is possible)
//   ms_usable   the two together: the goal is 2 s on an idle machine
//   ms_close    the close button until the main window shows the painted result
// The first opening is reported apart (first_*), as the user meets it once per picture;
// the counters without a prefix are the fastest of the later openings.
//
// BM_SePaOpeningWithLook takes the same path with a real look on the stack, the first
// preset with sepia, oil painting, abstract painting, focus and vignette added from the
// dock's list, whose full-size result takes seconds; after the openings the stencil
// painter opens twice (ms_stencil_first, ms_stencil_again: the click until its window is
// exposed), and the result is saved as a JPEG and then as a 16-bit TIFF (ms_save_jpeg,
// ms_save_tiff: the command until the file is written and the preview is back; ms_write_jpg,
// ms_write_tif: the writing alone of a picture of that size).

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// The program's diagnostic lines go to a file while the window lives (QM_BENCH_PAINTER_LOG
// names it; one in the benchmark's folder otherwise), so that they stay out of the
// benchmark table; the painter's own timing line is read back from it.
class CUserPathLog
{
public:
    CUserPathLog()
    {
        const char *path = std::getenv("QM_BENCH_PAINTER_LOG");
        m_sPath = path && *path
                      ? QString::fromLocal8Bit(path)
                      : qm_bench::peerFolder(QStringLiteral("painter_user_path")) + QStringLiteral("/log.txt");
        std::fflush(stdout);
        m_iSaved = dup(STDOUT_FILENO);
        const int target = open(QFile::encodeName(m_sPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(target, STDOUT_FILENO);
        close(target);
    }
    // The milliseconds of the painter's last "CSelectivePainter::Init() -> Time: N ms" line
    // written since the previous call, -1 without one.
    double LastPainterInit()
    {
        std::fflush(stdout);
        QFile file(m_sPath);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_iRead))
            return -1;
        const QByteArray added = file.readAll();
        m_iRead += added.size();
        static const QByteArray key("CSelectivePainter::Init() -> Time: ");
        const qsizetype at = added.lastIndexOf(key);
        if (at < 0)
            return -1;
        const qsizetype start = at + key.size();
        return added.mid(start, added.indexOf(' ', start) - start).toDouble();
    }
    ~CUserPathLog()
    {
        std::fflush(stdout);
        dup2(m_iSaved, STDOUT_FILENO);
        close(m_iSaved);
    }
    CUserPathLog(const CUserPathLog &) = delete;
    CUserPathLog &operator=(const CUserPathLog &) = delete;

private:
    QString m_sPath;
    qint64 m_iRead = 0;
    int m_iSaved;
};

struct SUserPathTimes {
    double prepare = 0, buffers = 0, show = 0, close = 0;
    double Usable() const { return prepare + show; }
};

// Lets the events run for a while, untimed: the main window finishes what the last step
// started (its preset previews render one by one in the background).
void Settle(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ClickButton(QWidget *button)
{
    // Scrolled into sight in its dock, as the user does before clicking it.
    for (QWidget *parent = button->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent)) {
            area->ensureWidgetVisible(button);
            QCoreApplication::processEvents();
        }
    QWidget *top = button->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
}

// Notes when the painter window starts showing: its show event comes once the dock has
// prepared the picture and the painter its buffers.
class CShowWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !seen) {
            seen = true;
            at = Clock::now();
        }
        return QObject::eventFilter(watched, event);
    }
    bool seen = false;
    Clock::time_point at;
};

// Runs step once, as soon as the window is shown and exposed. The painters run modally
// inside the click that opens them: a timer in their event loop sees them come. The pending
// paint and layout events go first; after them the window takes input.
class CWhenExposed
{
public:
    CWhenExposed(QWidget *window, std::function<void()> step)
    {
        m_Watch.setInterval(1);
        QObject::connect(&m_Watch, &QTimer::timeout, [this, window, step] {
            if (m_bDone || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
                return;
            m_bDone = true;
            m_Watch.stop();
            QCoreApplication::processEvents();
            step();
        });
        m_Watch.start();
    }
    bool Done() const { return m_bDone; }

private:
    QTimer m_Watch;
    bool m_bDone = false;
};

// One opening and closing of the painter from the main window's dock.
bool OpenAndClosePainter(HDRMainWindow &window, CUserPathLog &log, SUserPathTimes &times)
{
    CSelectivePainter *painter = window.SelectivePainter();
    auto *openButton = window.findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton"));
    if (!painter || !openButton)
        return false;
    Clock::time_point clicked, usable, closing;
    CShowWatch showWatch;
    painter->installEventFilter(&showWatch);
    const CWhenExposed shown(painter, [&] {
        usable = Clock::now();
        auto *closeButton = painter->findChild<QAbstractButton *>(QStringLiteral("SePa_CloseButton"));
        closing = Clock::now();
        if (closeButton)
            ClickButton(closeButton);
        else
            painter->accept();
    });
    clicked = Clock::now();
    ClickButton(openButton);
    // The click returns once the main window has recalculated its result with the painting.
    QCoreApplication::processEvents();
    const Clock::time_point closed = Clock::now();
    painter->removeEventFilter(&showWatch);
    if (!shown.Done() || !showWatch.seen)
        return false;
    times.prepare = Ms(showWatch.at - clicked).count();
    times.show = Ms(usable - showWatch.at).count();
    times.close = Ms(closed - closing).count();
    times.buffers = log.LastPainterInit();
    return times.buffers >= 0;
}

// The main window reads the shipped presets from "settings" in the program folder, which
// the program makes its working directory: the benchmark's working directory gets a copy.
bool CopyShippedSettings()
{
    const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/settings"));
    QDir::current().mkpath(QStringLiteral("settings"));
    for (const QString &name : shipped.entryList(QDir::Files)) {
        const QString target = QDir::current().filePath(QStringLiteral("settings/") + name);
        if (!QFileInfo::exists(target) && !QFile::copy(shipped.filePath(name), target))
            return false;
    }
    return !shipped.isEmpty();
}

// The catalogue operators of the real look, in the order they are added.
const char *const kRealLook[] = {"MP_calcPixelSepia", "MP_calcPixelOilpaint", "MP_calcPixelPointilize",
                                 "MP_calcPixelFocus", "MP_calcPixelVignette"};

// The first preset chosen in its dock, then each operator of the look added from the
// dock's list, as a double click on its entry adds it.
bool ApplyRealLook(HDRMainWindow &window)
{
    auto *presets = window.findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    auto *dock = window.findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    if (!presets || !dock || presets->boxCount() == 0)
        return false;
    QWidget *label = presets->boxAt(0)->previewLabel;
    QTest::mouseClick(label->window()->windowHandle(), Qt::LeftButton, {},
                      label->mapTo(label->window(), label->rect().center()));
    QCoreApplication::processEvents();
    auto *list = dock->findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
    if (!list)
        return false;
    for (const char *kernel : kRealLook) {
        const uint32_t id = PP_OperatorId(QString::fromLatin1(kernel));
        QListWidgetItem *item = nullptr;
        for (int row = 0; row < list->count() && !item; ++row)
            if (list->item(row)->data(Qt::UserRole).toUInt() == id)
                item = list->item(row);
        if (!item || !dock->addNewOperator(item))
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// The stencil painter opened from the dock until its window is exposed (a correction can be
// placed), and closed with its finish button; the milliseconds of the opening, -1 when it
// did not show.
double TimedStencilOpening(HDRMainWindow &window)
{
    CStencilPainter *painter = window.StencilPainter();
    auto *openButton = window.findChild<QPushButton *>(QStringLiteral("m_pStencilOpenButton"));
    if (!painter || !openButton)
        return -1;
    Clock::time_point shownAt;
    const CWhenExposed shown(painter, [&] {
        shownAt = Clock::now();
        if (auto *finish = painter->findChild<QAbstractButton *>(QStringLiteral("m_pFinishButton")))
            ClickButton(finish);
        else
            painter->reject();
    });
    const Clock::time_point clicked = Clock::now();
    ClickButton(openButton);
    QCoreApplication::processEvents();
    return shown.Done() ? Ms(shownAt - clicked).count() : -1;
}

// One save of the result under path, until the file is written and the preview is back.
double TimedSave(HDRMainWindow &window, const QString &path)
{
    QFile::remove(path);
    const Clock::time_point start = Clock::now();
    window.saveResultImage(path);
    QCoreApplication::processEvents();
    const double ms = Ms(Clock::now() - start).count();
    return QFileInfo(path).size() > 0 ? ms : -1;
}

void RunOpenings(benchmark::State &state, bool realLook)
{
    qm_bench::startEngine();
    qm_bench::guiApplication();
    if (!CopyShippedSettings()) {
        state.SkipWithError("the shipped settings are missing beside the benchmark");
        return;
    }
    const QString file = qm_bench::peerFolder(QStringLiteral("painter_user_path")) + QStringLiteral("/photo.tif");
    if (!QFileInfo::exists(file) && !qm_bench::saveRGB16Tiff(qm_bench::fixtureRGB16().data(), file)) {
        state.SkipWithError("the fixture could not be written");
        return;
    }
    // The process's first opening, whichever run of the case it fell in (the untimed one).
    static SUserPathTimes firsts[2];
    static bool firstsDone[2] = {false, false};
    SUserPathTimes &first = firsts[realLook ? 1 : 0];
    bool &firstDone = firstsDone[realLook ? 1 : 0];
    SUserPathTimes best{1e30, 1e30, 1e30, 1e30};
    {
        CUserPathLog log;
        auto window = std::make_unique<HDRMainWindow>(false, QString(), QStringLiteral("Linux"));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()) || !window->loadImage(file, true)) {
            state.SkipWithError("the main window could not load the fixture");
            return;
        }
        if (realLook && !ApplyRealLook(*window)) {
            state.SkipWithError("the look could not be put on the stack");
            return;
        }
        for (auto _ : state) {
            Settle(3000);
            SUserPathTimes times;
            if (!OpenAndClosePainter(*window, log, times)) {
                state.SkipWithError("the painter did not open");
                break;
            }
            if (!firstDone) {
                first = times;
                firstDone = true;
                continue;
            }
            best.prepare = std::min(best.prepare, times.prepare);
            best.buffers = std::min(best.buffers, times.buffers);
            best.show = std::min(best.show, times.show);
            best.close = std::min(best.close, times.close);
        }
        if (realLook) {
            // The stencil painter after the selective painter, and once more.
            Settle(3000);
            state.counters["ms_stencil_first"] = TimedStencilOpening(*window);
            Settle(3000);
            state.counters["ms_stencil_again"] = TimedStencilOpening(*window);
            Settle(3000);
            const QString folder = qm_bench::peerFolder(QStringLiteral("painter_user_path"));
            state.counters["ms_save_jpeg"] = TimedSave(*window, folder + QStringLiteral("/result.jpg"));
            Settle(3000);
            state.counters["ms_save_tiff"] = TimedSave(*window, folder + QStringLiteral("/result.tif"));
            // The writing alone of a picture of that size, for what the saves cost beyond it.
            for (const char *format : {"jpg", "tif"}) {
                const QString path = folder + QStringLiteral("/written.") + QLatin1String(format);
                const Clock::time_point start = Clock::now();
                const bool written = window->SaveImageFile(path, qm_bench::fixtureRGB16().data(),
                                                           qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, 100);
                state.counters[std::string("ms_write_") + format] = written ? Ms(Clock::now() - start).count() : -1;
            }
        }
    }
    state.counters["first_ms_prepare"] = first.prepare;
    state.counters["first_ms_buffers"] = first.buffers;
    state.counters["first_ms_show"] = first.show;
    state.counters["first_ms_usable"] = first.Usable();
    state.counters["first_ms_close"] = first.close;
    state.counters["ms_prepare"] = best.prepare;
    state.counters["ms_buffers"] = best.buffers;
    state.counters["ms_show"] = best.show;
    state.counters["ms_usable"] = best.Usable();
    state.counters["ms_close"] = best.close;
}
void BM_SePaOpeningFromMainWindow(benchmark::State &state)
{
    RunOpenings(state, false);
}
BENCHMARK(BM_SePaOpeningFromMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SePaOpeningWithLook(benchmark::State &state)
{
    RunOpenings(state, true);
}
BENCHMARK(BM_SePaOpeningWithLook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace painter_user_path_bench
