/*
 * Splits a row range among engine threads, handing the caller's function to a plain task function
 * through a job block.
 */
#include "foundation/Helper/row_bands.h"

#include "core/engine_state.h"
#include "core/task_queue.h"

#include <algorithm>

namespace
{

struct RowBandsJob : MP_JobBlock {
    const std::function<void(int, int)> *rows = nullptr;
};

void rowBandsTask(TaskFuncParams task)
{
    (*static_cast<RowBandsJob *>(task.job)->rows)(task.firstRow, task.endRow);
}

} // namespace

namespace Helper
{

void RunRowsInBands(int height, const std::function<void(int, int)> &rows)
{
    if (height <= 0)
        return;
    // More bands than rows would leave some empty: 3 rows on 8 threads make 3 bands.
    const int bands = std::min(height, MP_UI_GetThreadCount());
    if (bands <= 1 || MP_UI_GetAbort() != 0) {
        rows(0, height);
        return;
    }
    RowBandsJob job;
    job.height = height;
    // Only a pointer is stored, so rows must outlive the run.
    job.rows = &rows;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(rowBandsTask, &task, height, bands);
}

} // namespace Helper
