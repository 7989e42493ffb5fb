// What the user feels in the central view with a 24-megapixel picture in a 1600 x 1000
// view: a pan step and a zoom step on a picture already shown, and a new picture shown
// fitted (which also makes the halved copies for smooth reductions).

#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"

#include "views/display_conversion.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "foundation/hdr_slider.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>

#include <memory>

namespace image_preview_bench {

QApplication *application()
{
    return qm_bench::guiApplication();
}

QPixmap fixturePixmap()
{
    application();
    qm_bench::startEngine();
    QImage picture(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, QImage::Format_RGB32);
    MP_UI_ConvertRGB48ToARGB32(picture.width(), picture.height(), qm_bench::fixtureRGB16().data(),
                               reinterpret_cast<uint32_t *>(picture.bits()));
    return QPixmap::fromImage(std::move(picture));
}

// A shown view of 1600 x 1000 pixels with the fixture fitted into it and painted once.
struct ShownPreview {
    std::unique_ptr<HDRImagePreview> preview;
    QWidget *viewport = nullptr;

    explicit ShownPreview(const QPixmap &picture)
    {
        preview = std::make_unique<HDRImagePreview>(nullptr, nullptr);
        preview->scrollArea()->setFixedSize(1600, 1000);
        preview->show();
        QApplication::processEvents();
        viewport = preview->scrollArea()->viewport();
        preview->setPixmap(picture);
        preview->enableFitToScreen();
        viewport->repaint();
    }
};

// Argument: the zoom in percent (the fitted zoom is about 24).
void BM_PreviewPanStep(benchmark::State &state)
{
    ShownPreview shown(fixturePixmap());
    shown.preview->zoomSlider()->SetValueQuiet(int(state.range(0)));
    shown.preview->resizeLabel(false);
    QScrollBar *bar = shown.preview->scrollArea()->horizontalScrollBar();
    int step = 40;
    for (auto _ : state) {
        if (bar->value() + step < 0 || bar->value() + step > bar->maximum())
            step = -step;
        bar->setValue(bar->value() + step);
        shown.viewport->repaint();
    }
}
BENCHMARK(BM_PreviewPanStep)->Arg(50)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wheel notch in, then one out, each repainted. Argument: the display quality
// (1 smooth, 0 nearest pixels).
void BM_PreviewZoomStep(benchmark::State &state)
{
    ShownPreview shown(fixturePixmap());
    if (state.range(0) == 0)
        shown.preview->findChild<QAbstractButton *>(QStringLiteral("displayQualityButton"))->click();
    int delta = 120;
    for (auto _ : state) {
        shown.preview->wheelZoom(delta, QPoint());
        shown.viewport->repaint();
        delta = -delta;
    }
}
BENCHMARK(BM_PreviewZoomStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two different pictures in turn, each shown fitted and painted.
void BM_PreviewNewPicture(benchmark::State &state)
{
    const QPixmap pictures[2] = {fixturePixmap(), fixturePixmap()};
    ShownPreview shown(pictures[1]);
    int next = 0;
    for (auto _ : state) {
        shown.preview->setPixmap(pictures[next]);
        shown.preview->enableFitToScreen();
        shown.viewport->repaint();
        next ^= 1;
    }
}
BENCHMARK(BM_PreviewNewPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace image_preview_bench
