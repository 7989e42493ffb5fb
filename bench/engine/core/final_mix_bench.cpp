#include "core/blend_modes.h"
#include "core/geometry_sets.h"
#include "core/task_queue.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>
#include <QThread>

#include <vector>

namespace final_mix_bench {

struct MixJob : MP_JobBlock {
    const uint16_t *source;
    const uint16_t *processed;
    uint16_t *destination;
    int mode;
    float opacity;
    const MP_Params *params;
};

void mixRows(TaskFuncParams task)
{
    const auto *job = static_cast<const MixJob *>(task.job);
    MP_FinalMixRows(task.firstRow, task.endRow, job->width, job->source, job->processed, job->destination, job->mode,
                    job->opacity, job->params);
}

// The processed image: the fixture mirrored left-right, so source and effect differ.
const std::vector<uint16_t> &processedImage()
{
    static const std::vector<uint16_t> image = [] {
        const auto &src = qm_bench::fixtureRGB16();
        std::vector<uint16_t> out(src.size());
        const int w = qm_bench::kFixtureWidth;
        for (int y = 0; y < qm_bench::kFixtureHeight; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    out[(size_t(y) * w + x) * 3 + c] = src[(size_t(y) * w + (w - 1 - x)) * 3 + c];
        return out;
    }();
    return image;
}

void runMix(benchmark::State &state, int mode, float opacity, MP_Params &params)
{
    const auto &src = qm_bench::fixtureRGB16();
    const auto &processed = processedImage();
    std::vector<uint16_t> dst(src.size());
    MixJob job;
    job.width = qm_bench::kFixtureWidth;
    job.height = qm_bench::kFixtureHeight;
    job.source = src.data();
    job.processed = processed.data();
    job.destination = dst.data();
    job.mode = mode;
    job.opacity = opacity;
    job.params = &params;
    TaskFuncParams task{};
    task.job = &job;
    const int bands = QThread::idealThreadCount();
    for (auto _ : state) {
        MP_MT_RunRowBands(mixRows, &task, job.height, bands);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * job.width * job.height);
}

// No mode, 70 % opacity, no geometry: the cheapest mix that is not skipped.
void BM_FinalMixPlain(benchmark::State &state)
{
    MP_Params params{};
    runMix(state, 0, 0.7f, params);
}
BENCHMARK(BM_FinalMixPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two shapes of the geometry-limited runs: a large additive ellipse and a
// subtractive one inside it, both with soft edges.
void prepareTwoShapes(MP_Params &params)
{
    const float shapes[2][8] = {
        {1, 0.35f, 0.4f, 0.2f, 0.5f, 1.0f, 0.45f, 0.5f},
        {2, 0.1f, 0.12f, 0.5f, 0.8f, 0.8f, 0.5f, 0.45f},
    };
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 8; ++i)
            params.p[3][8 * s + i] = shapes[s][i];
    MP_PrepareGeometrySets(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, 3, &params);
}

// The mix on the calling thread alone, without (0) and with (1) the two shapes: the
// per-pixel cost without the pool (CPU time is the figure to read).
void BM_FinalMixOneThread(benchmark::State &state)
{
    const auto &src = qm_bench::fixtureRGB16();
    const auto &processed = processedImage();
    std::vector<uint16_t> dst(src.size());
    MP_Params params{};
    if (state.range(0) != 0)
        prepareTwoShapes(params);
    for (auto _ : state) {
        MP_FinalMixRows(0, qm_bench::kFixtureHeight, qm_bench::kFixtureWidth, src.data(), processed.data(), dst.data(),
                        0, 0.7f, &params);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * qm_bench::kFixtureWidth * qm_bench::kFixtureHeight);
}
BENCHMARK(BM_FinalMixOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Hard light at full opacity: a per-channel mode.
void BM_FinalMixHardLight(benchmark::State &state)
{
    MP_Params params{};
    runMix(state, 13, 1.0f, params);
}
BENCHMARK(BM_FinalMixHardLight)->Unit(benchmark::kMillisecond)->UseRealTime();

// HSV colour mode: two conversions and one back per pixel.
void BM_FinalMixHsvColour(benchmark::State &state)
{
    MP_Params params{};
    runMix(state, 52, 1.0f, params);
}
BENCHMARK(BM_FinalMixHsvColour)->Unit(benchmark::kMillisecond)->UseRealTime();

// Limited by two soft shapes.
void BM_FinalMixGeometry(benchmark::State &state)
{
    MP_Params params{};
    prepareTwoShapes(params);
    runMix(state, 0, 0.7f, params);
}
BENCHMARK(BM_FinalMixGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();

// The preparation itself for the two shapes (falloff tables cached after the first run).
void BM_PrepareGeometrySets(benchmark::State &state)
{
    for (auto _ : state) {
        MP_Params params{};
        params.p[3][0] = 1;
        params.p[3][1] = 0.35f;
        params.p[3][2] = 0.4f;
        params.p[3][4] = 0.5f;
        params.p[3][5] = 1;
        params.p[3][6] = 0.45f;
        params.p[3][7] = 0.5f;
        MP_PrepareGeometrySets(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight, 3, &params);
        benchmark::DoNotOptimize(params.geometry_needed);
    }
}
BENCHMARK(BM_PrepareGeometrySets)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace final_mix_bench
