// The presets dock's pictures of a 24-megapixel image: the reduced copy taken once, then
// 50 presets (the shipped ones, over and over) rendered on the worker thread and
// delivered as pictures, measured from the copy to the last picture. The single-picture
// case shows what one box costs once the copy exists.

#include "support/fixture.h"
#include "support/operator_bench.h"

#include "pipeline/preset_files.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/preset_preview_renderer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <vector>

namespace preset_previews_bench {

QApplication *application()
{
    static int argc = 1;
    static char name[] = "qm_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return app;
}

// The shipped presets from the settings folder beside the benchmark program.
const std::vector<CPostProcessing> &shippedPresets()
{
    static const std::vector<CPostProcessing> presets = [] {
        std::vector<CPostProcessing> loaded;
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/settings"));
        for (const QString &name : folder.entryList({QStringLiteral("velquinpp_v2_*.ini")}, QDir::Files)) {
            CPostProcessing preset;
            preset.Operators() = PP_ReadPresetFile(folder.filePath(name)).Operators;
            loaded.push_back(preset);
        }
        return loaded;
    }();
    return presets;
}

void renderPresets(benchmark::State &state, int count)
{
    application();
    qm_bench::startEngine();
    const std::vector<CPostProcessing> &presets = shippedPresets();
    if (presets.empty()) {
        state.SkipWithError("no shipped presets beside the benchmark program");
        return;
    }
    const uint16_t *image = qm_bench::fixtureRGB16().data(); // made before the clock runs
    const QSize full(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight);
    CPresetPreviewRenderer renderer;
    int delivered = 0;
    QObject::connect(&renderer, &CPresetPreviewRenderer::rendered, [&delivered] { ++delivered; });
    for (auto _ : state) {
        delivered = 0;
        renderer.SetSource(image, full, full, HDRPresetGroupBox::PictureSize());
        for (int i = 0; i < count; ++i)
            renderer.Render(i, presets[size_t(i) % presets.size()]);
        while (delivered < count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PresetPreviews50(benchmark::State &state)
{
    renderPresets(state, 50);
}
BENCHMARK(BM_PresetPreviews50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresetPreview1(benchmark::State &state)
{
    renderPresets(state, 1);
}
BENCHMARK(BM_PresetPreview1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace preset_previews_bench
