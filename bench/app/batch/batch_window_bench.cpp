#include "batch/batch_window.h"

#include "files/freeimage_files.h"
#include "foundation/GUI/combo_box.h"
#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <FreeImage.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace batch_window_bench
{

// A batch run of three 24-megapixel JPEG files (each a series of its own: a series holds
// one loaded file) against three runs of one file each, through the batch window's own
// start: loading at full size, the series' HDR image and the JPEG written per series.
// Without a presets dock no preset runs, so what is measured is what the batch adds
// around the per-series work. The listing and the previews before the start are not
// measured.

// The fixture as an 8-bit JPEG, written once per process into three folders of one file
// and one folder of all three.
QString batchBenchFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        const int w = qm_bench::kFixtureWidth, h = qm_bench::kFixtureHeight;
        const auto &pixels = qm_bench::fixtureRGB16();
        FIBITMAP *bitmap = FreeImage_Allocate(w, h, 24);
        for (int y = 0; y < h; ++y) {
            BYTE *line = FreeImage_GetScanLine(bitmap, unsigned(h - 1 - y));
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    line[x * 3 + (2 - c)] = BYTE(pixels[(size_t(y) * w + x) * 3 + c] >> 8);
        }
        const QString first = folder.filePath(QStringLiteral("one1/IMG_1.jpg"));
        QDir().mkpath(QFileInfo(first).absolutePath());
        FreeImageSave(FIF_JPEG, bitmap, first, 90);
        FreeImage_Unload(bitmap);
        for (int i = 1; i <= 3; ++i) {
            const QString single = folder.filePath(QStringLiteral("one%1/IMG_%1.jpg").arg(i));
            QDir().mkpath(QFileInfo(single).absolutePath());
            QFile::copy(first, single);
            QDir().mkpath(folder.filePath(QStringLiteral("all")));
            QFile::copy(first, folder.filePath(QStringLiteral("all/IMG_%1.jpg").arg(i)));
        }
        return true;
    }();
    (void)written;
    return folder.path();
}

void batchBenchWait(const std::function<bool()> &done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// One batch run of the folder's files; milliseconds from the start to the end of the run.
double batchBenchRun(HDRBatchWindow &window, const QString &source, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    window.m_pSourceLineEdit->clear();
    window.m_pSourceLineEdit->setText(source);
    batchBenchWait([&] { return window.m_bPreviewsDone && !window.m_bLoading; });
    window.m_pTargetLineEdit->setText(target);
    QElapsedTimer clock;
    clock.start();
    window.startClicked();
    batchBenchWait([&] { return !window.m_bStartRequested && !window.IsProcessing(); });
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_BatchThreeSeries(benchmark::State &state)
{
    qm_bench::guiApplication();
    qm_bench::startEngine();
    const QString root = batchBenchFolder();
    HDRBatchWindow window(nullptr, nullptr, nullptr);
    const bool together = state.range(0) != 0;
    for (auto _ : state) {
        double ms = 0.0;
        if (together) {
            ms = batchBenchRun(window, root + QStringLiteral("/all"), root + QStringLiteral("/out"));
        } else {
            for (int i = 1; i <= 3; ++i)
                ms += batchBenchRun(window, root + QStringLiteral("/one%1").arg(i), root + QStringLiteral("/out"));
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.SetLabel(together ? "one batch of three" : "sum of three single runs");
}
BENCHMARK(BM_BatchThreeSeries)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace batch_window_bench
