/*
 * Holds the one shared job record and cuts a row range into bands, which go to the task queue or
 * run directly.
 */
#include "views/view_jobs.h"

#include "core/engine_state.h"

#include <algorithm>

MP_ViewJobBlock MP_ViewJob;

void MP_MT_RunViewBands(MP_TaskFunc worker, int first, int last, int bands, int alignment)
{
    bands = std::max(1, bands);
    const bool runHere = MP_UI_GetAbort() != 0;
    TaskFuncParams task{};
    task.job = &MP_ViewJob;
    task.sliceCount = bands;
    int start = first;
    for (int i = 1; i <= bands; ++i) {
        int end = std::min(first + int(float(i) * float(last - first) / float(bands)), last);
        if (alignment > 1)
            end = i == bands ? last : end - end % alignment;
        task.firstRow = start;
        // Rounding down to the alignment can fall before the band's start: first 5, alignment 4
        // and end 7 give 4. The band is then empty and no row is drawn twice.
        task.endRow = std::max(start, end);
        task.sliceIndex = i - 1;
        if (runHere)
            worker(task);
        else
            MP_MT_AddTask(worker, &task);
        start = task.endRow;
    }
    if (!runHere)
        MP_MT_WaitForTasks();
}
