#pragma once
// The engine stopwatch and time stamps on the high-resolution counter, for the timing
// printouts of the engine and the application. There is one stopwatch per process: a
// second MP_StartTimer restarts it for everyone, so nested timing uses
// MP_GetTimeStamp / MP_GetElapsedMs instead. Not locked.

// Stores the current counter as the start mark; returns non-zero when the counter
// could be read.
int MP_StartTimer();
// Milliseconds since the last MP_StartTimer.
double MP_StopTimer();

// The current counter value (in counter ticks) and the milliseconds since such a stamp.
double MP_GetTimeStamp();
double MP_GetElapsedMs(double stamp);
