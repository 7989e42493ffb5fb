#include "core/task_queue.h"

#include "core/calc_tables.h"
#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/progress.h"

#include <QThread>

#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

int32_t MP_BandsPerThread = 1;

namespace
{

// The engine's own thread pool. A band is a few hundred microseconds of work or less, and
// a brush stroke or a preview runs hundreds of them in short bursts: the pool keeps its
// threads spinning for a moment after a burst, so the next one starts without waking a
// sleeping thread, and a queued band costs one short lock rather than a future and a
// wake-up. The thread that waits for a list runs that list's bands that no pool thread
// has taken yet, so a band may itself queue bands and wait for them.

// One list of queued tasks: the tasks not finished yet, and the first exception a task
// threw and the failures its tasks noted (MP_FailedChainedSteps), both handed to the
// waiting thread.
struct ListState {
    std::atomic<int> unfinished{0};
    std::atomic<uint64_t> failedSteps{0};
    std::atomic<bool> sleeping{false}; // the waiting thread sleeps on `unfinished`
    int queued = 0; // tasks queued since the last wait; the owning thread's alone
    std::exception_ptr error;
    ListState *nextFree = nullptr;
};

// While the waiting thread runs a band of the list it waits for, the bands that band queues
// on list 0 go here rather than into the list being waited for (whose wait would then wait
// for the band itself).
thread_local ListState *t_innerList = nullptr;

struct Task {
    MP_TaskFunc worker = nullptr;
    TaskFuncParams params{};
    MP_ProgressWindow progress{};
    mp_calc::Store *tables = nullptr;
    bool hasModes = false;
    MP_CalcModes modes{};
    ListState *list = nullptr;
};

// The queue's lock: held for a few instructions, by threads that mostly run on cores of
// their own, so a waiter spins rather than sleeps (a sleeping lock cost more than the
// band on a virtual machine); it yields after a while, for a holder that lost its core.
class SpinLock
{
public:
    void lock()
    {
        for (int spins = 0;; ++spins) {
            if (!m_Held.load(std::memory_order_relaxed) && !m_Held.exchange(true, std::memory_order_acquire))
                return;
            if (spins < 64)
                pause();
            else
                std::this_thread::yield();
        }
    }
    void unlock() { m_Held.store(false, std::memory_order_release); }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

private:
    std::atomic<bool> m_Held{false};
};

// Sleeping until an int changes, and waking its sleepers: the kernel's futex on Linux
// (the standard library's atomic wait of this compiler can miss a wake-up).
void sleepWhile(std::atomic<int> &value, int seen)
{
#ifdef __linux__
    static_assert(sizeof(std::atomic<int>) == sizeof(int));
    syscall(SYS_futex, reinterpret_cast<int *>(&value), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
    value.wait(seen);
#endif
}

void wakeAll(std::atomic<int> &value)
{
#ifdef __linux__
    syscall(SYS_futex, reinterpret_cast<int *>(&value), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#else
    value.notify_all();
#endif
}

void wakeOne(std::atomic<int> &value)
{
#ifdef __linux__
    syscall(SYS_futex, reinterpret_cast<int *>(&value), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
    value.notify_one();
#endif
}

// How long an idle pool thread looks for work before it sleeps, and how: a short pause
// between looks, and every few looks the core offered to any other thread that wants it,
// so that a spinning thread takes no time from other programs (or from other test
// processes on a small machine).
constexpr auto kSpinTime = std::chrono::microseconds(100);

template <class Done> bool spinUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int looks = 1;; ++looks) {
        if (done())
            return true;
        if (looks % 16 == 0) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::yield();
        } else {
            SpinLock::pause();
        }
    }
}

class BandPool
{
public:
    BandPool()
    {
        const int count = std::max(1, QThread::idealThreadCount());
        for (int i = 0; i < count; ++i)
            std::thread([this] { work(); }).detach();
    }

    void push(const Task &task)
    {
        {
            std::lock_guard<SpinLock> lock(m_Lock);
            // Counted once it is in the queue (a failed allocation counts nothing), and
            // before a pool thread can take it.
            m_Queue.push_back(task);
            task.list->unfinished.fetch_add(1);
            m_Queued.fetch_add(1);
        }
        m_Generation.fetch_add(1);
        if (m_Sleepers.load() > 0)
            wakeOne(m_Generation);
    }

    // Runs the list's tasks still queued, calling between(context) after each, then waits
    // for those other threads run.
    void wait(ListState &list, void (*between)(void *) = nullptr, void *context = nullptr)
    {
        Task task;
        while (takeOf(&list, task)) {
            ListState *outer = t_innerList;
            ListState *inner = acquireList();
            t_innerList = inner;
            run(task);
            t_innerList = outer;
            releaseList(inner);
            if (between)
                between(context);
        }
        if (list.unfinished.load() != 0) {
            spinUntil([&] { return list.unfinished.load() == 0; });
            for (int left; (left = list.unfinished.load()) != 0;) {
                list.sleeping.store(true);
                if (list.unfinished.load() == left)
                    sleepWhile(list.unfinished, left);
            }
            list.sleeping.store(false);
        }
        list.queued = 0;
        if (list.failedSteps.load(std::memory_order_relaxed) != 0)
            MP_AddFailedSteps(list.failedSteps.exchange(0, std::memory_order_relaxed));
        if (list.error) {
            std::exception_ptr error;
            {
                std::lock_guard<SpinLock> lock(m_Lock);
                std::swap(error, list.error);
            }
            std::rethrow_exception(error);
        }
    }

    // A list for a thread's own tasks; lists of ended threads are used again, never
    // freed, as a pool thread may still be waking their last waiter.
    ListState *acquireList()
    {
        std::lock_guard<SpinLock> lock(m_Lock);
        if (ListState *list = m_FreeLists) {
            m_FreeLists = list->nextFree;
            list->nextFree = nullptr;
            return list;
        }
        return new ListState;
    }

    void releaseList(ListState *list)
    {
        std::lock_guard<SpinLock> lock(m_Lock);
        list->nextFree = m_FreeLists;
        m_FreeLists = list;
    }

private:
    // Takes the oldest queued task (of `list` only, when given).
    bool takeOf(const ListState *list, Task &task)
    {
        if (m_Queued.load(std::memory_order_relaxed) == 0)
            return false;
        std::lock_guard<SpinLock> lock(m_Lock);
        for (auto it = m_Queue.begin(); it != m_Queue.end(); ++it) {
            if (list && it->list != list)
                continue;
            task = *it;
            m_Queue.erase(it);
            m_Queued.fetch_sub(1);
            return true;
        }
        return false;
    }

    void run(const Task &task)
    {
        ListState *list = task.list;
        const MP_ProgressWindow outerProgress = MP_GetProgressWindow();
        MP_SetProgressWindow(task.progress);
        mp_calc::Store *outerTables = mp_calc::installStore(task.tables);
        MP_CalcModes bandModes = task.modes;
        MP_CalcModes *outerModes = task.hasModes ? MP_UI_GetThreadCalcModes() : nullptr;
        if (task.hasModes)
            MP_UI_SetThreadCalcModes(&bandModes);
        const uint64_t failedBefore = MP_FailedChainedSteps();
        try {
            task.worker(task.params);
        } catch (...) {
            std::lock_guard<SpinLock> lock(m_Lock);
            if (!list->error)
                list->error = std::current_exception();
        }
        // The band's failures belong to whoever waits for its list, whichever thread ran it:
        // taken off this thread's count, which stays as it was, and counted once by the wait.
        if (const uint64_t failed = MP_TakeFailedStepsSince(failedBefore))
            list->failedSteps.fetch_add(failed, std::memory_order_relaxed);
        if (task.hasModes)
            MP_UI_SetThreadCalcModes(outerModes);
        mp_calc::installStore(outerTables);
        MP_SetProgressWindow(outerProgress);
        // The list is not touched after the last task is counted off but to wake its waiter.
        if (list->unfinished.fetch_sub(1) == 1 && list->sleeping.load())
            wakeAll(list->unfinished);
    }

    [[noreturn]] void work()
    {
        Task task;
        for (;;) {
            if (takeOf(nullptr, task)) {
                run(task);
                continue;
            }
            if (spinUntil([this] { return m_Queued.load(std::memory_order_relaxed) > 0; }))
                continue;
            m_Sleepers.fetch_add(1);
            const int seen = m_Generation.load();
            if (m_Queued.load() == 0)
                sleepWhile(m_Generation, seen);
            m_Sleepers.fetch_sub(1);
        }
    }

    SpinLock m_Lock;
    std::deque<Task> m_Queue;
    std::atomic<int> m_Queued{0};
    std::atomic<int> m_Generation{0};
    std::atomic<int> m_Sleepers{0};
    ListState *m_FreeLists = nullptr;
};

// Made on first use and never destroyed: its threads may still be waiting when the
// program's statics go.
BandPool &bandPool()
{
    static BandPool *const instance = new BandPool;
    return *instance;
}

// List 0 is the calling thread's own: a worker thread that runs a calculation (the
// preset previews) and the GUI thread (the views' pictures) queue and wait without
// touching each other's tasks.
struct OwnList {
    ListState *state = bandPool().acquireList();
    ~OwnList() { bandPool().releaseList(state); }
};
thread_local OwnList t_mainList;

ListState *g_taskLists[MP_TASK_LISTS];

ListState &ownList()
{
    return t_innerList ? *t_innerList : *t_mainList.state;
}

ListState &listOf(int group)
{
    if (group == 0)
        return ownList();
    static std::once_flag made;
    std::call_once(made, [] {
        for (ListState *&list : g_taskLists)
            list = bandPool().acquireList();
    });
    return *g_taskLists[group];
}

bool validGroup(int group)
{
    return group >= 0 && group < MP_TASK_LISTS;
}

void addTo(ListState &list, MP_TaskFunc worker, const TaskFuncParams *task)
{
    if (MP_UI_GetAbort() != 0)
        return;
    // The band reads the modes, the progress window and the tables of the calculation that
    // queued it, not the engine-wide modes or another calculation's; the pool thread gets
    // its own back afterwards.
    Task queued;
    queued.worker = worker;
    queued.params = *task;
    queued.progress = MP_GetProgressWindow();
    queued.tables = mp_calc::currentStore();
    const MP_CalcModes *own = MP_UI_GetThreadCalcModes();
    queued.hasModes = own != nullptr;
    if (own)
        queued.modes = *own;
    queued.list = &list;
    ++list.queued;
    bandPool().push(queued);
}

void waitFor(ListState &list, void (*between)(void *) = nullptr, void *context = nullptr)
{
    bandPool().wait(list, between, context);
}

} // namespace

void MP_MT_AddTask(MP_TaskFunc worker, const TaskFuncParams *task)
{
    addTo(ownList(), worker, task);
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
    waitFor(ownList());
}

void MP_MT_WaitForTasksBetween(void (*between)(void *), void *context)
{
    waitFor(ownList(), between, context);
}

void MP_MT_WaitForGroup(int group)
{
    if (validGroup(group))
        waitFor(listOf(group));
}

int MP_MT_PendingTasks(int group)
{
    return validGroup(group) ? listOf(group).queued : 0;
}

struct MP_PassTasks::State {
    struct Task : MP_JobBlock {
        MP_TaskFunc worker = nullptr;
        TaskFuncParams params{};
        std::atomic<int> *left = nullptr; // the tasks of its pass not ended yet
    };

    std::unique_ptr<std::atomic<int>[]> left;
    int passes = 0;
    std::deque<Task> tasks; // stays where it is while tasks are added
    int ended = 0;          // passes ended so far; the calling thread's alone
    void (*passEnded)(int, void *) = nullptr;
    void *context = nullptr;

    static void runTask(TaskFuncParams queued)
    {
        const auto *task = static_cast<const Task *>(queued.job);
        struct CountOff {
            std::atomic<int> *left;
            ~CountOff() { left->fetch_sub(1, std::memory_order_release); }
        } countOff{task->left};
        // Queued before an abort: no longer wanted.
        if (MP_UI_GetAbort() == 0)
            task->worker(task->params);
    }

    void endPasses(bool all)
    {
        for (; ended < passes; ++ended) {
            if (!all && left[size_t(ended)].load(std::memory_order_acquire) != 0)
                return;
            if (passEnded)
                passEnded(ended, context);
        }
    }
};

MP_PassTasks::MP_PassTasks(int passes) : m_state(new State)
{
    m_state->passes = std::max(passes, 0);
    m_state->left = std::make_unique<std::atomic<int>[]>(size_t(m_state->passes));
}

MP_PassTasks::~MP_PassTasks()
{
    delete m_state;
}

void MP_PassTasks::add(int pass, MP_TaskFunc worker, const TaskFuncParams &task)
{
    if (pass < 0 || pass >= m_state->passes)
        return;
    State::Task &entry = m_state->tasks.emplace_back();
    entry.worker = worker;
    entry.params = task;
    entry.left = &m_state->left[size_t(pass)];
    entry.left->fetch_add(1, std::memory_order_relaxed);
}

void MP_PassTasks::run(void (*passEnded)(int pass, void *context), void *context)
{
    State &state = *m_state;
    state.passEnded = passEnded;
    state.context = context;
    TaskFuncParams queued{};
    for (State::Task &entry : state.tasks) {
        queued.job = &entry;
        // After an abort nothing is queued: its pass ends with the rest below.
        MP_MT_AddTask(&State::runTask, &queued);
    }
    MP_MT_WaitForTasksBetween([](void *self) { static_cast<State *>(self)->endPasses(false); }, &state);
    state.endPasses(true);
}

void MP_PassTasks::runReportingRows(const std::vector<int> &passEnds, int height, int progressInterval)
{
    struct Progress {
        const std::vector<int> &passEnds;
        int height, interval;
    } progress{passEnds, height, progressInterval};
    run(
        [](int pass, void *context) {
            const auto &progress = *static_cast<const Progress *>(context);
            if (progress.interval > 0 && pass % progress.interval == 0)
                MP_ReportOperatorProgress(
                    progress.height > 0 ? float(progress.passEnds[size_t(pass)]) / float(progress.height) : 1.0f);
        },
        &progress);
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

constexpr int kLastPassPieces = 4;

void MP_MT_RunQueuedMultiPassSplit(MP_TaskFunc worker, TaskFuncParams *task, int height, int threads,
                                   int progressInterval)
{
    threads = std::max(1, threads);
    const int passes = MP_MultiPassCount(height, threads);
    const int bands = MP_BandsPerThread * threads;
    std::vector<int> passEnds(size_t(passes), 0);
    MP_PassTasks schedule(passes);
    int start = 0;
    for (int j = 0; j < passes; ++j) {
        for (int k = 1; k <= bands; ++k) {
            const int end = MP_MultiPassBandEnd(k, j, height, bands, passes);
            if (end > start) {
                // The last pass's bands in pieces: the threads then run out of work within
                // a piece of each other, instead of idling for up to a whole band while
                // the last bands end.
                const int pieces = j == passes - 1 ? std::min(kLastPassPieces, end - start) : 1;
                for (int piece = 1; piece <= pieces; ++piece) {
                    task->firstRow = start;
                    task->endRow = start + (end - start) / (pieces - piece + 1);
                    schedule.add(j, worker, *task);
                    start = task->endRow;
                }
            }
            passEnds[size_t(j)] = end;
        }
    }
    schedule.runReportingRows(passEnds, height, progressInterval);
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
