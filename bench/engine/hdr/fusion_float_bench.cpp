/*
 * Builds one weight plane per exposure and passes it with the images to MP_CalcHDRFusionFloat,
 * which fills a float RGB bitmap. Fusion owns the weight and correction planes and fills a record
 * of raw pointers; the benchmark then adds the output bitmap. The in-memory case times the fusion
 * call alone, while the file case repeats the whole path from loading to saving in each iteration.
 * Both run prepareEngine before they build a Fusion.
 */
#include "hdr/fusion_float.h"

#include "core/task_queue.h"
#include "hdr/deghost_table.h"
#include "hdr_series.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace fusion_float_bench {

// The float fusion of the three-exposure 24-megapixel series: in memory, and from the
// series' TIFF files to a 32-bit TIFF file (reading, weights, fusion, writing), held
// against enfuse fusing the same files in the same run.

using hdr_bench::H;
using hdr_bench::Image;
using hdr_bench::W;

// One block serves all bands of an exposure: image holds three values per pixel, plane holds one.
struct WeightJob : MP_JobBlock {
    const uint16_t *image = nullptr;
    uint16_t *plane = nullptr;
};

// A well-exposedness weight: highest for mid-grey pixels, stored as w x 65534 + 1.
void weightRows(TaskFuncParams task)
{
    const auto *job = static_cast<const WeightJob *>(task.job);
    for (size_t i = size_t(task.firstRow) * W; i < size_t(task.endRow) * W; ++i) {
        const uint16_t *px = job->image + i * 3;
        const float l = (float(px[0]) + float(px[1]) + float(px[2])) * (1.0f / (3.0f * 65535.0f)) - 0.5f;
        // A Gaussian of the mean's distance from 0.5, with sigma 0.2 since 1 / (2 x 0.2 x 0.2) =
        // 12.5. Black gives l = -0.5 and exp(-3.125) = 0.044, stored as about 2880; the added 1
        // keeps weights above zero and the peak at 65535.
        job->plane[i] = uint16_t(expf(-l * l * 12.5f) * 65534.0f + 1.0f);
    }
}

void weightPlane(const Image &image, std::vector<uint16_t> &plane)
{
    plane.resize(size_t(W) * H);
    WeightJob job;
    job.width = W;
    job.height = H;
    job.image = image.data();
    job.plane = plane.data();
    TaskFuncParams task{};
    task.job = &job;
    // job and task live on this stack frame, so the bands must be finished when this call returns.
    MP_MT_RunRowBands(weightRows, &task, H, MP_UI_GetThreadCount());
}

// The record points into the members and into the caller's images, so those images must outlive
// it, and a copied Fusion would still point at the source's planes.
struct Fusion {
    std::array<std::vector<uint16_t>, hdr_bench::kExposures> weights;
    // All zero, and shared by the three exposures.
    std::vector<int16_t> corrections = std::vector<int16_t>(size_t(W) * H, 0);
    HDRFusionParams record;

    explicit Fusion(const std::array<Image, hdr_bench::kExposures> &images)
    {
        record.width = W;
        record.height = H;
        for (int k = 0; k < hdr_bench::kExposures; ++k) {
            weightPlane(images[k], weights[k]);
            HDRFusionExposure entry;
            entry.image = images[k].data();
            entry.weightPlane = weights[k].data();
            entry.deGhostPlane = corrections.data();
            record.exposures.push_back(entry);
        }
        record.referenceImage = images[hdr_bench::kReference].data();
    }
};

void prepareEngine()
{
    qm_bench::startEngine();
    MP_CalcDeGhostTable(0.5f);
    MP_UI_SetPrepareIndex(1.0f); // the colour-weighted mean, as after engine start
}

void BM_HDRFusionFloat(benchmark::State &state)
{
    prepareEngine();
    Fusion fusion(hdr_bench::series());
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBF, W, H);
    fusion.record.outputBitmap = bitmap;
    for (auto _ : state) {
        MP_CalcHDRFusionFloat(&fusion.record, 0, H, -1);
        benchmark::ClobberMemory();
    }
    FreeImage_Unload(bitmap);
    qm_bench::setFixturePixelsProcessed(state);
    state.SetLabel("3 exposures, in memory");
}
BENCHMARK(BM_HDRFusionFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HDRFusionFloatFiles(benchmark::State &state)
{
    prepareEngine();
    const std::string output = hdr_bench::workPath("fused.tif");
    for (auto _ : state) {
        // Declared before the Fusion, so the pixels its record points to are destroyed after it.
        std::array<Image, hdr_bench::kExposures> images;
        if (!hdr_bench::loadSeries(images)) {
            state.SkipWithError("the series files could not be written or read");
            return;
        }
        auto fusion = std::make_unique<Fusion>(images);
        FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBF, W, H);
        fusion->record.outputBitmap = bitmap;
        MP_CalcHDRFusionFloat(&fusion->record, 0, H, -1);
        const bool saved = FreeImage_Save(FIF_TIFF, bitmap, output.c_str(), TIFF_NONE);
        // Unloaded before the result is checked, so the error return does not leak the bitmap.
        FreeImage_Unload(bitmap);
        if (!saved) {
            state.SkipWithError("the fused file could not be written");
            return;
        }
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.SetLabel(std::to_string(MP_UI_GetThreadCount()) + " threads, files to file");
}
BENCHMARK(BM_HDRFusionFloatFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerEnfuse(benchmark::State &state)
{
    // runPeer appends the input files, so the output path must directly follow -o.
    hdr_bench::runPeer(state, QStringLiteral("enfuse"),
                       {QStringLiteral("--depth=r32"), QStringLiteral("-o"),
                        QString::fromStdString(hdr_bench::workPath("enfuse.tif"))});
}
BENCHMARK(BM_PeerEnfuse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace fusion_float_bench
