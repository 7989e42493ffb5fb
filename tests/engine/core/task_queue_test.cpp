#include "core/engine_state.h"
#include "core/task_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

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
        {100000, 64, 8}, {100000, 8, 8}, {400000, 64, 12}, {400000, 12, 12}, {900000, 64, 16},
        {1400000, 64, 32}, {1400000, 32, 32}, {2000000, 64, 64}, {100, 4, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_SmallImageBandCount(c.pixels, c.threads), c.bands) << c.pixels << " px, " << c.threads << " threads";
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
    for (int h : hits)
        EXPECT_EQ(h, 2);
    EXPECT_EQ(MP_MT_PendingTasks(5), 0);
}

} // namespace
