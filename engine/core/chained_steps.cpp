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

uint64_t MP_FailedChainedSteps()
{
    return t_failedChainedSteps;
}
