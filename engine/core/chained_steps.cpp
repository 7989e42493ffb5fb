/*
 * Counts failures in a per-thread counter, which needs no lock because each thread touches only
 * its own.
 */
#include "core/chained_steps.h"

#include "core/types.h"

namespace
{

thread_local uint64_t t_failedChainedSteps = 0;

} // namespace

int32_t MP_ChainedStep(int32_t result)
{
    if (result != MP_SUCCESS)
        ++t_failedChainedSteps;
    return result;
}

int32_t MP_HelperFailed(int32_t result)
{
    ++t_failedChainedSteps;
    return result;
}

uint64_t MP_FailedChainedSteps()
{
    return t_failedChainedSteps;
}

uint64_t MP_TakeFailedStepsSince(uint64_t mark)
{
    // With mark 3 and a count of 5 this returns 2 and leaves 3.
    const uint64_t taken = t_failedChainedSteps - mark;
    t_failedChainedSteps = mark;
    return taken;
}

void MP_AddFailedSteps(uint64_t failures)
{
    t_failedChainedSteps += failures;
}
