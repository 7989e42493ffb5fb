/*
 * Splits an image's rows into passes and queues each pass's rows as tasks for a worker function.
 * The row-band runners share one loop that queues a pass, waits for it and then may report
 * progress. The tile runner keeps the same pass boundaries but also cuts each pass into column
 * tiles, and hands the whole plan to a pass schedule that runs it at the end.
 */
#include "operators/effects/effect_frame.h"

#include "core/progress.h"

#include <vector>

// A pass holds at least 64 rows per thread unless the picture is smaller: 1000 rows on 4 threads
// give 1000 / 256 = 3 passes.
int MP_EffectPassCount(int height, int threads)
{
    return std::max(1, height / (64 * std::clamp(threads, 1, 64)));
}

int MP_EffectBandEnd(int64_t k, int height, int64_t bandCount)
{
    if (height <= 0 || bandCount <= 0)
        return 0;
    // The 64-bit product cannot overflow for large k. At k = bandCount the end is exactly height,
    // so rounding loses no rows.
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
            // With more bands than rows, neighbouring ends coincide; such empty bands are skipped.
            if (passEnd > task->firstRow) {
                task->endRow = passEnd;
                MP_MT_AddTask(worker, task);
                task->firstRow = passEnd;
            }
        }
        // No row of the next pass is queued before this pass has finished.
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

void MP_MT_RunEightfoldEffectTiles(MP_TaskFunc worker, TaskFuncParams *task, int width, int height, int columnGroup,
                                   int threads, int progressInterval)
{
    threads = std::clamp(threads, 1, 64);
    columnGroup = std::max(columnGroup, 1);
    const int passes = MP_EffectPassCount(height, threads) * 8;
    const int64_t bands = int64_t(std::max(1, MP_BandsPerThread)) * threads;
    const int64_t total = bands * passes;
    const int tiles = MP_QueuedBandsPerThread * threads;

    std::vector<int> passEnds(static_cast<size_t>(passes));
    MP_PassTasks schedule(passes);
    int firstRow = 0;
    for (int pass = 0; pass < passes; ++pass) {
        // The rows of the pass are those of its bands in the row-band schedule.
        const int passEnd = std::max(firstRow, MP_EffectBandEnd(int64_t(pass + 1) * bands, height, total));
        // Recorded even for a pass without rows, so that the list keeps one entry per pass.
        passEnds[size_t(pass)] = passEnd;
        if (passEnd > firstRow) {
            task->firstRow = firstRow;
            task->endRow = passEnd;
            int firstColumn = 0;
            for (int k = 1; k <= tiles && firstColumn < width; ++k) {
                // Inner tile ends are rounded up to a multiple of columnGroup, so no group is
                // split between tiles: with groups of 8, an end of 62 becomes 64. The last tile
                // takes whatever is left up to width.
                const int end =
                    k == tiles
                        ? width
                        : std::min(width, (MP_BandEnd(k, width, tiles) + columnGroup - 1) / columnGroup * columnGroup);
                // Rounding up can carry one tile past the next one's end, which then has no
                // columns left.
                if (end > firstColumn) {
                    task->firstColumn = firstColumn;
                    task->endColumn = end;
                    schedule.add(pass, worker, *task);
                    firstColumn = end;
                }
            }
        }
        firstRow = passEnd;
    }
    schedule.runReportingRows(passEnds, height, progressInterval);
}
