#include "hdr/align_bitmaps.h"
#include "hdr/align_rotate.h"
#include "hdr/align_settings.h"
#include "hdr/align_shift.h"
#include "hdr/align_zoom.h"
#include "hdr_series.h"
#include "support/peer_bench.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <thread>

namespace align_bench {

// Alignment of the three-exposure 24-megapixel series to its middle exposure as the
// series' alignment run requests it per exposure (shift, again unless nothing improved,
// rotation, zoom), the two exposures on calculation threads of their own: in memory, and
// from the series' TIFF files to aligned TIFF files, held against align_image_stack
// aligning the same files in the same run.

using hdr_bench::H;
using hdr_bench::Image;
using hdr_bench::W;

struct Aligner {
    std::vector<uint8_t> reference = std::vector<uint8_t>(size_t(W) * H);
    // One scratch block per running job, as the series' alignment run holds them.
    std::array<std::vector<MP_AlignScratch>, hdr_bench::kExposures> scratch;

    Aligner()
    {
        for (int k = 0; k < hdr_bench::kExposures; ++k) {
            if (k != hdr_bench::kReference)
                scratch[size_t(k)].resize(MP_AlignScratchBytes(W, H));
        }
    }

    void referenceBitmap(const Image &image)
    {
        std::vector<uint8_t> temporary(reference.size());
        MP_CalcAlignMTB(0, image.data(), reference.data(), W, H, nullptr, nullptr, nullptr);
        MP_SmoothAlignMTB(0, 2, W, H, reference.data(), temporary.data());
    }

    // One exposure on task group `group`; true when the first shift search found the
    // exposure's known shift.
    bool alignExposure(int group, const Image &referenceImage, Image &exposure)
    {
        auto &block = scratch[size_t(group)];
        float before = 0, after = 0;
        int left = 0, top = 0, right = W, bottom = H;
        const int first = MP_AlignScroll(group, block.data(), referenceImage.data(), exposure.data(), W, H, 1.0f, 1.0f,
                                         &before, &after, &left, &top, &right, &bottom, reference.data());
        const bool found =
            first == MP_SUCCESS && left == -hdr_bench::kShifts[group][0] && top == -hdr_bench::kShifts[group][1];
        if (first != MP_ALIGN_NO_IMPROVEMENT)
            MP_AlignScroll(group, block.data(), referenceImage.data(), exposure.data(), W, H, 1.0f, 1.0f, &before,
                           &after, &left, &top, &right, &bottom, reference.data());
        MP_AlignRotate(1, group, block.data(), referenceImage.data(), exposure.data(), W, H, 1, 1.0f, 0.1f, 0.9f,
                       &before, &after, &left, &top, &right, &bottom, reference.data());
        MP_AlignZoom(1, group, block.data(), referenceImage.data(), exposure.data(), W, H, 1, 1.0f, 0.1f, 0.9f, &before,
                     &after, &left, &top, &right, &bottom, reference.data());
        return found;
    }

    // Both outer exposures at once, each on its own thread and task group; false when a
    // known shift was missed.
    bool alignSeries(std::array<Image, hdr_bench::kExposures> &images)
    {
        referenceBitmap(images[hdr_bench::kReference]);
        bool found[hdr_bench::kExposures] = {true, true, true};
        std::vector<std::thread> jobs;
        for (int k = 0; k < hdr_bench::kExposures; ++k) {
            if (k != hdr_bench::kReference)
                jobs.emplace_back([this, k, &images, &found] {
                    found[k] = alignExposure(k, images[hdr_bench::kReference], images[k]);
                });
        }
        for (std::thread &job : jobs)
            job.join();
        return found[0] && found[1] && found[2];
    }
};

void prepareEngine()
{
    qm_bench::startEngine();
    MP_UI_SetAlignQuality(1);
    MP_UI_CalcZoomTable(1);
}

void BM_AlignSeries(benchmark::State &state)
{
    prepareEngine();
    Aligner aligner;
    for (auto _ : state) {
        state.PauseTiming();
        std::array<Image, hdr_bench::kExposures> images = hdr_bench::series();
        state.ResumeTiming();
        if (!aligner.alignSeries(images)) {
            state.SkipWithError("a known shift was not found");
            return;
        }
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.SetLabel("2 exposures to the middle one, in memory");
}
BENCHMARK(BM_AlignSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AlignSeriesFiles(benchmark::State &state)
{
    prepareEngine();
    Aligner aligner;
    for (auto _ : state) {
        std::array<Image, hdr_bench::kExposures> images;
        if (!hdr_bench::loadSeries(images)) {
            state.SkipWithError("the series files could not be written or read");
            return;
        }
        if (!aligner.alignSeries(images)) {
            state.SkipWithError("a known shift was not found");
            return;
        }
        for (int k = 0; k < hdr_bench::kExposures; ++k) {
            const std::string path = hdr_bench::workPath(("aligned" + std::to_string(k) + ".tif").c_str());
            if (!qm_bench::saveRGB16Tiff(images[size_t(k)].data(), QString::fromStdString(path))) {
                state.SkipWithError("the aligned files could not be written");
                return;
            }
        }
    }
    qm_bench::setFixturePixelsProcessed(state);
    state.SetLabel(std::to_string(MP_UI_GetThreadCount()) + " threads, files to files");
}
BENCHMARK(BM_AlignSeriesFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerAlignImageStack(benchmark::State &state)
{
    hdr_bench::runPeer(state, QStringLiteral("align_image_stack"),
                       {QStringLiteral("-a"), QString::fromStdString(hdr_bench::workPath("peer_aligned_"))});
}
BENCHMARK(BM_PeerAlignImageStack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace align_bench
