#include "core/task_queue.h"

#include "core/calc_tables.h"
#include "core/engine_state.h"
#include "core/progress.h"
#include "core/tsan_annotations.h"

#include <QFuture>
#include <QThreadPool>
#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

int32_t MP_BandsPerThread = 1;

namespace
{

// One list of pending tasks: room for 256 futures inside the list, growing beyond that
// and keeping its capacity when emptied.
using TaskList = QVarLengthArray<QFuture<void>, 256>;

TaskList g_taskLists[MP_TASK_LISTS];
// List 0 is the calling thread's own: a worker thread that runs a calculation (the
// preset previews) and the GUI thread (the views' pictures) queue and wait without
// touching each other's tasks.
thread_local TaskList t_mainList;

TaskList &listOf(int group)
{
    return group == 0 ? t_mainList : g_taskLists[group];
}

bool validGroup(int group)
{
    return group >= 0 && group < MP_TASK_LISTS;
}

void addTo(TaskList &list, MP_TaskFunc worker, const TaskFuncParams *task)
{
    if (MP_UI_GetAbort() != 0)
        return;
    const TaskFuncParams copy = *task;
    const MP_CalcModes *own = MP_UI_GetThreadCalcModes();
    const MP_ProgressWindow progress = MP_GetProgressWindow();
    mp_calc::Store *tables = mp_calc::currentStore();
    MP_TsanRelease(&list);
    MP_TsanIgnoreBegin();
    // The band reads the modes, the progress window and the tables of the calculation that
    // queued it, not the engine-wide modes or another calculation's; the pool thread gets
    // its own back afterwards.
    list.append(QtConcurrent::run(
        QThreadPool::globalInstance(),
        [worker, copy, progress, tables, &list, hasModes = own != nullptr, modes = own ? *own : MP_CalcModes{}] {
            MP_TsanAcquire(&list);
            const MP_ProgressWindow outerProgress = MP_GetProgressWindow();
            MP_SetProgressWindow(progress);
            mp_calc::Store *outerTables = mp_calc::installStore(tables);
            if (!hasModes) {
                worker(copy);
            } else {
                MP_CalcModes bandModes = modes;
                MP_CalcModes *outer = MP_UI_GetThreadCalcModes();
                MP_UI_SetThreadCalcModes(&bandModes);
                worker(copy);
                MP_UI_SetThreadCalcModes(outer);
            }
            mp_calc::installStore(outerTables);
            MP_SetProgressWindow(outerProgress);
            MP_TsanRelease(&list);
        }));
    MP_TsanIgnoreEnd();
}

void waitFor(TaskList &list)
{
    for (QFuture<void> &future : list)
        future.waitForFinished();
    MP_TsanAcquire(&list);
    list.clear();
}

} // namespace

void MP_MT_AddTask(MP_TaskFunc worker, const TaskFuncParams *task)
{
    addTo(t_mainList, worker, task);
}

void MP_MT_AddTaskToGroup(MP_TaskFunc worker, const TaskFuncParams *task, int group)
{
    if (!validGroup(group)) {
        // No list to remember it in: run it at once, so the caller's wait finds it done.
        if (MP_UI_GetAbort() == 0)
            worker(*task);
        return;
    }
    addTo(listOf(group), worker, task);
}

void MP_MT_WaitForTasks()
{
    waitFor(t_mainList);
}

void MP_MT_WaitForGroup(int group)
{
    if (validGroup(group))
        waitFor(listOf(group));
}

int MP_MT_PendingTasks(int group)
{
    return validGroup(group) ? int(listOf(group).size()) : 0;
}

int MP_BandEnd(int k, int height, int bands)
{
    const int end = int(float(k) * float(height) / float(bands));
    return std::min(height, end);
}

int MP_SmallImageBandCount(int64_t pixelCount, int t)
{
    if (t > 8 && pixelCount < 250000)
        return 8;
    if (t > 12 && pixelCount < 500000)
        return 12;
    if (t > 16 && pixelCount < 1000000)
        return 16;
    if (t > 32 && pixelCount < 1500000)
        return 32;
    return t;
}

int MP_TableSliceEnd(int i, int n)
{
    return std::min(65536, int(float(i) * 65536.0f / float(n)));
}

void MP_MT_RunRowBands(MP_TaskFunc worker, TaskFuncParams *task, int height, int bands, bool queueEmpty)
{
    task->sliceCount = bands;
    int start = 0;
    for (int k = 1; k <= bands; ++k) {
        const int end = MP_BandEnd(k, height, bands);
        if (end > start || queueEmpty) {
            task->firstRow = start;
            task->endRow = std::max(start, end);
            task->sliceIndex = k - 1;
            MP_MT_AddTask(worker, task);
        }
        start = std::max(start, end);
    }
    MP_MT_WaitForTasks();
}

int MP_MultiPassCount(int height, int threads)
{
    return std::max(1, int(float(height) / float(std::max(1, threads) * 64)));
}

int MP_MultiPassBandEnd(int k, int j, int height, int bands, int passes)
{
    if (k >= bands && j >= passes - 1)
        return std::max(0, height);
    const float h = float(height);
    const int end = int(float(k) * h / (float(bands) * float(passes)) + (float(j) / float(passes)) * h);
    return std::min(height, end);
}

void MP_MT_RunMultiPassSplit(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads, int progressInterval)
{
    threads = std::max(1, threads);
    const int passes = MP_MultiPassCount(height, threads);
    const int bands = MP_BandsPerThread * threads;
    int start = 0;
    for (int j = 0; j < passes; ++j) {
        int passEnd = start;
        for (int k = 1; k <= bands; ++k) {
            const int end = MP_MultiPassBandEnd(k, j, height, bands, passes);
            if (end > start) {
                task->firstRow = start;
                task->endRow = end;
                MP_MT_AddTask(worker, task);
                start = end;
            }
            passEnd = end;
        }
        MP_MT_WaitForTasks();
        if (progressInterval > 0 && j % progressInterval == 0)
            MP_ReportOperatorProgress(height > 0 ? float(passEnd) / float(height) : 1.0f);
    }
}

void MP_MT_RunTableSlices(MP_TaskFunc worker, TaskFuncParams *task, int n)
{
    int start = 0;
    for (int i = 1; i <= n; ++i) {
        const int end = MP_TableSliceEnd(i, n);
        task->firstRow = start;
        task->endRow = std::max(start, end);
        MP_MT_AddTask(worker, task);
        start = std::max(start, end);
    }
    MP_MT_WaitForTasks();
}

void MP_MT_RunGroupBands(MP_TaskFunc worker, TaskFuncParams *task, int height, int bands, int group)
{
    if (group < 0) {
        task->firstRow = 0;
        task->endRow = height;
        worker(*task);
        return;
    }
    int start = 0;
    for (int k = 1; k <= bands; ++k) {
        const int end = MP_BandEnd(k, height, bands);
        task->firstRow = start;
        task->endRow = std::max(start, end);
        MP_MT_AddTaskToGroup(worker, task, group);
        start = std::max(start, end);
    }
    MP_MT_WaitForGroup(group);
}
