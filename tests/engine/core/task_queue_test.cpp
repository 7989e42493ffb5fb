#include "core/chained_steps.h"
#include "core/engine_state.h"
#include "core/progress.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace task_queue_test {

struct CountJob : MP_JobBlock {
    std::vector<int> *hits;
};

void markRows(TaskFuncParams task)
{
    auto *job = static_cast<CountJob *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y)
        (*job->hits)[y] += 1;
}

TEST(TaskQueue, RecordLayoutIsFixed)
{
    EXPECT_EQ(sizeof(TaskFuncParams), 56u);
}

TEST(TaskQueue, BandEndsFollowSinglePrecisionSplit)
{
    // H = 3 with 8 bands: only bands ending at 1, 2 and 3 are non-empty.
    std::vector<int> ends;
    int start = 0;
    for (int k = 1; k <= 8; ++k) {
        const int end = MP_BandEnd(k, 3, 8);
        if (end > start)
            ends.push_back(end);
        start = std::max(start, end);
    }
    EXPECT_EQ(ends, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MP_TableSliceEnd(1, 3), 21845);
    EXPECT_EQ(MP_TableSliceEnd(2, 3), 43690);
    EXPECT_EQ(MP_TableSliceEnd(3, 3), 65536);
}

TEST(TaskQueue, SmallImageBandCounts)
{
    struct Case {
        int64_t pixels;
        int threads;
        int bands;
    };
    const Case cases[] = {
        {100000, 64, 8},   {100000, 8, 8},    {400000, 64, 12},  {400000, 12, 12}, {900000, 64, 16},
        {1400000, 64, 32}, {1400000, 32, 32}, {2000000, 64, 64}, {100, 4, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_SmallImageBandCount(c.pixels, c.threads), c.bands)
            << c.pixels << " px, " << c.threads << " threads";
}

TEST(TaskQueue, RowBandsCoverEveryRowOnce)
{
    for (int height : {0, 1, 3, 7, 1000, 3074}) {
        std::vector<int> hits(size_t(height), 0);
        CountJob job;
        job.hits = &hits;
        TaskFuncParams task{};
        task.job = &job;
        MP_MT_RunRowBands(markRows, &task, height, 8);
        EXPECT_EQ(MP_MT_PendingTasks(0), 0);
        for (int y = 0; y < height; ++y)
            ASSERT_EQ(hits[size_t(y)], 1) << "row " << y << " of " << height;
    }
}

// Workers that keep one result per band find their slot through sliceIndex; a band the
// split leaves empty is not queued, so its slot stays as the caller filled it.
struct SliceJob : MP_JobBlock {
    int endRowOfSlice[8];
    int sliceCountSeen[8];
};

void recordSlice(TaskFuncParams task)
{
    auto *job = static_cast<SliceJob *>(task.job);
    job->endRowOfSlice[task.sliceIndex] = task.endRow;
    job->sliceCountSeen[task.sliceIndex] = task.sliceCount;
}

TEST(TaskQueue, RowBandsCarryTheirBandIndex)
{
    for (int height : {3, 1000}) {
        SliceJob job;
        std::fill(std::begin(job.endRowOfSlice), std::end(job.endRowOfSlice), -1);
        std::fill(std::begin(job.sliceCountSeen), std::end(job.sliceCountSeen), -1);
        TaskFuncParams task{};
        task.job = &job;
        MP_MT_RunRowBands(recordSlice, &task, height, 8);
        int start = 0;
        for (int k = 1; k <= 8; ++k) {
            const int end = MP_BandEnd(k, height, 8);
            const bool queued = end > start;
            EXPECT_EQ(job.endRowOfSlice[k - 1], queued ? end : -1) << "band " << k << " of height " << height;
            EXPECT_EQ(job.sliceCountSeen[k - 1], queued ? 8 : -1) << "band " << k << " of height " << height;
            start = std::max(start, end);
        }
    }
}

TEST(TaskQueue, AbortQueuesNothingAndWaitsReturn)
{
    std::vector<int> hits(100, 0);
    CountJob job;
    job.hits = &hits;
    TaskFuncParams task{};
    task.job = &job;
    MP_UI_SetAbort(1);
    MP_MT_RunRowBands(markRows, &task, 100, 4);
    MP_UI_SetAbort(0);
    for (int h : hits)
        EXPECT_EQ(h, 0);
    MP_MT_WaitForTasks(); // waiting on an empty list twice is harmless
    MP_MT_WaitForTasks();
}

TEST(TaskQueue, GroupSplitRunsInlineForNegativeGroup)
{
    std::vector<int> hits(10, 0);
    CountJob job;
    job.hits = &hits;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunGroupBands(markRows, &task, 10, 4, -1);
    MP_MT_RunGroupBands(markRows, &task, 10, 4, 5);
    MP_MT_RunGroupBands(markRows, &task, 10, 4, MP_TASK_LISTS); // no such list: runs inline
    for (int h : hits)
        EXPECT_EQ(h, 3);
    EXPECT_EQ(MP_MT_PendingTasks(5), 0);
}

struct Report {
    int id;
    float fraction;
};
std::vector<Report> g_reports;
void recordReport(int id, float fraction)
{
    g_reports.push_back({id, fraction});
}

// The multi-pass split that waits after each pass and the one that queues every band at
// once: the same bands and the same reports.
using Schedule = void (*)(MP_TaskFunc, TaskFuncParams *, int, int, int);
constexpr Schedule kSchedules[] = {&MP_MT_RunMultiPassSplit, &MP_MT_RunQueuedMultiPassSplit};

// Registers the recording reporter and a known progress window for one test.
class MultiPassSplit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_reports.clear();
        MP_SetProgressReporter(recordReport);
        MP_ProgressStepId = 5;
        MP_ProgressOffset = 0.25f;
        MP_ProgressScale = 0.5f;
    }
    void TearDown() override
    {
        MP_SetProgressReporter(nullptr);
        MP_UI_SetAbort(0);
    }

    std::vector<int> run(int height, int threads, int interval, Schedule schedule = &MP_MT_RunMultiPassSplit)
    {
        std::vector<int> hits(size_t(height), 0);
        CountJob job;
        job.hits = &hits;
        TaskFuncParams task{};
        task.job = &job;
        schedule(markRows, &task, height, threads, interval);
        return hits;
    }
};

TEST_F(MultiPassSplit, CoversEveryRowOnceIncludingTheLast)
{
    // 3074 rows on 8 threads: 6 passes, and the single-precision sum for the last band
    // falls just short of 3074; the last row must still be processed.
    EXPECT_EQ(MP_MultiPassCount(3074, 8), 6);
    EXPECT_EQ(MP_MultiPassBandEnd(8, 5, 3074, 8, 6), 3074);
    EXPECT_EQ(MP_MultiPassCount(511, 8), 1);
    EXPECT_EQ(MP_MultiPassCount(0, 8), 1);
    for (const Schedule schedule : kSchedules) {
        for (int threads : {1, 3, 8, 64}) {
            for (int height : {0, 1, 3, 63, 64 * 3 + 1, 3074, 5000}) {
                const std::vector<int> hits = run(height, threads, 0, schedule);
                EXPECT_EQ(MP_MT_PendingTasks(0), 0);
                for (int y = 0; y < height; ++y)
                    ASSERT_EQ(hits[size_t(y)], 1)
                        << "row " << y << " of " << height << " on " << threads << " threads";
            }
        }
    }
    EXPECT_TRUE(g_reports.empty()); // interval 0 reports nothing
}

TEST_F(MultiPassSplit, ReportsEveryIntervalInsideTheStoredWindow)
{
    for (const Schedule schedule : kSchedules) {
        // One thread, 17 x 64 rows: 17 passes of 64 rows; interval 8 reports after passes
        // 0, 8 and 16, the last at the full height.
        g_reports.clear();
        run(17 * 64, 1, 8, schedule);
        ASSERT_EQ(g_reports.size(), 3u);
        for (const Report &r : g_reports)
            EXPECT_EQ(r.id, 5);
        EXPECT_FLOAT_EQ(g_reports[0].fraction, 0.25f + 64.0f / 1088.0f * 0.5f);
        EXPECT_LT(g_reports[0].fraction, g_reports[1].fraction);
        EXPECT_FLOAT_EQ(g_reports[2].fraction, 0.75f);

        g_reports.clear();
        run(0, 4, 1, schedule); // an empty image reports completion, not 0/0
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_FLOAT_EQ(g_reports[0].fraction, 0.75f);

        // Many threads and passes, each reported: the queued bands end in any order, the
        // reports still rise pass by pass to the full height.
        g_reports.clear();
        run(5000, 8, 1, schedule);
        ASSERT_EQ(g_reports.size(), size_t(MP_MultiPassCount(5000, 8)));
        for (size_t i = 1; i < g_reports.size(); ++i)
            EXPECT_LT(g_reports[i - 1].fraction, g_reports[i].fraction);
        EXPECT_FLOAT_EQ(g_reports.back().fraction, 0.75f);
    }
}

void markRowsThenAbort(TaskFuncParams task)
{
    markRows(task);
    MP_UI_SetAbort(1);
}

TEST_F(MultiPassSplit, AbortStopsQueuingButPassesAndReportsContinue)
{
    // Set before the run: nothing is queued, every pass still waits and reports.
    MP_UI_SetAbort(1);
    std::vector<int> hits = run(4 * 64, 1, 1);
    for (int h : hits)
        EXPECT_EQ(h, 0);
    EXPECT_EQ(g_reports.size(), 4u);

    // Set during the first pass (one band per pass): later passes queue nothing.
    MP_UI_SetAbort(0);
    g_reports.clear();
    hits.assign(4 * 64, 0);
    CountJob job;
    job.hits = &hits;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunMultiPassSplit(markRowsThenAbort, &task, 4 * 64, 1, 1);
    for (int y = 0; y < 4 * 64; ++y)
        ASSERT_EQ(hits[size_t(y)], y < 64 ? 1 : 0) << "row " << y;
    EXPECT_EQ(g_reports.size(), 4u);
    EXPECT_EQ(MP_MT_PendingTasks(0), 0);

    // The queued split: set before the run, nothing runs; set by a band, the bands not
    // started yet are skipped (those already running on other threads end); every pass
    // still reports.
    for (const bool during : {false, true}) {
        MP_UI_SetAbort(during ? 0 : 1);
        g_reports.clear();
        hits.assign(4 * 64, 0);
        MP_MT_RunQueuedMultiPassSplit(during ? markRowsThenAbort : markRows, &task, 4 * 64, 1, 1);
        int processed = 0;
        for (int h : hits) {
            EXPECT_LE(h, 1);
            processed += h;
        }
        EXPECT_EQ(processed % 64, 0);
        EXPECT_EQ(processed > 0, during);
        EXPECT_EQ(g_reports.size(), 4u);
        EXPECT_EQ(MP_MT_PendingTasks(0), 0);
    }
}

// A band that splits its rows into bands of its own and waits for them, as an operator
// called from inside another's band does: more nested waits at once than the pool has
// threads must not block each other.
struct NestedJob : MP_JobBlock {
    std::vector<std::atomic<int>> *hits;
};

void markAtomic(TaskFuncParams task)
{
    auto *job = static_cast<NestedJob *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y)
        (*job->hits)[size_t(y)].fetch_add(1);
}

void splitAgain(TaskFuncParams task)
{
    TaskFuncParams inner = task;
    const int rows = task.endRow - task.firstRow;
    for (int k = 0; k < 4; ++k) {
        inner.firstRow = task.firstRow + k * rows / 4;
        inner.endRow = task.firstRow + (k + 1) * rows / 4;
        MP_MT_AddTask(markAtomic, &inner);
    }
    MP_MT_WaitForTasks();
}

TEST(TaskQueue, BandsQueueAndWaitForBandsOfTheirOwn)
{
    std::vector<std::atomic<int>> hits(64 * 64);
    NestedJob job;
    job.hits = &hits;
    TaskFuncParams task{};
    task.job = &job;
    for (int round = 0; round < 20; ++round)
        MP_MT_RunRowBands(splitAgain, &task, 64 * 64, 64);
    for (size_t y = 0; y < hits.size(); ++y)
        ASSERT_EQ(hits[y].load(), 20) << "row " << y;
}

// Several threads queue on their own lists at once (the preview thread and the window's
// pictures do); each wait returns when its own bands are done, whatever the others queued.
TEST(TaskQueue, ThreadsWaitForTheirOwnListsOnly)
{
    constexpr int kThreads = 6, kRows = 3000;
    std::vector<std::vector<std::atomic<int>>> hits(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        hits[size_t(t)] = std::vector<std::atomic<int>>(kRows);
        threads.emplace_back([&hits, t] {
            NestedJob job;
            job.hits = &hits[size_t(t)];
            TaskFuncParams task{};
            task.job = &job;
            for (int round = 1; round <= 50; ++round) {
                MP_MT_RunRowBands(markAtomic, &task, kRows, 24);
                // Every band of this round is done when the wait returns.
                for (int y = 0; y < kRows; y += 97)
                    if ((*job.hits)[size_t(y)].load() != round)
                        return;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int y = 0; y < kRows; ++y)
            ASSERT_EQ(hits[size_t(t)][size_t(y)].load(), 50) << "thread " << t << " row " << y;
}

void throwInBandTwo(TaskFuncParams task)
{
    markAtomic(task);
    if (task.sliceIndex == 2)
        throw std::runtime_error("band two");
}

// A band that throws: the wait still waits for every other band, then throws it, and the
// list is empty and usable afterwards.
TEST(TaskQueue, ABandsExceptionReachesTheWaitAfterEveryBand)
{
    std::vector<std::atomic<int>> hits(800);
    NestedJob job;
    job.hits = &hits;
    TaskFuncParams task{};
    task.job = &job;
    EXPECT_THROW(MP_MT_RunRowBands(throwInBandTwo, &task, 800, 8), std::runtime_error);
    for (size_t y = 0; y < hits.size(); ++y)
        ASSERT_EQ(hits[y].load(), 1) << "row " << y;
    EXPECT_EQ(MP_MT_PendingTasks(0), 0);
    MP_MT_RunRowBands(markAtomic, &task, 800, 8);
    for (size_t y = 0; y < hits.size(); ++y)
        ASSERT_EQ(hits[y].load(), 2) << "row " << y;
}

// Bands that note a helper's failure each, as a blur whose column sums could not be had
// does inside its band, and count the bands the waiting thread ran itself.
struct FailingJob : MP_JobBlock {
    bool fails = false;
    int innerBands = 0; // bands each band queues and waits for in turn, failing alike
    int throwingBand = -1;
    std::thread::id waiter;
    std::atomic<int> *onWaiter = nullptr;
};

void failingBand(TaskFuncParams task)
{
    const auto *job = static_cast<const FailingJob *>(task.job);
    if (std::this_thread::get_id() == job->waiter)
        job->onWaiter->fetch_add(1);
    if (job->innerBands > 0) {
        FailingJob inner;
        inner.fails = job->fails;
        inner.waiter = job->waiter;
        inner.onWaiter = job->onWaiter;
        TaskFuncParams innerTask{};
        innerTask.job = &inner;
        MP_MT_RunRowBands(failingBand, &innerTask, job->innerBands, job->innerBands);
    }
    if (job->fails)
        MP_HelperFailed(MP_OUTOFMEMORY);
    if (task.sliceIndex == job->throwingBand)
        throw std::runtime_error("band");
}

// Holds every pool thread in a band of its own while it lives, so that a wait meanwhile
// finds no pool thread to take its bands and runs them all on the waiting thread.
class HeldPool
{
public:
    HeldPool()
        : m_holder([this] {
              TaskFuncParams task{};
              task.job = &m_job;
              for (int i = 0; i <= kPoolThreads; ++i)
                  MP_MT_AddTask(hold, &task);
              MP_MT_WaitForTasks();
          })
    {
        // The holding thread runs the band no pool thread took.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_job.entered.load() < kPoolThreads + 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HeldPool()
    {
        m_job.release.store(true);
        m_holder.join();
    }
    bool holding() const { return m_job.entered.load() == kPoolThreads + 1; }

private:
    struct HoldJob : MP_JobBlock {
        std::atomic<int> entered{0};
        std::atomic<bool> release{false};
    };
    static void hold(TaskFuncParams task)
    {
        auto *job = static_cast<HoldJob *>(task.job);
        job->entered.fetch_add(1);
        while (!job->release.load())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    static inline const int kPoolThreads = std::max(1, QThread::idealThreadCount());
    HoldJob m_job;
    std::thread m_holder;
};

// A failure noted in a band counts once for the thread that waits for the band, whichever
// thread ran it: a pool thread (whose own count it must not stay on) or the waiting thread
// itself (whose count it must not reach twice), in bands of bands too, and past a band's
// exception. Bands that fail nothing note nothing.
TEST(TaskQueue, FailuresNotedInBandsReachTheWaitingThreadOnce)
{
    const struct {
        const char *name;
        bool fails;
        int innerBands;
        int throwingBand;
        bool poolHeld;
        uint64_t expected;
    } cases[] = {
        {"good bands", false, 0, -1, false, 0},
        {"good bands of bands", false, 4, -1, false, 0},
        {"failing bands", true, 0, -1, false, 32},
        {"failing bands of failing bands", true, 4, -1, false, 32 * 5},
        {"failing bands, one throwing", true, 0, 5, false, 32},
        {"failing bands all on the waiting thread", true, 0, -1, true, 32},
        {"failing bands of bands all on the waiting thread", true, 4, -1, true, 32 * 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> onWaiter{0};
        FailingJob job;
        job.fails = c.fails;
        job.innerBands = c.innerBands;
        job.throwingBand = c.throwingBand;
        job.waiter = std::this_thread::get_id();
        job.onWaiter = &onWaiter;
        TaskFuncParams task{};
        task.job = &job;
        std::optional<HeldPool> held;
        if (c.poolHeld) {
            held.emplace();
            ASSERT_TRUE(held->holding());
        }
        const uint64_t before = MP_FailedChainedSteps();
        if (c.throwingBand >= 0) {
            EXPECT_THROW(MP_MT_RunRowBands(failingBand, &task, 32, 32), std::runtime_error);
        } else {
            MP_MT_RunRowBands(failingBand, &task, 32, 32);
        }
        EXPECT_EQ(MP_FailedChainedSteps() - before, c.expected);
        if (c.poolHeld) {
            EXPECT_EQ(onWaiter.load(), 32 * (1 + c.innerBands));
        }
    }
}

} // namespace task_queue_test
