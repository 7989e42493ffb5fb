#include "selectivepainter/mask_container.h"
#include "selectivepainter/painter.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/painter_canvas.h"
#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"

#include "foundation/main_window_hooks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QRegion>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace painter_bench
{

// One brush dab as the painter window shows it while the user paints on the 24-MP fixture:
// the dab prepared and painted into the selected mask in a draw block (with the mask
// display's redraw round it), the result recalculated in the dab's square with a few
// active layers, and the canvas repainting the dab's region offscreen. The goal is one
// frame, 16 ms. x_copy: the fastest run over a one-thread copy of the fixture.

class CPainterBenchHooks : public IMainWindowHooks
{
public:
    CPainterBenchHooks() : m_Current(qm_bench::fixtureRGB16()), m_Series(qm_bench::fixtureRGB16()) {}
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

class CPainterBenchHost : public ISePa_PainterHost
{
public:
    CSePa_MaskContainer &GetMaskContainer() override { return masks; }
    CSePa_ImageContainer &GetImageContainer() override { return images; }
    int GetSubTypeIndex(int, int position) const override { return position; }
    SSePa_PaintSettings GetBrushSettings(const CSePa_MaskDescription &) override
    {
        SSePa_PaintSettings brush;
        brush.iBrushType = 2;
        brush.iBrushSize = diameter;
        brush.fSizeFraction = float(diameter) / 1414.0f;
        brush.fOpacity = 0.5f;
        brush.fEdgeDetect = 0.5f;
        brush.fSoftness = 0.5f;
        brush.fTolerance = 0.5f;
        return brush;
    }
    QColor GetMaskColor() const override { return QColor(255, 0, 0); }

    // 707 is the standard mask's default brush at this size (half of the 1414-pixel maximum).
    int diameter = 707;
    CSePa_MaskContainer masks;
    CSePa_ImageContainer images;
};

// The canvas of the window, reading the painter as the window's host does.
class CPainterBenchCanvasHost : public ISePa_ImageHost
{
public:
    explicit CPainterBenchCanvasHost(CSePa_Painter &painter, CSePa_MaskContainer &masks)
        : m_Painter(painter), m_Masks(masks)
    {
    }
    int PainterMode() const override { return m_Painter.GetMode(); }
    const uint16_t *CompositeResult(int *width, int *height) const override
    {
        *width = m_Painter.GetResultImage().Size().width();
        *height = m_Painter.GetResultImage().Size().height();
        return m_Painter.GetResultImage().HandleClearPolicy();
    }
    const uint16_t *CurrentImage(int *width, int *height) const override { return CompositeResult(width, height); }
    int OpenBlock() const override { return m_Painter.GetBlockState(); }
    const SSePa_BrushDab *BrushCursor() const override
    {
        const SSePa_BrushDab &dab = m_Painter.GetCurrentDab();
        return dab.IsValid() ? &dab : nullptr;
    }
    CSePa_Painter *Painter() const override { return &m_Painter; }
    const QImage *MaskImage() const override { return &m_Masks.GetMaskImage(); }
    float MaskOpacity() const override { return 0.5f; }

private:
    CSePa_Painter &m_Painter;
    CSePa_MaskContainer &m_Masks;
};

void BM_SePaStrokeSegment(benchmark::State &state)
{
    // The engine as the program starts it (its threads), whichever case ran before.
    qm_bench::startEngine();
    qm_bench::guiApplication();
    const QSize size(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight);
    CPainterBenchHooks hooks;
    CPainterBenchHost host;
    host.diameter = int(state.range(0));
    host.masks.SetMaskColorSource([] { return QColor(255, 0, 0); });
    host.masks.tCreateMasks(size);
    host.masks.SetAvailable();
    host.images.tCreateImages(size);
    host.images.Init();
    CSePa_Painter painter(host, nullptr, &hooks);
    painter.Init(-1);
    // A few active layers: three standard masks with a soft ramp each.
    for (int slot = 0; slot < 3; ++slot) {
        TSePa_MaskBuffer &mask = host.masks.GetMask(CSePa_MaskDescription(CSePa_MaskDescription::eStandard, slot));
        quint16 *data = mask.GetDataAccess();
        if (!data) {
            state.SkipWithError("no mask data");
            return;
        }
        for (int y = 0; y < size.height(); ++y)
            std::fill(data + size_t(y) * size.width(), data + size_t(y + 1) * size.width(),
                      quint16((y * 65535 / size.height()) >> slot));
        mask.GetParam()->bOccupied = true;
        mask.GetParam()->bActive = true;
    }
    host.masks.OnSelectMask(CSePa_MaskDescription(CSePa_MaskDescription::eStandard, 0));
    painter.SetActive(CSePa_Painter::eModeAdd, -1);

    CPainterBenchCanvasHost canvasHost(painter, host.masks);
    CSePa_Image canvas(nullptr, &canvasHost);
    canvas.resize(1600, 1000);
    canvas.show();
    canvas.UpdateImage();
    canvas.OnZoomMin();
    const QRect visible = canvas.GetVisibleImageRect();
    QImage screen(canvas.size(), QImage::Format_RGB32);

    painter.BeginDrawBlock();
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30, bestPrepare = 1e30, bestDab = 1e30, bestCalc = 1e30, bestRedraw = 1e30;
    int step = 0;
    for (auto _ : state) {
        // Each dab a few widget pixels on, so that it is far enough from the last one.
        const QPoint widget(visible.left() + visible.width() / 4 + (step % 200) * 4, visible.center().y());
        ++step;
        const QPoint image = canvas.ToImagePixel(widget);
        const auto start = std::chrono::steady_clock::now();
        painter.PrepareDab(widget, image);
        const auto prepared = std::chrono::steady_clock::now();
        painter.PaintDab();
        const auto painted = std::chrono::steady_clock::now();
        painter.CalcResult(painter.GetCurrentDab());
        const auto calculated = std::chrono::steady_clock::now();
        // The canvas draws the dab's region (picture, mask display, outline) as its repaint
        // would, into an image of the widget's size so that no screen is needed.
        canvas.UpdateBrushRect();
        const QRegion region = canvas.GetBrushRegion();
        canvas.render(&screen, region.boundingRect().topLeft(), region);
        const auto end = std::chrono::steady_clock::now();
        using ms = std::chrono::duration<double, std::milli>;
        best = std::min(best, ms(end - start).count());
        bestPrepare = std::min(bestPrepare, ms(prepared - start).count());
        bestDab = std::min(bestDab, ms(painted - prepared).count());
        bestCalc = std::min(bestCalc, ms(calculated - painted).count());
        bestRedraw = std::min(bestRedraw, ms(end - calculated).count());
    }
    painter.EndDrawBlock();
    std::fflush(stdout);
    state.counters["ms_best"] = best;
    state.counters["ms_prepare"] = bestPrepare;
    state.counters["ms_paint"] = bestDab;
    state.counters["ms_calc"] = bestCalc;
    state.counters["ms_redraw"] = bestRedraw;
    state.counters["x_copy"] = best / copy;
}
// 1414 is the largest brush, 707 the standard mask's default at this size.
BENCHMARK(BM_SePaStrokeSegment)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Arg(1414)
    ->Arg(707)
    ->Arg(200);

} // namespace painter_bench
