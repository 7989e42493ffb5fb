#include "core/task_queue.h"
#include "support/fixture.h"

#include <benchmark/benchmark.h>
#include <QThread>

#include <cstring>

namespace {

struct CopyJob : MP_JobBlock {
    const uint16_t *src;
    uint16_t *dst;
};

void copyRows(TaskFuncParams task)
{
    auto *job = static_cast<CopyJob *>(task.job);
    const size_t rowValues = size_t(job->width) * 3;
    std::memcpy(job->dst + task.firstRow * rowValues, job->src + task.firstRow * rowValues,
                size_t(task.endRow - task.firstRow) * rowValues * sizeof(uint16_t));
}

// The band split's overhead: a pass that only copies, split into row bands.
void BM_BandSplitCopy(benchmark::State &state)
{
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    CopyJob job;
    job.width = qm_bench::kFixtureWidth;
    job.height = qm_bench::kFixtureHeight;
    job.src = src.data();
    job.dst = dst.data();
    TaskFuncParams task{};
    task.job = &job;
    const int bands = QThread::idealThreadCount();
    for (auto _ : state) {
        MP_MT_RunRowBands(copyRows, &task, job.height, bands);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * 2));
}
BENCHMARK(BM_BandSplitCopy)->Unit(benchmark::kMillisecond);

// The same copy as one memcpy on one thread, for comparison.
void BM_PlainMemcpy(benchmark::State &state)
{
    const auto &src = qm_bench::fixtureRGB16();
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * 2));
}
BENCHMARK(BM_PlainMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
