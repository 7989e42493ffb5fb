/*
 * Times single row passes of the composite operators without the operators around them. A job
 * describes the image and the planes of a pass, fixtureJob fills the common part, and runPass
 * spreads the rows over the engine's threads. The engine has to be started first, because runPass
 * asks it for the thread count. The blend depends on the output of the map pass and on a weight
 * table, so both are prepared before its timing starts.
 */
#include "core/engine_state.h"
#include "core/task_queue.h"
#include "operators/tone/composite_passes.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace composite_passes_bench {

using qm_bench::kFixtureHeight;
using qm_bench::kFixtureWidth;

// One pass of `worker` over the whole fixture with the operators' multi-pass split.
void runPass(MP_TaskFunc worker, MP_CompositeJob &job)
{
    // The task only points to the job, and both are locals of the callers, so they must stay alive
    // until the split has finished its rows.
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunMultiPassSplit(worker, &task, job.height, MP_UI_GetThreadCount(), 0);
}

// The job borrows its pointers; the vectors behind them must outlive it. Fields that only one pass
// needs are set by the caller.
MP_CompositeJob fixtureJob(const std::vector<uint16_t> &source, uint16_t *destination)
{
    MP_CompositeJob job;
    job.width = kFixtureWidth;
    job.height = kFixtureHeight;
    job.source = source.data();
    job.destination = destination;
    return job;
}

void BM_PastelRows(benchmark::State &state)
{
    qm_bench::startEngine();
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    // Source and destination are the same image, so each iteration works on the previous result.
    MP_CompositeJob job = fixtureJob(image, image.data());
    job.pastelAmount = 0.6f;
    for (auto _ : state) {
        runPass(MP_CalcPastelRows, job);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_PastelRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 7 x 7 flatness map, then the weight table and the blend, as luminance flattening
// runs them.
void BM_FlatnessMapRows(benchmark::State &state)
{
    qm_bench::startEngine();
    const std::vector<uint16_t> &source = qm_bench::fixtureRGB16();
    // The cast makes the multiplication run in size_t instead of int. One value per pixel is
    // enough for this plane.
    std::vector<uint16_t> flatness(size_t(kFixtureWidth) * kFixtureHeight);
    std::vector<uint16_t> grey(flatness.size());
    MP_CompositeJob job = fixtureJob(source, flatness.data());
    job.greyPlane = grey.data();
    for (auto _ : state) {
        runPass(MP_CalcFlatnessMapRows, job);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_FlatnessMapRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlattenBlendRows(benchmark::State &state)
{
    qm_bench::startEngine();
    const std::vector<uint16_t> &source = qm_bench::fixtureRGB16();
    std::vector<uint16_t> flatness(size_t(kFixtureWidth) * kFixtureHeight);
    std::vector<uint16_t> grey(flatness.size());
    MP_CompositeJob map = fixtureJob(source, flatness.data());
    map.greyPlane = grey.data();
    // Run once, outside the loop, so that only the blend is timed.
    runPass(MP_CalcFlatnessMapRows, map);
    // The table isn't passed through the job, so it is shared state that has to be filled before
    // the first blend.
    MP_FillFlattenWeightTable(0.5f, 0.8f, 0.5f);
    std::vector<uint16_t> processed = qm_bench::fixtureCopy();
    MP_CompositeJob job = fixtureJob(source, processed.data());
    // The job's processed field takes the flatness map here, while the vector named processed is
    // the destination.
    job.processed = flatness.data();
    job.greyPlane = grey.data();
    job.curveExponent = 1.4f;
    for (auto _ : state) {
        runPass(MP_CalcFlattenBlendRows, job);
        benchmark::ClobberMemory();
    }
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_FlattenBlendRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace composite_passes_bench
