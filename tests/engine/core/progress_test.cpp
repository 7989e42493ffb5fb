/*
 * Checks how an operator's progress reaches a registered callback, and that row bands inherit the
 * window of the thread that queued them. A window maps a fraction to offset + fraction x scale and
 * tags it with a step id. The first test collects reports in g_reports through recordReport; the
 * second lets each band store the window it sees and compares these per thread.
 */
#include "core/progress.h"
#include "core/task_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace progress_test {

std::vector<std::pair<int, float>> g_reports;
void recordReport(int id, float fraction)
{
    g_reports.emplace_back(id, fraction);
}

TEST(EngineProgress, ReportsGoThroughTheRegisteredReporterInsideTheWindow)
{
    g_reports.clear();
    MP_SetProgressReporter(nullptr);
    MP_ReportOperatorProgress(0.5f); // no reporter: goes nowhere, must not crash

    MP_SetProgressReporter(recordReport);
    MP_ProgressStepId = 3;
    MP_ProgressOffset = 0.2f;
    MP_ProgressScale = 0.4f;
    MP_ReportOperatorProgress(0.5f);
    {
        // A composite's third of four stages: 0.2 + 2 x 0.1 .. + 0.1.
        MP_SubProgress stage(2, 4);
        EXPECT_FLOAT_EQ(MP_ProgressOffset, 0.4f);
        EXPECT_FLOAT_EQ(MP_ProgressScale, 0.1f);
        MP_ReportOperatorDone();
    }
    EXPECT_FLOAT_EQ(MP_ProgressOffset, 0.2f);
    EXPECT_FLOAT_EQ(MP_ProgressScale, 0.4f);
    // Takes its own id and bypasses the window: 0.9 arrives as 0.9, not as 0.2 + 0.9 x 0.4 = 0.56.
    MP_ReportEngineProgress(-1, 0.9f);
    MP_SetProgressReporter(nullptr);

    ASSERT_EQ(g_reports.size(), 3u);
    EXPECT_EQ(g_reports[0].first, 3);
    EXPECT_FLOAT_EQ(g_reports[0].second, 0.4f);
    EXPECT_FLOAT_EQ(g_reports[1].second, 0.5f);
    EXPECT_EQ(g_reports[2].first, -1);
    EXPECT_FLOAT_EQ(g_reports[2].second, 0.9f);
}

struct WindowJob : MP_JobBlock {
    std::vector<MP_ProgressWindow> seen; // one slot per band
};

void recordWindow(TaskFuncParams task)
{
    // The cast holds only because windowsSeenByBands puts a WindowJob in task.job. Each band
    // writes its own slot, so no lock is needed.
    static_cast<WindowJob *>(task.job)->seen[size_t(task.sliceIndex)] = MP_GetProgressWindow();
}

// The bands a thread queues report into that thread's window, whatever another thread's is.
std::vector<MP_ProgressWindow> windowsSeenByBands(const MP_ProgressWindow &window)
{
    MP_SetProgressWindow(window);
    WindowJob job;
    job.seen.resize(4);
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(recordWindow, &task, 4, 4);
    return job.seen;
}

TEST(EngineProgress, EachCalculatingThreadHasItsOwnWindow)
{
    const MP_ProgressWindow mine{7, 0.5f, 0.25f}, other{3, 0.0f, 0.75f};
    MP_SetProgressWindow(mine);
    std::vector<MP_ProgressWindow> otherSeen;
    std::thread calculation([&] { otherSeen = windowsSeenByBands(other); });
    calculation.join();
    // Read before windowsSeenByBands(mine) runs below: that call sets this thread's window again
    // and would hide a change made by the other thread.
    const MP_ProgressWindow after = MP_GetProgressWindow();
    EXPECT_EQ(after.stepId, 7);
    EXPECT_FLOAT_EQ(after.offset, 0.5f);
    EXPECT_FLOAT_EQ(after.scale, 0.25f);
    for (const auto &[expected, seen] : {std::pair{other, otherSeen}, std::pair{mine, windowsSeenByBands(mine)}})
        for (const MP_ProgressWindow &band : seen) {
            EXPECT_EQ(band.stepId, expected.stepId);
            EXPECT_FLOAT_EQ(band.offset, expected.offset);
            EXPECT_FLOAT_EQ(band.scale, expected.scale);
        }
    MP_SetProgressWindow(MP_ProgressWindow{});
}

} // namespace progress_test
