#include "core/engine_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace engine_timer_test {

TEST(EngineTimer, MeasuresMillisecondsOnTheCounter)
{
    EXPECT_NE(MP_StartTimer(), 0);
    const double stamp = MP_GetTimeStamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double sinceStamp = MP_GetElapsedMs(stamp);
    const double sinceStart = MP_StopTimer();
    // At least the sleep; the upper bound only guards against a wrong unit (seconds or
    // microseconds), not against a slow machine.
    EXPECT_GE(sinceStamp, 4.5);
    EXPECT_GE(sinceStart, sinceStamp - 0.5);
    EXPECT_LT(sinceStart, 5000.0);
}

} // namespace engine_timer_test
