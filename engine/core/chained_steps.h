#pragma once
// Operators that other operators chain and whose error the chaining operator goes on past:
// a composite whose step lacked its memory carries on (from its source, or with the picture
// as the earlier steps left it) and returns success, as it always has, but its picture lacks
// that step's work. Such failures are counted per thread, on the thread that called the
// chained operator: a chained operator runs its bands on the pool but returns on its caller's
// thread, which is the composite's own. Whoever must know whether a whole run was sound reads
// the count before and after the call it makes; only a change means anything.

#include <cstdint>

// The chained operator's result, counted when it is an error. Every chained call whose error
// the composite does not return itself goes through here.
int32_t MP_ChainedStep(int32_t result);

// Chained steps that failed on the calling thread so far.
uint64_t MP_FailedChainedSteps();
