#include "operators/effects/effect_frame.h"

#include "core/progress.h"

#include <atomic>
#include <memory>
#include <vector>

int MP_EffectPassCount(int height, int threads)
{
    return std::max(1, height / (64 * std::clamp(threads, 1, 64)));
}

int MP_EffectBandEnd(int64_t k, int height, int64_t bandCount)
{
    if (height <= 0 || bandCount <= 0)
        return 0;
    return int(std::min<int64_t>(k * int64_t(height) / bandCount, height));
}

namespace
{

void effectFramePasses(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads, int progressInterval,
                       int passFactor)
{
    threads = std::clamp(threads, 1, 64);
    const int passes = MP_EffectPassCount(height, threads) * passFactor;
    const int64_t bands = int64_t(std::max(1, MP_BandsPerThread)) * threads;
    const int64_t total = bands * passes;
    task->firstRow = 0;
    for (int pass = 0; pass < passes; ++pass) {
        int passEnd = task->firstRow;
        for (int64_t k = int64_t(pass) * bands + 1; k <= int64_t(pass) * bands + bands; ++k) {
            passEnd = MP_EffectBandEnd(k, height, total);
            if (passEnd > task->firstRow) {
                task->endRow = passEnd;
                MP_MT_AddTask(worker, task);
                task->firstRow = passEnd;
            }
        }
        MP_MT_WaitForTasks();
        if (progressInterval > 0 && pass % progressInterval == 0)
            MP_ReportOperatorProgress(height > 0 ? float(passEnd) / float(height) : 1.0f);
    }
}

} // namespace

void MP_MT_RunEffectPasses(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads, int progressInterval)
{
    effectFramePasses(worker, task, height, threads, progressInterval, 1);
}

void MP_MT_RunEightfoldEffectPasses(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads,
                                    int progressInterval)
{
    effectFramePasses(worker, task, height, threads, progressInterval, 8);
}

namespace
{

// The tiles of every pass wait in the queue at once: a thread that ends a tile takes the
// next one, of the next pass if need be, instead of idling until the slowest tile of its
// pass has ended. Each tile counts itself off its pass; the calculating thread reports
// the passes whose tiles have all ended, in pass order, between the tiles it runs itself
// and once all have ended, so the reports are those of a wait after every pass.
struct EffectTileJob : MP_JobBlock {
    MP_TaskFunc worker = nullptr;
    MP_JobBlock *inner = nullptr;
    int32_t innerSlice = 0;
    std::unique_ptr<std::atomic<int>[]> tilesLeft; // per pass
    std::vector<int> passEnds;
    int reported = 0; // passes reported so far; the calculating thread's alone
    int progressInterval = 0;
};

void runEffectTile(TaskFuncParams task)
{
    auto *job = static_cast<EffectTileJob *>(task.job);
    struct CountOff {
        std::atomic<int> &left;
        ~CountOff() { left.fetch_sub(1, std::memory_order_release); }
    } countOff{job->tilesLeft[task.sliceIndex]};
    // Queued before an abort: the tile is no longer wanted.
    if (MP_UI_GetAbort() != 0)
        return;
    task.job = job->inner;
    task.sliceIndex = job->innerSlice;
    job->worker(task);
}

void reportEndedPasses(EffectTileJob &job, bool all)
{
    const int passes = int(job.passEnds.size());
    for (; job.reported < passes; ++job.reported) {
        if (!all && job.tilesLeft[job.reported].load(std::memory_order_acquire) != 0)
            return;
        if (job.progressInterval > 0 && job.reported % job.progressInterval == 0)
            MP_ReportOperatorProgress(job.height > 0 ? float(job.passEnds[job.reported]) / float(job.height) : 1.0f);
    }
}

} // namespace

void MP_MT_RunEightfoldEffectTiles(MP_TaskFunc worker, TaskFuncParams *task, int width, int height, int columnGroup,
                                   int threads, int progressInterval)
{
    threads = std::clamp(threads, 1, 64);
    columnGroup = std::max(columnGroup, 1);
    const int passes = MP_EffectPassCount(height, threads) * 8;
    const int64_t bands = int64_t(std::max(1, MP_BandsPerThread)) * threads;
    const int64_t total = bands * passes;
    const int tiles = MP_QueuedBandsPerThread * threads;

    EffectTileJob job;
    job.width = width;
    job.height = height;
    job.worker = worker;
    job.inner = task->job;
    job.innerSlice = task->sliceIndex;
    job.progressInterval = progressInterval;
    job.tilesLeft = std::make_unique<std::atomic<int>[]>(size_t(passes));
    job.passEnds.resize(size_t(passes));
    // Every tile is counted before the first is queued: no pass looks ended early.
    struct Tile {
        int pass, firstColumn, endColumn, firstRow, endRow;
    };
    std::vector<Tile> queue;
    int firstRow = 0;
    for (int pass = 0; pass < passes; ++pass) {
        // The rows of the pass are those of its bands in the row-band schedule.
        const int passEnd = std::max(firstRow, MP_EffectBandEnd(int64_t(pass + 1) * bands, height, total));
        job.passEnds[size_t(pass)] = passEnd;
        int count = 0;
        if (passEnd > firstRow) {
            int firstColumn = 0;
            for (int k = 1; k <= tiles && firstColumn < width; ++k) {
                const int end =
                    k == tiles
                        ? width
                        : std::min(width, (MP_BandEnd(k, width, tiles) + columnGroup - 1) / columnGroup * columnGroup);
                if (end > firstColumn) {
                    queue.push_back({pass, firstColumn, end, firstRow, passEnd});
                    ++count;
                    firstColumn = end;
                }
            }
        }
        job.tilesLeft[size_t(pass)].store(count, std::memory_order_relaxed);
        firstRow = passEnd;
    }

    TaskFuncParams tile = *task;
    tile.job = &job;
    for (const Tile &t : queue) {
        tile.sliceIndex = t.pass;
        tile.firstColumn = t.firstColumn;
        tile.endColumn = t.endColumn;
        tile.firstRow = t.firstRow;
        tile.endRow = t.endRow;
        // After an abort nothing is queued: its pass is reported with the rest at the end.
        MP_MT_AddTask(&runEffectTile, &tile);
    }
    MP_MT_WaitForTasksBetween([](void *context) { reportEndedPasses(*static_cast<EffectTileJob *>(context), false); },
                              &job);
    reportEndedPasses(job, true);
}
