#pragma once
// The start-up log's lines: a step's whole milliseconds followed by " ms - " and its name,
// and the separator line between groups of steps.

#include "core/engine_timer.h"

#include <cstdio>

inline void PrintStepSeparator()
{
    std::printf("_____________________________________________________________\n");
}

inline void PrintStepTime(double startStamp, const char *name)
{
    std::printf("%d ms - %s\n", static_cast<int>(MP_GetElapsedMs(startStamp)), name);
    std::fflush(stdout);
}

template <typename Step> void RunTimedStep(const char *name, Step &&step)
{
    const double stamp = MP_GetTimeStamp();
    step();
    PrintStepTime(stamp, name);
}

// A step inside one of the main window's steps (a dock building its areas): indented by
// one blank under the step that contains it.
template <typename Step> void RunTimedSubStep(const char *name, Step &&step)
{
    const double stamp = MP_GetTimeStamp();
    step();
    std::printf(" %d ms - %s\n", static_cast<int>(MP_GetElapsedMs(stamp)), name);
    std::fflush(stdout);
}
