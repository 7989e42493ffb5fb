#pragma once
// Work an operator goes on past when it fails. A composite whose chained step lacked its
// memory carries on (from its source, or with the picture as the earlier steps left it) and
// returns success, as it always has; an operator whose blur, resampling or geometry helper
// gave up for want of memory does the same. Either way its picture lacks that work. Such
// failures are counted per thread: on the thread that called the chained operator or the
// helper, and a failure noted inside a band of the task queue is handed to the thread that
// waits for that band, so the count of an operator's caller holds every failure of the call
// whichever threads ran its bands. Whoever must know whether a whole run was sound reads the
// count before and after the call it makes; only a change means anything.

#include <cstdint>

// The chained operator's result, counted when it is an error. Every chained call whose error
// the composite does not return itself goes through here.
int32_t MP_ChainedStep(int32_t result);

// A helper giving up (a work buffer or a band's table it cannot have): counted at the point
// where it gives up, whether or not its caller looks at the result it returns. Returns result.
int32_t MP_HelperFailed(int32_t result);

// Failed chained steps and helpers on the calling thread so far.
uint64_t MP_FailedChainedSteps();

// For the task queue, which hands a band's failures to the thread waiting for it: takes the
// failures counted on the calling thread since it read `mark` off its count, and returns them.
uint64_t MP_TakeFailedStepsSince(uint64_t mark);
// Adds failures taken from bands to the calling thread's count.
void MP_AddFailedSteps(uint64_t failures);
