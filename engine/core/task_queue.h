#pragma once
// The engine task queue: 64 task lists on the engine's thread pool, the task record every
// band worker receives, and the band splits the multi-threaded operations share.
//
// Calling order of a job: fill the job block and the template's parameters and job
// fields; for each band set the template's band fields and call MP_MT_AddTask (the
// template is copied, so it may change at once for the next band); then
// MP_MT_WaitForTasks, which runs the list's bands no pool thread has started yet on the
// waiting thread itself. Lists are not locked: every thread has a list 0 of its own,
// group list g belongs to the thread owning group g.

#include <cstdint>
#include <vector>

struct MP_Params;

// Base of every job record. Each engine source file derives its own job block from it and
// its workers reach their data only through TaskFuncParams::job. The record is a local of
// the entry that queues the bands (the entry waits for them before it returns), so two
// calculations on different threads never share one.
struct MP_JobBlock {
    int32_t width = 0;
    int32_t height = 0;
};

// The record a band task receives by value (56 bytes, plain data, owns nothing).
struct TaskFuncParams {
    int32_t firstColumn;
    int32_t endColumn;
    int32_t firstRow;
    int32_t endRow; // exclusive
    int32_t sliceIndex;
    int32_t sliceCount;
    float *workA; // per-task scratch allocated by the queuing thread
    float *workB;
    MP_Params *params; // the operator's record, or null
    MP_JobBlock *job;
};
static_assert(sizeof(TaskFuncParams) == 56);

using MP_TaskFunc = void (*)(TaskFuncParams);

constexpr int MP_TASK_LISTS = 64;

// Bands per engine thread for the operators' splits; 1 and never changed.
extern int32_t MP_BandsPerThread;

// Queue one run of worker with a copy of *task on the engine's thread pool and remember it
// in list 0 (MP_MT_AddTask) or list group (MP_MT_AddTaskToGroup). Queues nothing while
// the engine's abort flag is set. A group outside 0..63 has no list: its task runs at once
// on the calling thread.
void MP_MT_AddTask(MP_TaskFunc worker, const TaskFuncParams *task);
void MP_MT_AddTaskToGroup(MP_TaskFunc worker, const TaskFuncParams *task, int group);

// Wait for every task of list 0 (or of list group), then empty it. The failures its tasks
// noted (MP_FailedChainedSteps) are added to the waiting thread's count, once, whichever
// thread ran them. The first exception a task threw is thrown again here, after every task
// has ended.
void MP_MT_WaitForTasks();
// MP_MT_WaitForTasks with between(context) called on the waiting thread after each task of
// the list it runs itself: a schedule that queues all its work at once reports its progress
// there, as the pieces end, instead of waiting after each part.
void MP_MT_WaitForTasksBetween(void (*between)(void *), void *context);
void MP_MT_WaitForGroup(int group);

// Number of tasks currently remembered in a list (for tests and diagnostics).
int MP_MT_PendingTasks(int group);

// The tasks of a schedule cut into passes, with a report after each pass, queued all at
// once on list 0: a thread that ends a task takes the next one, of the next pass if need
// be, instead of idling until the slowest task of its pass has ended. Each task counts
// itself off its pass; the calling thread calls passEnded(pass) for every pass, empty ones
// too, in pass order, once all tasks of that pass and the passes before it have ended
// (between the tasks it runs itself, and at the end). After an abort the tasks not
// started yet are skipped, and the passes left are ended all the same.
class MP_PassTasks
{
public:
    explicit MP_PassTasks(int passes);
    ~MP_PassTasks();
    MP_PassTasks(const MP_PassTasks &) = delete;
    MP_PassTasks &operator=(const MP_PassTasks &) = delete;

    // A task of pass `pass` (0-based): worker(task) once the tasks are run.
    void add(int pass, MP_TaskFunc worker, const TaskFuncParams &task);
    // Queues the tasks in the order they were added and waits for them all.
    void run(void (*passEnded)(int pass, void *context), void *context);
    // run() for passes of rows: after pass j the operator's progress, passEnds[j] /
    // height, is reported where progressInterval > 0 and j is a multiple of it.
    void runReportingRows(const std::vector<int> &passEnds, int height, int progressInterval);

private:
    struct State;
    State *m_state;
};

// ---- Band splits. Boundaries are computed in single precision and truncated.

// Form 1: end row of band k (1..bands) of a single-pass split of height rows.
int MP_BandEnd(int k, int height, int bands);

// Form 2: the standard small-image band count for pixelCount pixels and t threads.
int MP_SmallImageBandCount(int64_t pixelCount, int t);

// Form 4: end entry of slice i (1..n) of a 65536-entry table.
int MP_TableSliceEnd(int i, int n);

// Form 3: number of passes of the multi-pass split, max(1, trunc(height / (threads x 64))),
// so that one pass covers about 64 rows per thread.
int MP_MultiPassCount(int height, int threads);

// Form 3: end row of band k (1..bands) in pass j (0..passes-1) of the multi-pass split:
// min(height, trunc(k x height / (bands x passes) + (j / passes) x height)). The last band
// of the last pass always ends at height, where the single-precision sum may fall short.
int MP_MultiPassBandEnd(int k, int j, int height, int bands, int passes);

// Form 1 in full: split rows 0..height-1 of *task into bands, queue the non-empty ones
// on list 0 (or on every band, empty included, when queueEmpty is true) and wait. Band k
// carries sliceIndex k-1 and sliceCount bands, so workers can keep per-band results
// (a skipped empty band leaves its slot untouched).
void MP_MT_RunRowBands(MP_TaskFunc worker, TaskFuncParams *task, int height, int bands, bool queueEmpty = false);

// Form 3 in full: the multi-pass split of the operators. Each pass queues the non-empty
// of MP_BandsPerThread x threads bands and waits; after pass j the progress of the running
// operator (end row of the pass / height) is reported when progressInterval > 0 and j is a
// multiple of it.
void MP_MT_RunMultiPassSplit(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads, int progressInterval);

// MP_MT_RunMultiPassSplit's bands and progress reports with every band queued at once
// (MP_PassTasks): a thread that ends a band takes the next, of the next pass if need be,
// so that a thread slowed by other work on the machine holds up no pass. The last pass's
// bands are queued in four pieces each (fewer where a band has fewer rows), so that the
// threads end close together. The reports come from the calling thread, in pass order,
// once a pass and those before it have ended.
void MP_MT_RunQueuedMultiPassSplit(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads,
                                   int progressInterval);

// Form 4 in full: split the 65536 table entries into n slices (firstRow..endRow carry the
// entry range), queue every slice and wait.
void MP_MT_RunTableSlices(MP_TaskFunc worker, TaskFuncParams *task, int n);

// Form 7: the group split of the alignment routines. group < 0 runs the worker on the
// calling thread over all rows; otherwise the rows are split into `bands` bands (empty
// ones queued too) on list `group`, which is then awaited.
void MP_MT_RunGroupBands(MP_TaskFunc worker, TaskFuncParams *task, int height, int bands, int group);
