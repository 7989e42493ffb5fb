/*
 * Turns differences of the platform's high-resolution counter into milliseconds, either against
 * one start mark kept here or against a stamp the caller holds. Ticks are divided by ticks per
 * second, then multiplied by 1000: 30000 ticks at 10000000 per second give 3 ms.
 */
#include "core/engine_timer.h"

#include "platform/system_info.h"

#include <cstdint>

namespace {

double g_startMark = 0.0;
double g_endMark = 0.0;
int64_t g_frequency = 1;

} // namespace

int MP_StartTimer()
{
    g_startMark = double(qm::platform::highResolutionCounter());
    return 1;
}

double MP_StopTimer()
{
    g_endMark = double(qm::platform::highResolutionCounter());
    g_frequency = qm::platform::highResolutionFrequency();
    return (g_endMark - g_startMark) / double(g_frequency) * 1000.0;
}

double MP_GetTimeStamp()
{
    return double(qm::platform::highResolutionCounter());
}

double MP_GetElapsedMs(double stamp)
{
    const int64_t frequency = qm::platform::highResolutionFrequency();
    return (double(qm::platform::highResolutionCounter()) - stamp) / double(frequency) * 1000.0;
}
