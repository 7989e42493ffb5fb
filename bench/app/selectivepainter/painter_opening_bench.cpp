#include "selectivepainter/selective_painter.h"
#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"

#include "foundation/main_window_hooks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace painter_opening_bench
{

// The selective painter window opened and closed on the 24-MP fixture as the dock's button
// does it: the window exists (the main window makes it once), the masks and composite
// images are made for the picture's size, the window is shown and painted once, and closed
// again. The goal is an opening under 2 s. ms_open: from the button to the first painted
// window; ms_close: from the close button back to the main window. x_copy: the fastest
// opening over a one-thread copy of the fixture.

class CPainterOpeningHooks : public IMainWindowHooks
{
public:
    CPainterOpeningHooks() : m_Current(qm_bench::fixtureRGB16()), m_Series(qm_bench::fixtureRGB16()) {}
    QWidget *MainWindowWidget() override { return nullptr; }
    QAction *InfoAction() override { return nullptr; }
    uint16_t *GetCurrentImage(int *width, int *height) const override { return Give(m_Current, width, height); }
    uint16_t *GetSeriesImage(int *width, int *height) const override { return Give(m_Series, width, height); }

private:
    static uint16_t *Give(const std::vector<uint16_t> &image, int *width, int *height)
    {
        *width = qm_bench::kFixtureWidth;
        *height = qm_bench::kFixtureHeight;
        return const_cast<uint16_t *>(image.data());
    }
    std::vector<uint16_t> m_Current, m_Series;
};

// Keeps the window's diagnostic lines out of the benchmark table while it lives.
class CPainterOpeningQuiet
{
public:
    CPainterOpeningQuiet()
    {
        std::fflush(stdout);
        m_iSaved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~CPainterOpeningQuiet()
    {
        std::fflush(stdout);
        dup2(m_iSaved, STDOUT_FILENO);
        close(m_iSaved);
    }
    CPainterOpeningQuiet(const CPainterOpeningQuiet &) = delete;
    CPainterOpeningQuiet &operator=(const CPainterOpeningQuiet &) = delete;

private:
    int m_iSaved;
};

void BM_SePaOpening(benchmark::State &state)
{
    qm_bench::startEngine();
    qm_bench::guiApplication();
    CPainterOpeningHooks hooks;
    IMainWindowHooks *previous = g_MainWindowHooks;
    g_MainWindowHooks = &hooks;
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double bestOpen = 1e30, bestClose = 1e30;
    {
        CPainterOpeningQuiet quiet;
        CSelectivePainter window;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            if (!window.Init(-1)) {
                state.SkipWithError("the painter could not start");
                break;
            }
            window.show();
            QApplication::processEvents();
            window.repaint();
            const auto opened = std::chrono::steady_clock::now();
            window.hide();
            window.DeInit();
            QApplication::processEvents();
            const auto closed = std::chrono::steady_clock::now();
            using ms = std::chrono::duration<double, std::milli>;
            bestOpen = std::min(bestOpen, ms(opened - start).count());
            bestClose = std::min(bestClose, ms(closed - opened).count());
        }
    }
    g_MainWindowHooks = previous;
    state.counters["ms_open"] = bestOpen;
    state.counters["ms_close"] = bestClose;
    state.counters["x_copy"] = bestOpen / copy;
}
BENCHMARK(BM_SePaOpening)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace painter_opening_bench
