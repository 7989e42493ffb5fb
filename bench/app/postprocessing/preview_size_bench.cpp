// Every operator of the catalogue at the post-processing preview's size. While the user
// moves a slider, the preview recalculates the stack on a picture of about 1600 x 1000
// pixels of the full image; each operator should take at most 100 ms of that. One case per
// operator of the built-in catalogue, "BM_PreviewSize/<kernel without MP_calcPixel>", runs
// a stack of that operator alone, at the values a new stack entry gets in the dock, on the
// 24-megapixel fixture reduced to 1600 x 1000, through the pipeline's operator stack (its
// softening and stretching runs, multi-run schedules and the kernel runner included), with
// the program's own textures loaded. Only the stack run is timed, not the copy of the
// picture it starts from. x_100ms: the fastest run over the 100 ms goal.

#include "addons/addon_table.h"
#include "addons/texture_catalogue.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "core/resample.h"
#include "pipeline/post_processing.h"
#include "postprocessing/operator_catalogue.h"
#include "postprocessing/post_processing_dock.h"
#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/late_registration.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <QDomDocument>
#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace preview_size_bench
{

constexpr int kPreviewWidth = 1600;
constexpr int kPreviewHeight = 1000;
constexpr double kPreviewGoalMs = 100.0;

// The operators of the built-in catalogue, in catalogue order.
QVector<SCatalogueOperator> catalogueOperators()
{
    QDomDocument document;
    if (!COperatorCatalogue::Parse(COperatorCatalogue::BuiltInPath(), document, nullptr))
        return {};
    COperatorCatalogue catalogue;
    return catalogue.Read(document);
}

// The fixture reduced to the preview's size, made once.
const std::vector<uint16_t> &previewPicture()
{
    static const std::vector<uint16_t> picture = [] {
        qm_bench::startEngine();
        std::vector<uint16_t> reduced(size_t(kPreviewWidth) * kPreviewHeight * 3);
        MP_MT_ResampleRGB16(float(kPreviewWidth), float(kPreviewHeight), float(kPreviewWidth),
                            float(qm_bench::kFixtureWidth), float(qm_bench::kFixtureHeight), 0.0f, 0.0f,
                            float(qm_bench::kFixtureWidth), float(qm_bench::kFixtureHeight),
                            qm_bench::fixtureRGB16().data(), reduced.data());
        return reduced;
    }();
    return picture;
}

// The stack entry each catalogue operator gets when the user adds it in the dock (the
// defaults of its controls), by kernel; built once in a dock of its own, with the
// program's textures loaded as at the first document. The catalogue loads only the slots
// marked as needed, and the dock marks the ranges of its texture sliders while it builds
// its pages: loaded before the dock, the texture operators would find empty slots and
// return at once. No user folder is searched: the compiled-in textures are the program's.
const QVector<SPPOperator> &defaultEntries()
{
    static const QVector<SPPOperator> entries = [] {
        qm_bench::guiApplication();
        qm_bench::startEngine();
        QVector<SPPOperator> made;
        CPostProcessing set;
        qm_bench::QuietStdout quiet;
        HDRPostProcessingDockWidget dock(QStringLiteral("bench"));
        CTextureCatalogue::LoadAll(CTextureCatalogue::Categories(CAddonTable()), {});
        dock.setCurrentPostProcessing(&set);
        auto *list = dock.findChild<QListWidget *>(QStringLiteral("m_pFilterList"));
        for (int row = 0; list && row < list->count(); ++row) {
            if (!dock.addNewOperator(list->item(row)) || set.Operators().isEmpty())
                continue;
            made.append(set.Operators().back());
        }
        dock.setCurrentPostProcessing(nullptr);
        return made;
    }();
    return entries;
}

// The entry as the user has it while moving a slider: the defaults of many operators leave
// the picture as it is (and the run skips them), so there the first slider that makes the
// operator work is moved a tenth (down from the top).
SPPOperator activeEntry(const SPPOperator &defaults, bool *moved)
{
    *moved = false;
    SPPOperator entry = defaults;
    entry.bActive = true;
    for (SPPParameter &parameter : entry.Parameters) {
        if (CPostProcessing::IsOperatorEffective(entry))
            break;
        if (parameter.eType != eSLIDER)
            continue;
        const float value = parameter.pfValues[0];
        parameter.pfValues[0] = value <= 0.9f ? value + 0.1f : value - 0.1f;
        *moved = CPostProcessing::IsOperatorEffective(entry);
        if (!*moved)
            parameter.pfValues[0] = value;
    }
    return entry;
}

void BM_PreviewSize(benchmark::State &state, const QString &kernel)
{
    const QVector<SPPOperator> &entries = defaultEntries();
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const SPPOperator &op) { return op.Kernel == kernel; });
    if (entry == entries.end()) {
        state.SkipWithError("the dock made no stack entry for this operator");
        return;
    }
    CPostProcessing set;
    bool moved = false;
    set.Operators().append(activeEntry(*entry, &moved));
    state.SetLabel(entry->Name.toStdString() + (moved ? " (a slider moved)" : ""));

    const std::vector<uint16_t> &picture = previewPicture();
    std::vector<uint16_t> image(picture.size());
    // Operators that read the unprocessed picture get it, as the pipeline hands it over.
    std::vector<uint16_t> unprocessed(picture);
    const bool needsCopy = MP_NeedsInputCopy(kernel.toLatin1().constData()) != 0;
    MP_CalcModes modes = MP_UI_GetCalcModes();
    modes.maskGradientMode = 0;
    const MP_CalculationScope calculation(modes);
    double best = 1e30;
    for (auto _ : state) {
        std::memcpy(image.data(), picture.data(), picture.size() * sizeof(uint16_t));
        const auto start = std::chrono::steady_clock::now();
        set.ProcessOperatorStack(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, false, image.data(), kPreviewWidth,
                                 kPreviewHeight, needsCopy ? unprocessed.data() : nullptr);
        MP_UI_ReleaseMaskBuffers(0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        best = std::min(best, seconds * 1000.0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPreviewWidth) * kPreviewHeight);
    state.counters["x_100ms"] = best / kPreviewGoalMs;
}

const bool registered = qm_bench::addLateRegistration([] {
    for (const SCatalogueOperator &op : catalogueOperators()) {
        const std::string kernel = op.Record.Kernel.toStdString();
        const std::string name =
            "BM_PreviewSize/" + kernel.substr(std::min(kernel.size(), std::strlen("MP_calcPixel")));
        benchmark::RegisterBenchmark(name.c_str(), BM_PreviewSize, op.Record.Kernel)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
});

} // namespace preview_size_bench
