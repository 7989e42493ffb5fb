#include "core/stencils.h"
#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"
#include "tools/stencil_label.h"
#include "tools/stencil_painter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace stencil_painter_bench
{

// What the user waits for when placing a correction in the stencil painter on a 24-MP
// picture: a click on the "new correction" button and one on the picture, sent to the
// painter's window as the window system delivers them, until the view has painted the
// picture with the correction applied. The painter searches the new correction's source
// (and again the sources of corrections whose disks the new one touches) at full size, at
// the quality it starts with.
//   ms_place   the click on the picture until the view has painted
//   ms_search  the engine's searches in it, summed
//   searches   how many searches it ran
// The first placement after the picture is shown (first_*) makes the search's planes of
// the picture; the following ones find them kept. Each run of the case places one
// correction of each kind at fresh places.

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

double g_SearchMs = 0.0;
int g_Searches = 0;

int timedSearch(MP_StencilSearchControl *control, float scale, int count, int index, const float *dstX,
                const float *dstY, const float *radius, int width, int height, const uint16_t *image, float *outX,
                float *outY)
{
    const Clock::time_point start = Clock::now();
    const int result = MP_StencilFindBestMatchControlled(control, scale, count, index, dstX, dstY, radius, width,
                                                         height, image, outX, outY);
    g_SearchMs += Ms(Clock::now() - start).count();
    ++g_Searches;
    return result;
}

struct SPlacement {
    double place = 0, search = 0;
    int searches = 0;
};

void ClickAt(QWidget *widget, QPoint at)
{
    QWidget *top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
}

// Places a correction at the image point rel (relative), which the view must show.
bool Place(CStencilPainter &painter, const QPointF &rel, SPlacement &placement)
{
    auto *button = painter.findChild<QPushButton *>(QStringLiteral("m_pNewStencilButton"));
    CStencilLabel *label = painter.Label();
    if (!button || !label || !label->IsEditable())
        return false;
    ClickAt(button, button->rect().center());
    QCoreApplication::processEvents();
    if (!painter.IsNewStencilMode())
        return false;
    const QPointF at = label->ToLabelPos(rel);
    const unsigned before = painter.GetStencilCount();
    g_SearchMs = 0.0;
    g_Searches = 0;
    const Clock::time_point start = Clock::now();
    ClickAt(label, QPoint(int(std::lround(at.x())), int(std::lround(at.y()))));
    // The view paints the rebuilt picture.
    label->repaint();
    QCoreApplication::processEvents();
    placement.place = Ms(Clock::now() - start).count();
    placement.search = g_SearchMs;
    placement.searches = g_Searches;
    return painter.GetStencilCount() == before + 1;
}

void BM_StencilPlacementInThePainter(benchmark::State &state)
{
    qm_bench::startEngine();
    qm_bench::guiApplication();
    const std::vector<uint16_t> &picture = qm_bench::fixtureRGB16();
    auto painter = std::make_unique<CStencilPainter>(nullptr);
    const CStencilLabel::SearchFunction engine = CStencilLabel::SetSearchFunction(timedSearch);
    SPlacement first{1e30, 1e30, 0}, next{1e30, 1e30, 0};
    bool failed = false;
    int run = 0;
    // Places up and down the picture's width at the sky's height and the texture's.
    const auto spot = [](int i, bool texture) {
        return QPointF(0.08 + 0.84 * double((i * 7) % 24) / 23.0, texture ? 0.85 : 0.12 + 0.02 * double(i % 3));
    };
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        for (auto _ : state) {
            // The first placement on the picture as the painter met it, the next one after it.
            MP_StencilReleaseSearchPlanes();
            SPlacement a, b;
            if (!Place(*painter, spot(run, false), a) || !Place(*painter, spot(run + 12, true), b)) {
                failed = true;
                break;
            }
            ++run;
            if (a.place < first.place)
                first = a;
            if (b.place < next.place)
                next = b;
        }
        QTest::mouseClick(painter->findChild<QPushButton *>(QStringLiteral("m_pFinishButton")), Qt::LeftButton);
    });
    // The window shows and paints first.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitForWindowExposed(painter.get()))
            failed = true;
        QCoreApplication::processEvents();
        inside.start(0);
    });
    painter->Show(picture.data(), qm_bench::kFixtureWidth, qm_bench::kFixtureHeight);
    CStencilLabel::SetSearchFunction(engine);
    if (failed) {
        state.SkipWithError("a correction could not be placed in the painter's view");
        return;
    }
    state.counters["first_ms_place"] = first.place;
    state.counters["first_ms_search"] = first.search;
    state.counters["first_searches"] = first.searches;
    state.counters["ms_place"] = next.place;
    state.counters["ms_search"] = next.search;
    state.counters["searches"] = next.searches;
}
BENCHMARK(BM_StencilPlacementInThePainter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace stencil_painter_bench
