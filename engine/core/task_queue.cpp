#include "core/task_queue.h"

#include "core/engine_state.h"

#include <QFuture>
#include <QThreadPool>
#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

int32_t MP_BandsPerThread = 1;

namespace {

// One list of pending tasks: room for 256 futures inside the list, growing beyond that
// and keeping its capacity when emptied.
using TaskList = QVarLengthArray<QFuture<void>, 256>;

TaskList g_taskLists[MP_TASK_LISTS];

void addTo(TaskList &list, MP_TaskFunc worker, const TaskFuncParams *task)
{
    if (MP_UI_GetAbort() != 0)
        return;
    const TaskFuncParams copy = *task;
    list.append(QtConcurrent::run(QThreadPool::globalInstance(), worker, copy));
}

void waitFor(TaskList &list)
{
    for (QFuture<void> &future : list)
        future.waitForFinished();
    list.clear();
}

} // namespace

void MP_MT_AddTask(MP_TaskFunc worker, const TaskFuncParams *task)
{
    addTo(g_taskLists[0], worker, task);
}

void MP_MT_AddTaskToGroup(MP_TaskFunc worker, const TaskFuncParams *task, int group)
{
    addTo(g_taskLists[group], worker, task);
}

void MP_MT_WaitForTasks()
{
    waitFor(g_taskLists[0]);
}

void MP_MT_WaitForGroup(int group)
{
    waitFor(g_taskLists[group]);
}

int MP_MT_PendingTasks(int group)
{
    return int(g_taskLists[group].size());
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
    int start = 0;
    for (int k = 1; k <= bands; ++k) {
        const int end = MP_BandEnd(k, height, bands);
        if (end > start || queueEmpty) {
            task->firstRow = start;
            task->endRow = std::max(start, end);
            MP_MT_AddTask(worker, task);
        }
        start = std::max(start, end);
    }
    MP_MT_WaitForTasks();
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
