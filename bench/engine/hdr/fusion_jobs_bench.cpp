/*
 * Runs two row-based jobs over one shared fusion record, and separately a blur of a single plane.
 * Series builds the record once; BM_HDRFusionJob wraps it in a BandJob, and band picks the fusion
 * or the false-colour call from its flag, so both are split into rows in the same way. The blur
 * case needs no record and takes its radius and pass count from the benchmark arguments.
 */
#include "hdr/fusion_jobs.h"
#include "hdr/hdr_plane_blur.h"

#include "core/task_queue.h"
#include "hdr/deghost_table.h"
#include "hdr_series.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace fusion_jobs_bench {

// The integer fusion and the false-colour map of the three-exposure 24-megapixel series,
// each as bands of rows on the engine's threads (as the calculation thread runs its jobs,
// one band per thread), and the linear blur of a 16-bit weight plane (radius 8 in two
// passes, and 50 in one), which runs on the calling thread.

using hdr_bench::H;
using hdr_bench::W;

struct Series {
    std::vector<std::vector<uint16_t>> weights;
    std::vector<int16_t> corrections = std::vector<int16_t>(size_t(W) * H, 0);
    std::vector<uint16_t> output = std::vector<uint16_t>(size_t(W) * H * 3);
    HDRFusionParams record;

    Series()
    {
        record.width = W;
        record.height = H;
        for (int k = 0; k < hdr_bench::kExposures; ++k) {
            const auto &image = hdr_bench::series()[size_t(k)];
            std::vector<uint16_t> plane(size_t(W) * H);
            // Green 0 gives weight 1 and green 65535 gives 32768, so no weight is zero.
            for (size_t i = 0; i < plane.size(); ++i)
                plane[i] = uint16_t(1 + (image[i * 3 + 1] >> 1)); // brighter pixels weigh more
            // The plane is stored before its address is taken. When the outer vector grows, it
            // moves the inner vectors, whose buffers stay in place, so pointers already in the
            // record remain valid.
            weights.push_back(std::move(plane));
            record.exposures.push_back({image.data(), weights.back().data(), corrections.data()});
        }
        record.outputImage = output.data();
    }
};

struct BandJob : MP_JobBlock {
    const HDRFusionParams *record;
    bool falseColour;
};

void band(TaskFuncParams task)
{
    const auto *job = static_cast<const BandJob *>(task.job);
    if (job->falseColour)
        MP_CalcLuminanceFalseColorMap(job->record, task.firstRow, task.endRow);
    else
        MP_CalcHDRFusionRows(job->record, task.firstRow, task.endRow);
}

void BM_HDRFusionJob(benchmark::State &state, bool falseColour)
{
    qm_bench::startEngine();
    // Cleared after the engine start, so both jobs run with an all-zero table whatever it held
    // before.
    std::memset(MP_DeGhostTable, 0, sizeof(MP_DeGhostTable));
    // Static, so the planes are built on the first call, outside the timed loop, and reused by
    // both captures and by repeated calls that settle the iteration count.
    static Series series;
    BandJob job;
    job.record = &series.record;
    job.falseColour = falseColour;
    TaskFuncParams task{};
    task.job = &job;
    for (auto _ : state)
        MP_MT_RunRowBands(band, &task, H, MP_UI_GetThreadCount());
    qm_bench::setFixturePixelsProcessed(state);
    state.SetLabel("3 exposures, " + std::to_string(MP_UI_GetThreadCount()) + " bands");
}
BENCHMARK_CAPTURE(BM_HDRFusionJob, fusion, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HDRFusionJob, false_colour, true)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HDRPlaneBlur(benchmark::State &state)
{
    qm_bench::startEngine();
    const auto &image = hdr_bench::series()[hdr_bench::kReference];
    std::vector<uint16_t> plane(size_t(W) * H);
    // The reference exposure has gain 0.5, so the values reach at most 32767.
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = image[i * 3 + 1];
    auto params = qm_bench::toneParams();
    params->p[0][0] = float(state.range(0));
    params->p[1][0] = float(state.range(1));
    // The same plane is passed twice, so each iteration continues from the result of the one
    // before.
    for (auto _ : state)
        MP_calcPixelHDRlinBlurHorVer(W, H, plane.data(), plane.data(), 2, 2, params.get());
    qm_bench::setFixturePixelsProcessed(state);
    state.counters["radius"] = double(state.range(0));
    state.counters["passes"] = double(state.range(1));
}
BENCHMARK(BM_HDRPlaneBlur)->Args({8, 2})->Args({50, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace fusion_jobs_bench
