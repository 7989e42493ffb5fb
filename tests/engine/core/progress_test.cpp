#include "core/progress.h"

#include <gtest/gtest.h>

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
    MP_ReportEngineProgress(-1, 0.9f);
    MP_SetProgressReporter(nullptr);

    ASSERT_EQ(g_reports.size(), 3u);
    EXPECT_EQ(g_reports[0].first, 3);
    EXPECT_FLOAT_EQ(g_reports[0].second, 0.4f);
    EXPECT_FLOAT_EQ(g_reports[1].second, 0.5f);
    EXPECT_EQ(g_reports[2].first, -1);
    EXPECT_FLOAT_EQ(g_reports[2].second, 0.9f);
}

} // namespace progress_test
